// The front-end part of kelter for embedding programs: pictures of a
// session's screen (PNG, UTF-8 text, HTML) and the interactive console that
// shows a session in the terminal. Link kelter::frontend for these.
//
// Exceptions and threads as for kelter::Session: std::invalid_argument for
// misuse, std::bad_alloc when memory runs out; a session's pictures and its
// console are used from the thread that uses the session.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "kelter/result.hpp"
#include "kelter/session.hpp"

namespace kelter {

struct PictureOptions {
  std::optional<int> page;         // none: the page the CRT controller shows
  std::string font;                // a PSF console font; empty: the default one
  bool bright_background = false;  // attribute bit 7 as bright background, not blink
  bool cursor = false;             // draw the hardware cursor
};

// The screen as the monitor shows it, one line of UTF-8 text a row.
std::string screen_text(const Session& s, const PictureOptions& o = {});
// The screen as an HTML page in the text palette.
std::string screen_html(const Session& s, const PictureOptions& o = {});
// The screen drawn with a console font, written as a PNG file; an error
// (BadSetting) when the font or the file cannot be read or written.
Result save_png(const Session& s, const std::string& path, const PictureOptions& o = {});

enum class Colours { Auto, Ansi16, TrueColour };

struct ConsoleOptions {
  Colours colours = Colours::Auto;
  bool bright_background = false;
};

// The interactive console: the session's screen shown in the terminal the
// program runs in, the terminal's keys and mouse fed into the emulated PC
// (keys into the BIOS keyboard buffer), the timer interrupt raised 18.2
// times a second, and the library's pauses made real waits. The terminal is
// restored when the console closes or goes. The session must outlive its
// console: moving it elsewhere is fine, destroying it or assigning another
// session to it is not.
class Console {
 public:
  Console(Session& s, ConsoleOptions o = {});
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Takes over the terminal; an error when there is none.
  Result open();
  void close();
  // Waits up to timeout_ms for input, feeds it to the PC, raises the timer
  // ticks that are due and draws the screen.
  void pump(int timeout_ms);
  // The terminal went away (end of input, hang-up).
  bool hung_up() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kelter
