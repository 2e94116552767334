// What the monitor shows: the visible page of text video memory as the CRT
// controller scans it out, with the hardware cursor and the video mode.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/machine.hpp"

namespace kelter::platform {

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};

struct Screen {
  int rows = 25;
  int cols = 80;
  bool mono = false;        // mode 7: monochrome attributes
  bool blink = true;        // attribute bit 7 blinks; false: it brightens the background
  std::vector<Cell> cells;  // rows * cols, row by row
  bool cursor_shown = false;
  int cursor_row = 0;
  int cursor_col = 0;

  const Cell& at(int r, int c) const { return cells[static_cast<size_t>(r * cols + c)]; }
  Cell& at(int r, int c) { return cells[static_cast<size_t>(r * cols + c)]; }
};

// The screen as the monitor shows it: the page the CRT controller's start
// address selects (or display page `page` of the current mode when given),
// the cursor where the controller's cursor location puts it, hidden when its
// shape is switched off (bit 5 of the start line) or it lies off the page.
Screen capture_screen(const platform::Machine& m, std::optional<int> page = std::nullopt);

// The page as lines of UTF-8 text, code page 437 glyphs, one line a row.
std::string screen_text(const Screen& s);

}  // namespace kelter::platform
