// Animated region restore: IMBOX puts a saved screen image back cell by cell,
// closing in from the top and bottom rows and the left and right columns,
// with a counting pause (busy_delay) after every cell.
#include "host/extend.hpp"
#include "platform/bus.hpp"
#include "platform/regs.hpp"
#include "screen_region/region.hpp"
#include "screen_region/screen.hpp"

namespace kelter::screen_region {

using namespace kelter::host;
using namespace kelter::platform;

namespace {

// One step of the counting loop, about this many microseconds on a PC of the time.
constexpr uint32_t kCountStepUs = 5;

// The region and its image: rows of width cells, two bytes a cell
// (character, attribute), packed row after row.
struct Image {
  uint16_t seg;
  uint16_t top, left;
  uint32_t height, width;
  const uint8_t* bytes;
  uint32_t length;
  int16_t delay;

  // Byte offset of image cell (r, c); false when the image does not hold it.
  bool at(uint32_t r, uint32_t c, uint32_t& off) const {
    const uint64_t o = 2 * (uint64_t{r} * width + c);
    if (o + 1 >= length) return false;
    off = static_cast<uint32_t>(o);
    return true;
  }
};

// Screen row `row` from image row r, left to right. A cell past the end of
// the image or of the page ends the step, as every later cell lies farther on.
void restore_row(const Image& im, int64_t row, uint32_t r) {
  for (uint32_t c = 0; c < im.width; ++c) {
    uint32_t src = 0;
    uint16_t dst = 0;
    if (!im.at(r, c, src) || !cell_offset(row, int64_t{im.left} + c, dst)) return;
    far_write16(im.seg, dst, word(im.bytes[src + 1], im.bytes[src]));
    busy_delay(im.delay);
  }
}

// Screen column `col` from image column c, the whole height of the region.
void restore_column(const Image& im, int64_t col, uint32_t c) {
  for (uint32_t r = 0; r < im.height; ++r) {
    uint32_t src = 0;
    uint16_t dst = 0;
    if (!im.at(r, c, src) || !cell_offset(int64_t{im.top} + r, col, dst)) return;
    far_write16(im.seg, dst, word(im.bytes[src + 1], im.bytes[src]));
    busy_delay(static_cast<int16_t>(im.delay / 2));
  }
}

}  // namespace

void busy_delay(int16_t n) {
  if (n > 0) cpu_delay(static_cast<uint32_t>(n) * kCountStepUs);
}

void IMBOX() {
  const uint16_t seg = region_segment();
  const auto top = static_cast<uint16_t>(host_arg_int(1));
  const auto left = static_cast<uint16_t>(host_arg_int(2));
  const auto bottom = static_cast<uint16_t>(host_arg_int(3));
  const auto right = static_cast<uint16_t>(host_arg_int(4));
  // The image is read only as far as its length goes: a short one restores
  // the cells it holds, one that is not a text (length 0) nothing.
  const Image im{seg,
                 top,
                 left,
                 static_cast<uint16_t>(bottom - top + 1),
                 static_cast<uint16_t>(right - left + 1),
                 host_arg_string(5),
                 host_arg_length(5),
                 host_arg_int(6)};
  uint32_t rows_left = im.height;  // 0 when bottom = top - 1: nothing to do
  for (uint32_t p = 0; rows_left != 0; ++p) {
    restore_row(im, int64_t{top} + p, p);
    if (--rows_left == 0) break;
    restore_row(im, int64_t{bottom} - p, im.height - 1 - p);
    --rows_left;
    // In a region narrower than half its height the later passes would reach
    // columns outside it: the column steps stop once p reaches the width.
    if (p < im.width) {
      restore_column(im, int64_t{left} + p, p);
      restore_column(im, int64_t{right} - p, im.width - 1 - p);
    }
  }
  host_ret_none();
}

}  // namespace kelter::screen_region
