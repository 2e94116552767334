// MOUSESPEED, SETMOUSE and MOUSCURSOR: the mickey ratio from a speed table,
// the pointer put on a text cell, and the look of the text pointer.
#include <array>

#include "host/extend.hpp"
#include "mouse/driver_call.hpp"
#include "mouse/mouse.hpp"

namespace kelter::mouse {

using namespace kelter::host;

namespace {

constexpr int kSlowestSpeed = 10;
constexpr uint8_t kLastRow = 24;
constexpr uint8_t kLastColumn = 79;
constexpr uint16_t kCellPixels = 8;  // a text cell is 8 x 8 pixels of the driver's screen

// Mickeys per 8 pixels by speed 1 to 10; a higher speed number moves the
// pointer more slowly. Speed 6 in both is the ratio a driver sets on reset.
constexpr std::array<uint16_t, kSlowestSpeed> kVerticalMickeys = {128, 96, 64, 48, 32,
                                                                  16,  12, 8,  6,  4};
constexpr std::array<uint16_t, kSlowestSpeed> kHorizontalMickeys = {64, 48, 32, 24, 16,
                                                                    8,  6,  4,  3,  2};

constexpr uint8_t kNoBlink = 0x7F;  // attribute masks keep bit 7 (blink) clear

bool valid_speed(int16_t speed) {
  return speed >= 1 && speed <= kSlowestSpeed;
}

uint8_t low8(int16_t v) {
  return static_cast<uint8_t>(v & 0xFF);
}

}  // namespace

void MOUSESPEED() {
  if (mouse_state().driver_present && host_arg_info(0) == 2) {
    const int16_t vertical = host_arg_int(1);
    if (valid_speed(vertical)) {
      const int16_t horizontal = host_arg_int(2);
      if (valid_speed(horizontal))
        mouse_driver(kMouseSetMickeys, 0, kHorizontalMickeys[static_cast<size_t>(horizontal - 1)],
                     kVerticalMickeys[static_cast<size_t>(vertical - 1)]);
    }
  }
  host_ret_none();
}

void SETMOUSE() {
  const MouseState& st = mouse_state();
  if (st.driver_present && st.pointer_visible && host_arg_info(0) == 2) {
    const uint8_t row = low8(host_arg_int(1));
    if (row <= kLastRow) {
      const uint8_t col = low8(host_arg_int(2));
      if (col <= kLastColumn)
        mouse_driver(kMouseSetPosition, 0, static_cast<uint16_t>(col * kCellPixels),
                     static_cast<uint16_t>(row * kCellPixels));
    }
  }
  host_ret_none();
}

// Under the pointer a cell becomes (cell AND screen mask) XOR cursor mask. A
// character 0 keeps the character there (low bytes FFh and 00h); any other
// replaces it (00h and the character). The attribute becomes (attribute AND
// and_mask) XOR xor_mask, both masks without bit 7.
void MOUSCURSOR() {
  if (mouse_state().driver_present && host_arg_info(0) == 3) {
    const uint8_t ch = low8(host_arg_int(1));
    const uint8_t and_mask = low8(host_arg_int(2)) & kNoBlink;
    const uint8_t xor_mask = low8(host_arg_int(3)) & kNoBlink;
    const uint16_t screen_mask = platform::word(and_mask, ch == 0 ? 0xFF : 0x00);
    const uint16_t cursor_mask = platform::word(xor_mask, ch);
    mouse_driver(kMouseTextPointer, 0, screen_mask, cursor_mask);
  }
  host_ret_none();
}

}  // namespace kelter::mouse
