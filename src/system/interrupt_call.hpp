// The generic interrupt calls: a software interrupt issued from a register
// block and a segment register block in memory, and the results stored back.
#pragma once

#include <cstdint>

#include "platform/bus.hpp"
#include "platform/memory.hpp"

namespace kelter::system {

// Register block: seven words AX, BX, CX, DX, SI, DI, carry flag (0 or 1).
// The byte halves of the first four lie low byte first.
constexpr uint16_t kRegAX = 0, kRegBX = 2, kRegCX = 4, kRegDX = 6;
constexpr uint16_t kRegSI = 8, kRegDI = 10, kRegCarry = 12;
constexpr uint16_t kRegAL = 0, kRegAH = 1, kRegBL = 2, kRegBH = 3;
constexpr uint16_t kRegCL = 4, kRegCH = 5, kRegDL = 6, kRegDH = 7;
constexpr uint16_t kRegBlockBytes = 14;
// Segment register block: four words ES, CS, SS, DS.
constexpr uint16_t kSegES = 0, kSegCS = 2, kSegSS = 4, kSegDS = 6;
constexpr uint16_t kSegBlockBytes = 8;

// Load AX-DI from the in block, issue interrupt n, store AX-DI and the carry
// flag into the out block (which may be the in block); the result is AX. DS
// and ES stay the program's data segment.
uint16_t call_interrupt(uint8_t n, platform::FarPtr in, platform::FarPtr out);
// The same, with DS and ES loaded from the segment block and stored back
// into it after the call (CS and SS are not loaded).
uint16_t call_interrupt_seg(uint8_t n, platform::FarPtr in, platform::FarPtr out,
                            platform::FarPtr segs);

// A register block followed by a segment register block, as locals on the
// program's stack, cleared; with word and byte access by the offsets above.
class InterruptBlocks {
 public:
  InterruptBlocks();
  platform::FarPtr regs() const { return buf_.ptr(); }
  platform::FarPtr segs() const;
  void set(uint16_t reg, uint16_t v);
  uint16_t get(uint16_t reg) const;
  void set_byte(uint16_t reg, uint8_t v);
  uint8_t get_byte(uint16_t reg) const;
  void set_seg(uint16_t seg_reg, uint16_t v);
  uint16_t get_seg(uint16_t seg_reg) const;
  bool carry() const { return get(kRegCarry) != 0; }
  // Interrupt n with the register block as in and out block, and the segment
  // block where DS or ES matter.
  uint16_t call(uint8_t n) { return call_interrupt(n, regs(), regs()); }
  uint16_t call_seg(uint8_t n) { return call_interrupt_seg(n, regs(), regs(), segs()); }

 private:
  platform::StackBuffer buf_;
};

}  // namespace kelter::system
