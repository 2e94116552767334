// The module-wide records of the interrupt-time code: the on-screen clock's
// state, read by tick_handler, and the printer translation state, read by
// printer_handler and ISXLATE. Each is changed only while its hook is off.
#pragma once

#include <array>
#include <cstdint>

#include "platform/memory.hpp"

namespace kelter::keyboard_display {

struct ClockState {
  platform::FarPtr saved_timer_vector{};  // vector 08h found when the clock was switched on
  uint8_t is_on = 0;                      // 1 while tick_handler is hooked
  uint8_t row = 0;                        // screen row of the clock
  uint8_t col = 0;                        // column of its first character
  uint8_t show_seconds = 0;               // 8 characters with seconds, else the first 5
  uint8_t attr = 0;                       // attribute of every clock character
  // Hours at 0-1, minutes at 3-4, seconds at 6-7.
  std::array<uint8_t, 8> display_text = {' ', ' ', ':', ' ', ' ', ':', ' ', ' '};
  uint8_t last_second_digit = 0xFF;  // units digit last drawn; FFh forces a redraw
};

struct TranslationState {
  uint8_t is_on = 0;                        // 1 while printer_handler is hooked
  platform::FarPtr saved_printer_vector{};  // vector 17h found when translation was switched on
  std::array<uint8_t, 256> xlate_table{};   // entry c is sent in place of character c
};

// The running session's records and the far addresses of tick_handler and
// printer_handler in its program's code; the session that owns them defines
// these.
ClockState& clock_state();
TranslationState& translation_state();
platform::FarPtr tick_handler_address();
platform::FarPtr printer_handler_address();

}  // namespace kelter::keyboard_display
