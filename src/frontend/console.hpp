// The interactive console over a session: the emulated screen shown in the
// real terminal (centred in a larger one), the terminal's keys and mouse fed
// into the emulated PC, the timer interrupt raised 18.2 times a second, and
// the pauses of the library made real waits with each step shown, which a
// key cuts short.
#pragma once

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "frontend/input.hpp"
#include "frontend/terminal.hpp"
#include "frontend/terminal_renderer.hpp"
#include "library/session.hpp"

namespace kelter::frontend {

enum class ColourChoice { Auto, Ansi16, TrueColour };

struct ConsoleOptions {
  ColourChoice colours = ColourChoice::Auto;
  bool bright_background = false;
  // Rows the front-end needs below the emulated screen (the console's input
  // line); the terminal must have 25 + extra_rows rows and 80 columns.
  int extra_rows = 0;
  // Keys go into the BIOS keyboard buffer (the application reads them with
  // INKEY); otherwise they wait in events() for the front-end itself. A key
  // that cuts a pause short is dropped either way.
  bool keys_to_bios = true;
  // The emulated hardware cursor is shown (the console's own input line has
  // the terminal's cursor otherwise).
  bool show_cursor = true;
  // Set (by Ctrl-C) to stop the program: a wait for input, a read of the
  // mouse or a pause throws language::Interrupted while it is set. Null for
  // a front-end that Ctrl-C ends.
  const std::atomic<bool>* interrupt = nullptr;
  // A dim line under the screen, where the terminal has a row to spare
  // below it (a front-end without extra rows): the front-end's name and
  // keys, with the video mode between them ("kelter demo · mode 03h · F10
  // quits"). Empty for none.
  std::string status_name;
  std::string status_keys;
};

// Where the 80 x 25 screen sits in a terminal of the given size: centred
// across, and top to bottom as well when the front-end has no rows of its
// own below it (extra_rows 0). A terminal too small puts it at the corner.
struct ScreenOrigin {
  int row = 0;
  int col = 0;
};
ScreenOrigin screen_origin(TerminalSize size, int extra_rows);

// Sets the machine's date and time of day (tick count and real-time clock) to
// the host's local ones, as the interactive front-ends start with them.
void set_clock_to_local_time(platform::Machine& m);

class Console {
 public:
  Console(library::Session& s, ConsoleOptions opt);
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;
  ~Console();

  bool open();
  void close();
  const std::string& error() const { return term_.error(); }

  // Waits up to timeout_ms for input, feeds it to the PC (or queues it),
  // raises the timer interrupts that are due and draws the screen.
  void pump(int timeout_ms);
  // Draws what changed; also the front-end's own lines below the screen.
  void draw();
  // A call of the library (a line of the console, a step of the demo)
  // begins: its pauses are real waits again, whatever cut the last ones
  // short. pump() calls it too.
  void begin_call() { pauses_cut_ = false; }
  // Key events kept for the front-end (keys_to_bios off); mouse reports in
  // the terminal's cells.
  std::deque<InputEvent>& events() { return events_; }
  // A program runs (a line of the console): the keys read meanwhile are the
  // emulated keyboard's, even with keys_to_bios off.
  void program_running(bool on) {
    running_ = on;
    if (on) typed_in_run_ = 0;
  }
  // After the program's line: the keys typed while it ran that it left
  // unread, taken out of the emulated keyboard again (the newest keys
  // waiting there, as many as came from the terminal meanwhile), so that
  // what was typed ahead for the next line is not lost.
  std::vector<host::PcKey> take_back_unread();
  // The screen's place on the terminal as last drawn.
  ScreenOrigin origin() const { return origin_; }
  // The terminal went away (end of input, hang-up): time to leave.
  bool hung_up() const { return term_.hung_up(); }
  TerminalSize terminal_size() const { return term_.size(); }
  // Whether the terminal has room for the screen (and the extra rows).
  bool size_ok() const { return size_ok_; }

  // Lines the front-end draws below the screen, from terminal row 25 on (the
  // screen is not moved down when there are extra rows):
  // called with the output string when they may have changed.
  // redraw says whether the lines changed; the cursor must be placed again
  // in any case (the frame moved it).
  std::function<void(std::string& out, bool redraw, TerminalSize size)> draw_extra;
  // Asks for the extra lines to be drawn again at the next draw().
  void extra_changed() { extra_dirty_ = true; }

  TerminalRenderer& renderer() { return renderer_; }

 private:
  using Clock = std::chrono::steady_clock;
  void read_input(int timeout_ms);
  void handle(const InputEvent& e);
  void raise_due_ticks();
  void on_pause(uint64_t us);
  void poll_for_mouse();
  bool poll_for_key();
  void poll_for_status();
  // Input read for a program's look at the keyboard: the keys are its.
  void read_for_keyboard(int timeout_ms);
  bool interrupt_set() const;
  void check_interrupt() const;
  void draw_status(std::string& out, bool redraw, TerminalSize size);
  // Whether the buttons a program will read are held; letting go of them.
  bool buttons_held() const;
  void let_go();
  void sync_lock_leds();

  library::Session& s_;
  ConsoleOptions opt_;
  Terminal term_;
  TerminalRenderer renderer_;
  InputDecoder decoder_;
  std::deque<InputEvent> events_;
  uint16_t buttons_ = 0;
  Clock::time_point next_tick_;
  Clock::time_point pause_deadline_;
  Clock::time_point last_draw_;
  bool size_ok_ = true;
  bool small_shown_ = false;
  bool extra_dirty_ = true;
  bool leds_readable_ = true;
  int idle_polls_ = 0;
  bool in_pause_ = false;       // waiting out a pause of the library
  bool pauses_cut_ = false;     // a key cut this call's pauses short
  bool in_mouse_poll_ = false;  // reading input for a read of the buttons
  bool in_key_wait_ = false;    // reading input for a BIOS read that waits for a key
  bool running_ = false;        // a program runs: its keys go to the BIOS
  size_t typed_in_run_ = 0;     // keys the terminal typed while it ran
  ScreenOrigin origin_;
  std::string status_shown_;  // the status line as last drawn
};

}  // namespace kelter::frontend
