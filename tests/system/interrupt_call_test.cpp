// call_interrupt and call_interrupt_seg: the register blocks in memory, the
// segment block's DS and ES, the carry flag, and the flags word that the
// absolute disk read leaves on the stack.
#include "system/interrupt_call.hpp"

#include <gtest/gtest.h>

#include "platform/bus.hpp"
#include "system_fixture.hpp"

namespace kelter::testing {
namespace {

using namespace platform;
using namespace system;

class InterruptCall : public SystemTest {
 protected:
  // A register block at 5000:0100, a segment block at 5000:0200; a test
  // handler on interrupt 60h that records what it got and answers.
  InterruptCall() {
    s.machine.set_vector(0x60, s.machine.add_native(kProgramCodeSeg, "test:60", [this](Regs& r) {
      got = r;
      r.ax = static_cast<uint16_t>(r.ax + 1);
      r.bx = 0xB0B0;
      r.cx = 0xC0C0;
      r.dx = 0xD0D0;
      r.si = 0x5151;
      r.di = 0xD1D1;
      r.es = 0xE5E5;
      r.ds = 0xD5D5;
      r.set_cf(carry);
    }));
    fill();
    const uint16_t segs[] = {0x1E5, 0x1C5, 0x155, 0x1D5};  // ES, CS, SS, DS
    for (uint16_t i = 0; i < 4; ++i)
      mem().write16(0x5000, static_cast<uint16_t>(0x200 + 2 * i), segs[i]);
  }
  void fill() {
    const uint16_t words[] = {0x1111, 0x2222, 0x3333, 0x4444, 0x5555, 0x6666, 0x0000};
    for (uint16_t i = 0; i < 7; ++i)
      mem().write16(0x5000, static_cast<uint16_t>(0x100 + 2 * i), words[i]);
  }
  uint16_t reg(uint16_t off) { return mem().read16(0x5000, static_cast<uint16_t>(0x100 + off)); }
  uint16_t seg(uint16_t off) { return mem().read16(0x5000, static_cast<uint16_t>(0x200 + off)); }

  const FarPtr block{0x5000, 0x100};
  const FarPtr seg_block{0x5000, 0x200};
  Regs got;
  bool carry = false;
};

TEST_F(InterruptCall, RegistersGoInAndComeBackThroughTheBlocks) {
  for (bool with_seg : {false, true}) {
    for (bool cf : {true, false}) {
      carry = cf;
      fill();
      const uint16_t ax = with_seg ? call_interrupt_seg(0x60, block, block, seg_block)
                                   : call_interrupt(0x60, block, block);
      EXPECT_EQ(got.ax, 0x1111);
      EXPECT_EQ(got.bx, 0x2222);
      EXPECT_EQ(got.cx, 0x3333);
      EXPECT_EQ(got.dx, 0x4444);
      EXPECT_EQ(got.si, 0x5555);
      EXPECT_EQ(got.di, 0x6666);
      EXPECT_EQ(ax, 0x1112);
      EXPECT_EQ(reg(kRegAX), 0x1112);
      EXPECT_EQ(reg(kRegBX), 0xB0B0);
      EXPECT_EQ(reg(kRegCX), 0xC0C0);
      EXPECT_EQ(reg(kRegDX), 0xD0D0);
      EXPECT_EQ(reg(kRegSI), 0x5151);
      EXPECT_EQ(reg(kRegDI), 0xD1D1);
      EXPECT_EQ(reg(kRegCarry), cf ? 1 : 0);
    }
  }
}

TEST_F(InterruptCall, OnlyTheSegmentFormLoadsAndStoresDsAndEs) {
  call_interrupt(0x60, block, block);
  EXPECT_NE(got.ds, 0x1D5);
  EXPECT_NE(got.es, 0x1E5);
  EXPECT_EQ(seg(kSegDS), 0x1D5);  // untouched
  call_interrupt_seg(0x60, block, block, seg_block);
  EXPECT_EQ(got.ds, 0x1D5);
  EXPECT_EQ(got.es, 0x1E5);
  EXPECT_EQ(seg(kSegES), 0xE5E5);
  EXPECT_EQ(seg(kSegDS), 0xD5D5);
  EXPECT_EQ(seg(kSegCS), 0x1C5);  // CS and SS are neither loaded nor stored
  EXPECT_EQ(seg(kSegSS), 0x155);
}

TEST_F(InterruptCall, SeparateInAndOutBlocksLeaveTheInBlockAlone) {
  const FarPtr out{0x5000, 0x300};
  call_interrupt(0x60, block, out);
  EXPECT_EQ(reg(kRegAX), 0x1111);
  EXPECT_EQ(mem().read16(0x5000, 0x300), 0x1112);
  EXPECT_EQ(mem().read16(0x5000, 0x302), 0xB0B0);
}

TEST_F(InterruptCall, TheAbsoluteReadsFlagsWordIsTakenOffTheStack) {
  // Drive C (AL = 2), one sector from 0 into 5000:0400, old form under 3.30.
  boot_dos(3, 30);
  mem().write16(0x5000, 0x100 + kRegAX, 0x0002);
  mem().write16(0x5000, 0x100 + kRegBX, 0x0400);
  mem().write16(0x5000, 0x100 + kRegCX, 1);
  mem().write16(0x5000, 0x100 + kRegDX, 0);
  mem().write16(0x5000, 0x200 + kSegDS, 0x5000);
  const uint16_t sp = s.machine.cpu().sp;
  call_interrupt_seg(kIntAbsRead, block, block, seg_block);
  EXPECT_EQ(reg(kRegCarry), 0);
  EXPECT_EQ(s.machine.cpu().sp, sp);
  // The absolute write too, which the emulated media refuse.
  call_interrupt_seg(kIntAbsWrite, block, block, seg_block);
  EXPECT_EQ(reg(kRegCarry), 1);
  EXPECT_EQ(s.machine.cpu().sp, sp);
  // Ordinary interrupts leave nothing, and nothing more is taken.
  call_interrupt(0x60, block, block);
  EXPECT_EQ(s.machine.cpu().sp, sp);
}

}  // namespace
}  // namespace kelter::testing
