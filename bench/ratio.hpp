// Timing of a call against its baseline in the same iteration: the reported
// iteration time is the call's, and the "ratio" counter is the call's total
// time divided by the baseline's.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

namespace kelter::bench {

using Clock = std::chrono::steady_clock;

inline double seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// Runs call() and then baseline() once an iteration. call() may return false
// to end the run with an error.
template <typename Call, typename Baseline>
void time_against(benchmark::State& state, Call call, Baseline baseline) {
  double call_time = 0, baseline_time = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    const bool ok = call();
    const auto t1 = Clock::now();
    baseline();
    const auto t2 = Clock::now();
    if (!ok) {
      state.SkipWithError("the call failed");
      return;
    }
    call_time += seconds(t0, t1);
    baseline_time += seconds(t1, t2);
    state.SetIterationTime(seconds(t0, t1));
  }
  state.counters["ratio"] = baseline_time > 0 ? call_time / baseline_time : 0;
}

}  // namespace kelter::bench
