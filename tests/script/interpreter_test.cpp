// The call-script language: value printing, variables shared with calls,
// built-ins, script errors and the checks of the system directives.
#include "script/interpreter.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "library/session.hpp"

namespace kelter::script {
namespace {

struct ScriptRun {
  std::string out, err;
  int rc;
};

ScriptRun run_script(const std::string& text) {
  library::Session session;
  std::istringstream in(text);
  std::ostringstream out, err;
  Interpreter interp(session, out, err);
  int rc = interp.run(in);
  return {out.str(), err.str(), rc};
}

TEST(Script, ValuesPrintExactly) {
  const struct {
    const char* expr;
    const char* printed;
  } cases[] = {
      {R"("\x01ab\"\\")", R"("\x01ab\"\\")"},
      {"-1", "-1"},
      {"2.5", "2.5"},
      {"0x4F", "79"},
      {"0.1 + 0.2", "0.30000000000000004"},
      {"1e20", "100000000000000000000"},
      {"{1, \"a\", .T., NIL}", "{1, \"a\", .T., NIL}"},
      {"{}", "{}"},
      {".t.", ".T."},
      {".F.", ".F."},
      {"NIL", "NIL"},
      {"CHR(255) + CHR(127) + \"~\"", R"("\xFF\x7F~")"},
      {"MEMO(\"m\")", "\"m\""},
      {"LEN({1, 2, {3}})", "3"},
      {"SUBSTR(\"abcdef\", 2, 3)", "\"bcd\""},
      {"REPLICATE(\"ab\", 3)", "\"ababab\""},
      {"ASC(SPACE(2))", "32"},
      {"{1, {2}}[2][1]", "2"},
      {"-(3) - 1", "-4"},
  };
  for (const auto& c : cases) {
    ScriptRun r = run_script(std::string(c.expr) + "\n");
    EXPECT_EQ(r.rc, 0) << c.expr << ": " << r.err;
    EXPECT_EQ(r.out, std::string(c.printed) + "\n") << c.expr;
  }
}

TEST(Script, AssignmentPrintsNothingAndVariablesAreCaseInsensitive) {
  ScriptRun r = run_script("x := 5\n// comment\n\n  X + 1 // trailing comment\n");
  EXPECT_EQ(r.out, "6\n");
  EXPECT_EQ(r.rc, 0);
}

TEST(Script, ArraysAreSharedTextsAreCopiedOnAssignment) {
  ScriptRun r = run_script("a := {1, 2}\nb := a\nb[1] := 9\na\nt := \"x\"\nu := t\nu\n");
  EXPECT_EQ(r.out, "{9, 2}\n\"x\"\n");
}

TEST(Script, ErrorsNameTheLineAndEndTheRunWithStatusTwo) {
  const struct {
    const char* text;
    const char* message_start;
  } cases[] = {
      {"1\n(1 +\n3\n", "error: line 2: "},
      {"1\nNOSUCHFN()\n", "error: line 2: unknown function NOSUCHFN"},
      {":nosuch\n", "error: line 1: unknown directive :nosuch"},
      {":peek 0040\n", "error: line 1: "},
      {"\"abc\n", "error: line 1: unterminated string"},
      {"y\n", "error: line 1: unknown variable Y"},
      {"1 + \"a\"\n", "error: line 1: "},
      {":adapter ega-colour\n", "error: line 1: usage: :adapter none|mda|"},
      {":mode 8\n", "error: line 1: video mode 8 is not available"},
      {":adapter mda\n:mode 3\n", "error: line 2: video mode 3 is not available"},
      {":page 8\n", "error: line 1: "},
      {":adapter cga\n:page 4\n", "error: line 2: display page 4 is not available"},
      {":in 10000\n", "error: line 1: "},
      {":out 3D4\n", "error: line 1: "},
  };
  for (const auto& c : cases) {
    ScriptRun r = run_script(c.text);
    EXPECT_EQ(r.rc, 2) << c.text;
    EXPECT_EQ(r.err.rfind(c.message_start, 0), 0u) << c.text << " gave " << r.err;
  }
  ScriptRun partial = run_script("1\n(\n3\n");
  EXPECT_EQ(partial.out, "1\n");  // what ran before the error stays
}

TEST(Script, SystemDirectivesRejectWhatTheMachineCouldNotHold) {
  const std::string bad[] = {
      ":dos 6\n",
      ":dos 6.2\n",
      ":dos 1.00\n",
      ":dos 100.00\n",
      ":curdrive 1\n",
      ":curdrive D\n",
      ":drive C spc=3\n",
      ":drive C bps=100\n",
      ":drive C spc=128 bps=512\n",
      ":drive C total=0\n",
      ":drive C free=16001\n",
      ":drive C present=0\n",
      ":drive C cwd=TOOLONGNAME\n",
      ":drive C cwd=A\\\\B\n",
      ":drive C size=1\n",
      ":drive C mount=/no/such/folder\n",
      ":exe C:\\" + std::string(80, 'A') + ".EXE\n",
      ":printer 4 status=90\n",
      ":printer 1 90\n",
      ":memsize 0\n",
      ":equip 10000\n",
  };
  for (const std::string& text : bad) {
    ScriptRun r = run_script(text);
    EXPECT_EQ(r.rc, 2) << text;
    EXPECT_EQ(r.err.rfind("error: line 1: ", 0), 0u) << text << " gave " << r.err;
  }
  // A rejected line changes nothing, not even the settings before the bad one.
  library::Session session;
  std::istringstream in(":drive C free=10 cwd=DATA total=5\n");
  std::ostringstream out, err;
  EXPECT_EQ(Interpreter(session, out, err).run(in), 2);
  EXPECT_EQ(session.machine.dos().drives[2].free_clusters, 6000);
  EXPECT_EQ(session.machine.dos().drives[2].cwd, "");
}

TEST(Script, WrongArgumentCountForALibraryFunctionIsNoError) {
  ScriptRun r = run_script("CAPS(.T., 1, 2)\nCLEARKEY(1, 2, 3)\n");
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.out, ".T.\n.T.\n");
}

}  // namespace
}  // namespace kelter::script
