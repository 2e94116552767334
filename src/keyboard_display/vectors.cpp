// Vector access through DOS functions 35h (ES:BX) and 25h (DS:DX), issued
// with call_interrupt_seg so that the segment registers take part.
#include "keyboard_display/vectors.hpp"

#include "platform/layout.hpp"
#include "platform/regs.hpp"
#include "system/interrupt_call.hpp"

namespace kelter::keyboard_display {

using namespace kelter::platform;
using system::InterruptBlocks;

FarPtr dos_get_vector(uint8_t n) {
  InterruptBlocks b;
  b.set(system::kRegAX, word(0x35, n));  // get interrupt vector AL into ES:BX
  b.call_seg(kIntDos);
  return FarPtr{b.get_seg(system::kSegES), b.get(system::kRegBX)};
}

void dos_set_vector(uint8_t n, FarPtr handler) {
  InterruptBlocks b;
  b.set(system::kRegAX, word(0x25, n));  // set interrupt vector AL to DS:DX
  b.set(system::kRegDX, handler.off);
  b.set_seg(system::kSegDS, handler.seg);
  b.call_seg(kIntDos);
}

}  // namespace kelter::keyboard_display
