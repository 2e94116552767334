// Region attributes and text: ATT, PRNT and fill_region.
#include "host/extend.hpp"
#include "platform/bus.hpp"
#include "platform/layout.hpp"
#include "platform/regs.hpp"
#include "screen_region/region.hpp"
#include "screen_region/screen.hpp"

namespace kelter::screen_region {

using namespace kelter::host;
using namespace kelter::platform;

namespace {

uint16_t arg_word(int n) {
  return static_cast<uint16_t>(host_arg_int(n));
}
uint8_t arg_byte(int n) {
  return static_cast<uint8_t>(host_arg_int(n) & 0xFF);
}

}  // namespace

void fill_region(uint16_t top, uint16_t left, uint16_t bottom, uint16_t right, uint8_t attribute,
                 uint16_t fill) {
  const uint16_t seg = region_segment();
  walk_rectangle(seg, top, left, bottom, right, attribute, fill != 0, lo(fill));
}

void ATT() {
  const uint16_t seg = region_segment();
  const uint16_t top = arg_word(1), left = arg_word(2), bottom = arg_word(3), right = arg_word(4);
  const uint8_t attr = arg_byte(5);
  // Exactly six arguments: the sixth text's first byte becomes every
  // character; an empty text (or one that is not a text) gives code 0.
  const bool with_char = host_arg_info(0) == 6;
  const uint8_t ch = with_char ? host_arg_string(6)[0] : 0;
  walk_rectangle(seg, top, left, bottom, right, attr, with_char, ch);
}

void PRNT() {
  const uint16_t seg = region_segment();
  const uint8_t* text = host_arg_string(3);
  const uint32_t len = host_arg_length(3);  // 0 for an argument that is not a text
  const uint16_t row = arg_word(1), col = arg_word(2);
  const uint8_t attr = arg_byte(4);
  // One cell after the other, past column 79 on to the next row; the cells
  // past the end of the page are dropped.
  uint32_t off = uint32_t{kTextRowBytes} * row + 2u * col;
  for (uint32_t i = 0; i < len && off < kTextPageBytes; ++i, off += 2)
    far_write16(seg, static_cast<uint16_t>(off), word(attr, text[i]));
}

}  // namespace kelter::screen_region
