// Interrupt dispatch through the vector table, native routines at far
// addresses of their own, hooking and chaining, and hardware interrupts.
#include <gtest/gtest.h>

#include <string>

#include "platform/layout.hpp"
#include "platform/machine.hpp"

namespace kelter::platform {
namespace {

// Puts native handlers on vectors of a new Machine, raises them with interrupt() and checks what
// comes back in the registers, the stack pointer and the flags. The handlers are lambdas that
// capture test locals by reference, so those locals must outlive the calls. Scancodes and timer
// ticks come in from the hardware side, and their effect is read from BIOS memory or through BIOS
// interrupts.
TEST(Interrupts, DispatchFollowsTheVectorAndHooksChainToTheSavedHandler) {
  Machine m;
  std::string trace;
  FarPtr original = m.vector(0x60);
  FarPtr first = m.add_native(kProgramCodeSeg, "first", [&](Regs& r) {
    trace += "A";
    r.ax = 1;
  });
  m.set_vector(0x60, first);
  // A second hook saves the first and chains to it "as an interrupt".
  FarPtr saved = m.vector(0x60);
  FarPtr second = m.add_native(kProgramCodeSeg, "second", [&](Regs& r) {
    trace += "B";
    m.call_as_interrupt(saved, r);
  });
  m.set_vector(0x60, second);
  Regs r;
  m.interrupt(0x60, r);
  EXPECT_EQ(trace, "BA");
  EXPECT_EQ(r.ax, 1);
  // Unhooking puts the first back; then the original null vector does nothing.
  m.set_vector(0x60, saved);
  m.interrupt(0x60, r);
  EXPECT_EQ(trace, "BAA");
  m.set_vector(0x60, original);
  r.ax = 7;
  m.interrupt(0x60, r);
  EXPECT_EQ(r.ax, 7);
  EXPECT_TRUE(original.is_null());
  EXPECT_NE(first, second);
}

TEST(Interrupts, StackAndInterruptFlagComeBackAsTheCallerHadThem) {
  Machine m;
  const uint16_t sp = m.cpu().sp;
  // Starts as true, so the false expected below also proves that the handler ran.
  bool if_inside = true;
  FarPtr h = m.add_native(kProgramCodeSeg, "h", [&](Regs& r) {
    if_inside = m.cpu().interrupts_enabled;
    r.set_cf(true);
  });
  m.set_vector(0x61, h);
  Regs r;
  m.interrupt(0x61, r);
  EXPECT_FALSE(if_inside);  // INT clears IF
  EXPECT_TRUE(m.cpu().interrupts_enabled);
  EXPECT_TRUE(r.cf());
  EXPECT_EQ(m.cpu().sp, sp);
}

TEST(Interrupts, FarReturnLeavesTheFlagsWordOnTheStack) {
  Machine m;
  const uint16_t sp = m.cpu().sp;
  m.set_vector(0x62, m.add_native(
                         kProgramCodeSeg, "retf", [](Regs&) {}, NativeReturn::Retf));
  Regs r;
  m.interrupt(0x62, r);
  // INT pushes flags, CS and IP, six bytes; a far return pops only the last two words, so the
  // flags word remains.
  EXPECT_EQ(m.cpu().sp, sp - 2);
  EXPECT_EQ(m.pop16() & kFlagInterrupt, kFlagInterrupt);
  EXPECT_EQ(m.cpu().sp, sp);
}

TEST(Interrupts, AHandlerThatCallsItselfIsStoppedAndReported) {
  Machine m;
  // Each entry raises the same vector again, so the test ends only because the machine bounds the
  // nesting; the whole chain leaves one fault.
  m.set_vector(0x63, m.add_native(kProgramCodeSeg, "loop", [&](Regs& r) { m.interrupt(0x63, r); }));
  Regs r;
  m.interrupt(0x63, r);
  ASSERT_EQ(m.faults().size(), 1u);
}

TEST(Interrupts, HardwareRequestsWaitWhileInterruptsAreDisabled) {
  Machine m;
  m.cli();
  m.timer_tick();
  EXPECT_EQ(m.mem().read32(kBiosDataSeg, kBdaTickCount), 0u);
  // No second tick is sent: enabling interrupts delivers the one held back.
  m.sti();
  EXPECT_EQ(m.mem().read32(kBiosDataSeg, kBdaTickCount), 1u);
}

struct LockCase {
  uint8_t scancode;
  uint8_t bit;
};

class LockKeys : public ::testing::TestWithParam<LockCase> {};

TEST_P(LockKeys, MakeCodeTogglesOnceAndRepeatsDoNot) {
  Machine m;
  const auto [code, bit] = GetParam();
  m.mem().write8(kBiosDataSeg, kBdaKeyboardFlags, 0x03);  // both shifts held
  m.keyboard_scancode(code);
  m.keyboard_scancode(code);  // typematic repeat
  EXPECT_EQ(m.mem().read8(kBiosDataSeg, kBdaKeyboardFlags), 0x03 | bit);
  // The break code, the make code with bit 7 set (3Ah gives BAh), ends the repeat, so the next
  // make code toggles the lock off.
  m.keyboard_scancode(static_cast<uint8_t>(code | 0x80));
  m.keyboard_scancode(code);
  EXPECT_EQ(m.mem().read8(kBiosDataSeg, kBdaKeyboardFlags), 0x03);
}

INSTANTIATE_TEST_SUITE_P(CapsNumScroll, LockKeys,
                         ::testing::Values(LockCase{0x3A, 0x40}, LockCase{0x45, 0x20},
                                           LockCase{0x46, 0x10}));

TEST(Keyboard, KeysReachTheBufferAndInt16ReadsThem) {
  Machine m;
  m.keyboard_scancode(0x1E);  // 'a' down
  m.keyboard_scancode(0x9E);  // and up
  m.keyboard_scancode(0x3A);  // Caps Lock
  m.keyboard_scancode(0x1E);
  Regs r;
  // Function 01h only peeks: ZF clear means a key waits, and the key stays for the 00h read that
  // follows. AX holds the scan code 1Eh over the character 61h.
  r.ax = 0x0100;
  m.interrupt(kIntKeyboard, r);
  EXPECT_FALSE(r.zf());
  EXPECT_EQ(r.ax, 0x1E61);
  r.ax = 0x0000;
  m.interrupt(kIntKeyboard, r);
  EXPECT_EQ(r.ax, 0x1E61);
  r.ax = 0x0000;
  m.interrupt(kIntKeyboard, r);
  EXPECT_EQ(r.ax, 0x1E41);  // upper case under Caps Lock
  r.ax = 0x0100;
  m.interrupt(kIntKeyboard, r);
  EXPECT_TRUE(r.zf());
  r.ax = 0x0200;
  m.interrupt(kIntKeyboard, r);
  EXPECT_EQ(r.al(), 0x40);
}

TEST(Keyboard, BufferHoldsFifteenKeys) {
  Machine m;
  int accepted = 0;
  // The buffer is a ring of 16 words with one kept free to tell full from empty, so the last five
  // of the 20 pushes are refused.
  for (int i = 0; i < 20; ++i) accepted += m.keyboard_push(0x1E, 'a') ? 1 : 0;
  EXPECT_EQ(accepted, 15);
}

TEST(Timer, TickCountWrapsAtMidnightAndSetsTheFlag) {
  Machine m;
  // One below 1800B0h, the number of ticks in a day, so a single tick reaches midnight.
  m.mem().write32(kBiosDataSeg, kBdaTickCount, 0x1800AF);
  m.timer_tick();
  EXPECT_EQ(m.mem().read32(kBiosDataSeg, kBdaTickCount), 0u);
  Regs r;
  r.ax = 0x0000;
  m.interrupt(kIntTimeOfDay, r);
  EXPECT_EQ(r.al(), 1);
  r.ax = 0x0000;
  m.interrupt(kIntTimeOfDay, r);
  EXPECT_EQ(r.al(), 0);  // the read cleared it
}

}  // namespace
}  // namespace kelter::platform
