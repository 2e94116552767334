// Screen output called by name: a full-screen menu drawn, ATT over the whole
// screen, and a whole-screen window saved and restored, each timed against
// memcpy/memset of the same 4000 bytes of video memory in the same iteration.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "library/session.hpp"
#include "menu/builder.hpp"
#include "platform/layout.hpp"
#include "ratio.hpp"

namespace {

using kelter::bench::time_against;
using kelter::host::Value;
constexpr size_t kPageBytes = 4000;

uint8_t* colour_page(kelter::library::Session& s) {
  return s.machine.mem().writable(kelter::platform::linear(kelter::platform::kColourTextSeg, 0),
                                  kPageBytes);
}

// A framed 78 x 23 window with a shadow and 20 items: the largest menu of a
// screen, the window covering all but the shadow's row and column.
Value full_screen_menus() {
  kelter::menu::MenuDef m;
  m.left = 0;
  m.top = 0;
  m.right = 77;
  m.bottom = 22;
  m.frame_style = 1;
  m.shadow = 1;
  m.colour = {0x1F, 0x1E, 0x17, 0x71, 0x1E, 0x00, 0x18, 0x08};
  m.mono = {0x07, 0x0F, 0x07, 0x70, 0x0F, 0x00, 0x07, 0x08};
  for (int i = 1; i <= 20; ++i) {
    kelter::menu::MenuItemDef it;
    it.text = "Weinlage Nummer " + std::to_string(i) + " im Keller";
    it.key = static_cast<uint16_t>(i);
    it.position = static_cast<uint8_t>(i);
    m.items.push_back(it);
  }
  m.title = "Bestand";
  return Value::make_array({Value::character(kelter::menu::build_menu(m))});
}

void BM_MenuDrawAgainstMemcpy(benchmark::State& state) {
  kelter::library::Session s;
  s.call("MNUINIT");
  s.call("MNUPUSH", {full_screen_menus()});
  std::string image(kPageBytes, '\x17');
  time_against(
      state,
      [&] {
        s.call("MNUDRAWWIN");
        s.call("MNUDRAWMNU");
        return true;
      },
      [&] {
        std::memcpy(colour_page(s), image.data(), kPageBytes);
        benchmark::ClobberMemory();
      });
}
BENCHMARK(BM_MenuDrawAgainstMemcpy)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_AttAgainstMemset(benchmark::State& state) {
  kelter::library::Session s;
  const std::vector<Value> args = {Value::number(0), Value::number(0), Value::number(24),
                                   Value::number(79), Value::number(0x1F)};
  time_against(
      state, [&] { return s.call("ATT", args).has_value(); },
      [&] {
        std::memset(colour_page(s), 0x1F, kPageBytes);
        benchmark::ClobberMemory();
      });
}
BENCHMARK(BM_AttAgainstMemset)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_SaveRestoreAgainstMemcpy(benchmark::State& state) {
  kelter::library::Session s;
  s.call("MNUINIT");
  s.call("MNUPUSH", {full_screen_menus()});
  const Value size = *s.call("MNUWINSIZE");
  const Value buffer = Value::character(std::string(static_cast<size_t>(size.num), ' '));
  std::string copy(kPageBytes, ' ');
  time_against(
      state,
      [&] {
        s.call("MNUSAVEWIN", {buffer});
        s.call("MNURESTWIN", {buffer});
        return true;
      },
      [&] {
        std::memcpy(copy.data(), colour_page(s), kPageBytes);
        benchmark::ClobberMemory();
        std::memcpy(colour_page(s), copy.data(), kPageBytes);
        benchmark::ClobberMemory();
      });
}
BENCHMARK(BM_SaveRestoreAgainstMemcpy)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
