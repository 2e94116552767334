// The machine's one clock: the date DOS keeps, the battery-backed real-time
// clock and its alarm, and the calendar arithmetic both use. DOS's time of
// day is the BIOS tick count at 0040:006C; the real-time clock runs on from
// the moment it was set with the timer interrupts that came since.
#pragma once

#include <cstdint>
#include <stdexcept>

namespace kelter::platform {

struct CivilDate {
  uint16_t year = 1994;
  uint8_t month = 6;
  uint8_t day = 1;
  bool operator==(const CivilDate&) const = default;
};

// The date a machine starts with: a Wednesday of the time when the last DOS
// releases were current. `kelter run` starts there at 00:00:00.
constexpr CivilDate kStartDate{1994, 6, 1};

// The timer's rate is 1193180 / 65536 Hz: 1800B0h ticks make a day.
constexpr uint32_t kTicksPerDay = 0x1800B0;
constexpr uint32_t kSecondsPerDay = 86400;

struct ClockState {
  CivilDate dos_date = kStartDate;  // the date DOS keeps; the time is the tick count
  uint64_t ticks_run = 0;           // timer interrupts handled since power-on
  // The real-time clock: the date and second of the day it was set to, and
  // ticks_run at that moment.
  CivilDate rtc_date = kStartDate;
  uint32_t rtc_seconds = 0;
  uint64_t rtc_set_at = 0;
  uint8_t rtc_daylight = 0;  // daylight saving option of 1Ah/03h (DL)
  bool alarm_set = false;
  uint8_t alarm_hours = 0, alarm_minutes = 0, alarm_seconds = 0;  // BCD, as given
  void reset() { *this = ClockState{}; }
};

bool is_leap_year(int year);
int days_in_month(int year, int month);
// Days since 1 January 1970 and back (proleptic Gregorian calendar).
int64_t days_from_civil(CivilDate d);
CivilDate civil_from_days(int64_t days);
// 0 = Sunday, as DOS function 2Ah answers in AL.
uint8_t day_of_week(CivilDate d);
// Seconds since midnight that a tick count shows, and the first tick count
// that shows a given second.
uint32_t seconds_of_ticks(uint32_t ticks);
uint32_t ticks_of_seconds(uint32_t seconds);

// A read that waits for a key when nothing can type one: the batch runner has
// no keyboard behind the buffer, so the wait would never end. The layer that
// runs the program reports it and stops.
struct NoKeyComing : std::runtime_error {
  NoKeyComing() : std::runtime_error("waiting for a key that no one will type") {}
};

}  // namespace kelter::platform
