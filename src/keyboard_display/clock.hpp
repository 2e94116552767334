// The on-screen clock: CLOCK switches it on and off, tick_handler keeps it
// current from the timer interrupt.
#pragma once

#include <cstdint>

#include "platform/regs.hpp"

namespace kelter::keyboard_display {

void CLOCK();
// Entered only through vector 08h; chains to the saved handler first.
void tick_handler(platform::Regs& r);
// Whole seconds since midnight of a BIOS tick count (high word, low word):
// ticks * 65536 / 1193180, in 16-bit divisions.
uint32_t clock_seconds(uint16_t ticks_high, uint16_t ticks_low);

}  // namespace kelter::keyboard_display
