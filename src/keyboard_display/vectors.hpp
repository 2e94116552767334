// Interrupt vectors read and set through DOS (functions 35h and 25h), the
// way the library hooks its interrupt-time routines.
#pragma once

#include <cstdint>

#include "platform/memory.hpp"

namespace kelter::keyboard_display {

platform::FarPtr dos_get_vector(uint8_t n);
void dos_set_vector(uint8_t n, platform::FarPtr handler);

}  // namespace kelter::keyboard_display
