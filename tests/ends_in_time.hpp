// A guard for calls that once ran without end: the call runs on a thread of
// its own, and a call that has not returned in time fails the test run at
// once instead of hanging it.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <thread>

namespace kelter::testing {

inline void expect_ends_in_time(const char* what, const std::function<void()>& call,
                                std::chrono::seconds limit = std::chrono::seconds(30)) {
  std::packaged_task<void()> task(call);
  std::future<void> done = task.get_future();
  std::thread worker(std::move(task));
  if (done.wait_for(limit) != std::future_status::ready) {
    // The worker cannot be stopped: report and end the process.
    std::fprintf(stderr, "FAILED: %s did not return within %lld s\n", what,
                 static_cast<long long>(limit.count()));
    std::fflush(stderr);
    std::_Exit(1);
  }
  worker.join();
  done.get();
}

}  // namespace kelter::testing
