// The machine's clock: BIOS time of day (1Ah) with the tick count, the
// real-time clock in BCD and the alarm; DOS's date and time (2Ah-2Dh) with
// their validation, following the tick count and rolling over at midnight;
// the calendar arithmetic underneath.
#include "platform/clock.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/layout.hpp"
#include "platform/machine.hpp"

namespace kelter::platform {
namespace {

Regs call(Machine& m, uint8_t n, uint16_t ax, uint16_t cx = 0, uint16_t dx = 0) {
  Regs r;
  r.ax = ax;
  r.cx = cx;
  r.dx = dx;
  m.interrupt(n, r);
  return r;
}

void ticks(Machine& m, int n) {
  for (int i = 0; i < n; ++i) m.timer_tick();
}

TEST(Calendar, LeapYearsDaysOfWeekAndDayCounts) {
  EXPECT_TRUE(is_leap_year(2000));
  EXPECT_FALSE(is_leap_year(2100));
  EXPECT_TRUE(is_leap_year(1996));
  EXPECT_EQ(days_in_month(1995, 2), 28);
  EXPECT_EQ(days_in_month(1996, 2), 29);
  EXPECT_EQ(days_in_month(1996, 13), 0);
  EXPECT_EQ(day_of_week(CivilDate{1980, 1, 1}), 2);  // Tuesday
  EXPECT_EQ(day_of_week(kStartDate), 3);             // Wednesday
  EXPECT_EQ(day_of_week(CivilDate{2099, 12, 31}), 4);
  for (const CivilDate d : {CivilDate{1980, 1, 1}, CivilDate{2000, 2, 29}, CivilDate{2099, 12, 31}})
    EXPECT_EQ(civil_from_days(days_from_civil(d)), d);
  EXPECT_EQ(civil_from_days(days_from_civil(CivilDate{1999, 12, 31}) + 1), (CivilDate{2000, 1, 1}));
  EXPECT_EQ(ticks_of_seconds(1), 19u);
  EXPECT_EQ(seconds_of_ticks(19), 1u);
  EXPECT_EQ(seconds_of_ticks(kTicksPerDay - 1), kSecondsPerDay - 1);
}

TEST(BiosTime, RealTimeClockStartsWithTheMachineAndRunsOnWithTheTicks) {
  Machine m;
  Regs r = call(m, kIntTimeOfDay, 0x0200);
  EXPECT_EQ(r.cx, 0x0000);
  EXPECT_EQ(r.dx, 0x0000);
  EXPECT_FALSE(r.cf());
  r = call(m, kIntTimeOfDay, 0x0400);
  EXPECT_EQ(r.cx, 0x1994);
  EXPECT_EQ(r.dx, 0x0601);
  EXPECT_FALSE(r.cf());
  m.set_date(CivilDate{1999, 12, 31});
  m.set_time_of_day(23 * 3600 + 59 * 60 + 58);
  ticks(m, 19);  // one second
  EXPECT_EQ(call(m, kIntTimeOfDay, 0x0200).cx, 0x2359);
  EXPECT_EQ(call(m, kIntTimeOfDay, 0x0200).dx, 0x5900);
  ticks(m, 19);
  EXPECT_EQ(call(m, kIntTimeOfDay, 0x0200).cx, 0x0000);
  EXPECT_EQ(call(m, kIntTimeOfDay, 0x0400).cx, 0x2000);
  EXPECT_EQ(call(m, kIntTimeOfDay, 0x0400).dx, 0x0101);
  // A tick count written by a program moves DOS's time, not the clock chip.
  m.mem().write32(kBiosDataSeg, kBdaTickCount, 0x10000);
  EXPECT_EQ(call(m, kIntTimeOfDay, 0x0200).cx, 0x0000);
}

TEST(BiosTime, SettingTheRealTimeClockTakesBcdAndRefusesWhatIsNoTimeOrDate) {
  struct Case {
    uint16_t ax, cx, dx;
    bool refused;
  };
  const Case cases[] = {
      {0x0300, 0x1234, 0x5601, false},  // 12:34:56, daylight saving on
      {0x0300, 0x2400, 0x0000, true},   // hour 24
      {0x0300, 0x1260, 0x0000, true},   // minute 60
      {0x0300, 0x1200, 0x6000, true},   // second 60
      {0x0300, 0x1A00, 0x0000, true},   // not BCD
      {0x0500, 0x2024, 0x0229, false},  // 29 February 2024
      {0x0500, 0x2023, 0x0229, true},   // 29 February 2023
      {0x0500, 0x1994, 0x1301, true},   // month 13
      {0x0500, 0x1994, 0x0100, true},   // day 0
      {0x0500, 0x19A4, 0x0101, true},   // not BCD
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cx);
    Machine m;
    const Regs set = call(m, kIntTimeOfDay, c.ax, c.cx, c.dx);
    EXPECT_EQ(set.cf(), c.refused);
    const bool time = c.ax == 0x0300;
    const Regs read = call(m, kIntTimeOfDay, time ? 0x0200 : 0x0400);
    if (c.refused) {
      EXPECT_EQ(read.cx, time ? 0x0000 : 0x1994);
      EXPECT_EQ(read.dx, time ? 0x0000 : 0x0601);
    } else {
      EXPECT_EQ(read.cx, c.cx);
      EXPECT_EQ(read.dx, c.dx);
    }
  }
}

TEST(BiosTime, TickCountMidnightFlagAlarmAndUnknownFunctions) {
  Machine m;
  // 01h sets the count and clears the midnight flag; 00h reads and clears it.
  m.mem().write8(kBiosDataSeg, kBdaMidnight, 1);
  call(m, kIntTimeOfDay, 0x0100, 0x0018, 0x00AF);
  EXPECT_EQ(m.mem().read8(kBiosDataSeg, kBdaMidnight), 0);
  ticks(m, 1);
  Regs r = call(m, kIntTimeOfDay, 0x0000);
  EXPECT_EQ(r.al(), 1);
  EXPECT_EQ(r.cx, 0);
  EXPECT_EQ(r.dx, 0);
  EXPECT_EQ(call(m, kIntTimeOfDay, 0x0000).al(), 0);
  // The alarm: set once, refused while set or when no BCD time, reset.
  EXPECT_FALSE(call(m, kIntTimeOfDay, 0x0600, 0x0630, 0x0000).cf());
  EXPECT_TRUE(call(m, kIntTimeOfDay, 0x0600, 0x0700, 0x0000).cf());
  EXPECT_TRUE(m.clock().alarm_set);
  EXPECT_EQ(m.clock().alarm_hours, 0x06);
  EXPECT_EQ(m.clock().alarm_minutes, 0x30);
  EXPECT_FALSE(call(m, kIntTimeOfDay, 0x0700).cf());
  EXPECT_TRUE(call(m, kIntTimeOfDay, 0x0600, 0x2500, 0x0000).cf());
  EXPECT_FALSE(call(m, kIntTimeOfDay, 0x0600, 0x2359, 0x5900).cf());
  // Not a time-of-day function: CF = 1, nothing else changes.
  for (uint16_t ax : {uint16_t{0x0800}, uint16_t{0x0A00}, uint16_t{0xFF00}}) {
    r = call(m, kIntTimeOfDay, ax, 0x1111, 0x2222);
    EXPECT_TRUE(r.cf());
    EXPECT_EQ(r.ax, ax);
    EXPECT_EQ(r.cx, 0x1111);
    EXPECT_EQ(r.dx, 0x2222);
  }
}

TEST(BiosTime, TheAlarmCallsInterrupt4AhWhenItsSecondComes) {
  Machine m;
  int calls = 0;
  m.set_vector(kIntRtcAlarm, m.add_native(kProgramCodeSeg, "alarm", [&](Regs&) { ++calls; }));
  m.set_time_of_day(23 * 3600 + 59 * 60 + 58);
  ASSERT_FALSE(call(m, kIntTimeOfDay, 0x0600, 0x0000, 0x0000).cf());  // at midnight
  ticks(m, 19);
  EXPECT_EQ(calls, 0);  // 23:59:59
  ticks(m, 19);
  EXPECT_EQ(calls, 1);  // 00:00:00
  ticks(m, 19 * 5);
  EXPECT_EQ(calls, 1);
  call(m, kIntTimeOfDay, 0x0700);
  m.set_time_of_day(23 * 3600 + 59 * 60 + 58);
  ticks(m, 40);
  EXPECT_EQ(calls, 1);  // reset: silent
}

TEST(DosDate, GetAndSetWithDosValidation) {
  struct Case {
    uint16_t year;
    uint8_t month, day;
    bool accepted;
  };
  const Case cases[] = {
      {1980, 1, 1, true},    {2099, 12, 31, true}, {2000, 2, 29, true},  {1996, 2, 29, true},
      {1979, 12, 31, false}, {2100, 1, 1, false},  {1994, 13, 1, false}, {1994, 0, 1, false},
      {1994, 6, 0, false},   {1995, 2, 29, false}, {1994, 4, 31, false}, {1994, 1, 32, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month) + "-" +
                 std::to_string(c.day));
    Machine m;
    const Regs set = call(m, kIntDos, 0x2B00, c.year, word(c.month, c.day));
    EXPECT_EQ(set.al(), c.accepted ? 0x00 : 0xFF);
    const Regs get = call(m, kIntDos, 0x2A00);
    const CivilDate want = c.accepted ? CivilDate{c.year, c.month, c.day} : kStartDate;
    EXPECT_EQ(get.cx, want.year);
    EXPECT_EQ(get.dx, word(want.month, want.day));
    EXPECT_EQ(get.al(), day_of_week(want));
    // From 3.30 on DOS writes the date to the real-time clock as well.
    EXPECT_EQ(m.clock().rtc_date, want);
  }
  Machine old;
  old.dos().major = 3;
  old.dos().minor = 20;
  EXPECT_EQ(call(old, kIntDos, 0x2B00, 2001, 0x0203).al(), 0);
  EXPECT_EQ(old.clock().rtc_date, kStartDate);
  EXPECT_EQ(call(old, kIntDos, 0x2A00).cx, 2001);
}

TEST(DosTime, GetAndSetFollowTheTickCount) {
  Machine m;
  Regs r = call(m, kIntDos, 0x2C00);
  EXPECT_EQ(r.cx, 0x0000);
  EXPECT_EQ(r.dx, 0x0000);
  struct Case {
    uint16_t cx, dx;
    bool accepted;
  };
  const Case cases[] = {
      {0x0000, 0x0000, true},  {0x172B, 0x3B5A, true},   // 00:00:00.00, 23:43:59.90
      {0x173B, 0x3B63, true},                            // 23:59:59.99: the day's last tick
      {0x0C1E, 0x0F32, true},                            // 12:30:15.50
      {0x1800, 0x0000, false}, {0x003C, 0x0000, false},  // hour 24, minute 60
      {0x0000, 0x3C00, false}, {0x0000, 0x0064, false},  // second 60, hundredth 100
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cx);
    Machine t;
    t.mem().write32(kBiosDataSeg, kBdaTickCount, 1000);
    EXPECT_EQ(call(t, kIntDos, 0x2D00, c.cx, c.dx).al(), c.accepted ? 0x00 : 0xFF);
    r = call(t, kIntDos, 0x2C00);
    if (c.accepted) {
      // The tick count is the first that shows the time (the day's last one
      // for its last hundredths); it shows it exactly but for the hundredths,
      // which ticks of 5.5 of them cannot always hit.
      EXPECT_EQ(r.cx, c.cx);
      EXPECT_EQ(r.dh(), c.dx >> 8);
      EXPECT_LE(std::abs(r.dl() - (c.dx & 0xFF)), 5);
      EXPECT_LT(t.mem().read32(kBiosDataSeg, kBdaTickCount), kTicksPerDay);
      EXPECT_EQ(t.clock().rtc_seconds, (c.cx >> 8) * 3600u + (c.cx & 0xFF) * 60u + (c.dx >> 8));
    } else {
      EXPECT_EQ(t.mem().read32(kBiosDataSeg, kBdaTickCount), 1000u);
    }
  }
  // The tick count a program writes is DOS's time.
  m.mem().write32(kBiosDataSeg, kBdaTickCount, ticks_of_seconds(9 * 3600 + 5 * 60 + 7));
  r = call(m, kIntDos, 0x2C00);
  EXPECT_EQ(r.cx, 0x0905);
  EXPECT_EQ(r.dh(), 7);
  m.mem().write32(kBiosDataSeg, kBdaTickCount, 0xFFFFFFFF);  // past the day: its last moment
  r = call(m, kIntDos, 0x2C00);
  EXPECT_EQ(r.cx, 0x173B);
  EXPECT_EQ(r.dx, 0x3B63);
}

TEST(DosDate, MidnightMovesTheDateOnWhenDosReadsTheFlag) {
  Machine m;
  m.set_date(CivilDate{1996, 2, 28});
  m.mem().write32(kBiosDataSeg, kBdaTickCount, kTicksPerDay - 1);
  ticks(m, 1);
  EXPECT_EQ(call(m, kIntDos, 0x2C00).cx, 0x0000);  // the read of the time takes the flag
  Regs r = call(m, kIntDos, 0x2A00);
  EXPECT_EQ(r.cx, 1996);
  EXPECT_EQ(r.dx, 0x021D);
  EXPECT_EQ(r.al(), 4);  // Thursday
  // A program that took the flag itself keeps DOS from seeing that midnight.
  m.mem().write32(kBiosDataSeg, kBdaTickCount, kTicksPerDay - 1);
  ticks(m, 1);
  call(m, kIntTimeOfDay, 0x0000);
  EXPECT_EQ(call(m, kIntDos, 0x2A00).dx, 0x021D);
  // Over the end of a year.
  m.set_date(CivilDate{1999, 12, 31});
  m.mem().write32(kBiosDataSeg, kBdaTickCount, kTicksPerDay - 1);
  ticks(m, 1);
  r = call(m, kIntDos, 0x2A00);
  EXPECT_EQ(r.cx, 2000);
  EXPECT_EQ(r.dx, 0x0101);
  EXPECT_EQ(r.al(), 6);
}

}  // namespace
}  // namespace kelter::platform
