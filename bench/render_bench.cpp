// The terminal renderer's output: moving the bar of a 20-item menu by one
// item, and an unchanged frame, in bytes sent to the terminal, against a
// full redraw of the same screen; and the time of a frame against a plain
// copy of the page.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "frontend/terminal_renderer.hpp"
#include "library/session.hpp"
#include "menu/builder.hpp"
#include "platform/monitor.hpp"
#include "ratio.hpp"

namespace {

using kelter::host::Value;

// A vertical framed menu of 20 items drawn on the screen by the engine.
void draw_twenty_item_menu(kelter::library::Session& s) {
  kelter::menu::MenuDef m;
  m.left = 10;
  m.top = 1;
  m.right = 40;
  m.bottom = 22;
  m.frame_style = 0;
  m.shadow = 1;
  m.colour = {0x1F, 0x1E, 0x17, 0x70, 0x1E, 0x00, 0x18, 0x08};
  m.mono = m.colour;
  for (uint8_t i = 1; i <= 20; ++i)
    m.items.push_back({"Eintrag " + std::to_string(i), i, i, 1, 1, 0});
  const Value menus = Value::make_array({Value::character(kelter::menu::build_menu(m))});
  s.call("MNUINIT");
  s.call("MNUPUSH", {menus});
  s.call("MNUDRAWWIN");
  s.call("MNUDRAWMNU");
}

void BM_BarMoveBytesAgainstFullRedraw(benchmark::State& state) {
  kelter::library::Session s;
  draw_twenty_item_menu(s);
  kelter::frontend::TerminalRenderer r;
  const std::string full = r.frame(kelter::platform::capture_screen(s.machine));
  size_t move_bytes = 0, unchanged_bytes = 0, moves = 0;
  for (auto _ : state) {
    s.call("MNUINCBAR");
    s.call("MNUDRAWMNU");
    const std::string out = r.frame(kelter::platform::capture_screen(s.machine));
    move_bytes += out.size();
    unchanged_bytes += r.frame(kelter::platform::capture_screen(s.machine)).size();
    ++moves;
    benchmark::DoNotOptimize(out);
  }
  state.counters["bytes_per_move"] = static_cast<double>(move_bytes) / static_cast<double>(moves);
  state.counters["bytes_unchanged"] =
      static_cast<double>(unchanged_bytes) / static_cast<double>(moves);
  state.counters["full_redraw_bytes"] = static_cast<double>(full.size());
  state.counters["ratio"] = static_cast<double>(move_bytes) / static_cast<double>(moves) /
                            static_cast<double>(full.size());
}
BENCHMARK(BM_BarMoveBytesAgainstFullRedraw);

void BM_UnchangedFrameAgainstPageCopy(benchmark::State& state) {
  kelter::library::Session s;
  draw_twenty_item_menu(s);
  kelter::frontend::TerminalRenderer r;
  (void)r.frame(kelter::platform::capture_screen(s.machine));
  char page[4000];
  kelter::bench::time_against(
      state,
      [&] {
        std::string out = r.frame(kelter::platform::capture_screen(s.machine));
        benchmark::DoNotOptimize(out);
        return true;
      },
      [&] {
        std::memcpy(page, s.machine.mem().data() + 0xB8000, sizeof page);
        benchmark::DoNotOptimize(page);
      });
}
BENCHMARK(BM_UnchangedFrameAgainstPageCopy)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
