// Cell addressing and cell writes of page 0, shared by the region functions.
// Everything past the last cell of the 80 x 25 page is dropped, so that no
// call writes beyond it whatever coordinates it is given.
#include "screen_region/screen.hpp"

#include <algorithm>

#include "keyboard_display/display.hpp"
#include "platform/bus.hpp"
#include "platform/layout.hpp"
#include "platform/regs.hpp"

namespace kelter::screen_region {

using namespace kelter::platform;

namespace {

constexpr int64_t kCellBytes = 2;
constexpr int64_t kRowsInPage = kTextPageBytes / kTextRowBytes;  // 25

// The last column of a row (0 to 24) whose cell still lies in the page.
int64_t last_column_in_page(int64_t row) {
  return (kTextPageBytes - kTextRowBytes * row) / kCellBytes - 1;
}

}  // namespace

uint16_t region_segment() {
  return keyboard_display::get_video_mode() == 7 ? kMonoTextSeg : kColourTextSeg;
}

bool cell_offset(int64_t row, int64_t col, uint16_t& off) {
  if (row < 0 || col < 0 || row >= kRowsInPage || col > last_column_in_page(row)) return false;
  off = static_cast<uint16_t>(kTextRowBytes * row + kCellBytes * col);
  return true;
}

void put_cell(uint16_t seg, int64_t row, int64_t col, uint8_t ch, uint8_t attr) {
  uint16_t off = 0;
  if (cell_offset(row, col, off)) far_write16(seg, off, word(attr, ch));
}

void put_char(uint16_t seg, int64_t row, int64_t col, uint8_t ch) {
  uint16_t off = 0;
  if (cell_offset(row, col, off)) far_write8(seg, off, ch);
}

void put_span(uint16_t seg, int64_t row, int64_t from_col, int64_t to_col, uint8_t ch,
              uint8_t attr) {
  if (row < 0 || row >= kRowsInPage) return;
  to_col = std::min(to_col, last_column_in_page(row));
  for (int64_t col = std::max<int64_t>(from_col, 0); col <= to_col; ++col)
    put_cell(seg, row, col, ch, attr);
}

void walk_rectangle(uint16_t seg, uint16_t top, uint16_t left, uint16_t bottom, uint16_t right,
                    uint8_t attr, bool with_char, uint8_t ch) {
  if (top > bottom || left > right) return;
  for (int64_t row = top; row <= bottom && row < kRowsInPage; ++row) {
    const int64_t last = std::min<int64_t>(right, last_column_in_page(row));
    for (int64_t col = left; col <= last; ++col) {
      const auto off = static_cast<uint16_t>(kTextRowBytes * row + kCellBytes * col);
      if (with_char)
        far_write16(seg, off, word(attr, ch));
      else
        far_write8(seg, static_cast<uint16_t>(off + 1), attr);
    }
  }
}

}  // namespace kelter::screen_region
