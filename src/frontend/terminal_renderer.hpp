// The terminal renderer: turns the emulated screen into the escape sequences
// that bring a real terminal from the last frame sent to this one. Only
// changed cells are written, attributes only when they change, and the
// cursor is moved with the shortest sequence that gets it there.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/monitor.hpp"

namespace kelter::frontend {

enum class ColourDepth {
  Ansi16,     // the sixteen terminal colours: 30-37/40-47 and the bright 90-97/100-107
  TrueColour  // the exact text palette as 24-bit colours (brown #AA5500)
};

struct RenderOptions {
  ColourDepth depth = ColourDepth::Ansi16;
  // Attribute bit 7 makes the background bright instead of blinking on
  // every screen. Without it the screen's own switch decides, as a program
  // sets it on the emulated card (BIOS 10h AX=1003h).
  bool bright_background = false;
};

// How a cell looks on the terminal: palette indexes of the text palette
// (0-15, in the adapter's order: blue 1, green 2, cyan 3, red 4 ...) and the
// rendition flags.
struct CellStyle {
  uint8_t fg = 7;
  uint8_t bg = 0;
  bool blink = false;
  bool underline = false;
  bool hidden = false;  // the monochrome attributes that show nothing
  friend bool operator==(const CellStyle&, const CellStyle&) = default;
};

// The style of an attribute byte: colour attributes, or in mode 7 the
// monochrome monitor's (normal, intense, underline, reverse, invisible).
CellStyle style_of(uint8_t attr, bool mono, bool bright_background);
// Whether attribute bit 7 brightens the background of screen s: always with
// the override, otherwise when the emulated card's blinking is switched off.
inline bool bright_background_of(const platform::Screen& s, bool override_bright) {
  return override_bright || !s.blink;
}

// The RGB colour of a palette index of the standard text palette.
uint32_t palette_rgb(uint8_t index);

class TerminalRenderer {
 public:
  explicit TerminalRenderer(RenderOptions opt = {}) : opt_(opt) {}

  // The bytes that update the terminal to show s with its top-left corner at
  // terminal row `top` and column `left` (0-based). Empty when nothing
  // changed; a new origin draws every cell.
  std::string frame(const platform::Screen& s, int top = 0, int left = 0);
  // Forgets what the terminal shows: the next frame redraws every cell.
  void invalidate();
  // The terminal's cursor was moved or its attributes changed by someone else
  // (another part of the front-end wrote to it).
  void forget_cursor() {
    cur_row_ = -1;
    style_known_ = false;
  }
  const RenderOptions& options() const { return opt_; }

 private:
  void move_to(std::string& out, int row, int col, const platform::Screen& s);
  void set_style(std::string& out, const CellStyle& st);

  RenderOptions opt_;
  std::vector<platform::Cell> last_;
  int last_rows_ = 0, last_cols_ = 0, last_top_ = -1, last_left_ = -1;
  int top_ = 0, left_ = 0;  // the origin of the frame being drawn
  bool last_mono_ = false;
  bool last_bright_ = false;
  // What the terminal is known to be in: cursor position (terminal row,
  // screen column: the terminal's column less left_; -1 unknown),
  // current rendition, cursor visibility.
  int cur_row_ = -1, cur_col_ = -1;
  CellStyle style_{};
  bool style_known_ = false;
  std::optional<bool> cursor_visible_;
};

}  // namespace kelter::frontend
