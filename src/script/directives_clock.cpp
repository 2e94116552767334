// Timer directives: timer interrupts raised by hand, and the BIOS tick count
// set directly or as the first tick of a time of day.
#include <string>

#include "platform/layout.hpp"
#include "platform/machine.hpp"
#include "script/directives.hpp"
#include "script/lexer.hpp"

namespace kelter::script {

using namespace platform;

namespace {

// The BIOS counts from 0 to 1800AFh, then starts again at midnight.
constexpr int64_t kTicksPerDay = 0x1800B0;

void set_tick_count(Machine& m, uint32_t ticks) {
  m.mem().write32(kBiosDataSeg, kBdaTickCount, ticks);
}

// HH:MM:SS as seconds since midnight.
int64_t parse_time(const std::string& s) {
  if (s.size() != 8 || s[2] != ':' || s[5] != ':')
    throw ScriptError("expected a time HH:MM:SS, got '" + s + "'");
  const int64_t h = parse_dec(s.substr(0, 2), 0, 23);
  const int64_t m = parse_dec(s.substr(3, 2), 0, 59);
  const int64_t sec = parse_dec(s.substr(6, 2), 0, 59);
  return h * 3600 + m * 60 + sec;
}

}  // namespace

void add_clock_directives(DirectiveTable& t) {
  t["tick"] = [](DirectiveContext& c, const DirectiveArgs& a) {
    expect_args(a, 0, 1, ":tick [N]");
    const int64_t n = a.empty() ? 1 : parse_dec(a[0], 0, kTicksPerDay);
    c.limits.spend(static_cast<uint64_t>(n), "timer ticks");
    for (int64_t i = 0; i < n; ++i) c.session.machine.timer_tick();
  };

  t["ticks"] = [](DirectiveContext& c, const DirectiveArgs& a) {
    expect_args(a, 1, 1, ":ticks N");
    set_tick_count(c.session.machine, static_cast<uint32_t>(parse_dec(a[0], 0, kTicksPerDay - 1)));
  };

  t["time"] = [](DirectiveContext& c, const DirectiveArgs& a) {
    expect_args(a, 1, 1, ":time HH:MM:SS");
    // A clock shows floor(ticks * 65536 / 1193180) seconds; the first tick
    // count that shows s seconds is the ceiling of s * 1193180 / 65536.
    const int64_t s = parse_time(a[0]);
    set_tick_count(c.session.machine, static_cast<uint32_t>((s * 1193180 + 65535) / 65536));
  };
}

}  // namespace kelter::script
