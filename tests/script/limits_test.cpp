// Limits a run may put on a script it does not trust: no host folders, and
// a budget of steps (lines, calls, timer ticks) for the whole run.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "library/session.hpp"
#include "script/interpreter.hpp"

namespace kelter::script {
namespace {

struct Limited {
  bool host_files = true;
  uint64_t budget = 0;
};

struct Result {
  std::string out, err;
  int rc;
};

Result run_limited(const std::string& text, Limited l) {
  library::Session session;
  std::istringstream in(text);
  std::ostringstream out, err;
  Interpreter interp(session, out, err);
  interp.limits().host_files = l.host_files;
  interp.limits().budget = l.budget;
  const int rc = interp.run(in);
  return {out.str(), err.str(), rc};
}

TEST(ScriptLimits, HostFoldersOnlyWhereAllowed) {
  const std::string dir = std::filesystem::temp_directory_path().string();
  const std::string mount = ":drive C mount=" + dir + "\n:curdrive\n";
  const Result open = run_limited(mount, {});
  EXPECT_EQ(open.rc, 0) << open.err;
  EXPECT_EQ(open.out, "C\n");

  const Result closed = run_limited(mount, {.host_files = false});
  EXPECT_EQ(closed.rc, 2);
  EXPECT_EQ(closed.err, "error: line 1: host folders are not allowed in this run\n");
  EXPECT_EQ(closed.out, "");
  // Taking a mount away touches no host folder.
  EXPECT_EQ(run_limited(":drive C mount=\n", {.host_files = false}).rc, 0);
}

TEST(ScriptLimits, BudgetEndsTheRunWithAnError) {
  const struct {
    const char* script;
    uint64_t budget;
    int rc;
    const char* err;
  } cases[] = {
      {"1\n2\n3\n", 3, 0, ""},
      {"1\n2\n3\n4\n", 3, 2, "error: line 4: step budget of 3 used up (lines)\n"},
      {"LEN(\"a\") + LEN(\"b\")\n", 2, 2, "error: line 1: step budget of 2 used up (calls)\n"},
      {":tick 9\n", 10, 0, ""},
      {":tick 10\n", 10, 2, "error: line 1: step budget of 10 used up (timer ticks)\n"},
      {":tick 1000\n", 0, 0, ""},  // no budget: no limit
  };
  for (const auto& c : cases) {
    const Result r = run_limited(c.script, {.budget = c.budget});
    EXPECT_EQ(r.rc, c.rc) << c.script;
    EXPECT_EQ(r.err, c.err) << c.script;
  }
}

}  // namespace
}  // namespace kelter::script
