// DOS's date, time and version services. DOS keeps the date itself and takes
// the time of day from the BIOS tick count, read through int 1Ah as the clock
// device does: the midnight flag that read returns moves the date on.
#include "platform/dos_time.hpp"

#include "platform/clock.hpp"
#include "platform/machine.hpp"

namespace kelter::platform {

namespace {

constexpr uint16_t kFirstYear = 1980, kLastYear = 2099;
constexpr uint64_t kTimerHz = 1193180;
constexpr uint64_t kHundredthsPerTick = 6553600;  // 65536 * 100, over kTimerHz
constexpr uint32_t kHundredthsPerDay = 8640000;
constexpr uint16_t kErrorInvalidFunction = 0x0001;

uint8_t to_bcd(unsigned v) {
  return static_cast<uint8_t>(((v / 10) % 10) << 4 | (v % 10));
}

// From 3.30 on DOS writes a date or time it is given to the real-time clock too.
bool writes_real_time_clock(const DosState& d) {
  return d.major > 3 || (d.major == 3 && d.minor >= 30);
}

// The tick count through int 1Ah 00h; a midnight passed moves DOS's date on.
uint32_t read_ticks(Machine& m) {
  Regs t;
  t.ax = 0x0000;
  m.interrupt(kIntTimeOfDay, t);
  if (t.al() != 0) {
    ClockState& c = m.clock();
    c.dos_date = civil_from_days(days_from_civil(c.dos_date) + 1);
  }
  return (static_cast<uint32_t>(t.cx) << 16) | t.dx;
}

}  // namespace

void dos_get_date(Machine& m, Regs& r) {
  read_ticks(m);
  const CivilDate d = m.clock().dos_date;
  r.cx = d.year;
  r.dx = word(d.month, d.day);
  r.set_al(day_of_week(d));
}

void dos_set_date(Machine& m, Regs& r) {
  const int year = r.cx, month = r.dh(), day = r.dl();
  if (year < kFirstYear || year > kLastYear || day < 1 || day > days_in_month(year, month)) {
    r.set_al(0xFF);
    return;
  }
  read_ticks(m);  // a midnight not yet counted belongs to the old date
  const CivilDate d{static_cast<uint16_t>(year), static_cast<uint8_t>(month),
                    static_cast<uint8_t>(day)};
  m.clock().dos_date = d;
  if (writes_real_time_clock(m.dos())) {
    Regs t;
    t.ax = 0x0500;
    t.cx = word(to_bcd(d.year / 100u), to_bcd(d.year % 100u));
    t.dx = word(to_bcd(d.month), to_bcd(d.day));
    m.interrupt(kIntTimeOfDay, t);
  }
  r.set_al(0);
}

void dos_get_time(Machine& m, Regs& r) {
  const uint32_t ticks = read_ticks(m);
  uint64_t cs = uint64_t{ticks} * kHundredthsPerTick / kTimerHz;
  // A count a program stored past the day's last one shows the last moment.
  if (cs >= kHundredthsPerDay) cs = kHundredthsPerDay - 1;
  const auto hundredths = static_cast<uint32_t>(cs);
  r.cx =
      word(static_cast<uint8_t>(hundredths / 360000), static_cast<uint8_t>(hundredths / 6000 % 60));
  r.dx = word(static_cast<uint8_t>(hundredths / 100 % 60), static_cast<uint8_t>(hundredths % 100));
}

void dos_set_time(Machine& m, Regs& r) {
  const unsigned h = r.ch(), min = r.cl(), s = r.dh(), cs = r.dl();
  if (h > 23 || min > 59 || s > 59 || cs > 99) {
    r.set_al(0xFF);
    return;
  }
  read_ticks(m);  // a midnight not yet counted moves the date before the time changes
  const uint64_t hundredths = ((h * 60 + min) * 60 + s) * 100u + cs;
  // The first tick count that shows this time.
  uint64_t ticks = (hundredths * kTimerHz + kHundredthsPerTick - 1) / kHundredthsPerTick;
  // The last hundredths of the day come after the last tick: they get the
  // day's last count, never the count of midnight itself.
  if (ticks >= kTicksPerDay) ticks = kTicksPerDay - 1;
  Regs t;
  t.ax = 0x0100;
  t.cx = static_cast<uint16_t>(ticks >> 16);
  t.dx = static_cast<uint16_t>(ticks & 0xFFFF);
  m.interrupt(kIntTimeOfDay, t);
  if (writes_real_time_clock(m.dos())) {
    Regs c;
    c.ax = 0x0300;
    c.cx = word(to_bcd(h), to_bcd(min));
    c.dx = word(to_bcd(s), 0);
    m.interrupt(kIntTimeOfDay, c);
  }
  r.set_al(0);
}

void dos_get_version(Machine& m, Regs& r) {
  // AL major, AH minor, BL:CX the user serial number (none: 0). BH the OEM
  // number (FFh, Microsoft); from 5.0 on AL = 01h asks for the version flags
  // in BH instead: 0, DOS runs neither from ROM nor in the high memory area.
  const DosState& d = m.dos();
  const bool flags = d.major >= 5 && r.al() == 0x01;
  r.bx = flags ? 0x0000 : 0xFF00;
  r.cx = 0;
  r.ax = word(d.minor, d.major);
}

void dos_break_and_version(Machine& m, Regs& r) {
  DosState& d = m.dos();
  switch (r.al()) {
    case 0x00:  // get Ctrl-Break checking: DL
      r.set_dl(d.break_check ? 1 : 0);
      return;
    case 0x01:  // set Ctrl-Break checking from DL
      d.break_check = r.dl() != 0;
      return;
    case 0x05:  // boot drive in DL (1 = A), from 4.0 on
      if (d.major < 4) break;
      r.set_dl(kDriveC + 1);
      return;
    case 0x06:  // true version, from 5.0 on: BL major, BH minor, DL revision, DH flags
      if (d.major < 5) break;
      r.bx = word(d.minor, d.major);
      r.dx = 0x0000;  // revision 0; neither in ROM nor in the high memory area
      return;
    default:
      break;
  }
  r.ax = kErrorInvalidFunction;  // unknown subfunction
  r.set_cf(true);
}

}  // namespace kelter::platform
