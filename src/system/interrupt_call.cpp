// call_interrupt and call_interrupt_seg: register blocks in memory turned
// into an INT and back, and the stack buffer that holds a pair of blocks.
#include "system/interrupt_call.hpp"

#include "platform/layout.hpp"
#include "platform/regs.hpp"

namespace kelter::system {

using namespace platform;

namespace {

uint16_t at(FarPtr p, uint16_t off) {
  return static_cast<uint16_t>(p.off + off);
}

void load(Regs& r, FarPtr in) {
  r.ax = far_read16(in.seg, at(in, kRegAX));
  r.bx = far_read16(in.seg, at(in, kRegBX));
  r.cx = far_read16(in.seg, at(in, kRegCX));
  r.dx = far_read16(in.seg, at(in, kRegDX));
  r.si = far_read16(in.seg, at(in, kRegSI));
  r.di = far_read16(in.seg, at(in, kRegDI));
}

void store(const Regs& r, FarPtr out) {
  far_write16(out.seg, at(out, kRegAX), r.ax);
  far_write16(out.seg, at(out, kRegBX), r.bx);
  far_write16(out.seg, at(out, kRegCX), r.cx);
  far_write16(out.seg, at(out, kRegDX), r.dx);
  far_write16(out.seg, at(out, kRegSI), r.si);
  far_write16(out.seg, at(out, kRegDI), r.di);
  far_write16(out.seg, at(out, kRegCarry), r.cf() ? 1 : 0);
}

// The absolute disk read and write return with a far RET and leave the
// caller's flags word on the stack; the caller takes it off.
void issue(uint8_t n, Regs& r) {
  int86(n, r);
  if (n == kIntAbsRead || n == kIntAbsWrite) cpu_pop16();
}

// DS and ES of the program: its data segment, which holds its stack.
constexpr uint16_t kProgramDataSeg = kStackSeg;

}  // namespace

uint16_t call_interrupt(uint8_t n, FarPtr in, FarPtr out) {
  Regs r;
  load(r, in);
  r.ds = kProgramDataSeg;
  r.es = kProgramDataSeg;
  issue(n, r);
  store(r, out);
  return r.ax;
}

uint16_t call_interrupt_seg(uint8_t n, FarPtr in, FarPtr out, FarPtr segs) {
  Regs r;
  load(r, in);
  r.es = far_read16(segs.seg, at(segs, kSegES));
  r.ds = far_read16(segs.seg, at(segs, kSegDS));
  issue(n, r);
  store(r, out);
  far_write16(segs.seg, at(segs, kSegES), r.es);
  far_write16(segs.seg, at(segs, kSegDS), r.ds);
  return r.ax;
}

InterruptBlocks::InterruptBlocks() : buf_(kRegBlockBytes + kSegBlockBytes) {
  for (uint16_t i = 0; i < kRegBlockBytes + kSegBlockBytes; i += 2)
    far_write16(regs().seg, at(regs(), i), 0);
}

FarPtr InterruptBlocks::segs() const {
  return FarPtr{regs().seg, at(regs(), kRegBlockBytes)};
}
void InterruptBlocks::set(uint16_t reg, uint16_t v) {
  far_write16(regs().seg, at(regs(), reg), v);
}
uint16_t InterruptBlocks::get(uint16_t reg) const {
  return far_read16(regs().seg, at(regs(), reg));
}
void InterruptBlocks::set_byte(uint16_t reg, uint8_t v) {
  far_write8(regs().seg, at(regs(), reg), v);
}
uint8_t InterruptBlocks::get_byte(uint16_t reg) const {
  return far_read8(regs().seg, at(regs(), reg));
}
void InterruptBlocks::set_seg(uint16_t seg_reg, uint16_t v) {
  far_write16(segs().seg, at(segs(), seg_reg), v);
}
uint16_t InterruptBlocks::get_seg(uint16_t seg_reg) const {
  return far_read16(segs().seg, at(segs(), seg_reg));
}

}  // namespace kelter::system
