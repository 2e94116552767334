// The runtime facade: loading, checking and listing program files, calls by
// name, reset, and the call-script mode with its hooks and variables.
#include "language/runtime.hpp"

#include <gtest/gtest.h>

#include "language/program_fixture.hpp"

namespace kelter::language {
namespace {

using testing::ProgramRun;

TEST(Runtime, LoadsCallsAndReplacesProcedures) {
  ProgramRun run;
  ASSERT_TRUE(run.rt.load("a.prg", "FUNCTION TWICE(n)\nRETURN n * 2", {}, run.diagnostics));
  EXPECT_TRUE(run.diagnostics.empty());
  EXPECT_EQ(run.rt.call("TWICE", {host::Value::number(21)}).num, 42);
  EXPECT_TRUE(run.rt.callable("TWICE"));
  EXPECT_TRUE(run.rt.callable("SUBSTR"));
  EXPECT_TRUE(run.rt.callable("CENTER"));  // the library's
  EXPECT_FALSE(run.rt.callable("NOBODY"));
  // A later file replaces the definition, with a warning naming the first.
  ASSERT_TRUE(run.rt.load("b.prg", "FUNCTION TWICE(n)\nRETURN n * 3", {}, run.diagnostics));
  ASSERT_EQ(run.diagnostics.size(), 1u);
  EXPECT_TRUE(run.diagnostics[0].warning);
  EXPECT_EQ(run.diagnostics[0].message, "TWICE replaces the procedure of a.prg");
  EXPECT_EQ(run.rt.call("TWICE", {host::Value::number(2)}).num, 6);
  ASSERT_TRUE(run.rt.load("main.prg", "DO WORK\nPROCEDURE WORK\nRETURN", {}, run.diagnostics));
  EXPECT_EQ(run.rt.file_procedures("main.prg"), std::vector<std::string>({"MAIN", "WORK"}));
  EXPECT_EQ(run.rt.file_procedures("b.prg"), std::vector<std::string>({"TWICE"}));
  const std::vector<std::string> names = run.rt.procedure_names();
  EXPECT_EQ(names, std::vector<std::string>({"MAIN", "TWICE", "WORK"}));
  // Reset unloads every program and forgets the variables.
  run.rt.set_variable("KEPT", host::Value::number(1));
  run.rt.reset();
  EXPECT_FALSE(run.rt.callable("TWICE"));
  EXPECT_TRUE(run.rt.file_procedures("main.prg").empty());
  EXPECT_EQ(run.rt.variable("KEPT"), nullptr);
  EXPECT_THROW(run.rt.call("TWICE"), RuntimeError);
}

TEST(Runtime, CompileErrorsAreAllReported) {
  const struct {
    const char* what;
    const char* source;
    const char* message;
  } cases[] = {
      {"two definitions", "FUNCTION F\nRETURN 1\nFUNCTION F\nRETURN 2",
       "t.prg:3:1: error: F is defined twice (first in line 1)"},
      {"exit outside a loop", "EXIT", "t.prg:1:1: error: EXIT outside a loop"},
      {"an unknown setting", "SET NONSENSE ON", "t.prg:1:1: error: unknown setting NONSENSE"},
      {"@ of what is no variable", "F(@(1 + 2))", "needs a variable"},
  };
  for (const auto& c : cases) {
    ProgramRun run;
    EXPECT_FALSE(run.rt.load("t.prg", c.source, {}, run.diagnostics)) << c.what;
    ASSERT_FALSE(run.diagnostics.empty()) << c.what;
    EXPECT_NE(format_diagnostic(run.diagnostics[0]).find(c.message), std::string::npos)
        << c.what << ": " << format_diagnostic(run.diagnostics[0]);
    EXPECT_FALSE(run.rt.callable("F")) << c.what << ": nothing of the file is loaded";
  }
  // Every statement's error, not only the first.
  ProgramRun run;
  EXPECT_FALSE(run.rt.load("t.prg", "EXIT\nx := 1\nLOOP", {}, run.diagnostics));
  EXPECT_EQ(run.diagnostics.size(), 2u);
}

TEST(Runtime, CheckListsNamesNothingDefines) {
  ProgramRun run;
  std::vector<std::string> undefined;
  ASSERT_TRUE(run.rt.check("t.prg",
                           "DO OWN\nx := MISSING(1) + LEN('a') + CENTER('a', 3)\nDO ELSEWHERE\n"
                           "PROCEDURE OWN\nRETURN",
                           {}, run.diagnostics, &undefined));
  EXPECT_EQ(undefined, std::vector<std::string>({"MISSING", "ELSEWHERE"}));
  EXPECT_FALSE(run.rt.callable("OWN")) << "check loads nothing";
}

TEST(Runtime, ListingShowsEachProcedureAndInstruction) {
  ProgramRun run;
  const std::string list = run.rt.listing(
      "t.prg", "x := 1 + 2\n? x\nFUNCTION F(a)\nRETURN {|b| a + b}", {}, run.diagnostics);
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list.rfind("PROCEDURE T (t.prg:", 0), 0u) << list;
  EXPECT_NE(list.find("FUNCTION F (t.prg:3)  params 1"), std::string::npos) << list;
  EXPECT_NE(list.find("ARITHCONST  + 1 2"), std::string::npos) << list;
  EXPECT_NE(list.find("SETMEMVAR   X"), std::string::npos) << list;
  EXPECT_NE(list.find("FUNCTION F (t.prg:3) block 0"), std::string::npos) << list;
  EXPECT_NE(list.find("GETUPVAL    0 A"), std::string::npos) << list;
  EXPECT_NE(list.find("; line 4"), std::string::npos) << list;
  EXPECT_TRUE(run.rt.listing("t.prg", "EXIT", {}, run.diagnostics).empty());
}

TEST(Runtime, ScriptStatementsPrintOnlyBareExpressions) {
  ProgramRun run;
  EXPECT_EQ(run.script("a = 1\nx := 2\nx++\nx += 1\n(a = 1)\nx\n'text'\n:show x\nLEN('ab')"), "");
  EXPECT_EQ(run.shown, std::vector<std::string>({".T.", "         4", "text", "         2"}));
  EXPECT_EQ(run.directives, std::vector<std::string>({"show x"}));
  // The script's variables are there for directives to read and fill.
  ASSERT_NE(run.rt.variable("x"), nullptr);
  EXPECT_EQ(run.rt.variable("X")->num, 4);
  run.rt.set_variable("filled", host::Value::character("yes"));  // any case
  run.shown.clear();
  EXPECT_EQ(run.script("filled"), "");
  EXPECT_EQ(run.shown, std::vector<std::string>({"yes"}));
  const std::vector<std::string> vars = run.rt.variable_names();
  EXPECT_EQ(vars, std::vector<std::string>({"A", "FILLED", "X"}));
}

TEST(Runtime, ScriptBlocksSpanLinesAndDefineFunctions) {
  ProgramRun run;
  EXPECT_FALSE(run.rt.feed("IF .T.", 4));
  EXPECT_TRUE(run.rt.pending());
  EXPECT_EQ(run.rt.pending_since(), 4u);
  run.rt.drop_pending();
  EXPECT_FALSE(run.rt.pending());
  EXPECT_EQ(run.script("FUNCTION CUBE(n)\nRETURN n * n * n\n\nIF CUBE(2) == 8\n  'eight'\nENDIF"),
            "");
  EXPECT_TRUE(run.rt.callable("CUBE"));
  EXPECT_EQ(run.shown, std::vector<std::string>({"eight"}));
  // A long block is gathered line by line and runs once it is complete.
  std::string longer = "FUNCTION MANY\nn := 0\n";
  for (int i = 0; i < 3000; ++i) longer += "n++\n";
  EXPECT_EQ(run.script(longer + "RETURN n\n\nMANY()"), "");
  EXPECT_EQ(run.shown.back(), "      3000");
  // LOCAL at a script's top level declares a variable of the script.
  EXPECT_EQ(run.script("LOCAL kept := 5"), "");
  ASSERT_NE(run.rt.variable("KEPT"), nullptr);
}

TEST(Runtime, ScriptErrorsHaveTheirPlaceOnlyInsideProcedures) {
  ProgramRun run;
  EXPECT_EQ(run.script("nobody"), "unknown variable NOBODY");
  EXPECT_EQ(run.script("NOFUNC(1)"), "unknown function NOFUNC");
  EXPECT_EQ(run.script("FUNCTION BAD\nRETURN 1 + .T.\n\nBAD()"),
            "type mismatch: + (N, L) in BAD (line 2)");
  // After an error the session goes on with its variables.
  EXPECT_EQ(run.script("v := 1\nv := v + 'x'\nv"), "type mismatch: + (N, C)");
  run.shown.clear();
  EXPECT_EQ(run.script("v"), "");
  EXPECT_EQ(run.shown, std::vector<std::string>({"         1"}));
}

TEST(Runtime, StepBudgetMessagesMatchTheScriptRunner) {
  ProgramRun run;
  run.rt.limits().budget = 3;
  EXPECT_EQ(run.script("1\n2\n3\n4"), "step budget of 3 used up (lines)");
  run.rt.limits().spent = 0;
  run.rt.limits().budget = 2;
  EXPECT_EQ(run.script("LEN(LEN('a') + 1)"), "step budget of 2 used up (calls)");
}

}  // namespace
}  // namespace kelter::language
