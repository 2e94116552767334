// BIOS services the interrupt-time code relies on: the timer interrupt and
// the time of day, cursor positions kept per display page, character writes
// on a given page, printer ports that keep what they are sent, and a
// keyboard buffer whose head and tail words a program overwrote.
#include <gtest/gtest.h>

#include <vector>

#include "platform/layout.hpp"
#include "platform/machine.hpp"

namespace kelter::platform {
namespace {

Regs service(Machine& m, uint8_t n, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0,
             uint16_t dx = 0) {
  Regs r;
  r.ax = ax;
  r.bx = bx;
  r.cx = cx;
  r.dx = dx;
  m.interrupt(n, r);
  return r;
}

TEST(TimeOfDay, TimerTicksCountThroughTheUserHookAndReadBackAsCxDx) {
  Machine m;
  int user_ticks = 0;
  m.set_vector(kIntUserTick, m.add_native(kProgramCodeSeg, "user", [&](Regs&) { ++user_ticks; }));
  m.mem().write32(kBiosDataSeg, kBdaTickCount, 0xFFFF);
  m.timer_tick();
  m.timer_tick();
  EXPECT_EQ(user_ticks, 2);
  const Regs r = service(m, kIntTimeOfDay, 0x0000);  // read tick count
  EXPECT_EQ(r.cx, 0x0001);
  EXPECT_EQ(r.dx, 0x0001);
  EXPECT_EQ(r.al(), 0);  // no midnight passed
  // Set the count, then tick over midnight.
  service(m, kIntTimeOfDay, 0x0100, 0, 0x0018, 0x00AE);
  m.timer_tick();
  EXPECT_EQ(m.mem().read32(kBiosDataSeg, kBdaTickCount), 0x1800AFu);
  m.timer_tick();
  const Regs w = service(m, kIntTimeOfDay, 0x0000);
  EXPECT_EQ(w.cx, 0);
  EXPECT_EQ(w.dx, 0);
  EXPECT_EQ(w.al(), 1);
}

TEST(VideoPages, CursorAndCharacterWritesActOnTheNamedPage) {
  Machine m;
  ASSERT_TRUE(m.set_display_page(1));
  EXPECT_EQ(service(m, kIntVideo, 0x0F00).bh(), 1);  // get video mode: active page
  service(m, kIntVideo, 0x0200, 0x0300, 0, 0x0A05);  // page 3: row 10, column 5
  service(m, kIntVideo, 0x0200, 0x0100, 0, 0x0102);  // page 1: row 1, column 2
  EXPECT_EQ(service(m, kIntVideo, 0x0300, 0x0300).dx, 0x0A05);
  EXPECT_EQ(service(m, kIntVideo, 0x0300, 0x0100).dx, 0x0102);
  EXPECT_EQ(m.mem().read16(kBiosDataSeg, kBdaCursorPos + 6), 0x0A05);
  // Write 'Z' in 4Eh three times at page 3's cursor; the cursor stays.
  service(m, kIntVideo, 0x095A, 0x034E, 3);
  const uint16_t at = 3 * 0x1000 + (10 * 80 + 5) * 2;
  for (uint16_t i = 0; i < 3; ++i) {
    EXPECT_EQ(m.mem().read8(kColourTextSeg, static_cast<uint16_t>(at + 2 * i)), 'Z');
    EXPECT_EQ(m.mem().read8(kColourTextSeg, static_cast<uint16_t>(at + 2 * i + 1)), 0x4E);
  }
  EXPECT_EQ(m.mem().read8(kColourTextSeg, static_cast<uint16_t>(at + 6)), ' ');
  EXPECT_EQ(service(m, kIntVideo, 0x0300, 0x0300).dx, 0x0A05);
  // The controller's cursor follows the active page only.
  EXPECT_EQ(m.dev().colour_crtc.reg[0x0F], lo(0x1000 / 2 + 1 * 80 + 2));
}

TEST(Printers, PortsKeepTheBytesPrintedThroughInt17) {
  Machine m;
  EXPECT_EQ(service(m, kIntPrinter, 0x0041).ah(), 0x90);
  service(m, kIntPrinter, 0x0000);
  EXPECT_EQ(m.dev().printers[0].received, std::string("A\0", 2));
  // Status and initialise print nothing.
  EXPECT_EQ(service(m, kIntPrinter, 0x0241).ax, 0x9041);
  service(m, kIntPrinter, 0x0141);
  EXPECT_EQ(m.dev().printers[0].received.size(), 2u);
  // Busy: a time-out, and the byte is lost.
  m.dev().printers[0].status = 0x10;
  EXPECT_EQ(service(m, kIntPrinter, 0x0042).ah(), 0x11);
  EXPECT_EQ(m.dev().printers[0].received.size(), 2u);
}

TEST(Printers, ASinkTakesTheBytesAndItsFailureIsAnIoError) {
  Machine m;
  std::string got;
  bool fails = false;
  m.dev().printers[0].sink = [&](uint8_t b) {
    if (fails) return false;
    got.push_back(static_cast<char>(b));
    return true;
  };
  EXPECT_EQ(service(m, kIntPrinter, 0x0041).ah(), 0x90);
  EXPECT_EQ(got, "A");
  EXPECT_TRUE(m.dev().printers[0].received.empty());  // nothing is kept besides
  // A byte the sink refuses is lost and the printer stays out of order.
  fails = true;
  EXPECT_EQ(service(m, kIntPrinter, 0x0042).ah(), 0x99);
  fails = false;
  EXPECT_EQ(service(m, kIntPrinter, 0x0043).ah(), 0x99);
  EXPECT_EQ(service(m, kIntPrinter, 0x0200).ah(), 0x98);
  EXPECT_EQ(got, "A");
}

TEST(KeyboardBuffer, AHeadOrTailOutsideTheSlotsStartsTheBufferAgain) {
  // Taking keys until none is left ends, and a pushed key lands in the buffer.
  const struct {
    uint16_t head, tail;
  } cases[] = {{0x001E, 0x001F}, {0x0020, 0x0000}, {0xFFFF, 0x0024}, {0x003E, 0x003E}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tail);
    Machine m;
    Memory& mem = m.mem();
    mem.write16(kBiosDataSeg, kBdaKbdHead, c.head);
    mem.write16(kBiosDataSeg, kBdaKbdTail, c.tail);
    int taken = 0;
    while (!service(m, kIntKeyboard, 0x0100).zf() && taken <= 16) {
      service(m, kIntKeyboard, 0x0000);
      ++taken;
    }
    EXPECT_EQ(taken, 0);
    const std::vector<uint8_t> before(mem.data(), mem.data() + kMemorySize);
    EXPECT_TRUE(m.keyboard_push(0x1E, 'a'));
    for (uint32_t a = 0; a < kMemorySize; ++a) {
      if (a < linear(kBiosDataSeg, kBdaKbdHead) || a >= linear(kBiosDataSeg, kBdaKbdBufferEnd)) {
        ASSERT_EQ(mem.data()[a], before[a]) << a;
      }
    }
    EXPECT_EQ(service(m, kIntKeyboard, 0x0000).ax, 0x1E61);
  }
}

}  // namespace
}  // namespace kelter::platform
