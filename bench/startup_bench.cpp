// Start-up of `kelter run` on a one-line script, as a whole process (spawn,
// machine and host set-up, the call, output, exit), timed against spawning
// /bin/true, a process that does nothing, in the same iteration.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "ratio.hpp"

extern char** environ;

namespace {

using kelter::bench::time_against;

// Runs argv with standard input from `input` and standard output discarded;
// false when it could not be started or did not exit with 0.
bool run(const char* const* argv, const char* input) {
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, input, O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_RunStartupAgainstTrue(benchmark::State& state) {
  char script[] = "/tmp/kelter-startup-XXXXXX";
  const int fd = mkstemp(script);
  if (fd < 0) {
    state.SkipWithError("no scratch file");
    return;
  }
  const std::string line = "CAPS()\n";
  if (write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
    close(fd);
    state.SkipWithError("scratch file not written");
    return;
  }
  close(fd);
  const char* kelter[] = {KELTER_BINARY, "run", "-", nullptr};
  const char* baseline[] = {"/bin/true", nullptr};
  time_against(
      state, [&] { return run(kelter, script); }, [&] { run(baseline, script); });
  unlink(script);
}
BENCHMARK(BM_RunStartupAgainstTrue)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
