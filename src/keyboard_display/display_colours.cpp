// Colours: FLIP swaps two of the host's colour pairs, parse_colour_spec turns
// a colour code into an attribute byte.
#include <utility>

#include "host/extend.hpp"
#include "keyboard_display/display.hpp"

namespace kelter::keyboard_display {

using namespace kelter::host;

void FLIP() {
  int16_t selector = 0;
  if (host_arg_info(0) != 0) {
    if (host_arg_info(1) != TYPE_NUMERIC) {  // also refuses a number passed by reference
      host_ret_logical(0);
      return;
    }
    selector = host_arg_int(1);
    if (selector < 0 || selector > 2) {
      host_ret_logical(0);
      return;
    }
  }
  HostColourPair* pairs = host_colour_pairs();
  // 0: standard and enhanced, 1: standard and unselected, 2: enhanced and unselected.
  const int first = selector == 2 ? kColourEnhanced : kColourStandard;
  const int second = selector == 0 ? kColourEnhanced : kColourUnselected;
  std::swap(pairs[first], pairs[second]);
  host_use_standard_colour();
  host_ret_logical(1);
}

uint8_t parse_colour_spec(uint8_t* text, uint32_t length) {
  const uint32_t n = length < 7 ? length : 7;
  uint8_t fg = 0, bg = 0;
  bool background = false;  // past the first "/"
  for (uint32_t i = 0; i < n; ++i) {
    uint8_t c = text[i];
    if (c == ',') break;  // only the first pair of a list counts
    if (c >= 0x61 && c <= 0x7F) {
      c = static_cast<uint8_t>(c & ~0x20);
      text[i] = c;
    }
    uint8_t colour = 0;
    switch (c) {
      case 'B':
        colour = 1;
        break;
      case 'G':
        colour = 2;
        break;
      case 'R':
        colour = 4;
        break;
      case 'W':
        colour = 7;
        break;
      case '/':
        background = true;
        break;
      case '+':  // intensity, foreground bit 3
        if (!background) fg = static_cast<uint8_t>(fg | 0x08);
        break;
      case '*':  // blink, background bit 3
        if (!background) bg = static_cast<uint8_t>(bg | 0x08);
        break;
      default:
        break;
    }
    if (background)
      bg = static_cast<uint8_t>(bg | colour);
    else
      fg = static_cast<uint8_t>(fg | colour);
  }
  return static_cast<uint8_t>((bg << 4) | fg);
}

}  // namespace kelter::keyboard_display
