// Calls by name through the host (name lookup, call frame, argument fetches
// and the posted result included), each timed against a direct C++ function
// doing the same work on the same emulated memory in the same iteration.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "library/session.hpp"
#include "platform/layout.hpp"
#include "ratio.hpp"

namespace {

using kelter::bench::Clock;
using kelter::bench::seconds;
using kelter::host::Value;

// What CAPS() does without the host: read the keyboard flag byte and give
// back the caps-lock bit as a logical.
__attribute__((noinline)) Value direct_caps(const kelter::platform::Memory& mem) {
  using namespace kelter::platform;
  return Value::logical((mem.data()[linear(kBiosDataSeg, kBdaKeyboardFlags)] & 0x40) != 0);
}

// What CENTER("ab", 20) does without the host: a field of 20 with the text
// at its right half's start, padded on the left with (20 - 2) / 2 rounded up
// spaces and not on the right.
__attribute__((noinline)) Value direct_center(const std::string& text, unsigned width) {
  const size_t len = std::min<size_t>(text.size(), width);
  const size_t left = (width - len + 1) / 2;
  std::string out(left, ' ');
  out.append(text, 0, len);
  return Value::character(std::move(out));
}

// Calls are batched so that the clock's own cost stays out of the figures; the
// iteration count is fixed because each reported iteration time is that of one
// call while an iteration makes a whole batch of them.
constexpr int kBatch = 256;
constexpr int kIterations = 4000;

template <typename ByName, typename Direct>
void by_name_against_direct(benchmark::State& state, ByName by_name, Direct direct) {
  double call_time = 0, baseline_time = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (int i = 0; i < kBatch; ++i) {
      auto r = by_name();
      benchmark::DoNotOptimize(r);
    }
    const auto t1 = Clock::now();
    for (int i = 0; i < kBatch; ++i) {
      auto r = direct();
      benchmark::DoNotOptimize(r);
    }
    const auto t2 = Clock::now();
    call_time += seconds(t0, t1);
    baseline_time += seconds(t1, t2);
    state.SetIterationTime(seconds(t0, t1) / kBatch);
  }
  state.counters["ratio"] = call_time / baseline_time;
}

void BM_CapsByNameAgainstDirect(benchmark::State& state) {
  kelter::library::Session s;
  by_name_against_direct(
      state, [&] { return s.call("CAPS"); }, [&] { return direct_caps(s.machine.mem()); });
}
BENCHMARK(BM_CapsByNameAgainstDirect)
    ->UseManualTime()
    ->Iterations(kIterations)
    ->Unit(benchmark::kNanosecond);

void BM_CenterByNameAgainstDirect(benchmark::State& state) {
  kelter::library::Session s;
  const std::vector<Value> args = {Value::character("ab"), Value::number(20)};
  const std::string text = "ab";
  by_name_against_direct(
      state, [&] { return s.call("CENTER", args); }, [&] { return direct_center(text, 20); });
}
BENCHMARK(BM_CenterByNameAgainstDirect)
    ->UseManualTime()
    ->Iterations(kIterations)
    ->Unit(benchmark::kNanosecond);

}  // namespace
