// The CPU register block that software interrupts take and give back.
#pragma once

#include <cstdint>

#include "platform/layout.hpp"

namespace kelter::platform {

// Splitting and joining are exact inverses: 0x1234 gives lo 0x34 and hi 0x12, and word(0x12, 0x34)
// gives 0x1234 back.
inline constexpr uint8_t lo(uint16_t w) {
  return static_cast<uint8_t>(w & 0xFF);
}
inline constexpr uint8_t hi(uint16_t w) {
  return static_cast<uint8_t>(w >> 8);
}
// The high byte comes first; it is promoted to int before the shift, so none of its bits are lost.
inline constexpr uint16_t word(uint8_t high, uint8_t low) {
  return static_cast<uint16_t>((high << 8) | low);
}

// The byte registers have no storage of their own: they are computed from the 16-bit fields, so a
// write to AX shows in AL and AH at once.
struct Regs {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, bp = 0;
  uint16_t ds = 0, es = 0;
  uint16_t flags = kFlagInterrupt;

  uint8_t al() const { return lo(ax); }
  uint8_t ah() const { return hi(ax); }
  uint8_t bl() const { return lo(bx); }
  uint8_t bh() const { return hi(bx); }
  uint8_t cl() const { return lo(cx); }
  uint8_t ch() const { return hi(cx); }
  uint8_t dl() const { return lo(dx); }
  uint8_t dh() const { return hi(dx); }
  // Each byte setter rebuilds the word around the other half, which survives: with AX 1234h,
  // set_al(0xFF) leaves 12FFh.
  void set_al(uint8_t v) { ax = word(ah(), v); }
  void set_ah(uint8_t v) { ax = word(v, al()); }
  void set_bl(uint8_t v) { bx = word(bh(), v); }
  void set_bh(uint8_t v) { bx = word(v, bl()); }
  void set_cl(uint8_t v) { cx = word(ch(), v); }
  void set_ch(uint8_t v) { cx = word(v, cl()); }
  void set_dl(uint8_t v) { dx = word(dh(), v); }
  void set_dh(uint8_t v) { dx = word(v, dl()); }

  bool cf() const { return (flags & kFlagCarry) != 0; }
  void set_cf(bool on) { set_flag(kFlagCarry, on); }
  bool zf() const { return (flags & kFlagZero) != 0; }
  void set_zf(bool on) { set_flag(kFlagZero, on); }
  // Takes a mask, not a bit number; flags outside the mask keep their state.
  void set_flag(uint16_t bit, bool on) {
    flags = on ? static_cast<uint16_t>(flags | bit) : static_cast<uint16_t>(flags & ~bit);
  }
};

}  // namespace kelter::platform
