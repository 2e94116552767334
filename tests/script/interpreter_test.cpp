// The call-script language: value printing, variables shared with calls,
// built-ins, script errors and the checks of the system directives.
#include "script/interpreter.hpp"

#include <gtest/gtest.h>

#include <new>
#include <sstream>
#include <streambuf>
#include <string_view>

#include "host/extend.hpp"
#include "library/session.hpp"
#include "script/format.hpp"
#include "script_run.hpp"

namespace kelter::script {
namespace {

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

// A native function that writes stars over its first argument's text, as
// MNUSAVEWIN fills the buffer it is given.
void fill_with_stars() {
  uint8_t* p = host::host_arg_string(1);
  for (uint32_t i = 0; i < host::host_arg_length(1); ++i) p[i] = '*';
}

TEST(Script, NativeWritesReachTheVariableButNeverAConstant) {
  library::Session session;
  session.host.define("STARS", fill_with_stars);
  std::istringstream in(
      "FUNCTION Blank()\n   RETURN \"   \"\nb := Blank()\nSTARS(b)\nb\nBlank()\n"
      "STARS(\"ab\")\nc := \"cd\"\nd := c\nSTARS(@d)\nc\nd\n");
  std::ostringstream out, err;
  Interpreter interp(session, out, err);
  EXPECT_EQ(interp.run(in), 0) << err.str();
  EXPECT_EQ(out.str(), ".F.\n\"***\"\n\"   \"\n.F.\n.F.\n\"cd\"\n\"**\"\n");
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

// A :type line types all its keys or, with a bad key or more than may
// wait behind the buffer, none.
TEST(Script, TypedKeysAreAllOrNoneAndBounded) {
  library::Session session;
  std::istringstream in(":type \"" + std::string(65536, 'x') + "\"\n:type \"ab\" NOSUCHKEY\n");
  std::ostringstream out, err;
  EXPECT_EQ(Interpreter(session, out, err).run(in), 2);
  EXPECT_EQ(err.str(), "error: line 2: unknown key NOSUCHKEY\n");
  EXPECT_EQ(session.machine.dev().kbd.typed.size(), 65536u - 15u);
  std::istringstream more(":type \"0123456789abcde\"\n:type \"0123456789abcdef\"\n");
  std::ostringstream out2, err2;
  EXPECT_EQ(Interpreter(session, out2, err2).run(more), 2);
  EXPECT_EQ(err2.str(), "error: line 2: too many keys typed ahead: 65536 may wait\n");
  EXPECT_EQ(session.machine.dev().kbd.typed.size(), 65536u);
}

TEST(Script, WrongArgumentCountForALibraryFunctionIsNoError) {
  ScriptRun r = run_script("CAPS(.T., 1, 2)\nCLEARKEY(1, 2, 3)\n");
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.out, ".T.\n.T.\n");
}

std::string repeat(std::string_view s, size_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

// The first line of the error stream must start with `start` and hold `part`.
void expect_error(const ScriptRun& r, const std::string& start, const std::string& part,
                  const std::string& what) {
  EXPECT_EQ(r.rc, 2) << what;
  EXPECT_EQ(r.err.rfind(start, 0), 0u) << what << " gave " << r.err.substr(0, 200);
  EXPECT_NE(r.err.find(part), std::string::npos) << what << " gave " << r.err.substr(0, 200);
}

TEST(Script, NestingBeyondTheLimitIsAScriptError) {
  const size_t n = 100000;
  const struct {
    const char* what;
    std::string line;
  } cases[] = {
      {"parentheses", repeat("(", n) + "1" + repeat(")", n)},
      {"braces", repeat("{", n) + repeat("}", n)},
      {"calls", repeat("LEN(", n) + "\"\"" + repeat(")", n)},
      {"unary minus", repeat("-", n) + "1"},
      {"subscripts", "{1}" + repeat("[{1}", n) + repeat("]", n)},
  };
  for (const auto& c : cases) {
    ScriptRun r = run_script("1\n" + c.line + "\n");
    EXPECT_EQ(r.out, "1\n") << c.what;
    expect_error(r, "error: line 2: ", "nested too deeply", c.what);
  }
  // Within the limit nesting works.
  ScriptRun ok = run_script(repeat("(", 200) + "-1" + repeat(")", 200) + "\n" +
                            repeat("LEN({", 100) + repeat("})", 100) + "\n");
  EXPECT_EQ(ok.rc, 0) << ok.err;
  EXPECT_EQ(ok.out, "-1\n1\n");
}

TEST(Script, ArraysThatHoldThemselvesPrintAsEllipsisAndAreFreed) {
  const size_t before = host::live_arrays();
  ScriptRun r = run_script(
      "a := {1}\na[1] := a\na\n"
      "b := {1, 2}\nb[2] := {b, 3}\nb\n"
      "c := {1}\nd := {c, c}\nd\n");
  EXPECT_EQ(r.rc, 0) << r.err;
  // Only an ancestor is cut; an array twice side by side prints twice.
  EXPECT_EQ(r.out, "{{...}}\n{1, {{...}, 3}}\n{{1}, {1}}\n");
  EXPECT_EQ(host::live_arrays(), before);
}

TEST(Script, AHugeSharedArrayPrintsOneMebibyteAndAnEllipsis) {
  std::string text = "a := {1}\n";
  for (int i = 0; i < 40; ++i) text += "a := {a, a}\n";
  ScriptRun r = run_script(text + "a\nLEN(a)\n");
  EXPECT_EQ(r.rc, 0) << r.err;
  const size_t cut = r.out.find("...\n");
  ASSERT_NE(cut, std::string::npos);
  EXPECT_EQ(cut, kMaxPrint);
  EXPECT_EQ(r.out.substr(0, 6), "{{{{{{");
  EXPECT_EQ(r.out.substr(cut), "...\n2\n");
}

TEST(Script, DeeplyNestedArraysPrintAndAreFreed) {
  const size_t depth = 300000;
  std::string text = "a := {1}\n";
  for (size_t i = 0; i < depth; ++i) text += "a := {a}\n";
  // Printed, freed by an assignment, and built again for the end of the run.
  ScriptRun r = run_script(text + "a\na := 0\na\n" + text);
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.out, repeat("{", depth + 1) + "1" + repeat("}", depth + 1) + "\n0\n");
}

TEST(Script, NumberLiteralsOutOfRangeAreScriptErrors) {
  const std::string bad[] = {
      "1e309",
      "-1e309",
      "1e400",
      "1" + std::string(309, '0'),
      "0x" + std::string(300, 'F'),
      "1e99999999999999999999",
      "0.000001e315",
  };
  for (const std::string& lit : bad)
    expect_error(run_script(lit + "\n"), "error: line 1: ", "number out of range", lit);
  const struct {
    const char* expr;
    const char* printed;
  } good[] = {
      {"1e308 - 1e308 + 1.5", "1.5"},
      {"1e-400", "0"},
      {"25e-321", "2.5e-320"},
      {"0x1FFFFFFFFFFFFF", "9007199254740991"},
  };
  for (const auto& c : good) {
    ScriptRun r = run_script(std::string(c.expr) + "\n");
    EXPECT_EQ(r.rc, 0) << c.expr << ": " << r.err;
    EXPECT_EQ(r.out, std::string(c.printed) + "\n") << c.expr;
  }
}

TEST(Script, ArithmeticThatOverflowsIsAnErrorNotInfinity) {
  // No value of a script is ever infinite or not a number: the operation
  // that would make one stops the script, wherever it stands.
  const char* cases[] = {
      "1e308 + 1e308",
      "CHR(1e308 * 10)",
      "SPACE(-(1e308 + 1e308))",
      "{1}[1e308 + 1e308]",
      "CENTER(\"ab\", 1e308 + 1e308)",
  };
  for (const char* c : cases)
    expect_error(run_script(std::string(c) + "\n"), "error: line 1: ", "overflow", c);
}

TEST(Script, TextsAreLimitedToOneMebibyte) {
  const char* too_long[] = {
      "SPACE(1048577)",
      "REPLICATE(\"ab\", 524289)",
      "REPLICATE(\"ab\", 1e15)",
      "SPACE(1048576) + \"x\"",
      "s := SPACE(1048560) + SPACE(16)\ns + s",
  };
  for (const char* c : too_long)
    expect_error(run_script(std::string(c) + "\n"), "error: line ", "limit of 1048576 bytes", c);
  ScriptRun r = run_script(
      "LEN(SPACE(1048576))\nLEN(REPLICATE(\"ab\", 524288))\nLEN(SPACE(1048575) + \"x\")\n"
      "LEN(MEMO(SUBSTR(SPACE(1048576), 2)))\n");
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.out, "1048576\n1048576\n1048576\n1048575\n");
}

TEST(Script, LinesAreLimitedToOneMebibyte) {
  // Exactly at the limit a line runs; one byte more, or input without a
  // newline, is an error on that line and not read any further.
  const std::string at_limit = "LEN(\"" + std::string(Interpreter::kMaxLine - 7, 'x') + "\")";
  ScriptRun ok = run_script("1\n" + at_limit + "\n" + at_limit);
  EXPECT_EQ(ok.rc, 0) << ok.err.substr(0, 200);
  const std::string len = std::to_string(Interpreter::kMaxLine - 7);
  EXPECT_EQ(ok.out, "1\n" + len + "\n" + len + "\n");
  expect_error(run_script("1\n" + at_limit + " \n"),
               "error: line 2: ", "line longer than the limit of 1048576 bytes", "one byte more");
  expect_error(run_script(std::string(3 * Interpreter::kMaxLine, '\0')),
               "error: line 1: ", "line longer than the limit", "zeros without a newline");
}

// A stream that gives one line and then fails to find memory.
struct OutOfMemoryBuffer : std::streambuf {
  std::string first = "1\n";
  bool given = false;
  int_type underflow() override {
    if (given) throw std::bad_alloc();
    given = true;
    setg(first.data(), first.data(), first.data() + first.size());
    return traits_type::to_int_type(first[0]);
  }
};

TEST(Script, RunningOutOfMemoryIsAnErrorNotTheEndOfTheInput) {
  library::Session session;
  OutOfMemoryBuffer buf;
  std::istream in(&buf);
  std::ostringstream out, err;
  EXPECT_EQ(Interpreter(session, out, err).run(in), 2);
  EXPECT_EQ(out.str(), "1\n");
  EXPECT_EQ(err.str(), "error: line 2: out of memory\n");
}

}  // namespace
}  // namespace kelter::script
