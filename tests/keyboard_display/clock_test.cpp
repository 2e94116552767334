// The on-screen clock: the tick-to-seconds division over a whole day, the
// time shown, placement and colour, switching off, the single hook through
// DOS, and when and where tick_handler draws.
#include "keyboard_display/clock.hpp"

#include <cstring>
#include <string>
#include <vector>

#include "fixture.hpp"
#include "platform/layout.hpp"

namespace kelter::testing {
namespace {

using namespace platform;

constexpr uint32_t kLastTick = 0x1800AF;

bool is_logical(const Value& v, bool b) {
  return v.kind == Value::Kind::Logical && v.log == b;
}

class ClockTest : public SessionTest {
 protected:
  void set_ticks(uint32_t t) { mem().write32(kBiosDataSeg, kBdaTickCount, t); }
  // The tick count becomes t at the timer interrupt that follows.
  void tick_to(uint32_t t) {
    set_ticks(t == 0 ? kLastTick : t - 1);
    s.machine.timer_tick();
  }
  std::string chars(uint8_t row, int col, int n, uint8_t page = 0) {
    std::string out;
    for (int i = 0; i < n; ++i)
      out += static_cast<char>(mem().read8(kColourTextSeg, cell(row, col + i, page)));
    return out;
  }
  uint8_t attr(uint8_t row, int col) {
    return mem().read8(kColourTextSeg, static_cast<uint16_t>(cell(row, col, 0) + 1));
  }
  static uint16_t cell(uint8_t row, int col, uint8_t page) {
    return static_cast<uint16_t>(page * 0x1000 + (row * 80 + col) * 2);
  }
  FarPtr bios_timer = s.machine.vector(kIntTimer);
  FarPtr tick_handler_at() const { return s.lib.code.tick_handler; }
};

TEST(ClockSeconds, TwoStepDivisionAgreesWithTheExactQuotientAllDay) {
  for (uint32_t t = 0; t <= kLastTick; ++t) {
    const uint64_t exact = uint64_t{t} * 65536 / 1193180;
    const uint32_t got =
        keyboard_display::clock_seconds(static_cast<uint16_t>(t >> 16), static_cast<uint16_t>(t));
    if (got != exact) FAIL() << "tick " << t << ": " << got << " != " << exact;
  }
  EXPECT_EQ(keyboard_display::clock_seconds(0x0018, 0x00AF), 86399u);  // 23:59:59
}

TEST_F(ClockTest, ShowsTheTimeOfTheTickCount) {
  const struct {
    uint32_t ticks;
    bool seconds;
    const char* shown;
  } cases[] = {
      {595480, true, " 9:05:07"},                            // the first tick of 9:05:07
      {595480, false, " 9:05"},      {0, true, " 0:00:00"},  // midnight, the count wrapped
      {kLastTick, true, "23:59:59"}, {18, true, " 0:00:00"},     {19, true, " 0:00:01"},
      {1, true, " 0:00:00"},         {786502, true, "11:59:59"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_TRUE(is_logical(call("CLOCK", {N(3), N(10), L(c.seconds)}), true));
    tick_to(c.ticks);
    EXPECT_EQ(chars(3, 10, 8), std::string(c.shown) + std::string(8 - strlen(c.shown), ' '));
    EXPECT_TRUE(is_logical(call("CLOCK"), false));
    s.machine.set_video_mode(3);  // a blank screen for the next case
  }
  // The tick before 9:05:07 still shows 9:05:06.
  call("CLOCK", {N(3), N(10), L(true)});
  tick_to(595479);
  EXPECT_EQ(chars(3, 10, 8), " 9:05:06");
  call("CLOCK");
}

TEST_F(ClockTest, PlacementAndColourFollowTheArguments) {
  const struct {
    std::vector<Value> args;
    uint8_t row, col, attr;
    int length;
  } cases[] = {
      {{N(0), N(78)}, 0, 74, 0x07, 5},
      {{N(0), N(78), L(true)}, 0, 72, 0x07, 8},
      {{N(40), N(0)}, 24, 0, 0x07, 5},
      {{N(2), N(60), S("GR+/N")}, 2, 60, 0x0E, 5},
      {{N(2), N(60), L(true)}, 2, 60, 0x07, 8},
      {{N(5), N(20), L(false), S("w+/r*")}, 5, 20, 0x4F, 5},
      {{N(256 + 7), N(512 + 9)}, 7, 9, 0x07, 5},  // the low 8 bits count
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << int{c.row} << "," << int{c.col});
    s.machine.set_video_mode(3);
    EXPECT_TRUE(is_logical(call("CLOCK", c.args), true));
    tick_to(0);
    const std::string full = " 0:00:00";
    EXPECT_EQ(chars(c.row, c.col, c.length), full.substr(0, static_cast<size_t>(c.length)));
    for (int i = 0; i < c.length; ++i) EXPECT_EQ(attr(c.row, c.col + i), c.attr) << i;
    if (c.col + c.length < 80) {  // the cell after the clock is left alone
      EXPECT_EQ(chars(c.row, c.col + c.length, 1), " ");
      EXPECT_EQ(attr(c.row, c.col + c.length), 0x07);
    }
    EXPECT_EQ(chars(c.row, c.col - 1 < 0 ? 79 : c.col - 1, 1), " ");
  }
  call("CLOCK");
}

TEST_F(ClockTest, CallsWithoutTwoNumbersSwitchOffAndRestoreTheVector) {
  const std::vector<std::vector<Value>> offs = {
      {}, {N(5)}, {S("5"), N(3)}, {N(5), S("3")}, {Value{}, N(3)}};
  for (const auto& args : offs) {
    EXPECT_TRUE(is_logical(call("CLOCK", {N(1), N(1)}), true));
    EXPECT_EQ(s.machine.vector(kIntTimer), tick_handler_at());
    EXPECT_TRUE(is_logical(call("CLOCK", args), false));
    EXPECT_EQ(s.machine.vector(kIntTimer), bios_timer);
    EXPECT_EQ(s.lib.clock.is_on, 0);
  }
  EXPECT_TRUE(is_logical(call("CLOCK"), false));  // off while off: nothing to restore
  EXPECT_EQ(s.machine.vector(kIntTimer), bios_timer);
}

TEST_F(ClockTest, SwitchingOnTwiceLeavesOneHookOverTheOriginalHandler) {
  // Every vector access goes through DOS.
  std::vector<uint8_t> dos_functions;
  const FarPtr dos = s.machine.vector(kIntDos);
  s.machine.set_vector(kIntDos, s.machine.add_native(kProgramCodeSeg, "dos-spy", [&](Regs& r) {
    dos_functions.push_back(r.ah());
    s.machine.call_as_interrupt(dos, r);
  }));
  call("CLOCK", {N(0), N(0)});
  call("CLOCK", {N(0), N(0)});
  EXPECT_EQ(dos_functions, (std::vector<uint8_t>{0x35, 0x25, 0x25, 0x35, 0x25}));
  EXPECT_EQ(s.machine.vector(kIntTimer), tick_handler_at());
  EXPECT_EQ(s.lib.clock.saved_timer_vector, bios_timer);
  // One BIOS handler behind one hook: the count advances once a tick.
  set_ticks(100);
  s.machine.timer_tick();
  EXPECT_EQ(mem().read32(kBiosDataSeg, kBdaTickCount), 101u);
  call("CLOCK");
  EXPECT_EQ(s.machine.vector(kIntTimer), bios_timer);
}

TEST_F(ClockTest, ChainsToAHandlerHookedBeforeIt) {
  int calls = 0;
  const FarPtr other = s.machine.add_native(kProgramCodeSeg, "other", [&](Regs& r) {
    ++calls;
    s.machine.call_as_interrupt(bios_timer, r);
  });
  s.machine.set_vector(kIntTimer, other);
  call("CLOCK", {N(0), N(0)});
  s.machine.timer_tick();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(mem().read32(kBiosDataSeg, kBdaTickCount), 1u);
  call("CLOCK");
  EXPECT_EQ(s.machine.vector(kIntTimer), other);
}

TEST_F(ClockTest, DrawsAtTheNextTickAndAgainOnlyWhenTheSecondsDigitChanges) {
  set_ticks(19 * 5);  // 0:00:05
  call("CLOCK", {N(1), N(1), L(true)});
  EXPECT_EQ(chars(1, 1, 8), std::string(8, ' '));  // nothing yet
  s.machine.timer_tick();
  EXPECT_EQ(chars(1, 1, 8), " 0:00:05");
  // Within the same second nothing is written: a mark put on the clock stays.
  mem().write8(kColourTextSeg, cell(1, 1, 0), 'X');
  s.machine.timer_tick();
  EXPECT_EQ(chars(1, 1, 1), "X");
  while (chars(1, 8, 1) == "5") s.machine.timer_tick();
  EXPECT_EQ(chars(1, 1, 8), " 0:00:06");
  // The units digit is what counts: 0:00:16 drawn as 0:00:06 stays so.
  mem().write8(kColourTextSeg, cell(1, 1, 0), 'X');
  set_ticks(uint32_t{16} * 1193180 / 65536 + 1);
  s.machine.timer_tick();
  EXPECT_EQ(chars(1, 1, 8), "X0:00:06");
  call("CLOCK");
}

TEST_F(ClockTest, LeavesTheCursorAndTheRegistersAndItsCharactersAfterOff) {
  Regs pos;
  pos.ax = 0x0200;  // cursor to row 12, column 34
  pos.dx = 0x0C22;
  s.machine.interrupt(kIntVideo, pos);
  call("CLOCK", {N(0), N(70), L(true)});
  Regs r;
  r.ax = 0x1234;
  r.bx = 0x5678;
  r.cx = 0x9ABC;
  r.dx = 0xDEF0;
  r.si = 0x1111;
  r.di = 0x2222;
  r.flags = kFlagInterrupt | kFlagCarry | kFlagZero;
  const Regs before = r;
  s.machine.interrupt(kIntTimer, r);  // a tick that interrupts code holding these
  EXPECT_EQ(r.ax, before.ax);
  EXPECT_EQ(r.bx, before.bx);
  EXPECT_EQ(r.cx, before.cx);
  EXPECT_EQ(r.dx, before.dx);
  EXPECT_EQ(r.si, before.si);
  EXPECT_EQ(r.di, before.di);
  EXPECT_EQ(r.flags, before.flags);
  EXPECT_EQ(chars(0, 70, 8), " 0:00:00");
  EXPECT_EQ(mem().read16(kBiosDataSeg, kBdaCursorPos), 0x0C22);

  EXPECT_TRUE(is_logical(call("CLOCK"), false));
  set_ticks(19 * 3);
  s.machine.timer_tick();
  EXPECT_EQ(chars(0, 70, 8), " 0:00:00");  // still there, and no longer kept current
  // Moving the clock leaves its old characters too.
  call("CLOCK", {N(0), N(70), L(true)});
  s.machine.timer_tick();
  call("CLOCK", {N(5), N(0)});
  s.machine.timer_tick();
  EXPECT_EQ(chars(0, 70, 8), " 0:00:03");
  EXPECT_EQ(chars(5, 0, 5), " 0:00");
  call("CLOCK");
}

TEST_F(ClockTest, ItsReadingOfTheCountLeavesTheMidnightFlagForDos) {
  call("CLOCK", {N(0), N(0)});
  tick_to(0);
  EXPECT_EQ(chars(0, 0, 5), " 0:00");
  EXPECT_EQ(mem().read8(kBiosDataSeg, kBdaMidnight), 1);
  s.machine.timer_tick();
  EXPECT_EQ(mem().read8(kBiosDataSeg, kBdaMidnight), 1);
  call("CLOCK");
}

TEST_F(ClockTest, DrawsOnTheActivePage) {
  ASSERT_TRUE(s.machine.set_display_page(2));
  Regs pos;
  pos.ax = 0x0200;  // page 2's cursor to row 3, column 4
  pos.bx = 0x0200;
  pos.dx = 0x0304;
  s.machine.interrupt(kIntVideo, pos);
  call("CLOCK", {N(0), N(0), L(true)});
  s.machine.timer_tick();
  EXPECT_EQ(chars(0, 0, 8, 2), " 0:00:00");
  EXPECT_EQ(chars(0, 0, 8, 0), std::string(8, ' '));
  EXPECT_EQ(mem().read16(kBiosDataSeg, kBdaCursorPos + 4), 0x0304);
  EXPECT_EQ(mem().read16(kBiosDataSeg, kBdaCursorPos), 0x0000);
  call("CLOCK");
}

}  // namespace
}  // namespace kelter::testing
