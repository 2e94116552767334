// Calls by name through the host (name lookup, call frame, argument fetches
// and the posted result included), each timed against a direct C++ function
// doing the same work on the same emulated memory in the same iteration.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "library/session.hpp"
#include "platform/layout.hpp"

namespace {

using kelter::host::Value;
using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// What CAPS() does without the host: read the keyboard flag byte and give
// back the caps-lock bit as a logical.
__attribute__((noinline)) Value direct_caps(const kelter::platform::Memory& mem) {
  using namespace kelter::platform;
  return Value::logical((mem.data()[linear(kBiosDataSeg, kBdaKeyboardFlags)] & 0x40) != 0);
}

// Calls are batched so that the clock's own cost stays out of the figures.
constexpr int kBatch = 256;

void BM_CapsByNameAgainstDirect(benchmark::State& state) {
  kelter::library::Session s;
  double call_time = 0, baseline_time = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (int i = 0; i < kBatch; ++i) {
      auto r = s.call("CAPS");
      benchmark::DoNotOptimize(r);
    }
    const auto t1 = Clock::now();
    for (int i = 0; i < kBatch; ++i) {
      Value r = direct_caps(s.machine.mem());
      benchmark::DoNotOptimize(r);
    }
    const auto t2 = Clock::now();
    call_time += seconds(t0, t1);
    baseline_time += seconds(t1, t2);
    state.SetIterationTime(seconds(t0, t1) / kBatch);
  }
  state.counters["ratio"] = call_time / baseline_time;
}
BENCHMARK(BM_CapsByNameAgainstDirect)->UseManualTime()->Unit(benchmark::kNanosecond);

}  // namespace
