// BIOS keyboard services (16h): reading and peeking keys in the old and the
// extended form, storing a key, the shift flags, the wait for a key that a
// batch run cannot satisfy, and functions the BIOS does not have.
#include <gtest/gtest.h>

#include "platform/clock.hpp"
#include "platform/layout.hpp"
#include "platform/machine.hpp"

namespace kelter::platform {
namespace {

Regs kbd(Machine& m, uint16_t ax, uint16_t cx = 0) {
  Regs r;
  r.ax = ax;
  r.cx = cx;
  m.interrupt(kIntKeyboard, r);
  return r;
}

TEST(BiosKeyboard, ReadAndPeekTranslateOrPassOverEnhancedKeysForTheOldFunctions) {
  struct Case {
    uint16_t stored;
    uint16_t old_read;  // what 00h gives (0 when it passes the key over)
    uint16_t extended_read;
  };
  const Case cases[] = {
      {0x1E61, 0x1E61, 0x1E61},  // a
      {0x48E0, 0x4800, 0x48E0},  // grey Up: character E0h for the enhanced functions only
      {0x8500, 0x0000, 0x8500},  // F11: only the enhanced keyboard has it
      {0x1CF0, 0x0000, 0x1CF0},  // filler character F0h
      {0xE00D, 0x1C0D, 0xE00D},  // keypad Enter: the main Enter key for the old functions
      {0xE02F, 0x352F, 0xE02F},  // keypad slash
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    Machine m;
    ASSERT_TRUE(m.keyboard_push(hi(c.stored), lo(c.stored)));
    ASSERT_TRUE(m.keyboard_push(0x30, 'b'));
    Regs peek = kbd(m, 0x1100);
    EXPECT_FALSE(peek.zf());
    EXPECT_EQ(peek.ax, c.extended_read);
    peek = kbd(m, 0x0100);
    EXPECT_FALSE(peek.zf());
    EXPECT_EQ(peek.ax, c.old_read != 0 ? c.old_read : 0x3062);
    EXPECT_EQ(kbd(m, 0x0000).ax, c.old_read != 0 ? c.old_read : 0x3062);
    if (c.old_read != 0) {
      EXPECT_EQ(kbd(m, 0x1000).ax, 0x3062);
    }
    EXPECT_TRUE(kbd(m, 0x1100).zf());
  }
}

TEST(BiosKeyboard, StoreKeyFillsTheBufferAndAnswersOneWhenFull) {
  Machine m;
  for (int i = 0; i < 15; ++i) {
    const Regs r = kbd(m, 0x05FF, word(0x1E, static_cast<uint8_t>('a' + i)));
    ASSERT_EQ(r.al(), 0) << i;
    EXPECT_EQ(r.ah(), 0x05);
  }
  EXPECT_EQ(kbd(m, 0x0500, 0x2C7A).al(), 1);  // the 16th: full, not stored
  for (int i = 0; i < 15; ++i)
    EXPECT_EQ(kbd(m, 0x1000).ax, word(0x1E, static_cast<uint8_t>('a' + i)));
  EXPECT_TRUE(kbd(m, 0x0100).zf());
  EXPECT_EQ(kbd(m, 0x0500, 0x2C7A).al(), 0);  // room again
  EXPECT_EQ(kbd(m, 0x0000).ax, 0x2C7A);
}

TEST(BiosKeyboard, ShiftFlagsAndExtendedShiftFlags) {
  Machine m;
  m.mem().write8(kBiosDataSeg, kBdaKeyboardFlags, 0x65);
  m.mem().write8(kBiosDataSeg, kBdaKeyboardFlags2, 0x77);  // left Ctrl, Alt, SysRq, locks held
  m.mem().write8(kBiosDataSeg, kBdaKeyboardFlags3, 0x0C);  // right Ctrl and Alt
  EXPECT_EQ(kbd(m, 0x0200).ax, 0x0265);
  EXPECT_EQ(kbd(m, 0x1200).ax, 0xFF65);
  m.mem().write8(kBiosDataSeg, kBdaKeyboardFlags2, 0x80);  // Insert held: not reported
  m.mem().write8(kBiosDataSeg, kBdaKeyboardFlags3, 0x10);  // other enhanced bits: not reported
  EXPECT_EQ(kbd(m, 0x1200).ax, 0x0065);
  // The keyboard interrupt keeps left Ctrl and Alt as held keys.
  m.mem().write8(kBiosDataSeg, kBdaKeyboardFlags, 0);
  m.mem().write8(kBiosDataSeg, kBdaKeyboardFlags2, 0);
  m.keyboard_scancode(0x1D);
  m.keyboard_scancode(0x38);
  EXPECT_EQ(kbd(m, 0x1200).ax, 0x030C);
  m.keyboard_scancode(0x9D);
  EXPECT_EQ(kbd(m, 0x1200).ax, 0x0208);
}

TEST(BiosKeyboard, AWaitingReadEndsWhenNoKeyCanCome) {
  for (uint16_t ax : {uint16_t{0x0000}, uint16_t{0x1000}}) {
    Machine m;
    const uint16_t sp = m.cpu().sp;
    EXPECT_THROW(kbd(m, ax), NoKeyComing);
    // The machine is left as before the call.
    EXPECT_EQ(m.cpu().sp, sp);
    EXPECT_EQ(m.cpu().depth, 0);
    EXPECT_TRUE(m.cpu().interrupts_enabled);
    ASSERT_TRUE(m.keyboard_push(0x1E, 'a'));
    EXPECT_EQ(kbd(m, ax).ax, 0x1E61);
  }
  // Only enhanced keys are left: the old read has nothing it knows.
  Machine m;
  ASSERT_TRUE(m.keyboard_push(0x85, 0));
  EXPECT_THROW(kbd(m, 0x0000), NoKeyComing);
}

TEST(BiosKeyboard, AWaitingReadTakesKeysFromTheControllerAndTheInputSource) {
  Machine m;
  // A scan code queued at the controller behind one not yet taken.
  m.cli();
  m.keyboard_scancode(0x1E);
  m.keyboard_scancode(0x9E);
  EXPECT_EQ(kbd(m, 0x0000).ax, 0x1E61);
  m.sti();
  // An input source that types on its third poll, with interrupts enabled.
  int polls = 0;
  m.dev().kbd.input_poll = [&] {
    EXPECT_TRUE(m.cpu().interrupts_enabled);
    if (++polls == 3) m.keyboard_push(0x1C, 0x0D);
    return true;
  };
  EXPECT_EQ(kbd(m, 0x1000).ax, 0x1C0D);
  EXPECT_EQ(polls, 3);
  // One that has hung up ends the wait.
  m.dev().kbd.input_poll = [] { return false; };
  EXPECT_THROW(kbd(m, 0x0000), NoKeyComing);
}

TEST(BiosKeyboard, UnknownFunctionsLeaveTheRegisters) {
  for (int ax : {0x0300, 0x0400, 0x0900, 0x1300, 0x2000, 0xFF00}) {
    Machine m;
    m.keyboard_push(0x1E, 'a');
    Regs r;
    r.ax = static_cast<uint16_t>(ax);
    r.bx = 0x1234;
    r.cx = 0x5678;
    r.dx = 0x9ABC;
    r.flags = static_cast<uint16_t>(r.flags | kFlagCarry);
    const Regs before = r;
    m.interrupt(kIntKeyboard, r);
    EXPECT_EQ(r.ax, before.ax) << ax;
    EXPECT_EQ(r.bx, before.bx);
    EXPECT_EQ(r.cx, before.cx);
    EXPECT_EQ(r.dx, before.dx);
    EXPECT_EQ(r.flags, before.flags);
    EXPECT_EQ(kbd(m, 0x0000).ax, 0x1E61);  // the key stays
  }
}

TEST(BiosKeyboard, KeysTypedAheadWaitBehindTheFullBufferAndComeInOrder) {
  Machine m;
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(m.keyboard_type(0x1E, static_cast<uint8_t>('a' + i)));
  EXPECT_EQ(m.dev().kbd.typed.size(), 5u);
  EXPECT_EQ(kbd(m, 0x0500, 0x2C7A).al(), 1);  // the store finds the buffer full
  // Each read lets the next typed key in at once: the buffer stays full.
  EXPECT_EQ(kbd(m, 0x0000).ax, 0x1E61);
  EXPECT_EQ(m.dev().kbd.typed.size(), 4u);
  EXPECT_EQ(kbd(m, 0x0500, 0x2C7A).al(), 1);
  // A peek, the enhanced read and the old one all see the keys in order,
  // also those the old functions pass over.
  ASSERT_TRUE(m.keyboard_type(0x85, 0));  // F11, behind the others
  ASSERT_TRUE(m.keyboard_type(0x30, 'B'));
  for (int i = 1; i < 20; ++i) {
    const uint16_t key = word(0x1E, static_cast<uint8_t>('a' + i));
    EXPECT_EQ(kbd(m, 0x1100).ax, key) << i;
    EXPECT_EQ(kbd(m, i % 2 ? 0x1000 : 0x0000).ax, key) << i;
  }
  EXPECT_EQ(kbd(m, 0x0000).ax, 0x3042);  // F11 passed over by the old read
  EXPECT_TRUE(kbd(m, 0x1100).zf());
  EXPECT_EQ(kbd(m, 0x0500, 0x2C7A).al(), 0);
}

TEST(BiosKeyboard, TypingAheadIsBoundedAndClearedWithTheBuffer) {
  Machine m;
  for (size_t i = 0; i < 15 + kTypedAheadMax; ++i) ASSERT_TRUE(m.keyboard_type(0x1E, 'a'));
  EXPECT_EQ(m.keyboard_type_room(), 0u);
  EXPECT_FALSE(m.keyboard_type(0x30, 'b'));  // refused, nothing changed
  EXPECT_EQ(m.dev().kbd.typed.size(), kTypedAheadMax);
  m.keyboard_clear_typeahead();
  EXPECT_TRUE(kbd(m, 0x0100).zf());
  EXPECT_TRUE(m.dev().kbd.typed.empty());
  EXPECT_THROW(kbd(m, 0x0000), NoKeyComing);
  // DOS's flush (21h/0Ch) drops the keys waiting behind the buffer too.
  for (int i = 0; i < 40; ++i) ASSERT_TRUE(m.keyboard_type(0x1E, 'a'));
  Regs r;
  r.ax = 0x0C0B;  // flush, then 0Bh (not an input function): AL = 0
  m.interrupt(kIntDos, r);
  EXPECT_TRUE(kbd(m, 0x0100).zf());
  EXPECT_TRUE(m.dev().kbd.typed.empty());
}

}  // namespace
}  // namespace kelter::platform
