// The machine's clock: calendar arithmetic, the date and time set from
// outside, the real-time clock that runs on with the timer ticks, and the BIOS
// time-of-day services (1Ah): tick count, real-time clock in BCD and alarm.
#include "platform/clock.hpp"
#include "platform/machine.hpp"

namespace kelter::platform {

namespace {

constexpr uint64_t kTimerHz = 1193180;  // the timer's input clock
constexpr uint64_t kTickDivisor = 65536;

uint8_t to_bcd(uint32_t v) {
  return static_cast<uint8_t>(((v / 10) % 10) << 4 | (v % 10));
}

// The value of a BCD byte, or -1 when a nibble is not a decimal digit.
int from_bcd(uint8_t b) {
  const int high = b >> 4, low = b & 0x0F;
  if (high > 9 || low > 9) return -1;
  return high * 10 + low;
}

}  // namespace

bool is_leap_year(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int days_in_month(int year, int month) {
  constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && is_leap_year(year) ? 29 : kDays[month - 1];
}

// The well-known era computation: years start in March so that the leap day
// falls at the end of one.
int64_t days_from_civil(CivilDate d) {
  const int64_t y = d.year - (d.month <= 2 ? 1 : 0);
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t mp = (d.month + 9) % 12;
  const int64_t doy = (153 * mp + 2) / 5 + d.day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

CivilDate civil_from_days(int64_t days) {
  const int64_t z = days + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  return CivilDate{static_cast<uint16_t>(year), static_cast<uint8_t>(month),
                   static_cast<uint8_t>(day)};
}

uint8_t day_of_week(CivilDate d) {
  const int64_t days = days_from_civil(d);  // 1 January 1970 was a Thursday
  return static_cast<uint8_t>(((days % 7) + 7 + 4) % 7);
}

uint32_t seconds_of_ticks(uint32_t ticks) {
  return static_cast<uint32_t>(uint64_t{ticks} * kTickDivisor / kTimerHz);
}

uint32_t ticks_of_seconds(uint32_t seconds) {
  return static_cast<uint32_t>((uint64_t{seconds} * kTimerHz + kTickDivisor - 1) / kTickDivisor);
}

void Machine::set_date(CivilDate d) {
  clock_.dos_date = d;
  uint32_t seconds = 0;
  CivilDate ignored;
  rtc_now(ignored, seconds);
  rtc_set(d, seconds);
}

void Machine::set_time_of_day(uint32_t seconds) {
  seconds %= kSecondsPerDay;
  mem_.write32(kBiosDataSeg, kBdaTickCount, ticks_of_seconds(seconds));
  mem_.write8(kBiosDataSeg, kBdaMidnight, 0);
  CivilDate date;
  uint32_t ignored = 0;
  rtc_now(date, ignored);
  rtc_set(date, seconds);
}

void Machine::rtc_set(CivilDate date, uint32_t seconds) {
  clock_.rtc_date = date;
  clock_.rtc_seconds = seconds;
  clock_.rtc_set_at = clock_.ticks_run;
}

void Machine::rtc_now(CivilDate& date, uint32_t& seconds) const {
  const uint64_t ticks = clock_.ticks_run - clock_.rtc_set_at;
  const uint64_t total = clock_.rtc_seconds + ticks * kTickDivisor / kTimerHz;
  seconds = static_cast<uint32_t>(total % kSecondsPerDay);
  date = civil_from_days(days_from_civil(clock_.rtc_date) +
                         static_cast<int64_t>(total / kSecondsPerDay));
}

// One timer tick's worth of the real-time clock. The clock's own interrupt
// is not emulated apart: when the second the alarm names comes, the BIOS
// calls the alarm's interrupt (4Ah), as its IRQ 8 handler does. The alarm
// stays set and goes off again each day until it is reset.
void Machine::rtc_tick() {
  CivilDate date;
  uint32_t before = 0, after = 0;
  rtc_now(date, before);
  ++clock_.ticks_run;
  if (!clock_.alarm_set) return;
  rtc_now(date, after);
  if (after == before) return;
  const uint32_t alarm =
      static_cast<uint32_t>(from_bcd(clock_.alarm_hours) * 3600 +
                            from_bcd(clock_.alarm_minutes) * 60 + from_bcd(clock_.alarm_seconds));
  // The seconds passed with this tick, (before, after], round midnight.
  const bool passed =
      before < after ? (alarm > before && alarm <= after) : (alarm > before || alarm <= after);
  if (!passed) return;
  Regs r;
  interrupt(kIntRtcAlarm, r);
}

void Machine::bios_time_of_day(Regs& r) {
  CivilDate date;
  uint32_t seconds = 0;
  rtc_now(date, seconds);
  switch (r.ah()) {
    case 0x00: {  // read tick count: CX:DX ticks, AL midnight flag (cleared by the read)
      const uint32_t ticks = mem_.read32(kBiosDataSeg, kBdaTickCount);
      r.cx = static_cast<uint16_t>(ticks >> 16);
      r.dx = static_cast<uint16_t>(ticks & 0xFFFF);
      r.set_al(mem_.read8(kBiosDataSeg, kBdaMidnight));
      mem_.write8(kBiosDataSeg, kBdaMidnight, 0);
      break;
    }
    case 0x01:  // set tick count from CX:DX
      mem_.write32(kBiosDataSeg, kBdaTickCount, (static_cast<uint32_t>(r.cx) << 16) | r.dx);
      mem_.write8(kBiosDataSeg, kBdaMidnight, 0);
      break;
    case 0x02:  // read real-time clock: CH hours, CL minutes, DH seconds (BCD), DL daylight option
      r.cx = word(to_bcd(seconds / 3600), to_bcd(seconds / 60 % 60));
      r.dx = word(to_bcd(seconds % 60), clock_.rtc_daylight);
      r.set_cf(false);
      break;
    case 0x03: {  // set real-time clock time from CH, CL, DH (BCD) and DL
      // The clock chip would take any byte; a time that is no valid BCD time
      // of day cannot be run on, so it is refused with CF = 1 and the clock
      // keeps its time.
      const int h = from_bcd(r.ch()), m = from_bcd(r.cl()), s = from_bcd(r.dh());
      if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) {
        r.set_cf(true);
        break;
      }
      rtc_set(date, static_cast<uint32_t>(h * 3600 + m * 60 + s));
      clock_.rtc_daylight = r.dl() & 1;
      r.set_cf(false);
      break;
    }
    case 0x04:  // read real-time clock date: CH century, CL year, DH month, DL day (BCD)
      r.cx = word(to_bcd(date.year / 100u), to_bcd(date.year % 100u));
      r.dx = word(to_bcd(date.month), to_bcd(date.day));
      r.set_cf(false);
      break;
    case 0x05: {  // set real-time clock date from CH, CL, DH, DL (BCD)
      // As for the time: a date that is no calendar date is refused (CF = 1).
      const int c = from_bcd(r.ch()), y = from_bcd(r.cl());
      const int mo = from_bcd(r.dh()), d = from_bcd(r.dl());
      const int year = c * 100 + y;
      if (c < 0 || y < 0 || d < 1 || d > days_in_month(year, mo)) {
        r.set_cf(true);
        break;
      }
      rtc_set(
          CivilDate{static_cast<uint16_t>(year), static_cast<uint8_t>(mo), static_cast<uint8_t>(d)},
          seconds);
      r.set_cf(false);
      break;
    }
    case 0x06: {  // set alarm at CH:CL:DH (BCD); CF = 1 when one is set already
      const int h = from_bcd(r.ch()), m = from_bcd(r.cl()), s = from_bcd(r.dh());
      if (clock_.alarm_set || h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) {
        r.set_cf(true);
        break;
      }
      clock_.alarm_set = true;
      clock_.alarm_hours = r.ch();
      clock_.alarm_minutes = r.cl();
      clock_.alarm_seconds = r.dh();
      r.set_cf(false);
      break;
    }
    case 0x07:  // reset alarm
      clock_.alarm_set = false;
      r.set_cf(false);
      break;
    default:  // not a time-of-day function: the AT BIOS returns with CF = 1
      r.set_cf(true);
      break;
  }
}

}  // namespace kelter::platform
