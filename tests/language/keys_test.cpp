// The key built-ins in programs: WAIT's prompt for each kind of value, the
// errors of KEYBOARD and INKEY, KEYBOARD's limit, a WAIT that no key will
// end, and key procedures: in a READ, for a name nothing defines, and one
// called again and again by its own key.
#include "host/keys.hpp"

#include <gtest/gtest.h>

#include <string>

#include "language/program_fixture.hpp"
#include "platform/machine.hpp"

namespace kelter::language {
namespace {

using testing::ProgramRun;

TEST(Keys, WaitShowsItsPromptAsQuestionMarkShowsTheValue) {
  struct Case {
    const char* prompt;  // the WAIT command's argument, as written
    const char* screen;
  };
  const Case cases[] = {
      {"", "Press any key to continue...|Weiter"},
      {"\"Noch eine Flasche?\"", "Noch eine Flasche?|Weiter"},
      {"12", "12|Weiter"},
      {".T.", ".T.|Weiter"},
      {"CTOD(\"03/15/1989\")", "03/15/89|Weiter"},
      {"\"\"", "Weiter"},
  };
  for (const Case& c : cases) {
    ProgramRun run;
    run.session.machine.keyboard_type(0x1E, 'a');
    EXPECT_EQ(run.program(std::string("WAIT ") + c.prompt + " TO k\n? 'Weiter'"), c.screen)
        << c.prompt;
  }
}

TEST(Keys, WrongArgumentsAndTooManyKeysAreErrors) {
  ProgramRun run;
  EXPECT_EQ(run.program("KEYBOARD 12"), "error: argument error: KEYBOARD in T (t.prg:1)");
  EXPECT_EQ(run.program("INKEY('x')"), "error: argument error: INKEY in T (t.prg:1)");
  // A text longer than the keys that may wait is refused before anything
  // changes: the key typed before is still there.
  run.session.machine.keyboard_type(0x1E, 'a');
  EXPECT_EQ(run.program("KEYBOARD REPLICATE('x', 65537)"),
            "error: KEYBOARD: more than 65536 keys in T (t.prg:1)");
  EXPECT_EQ(host::host_inkey(run.session.machine), 'a');
  // The longest text that may wait is typed whole.
  EXPECT_EQ(run.program("KEYBOARD REPLICATE('x', 65536)\nn := 0\n"
                        "DO WHILE INKEY() != 0\n n++\nENDDO\n?? n"),
            "65536");
}

TEST(Keys, AWaitNoKeyWillEndEndsTheProgramAndAKeyProcedureRunsFirst) {
  ProgramRun run;
  ASSERT_TRUE(run.rt.load("t.prg",
                          "PROCEDURE T\n WAIT\nRETURN\n"
                          "PROCEDURE F2KEY(p, l, v)\n ?? 'F2 in', p, l\nRETURN",
                          {}, run.diagnostics));
  EXPECT_THROW(run.rt.call("T"), platform::NoKeyComing);
  // The key procedure runs, then the wait goes on, and nothing is left.
  ASSERT_TRUE(run.session.host.set_key(-1, "F2KEY"));
  run.session.machine.keyboard_type(0x3C, 0);  // F2
  EXPECT_THROW(run.rt.call("T"), platform::NoKeyComing);
  EXPECT_NE(run.screen().find("F2 in T 2"), std::string::npos) << run.screen();
}

TEST(Keys, AKeyAssignedToANameNothingDefinesIsAnOrdinaryKey) {
  ProgramRun run;  // F1 is HELP from the start; this program has no HELP
  EXPECT_EQ(run.program("KEYBOARD CHR(28) + 'x'\nWAIT '' TO a\nWAIT '' TO b\n"
                        "?? LASTKEY(), LEN(a), b"),
            "120 0 x");
}

// In a READ the procedure gets the variable of the GET being edited.
TEST(Keys, AKeyProcedureInAReadGetsTheVariableOfEachGet) {
  ProgramRun run;
  for (const host::PcKey k :
       {host::function_key(2), host::enter_key(), host::function_key(2), host::esc_key()})
    run.session.machine.keyboard_type(k.scan, k.ascii);
  EXPECT_EQ(run.program("PUBLIC cSeen := ''\nv := 'ab'\nw := 'cd'\nSET KEY -1 TO Seen\n"
                        "@ 1, 1 GET v\n@ 2, 1 GET w\nREAD\nCLEAR\n?? cSeen\n"
                        "PROCEDURE Seen(p, l, cVar)\n cSeen := cSeen + p + ' ' + cVar + ';'\n"
                        "RETURN"),
            "T V;T W;");
}

TEST(Keys, AKeyProcedureThatWaitsForItsOwnKeyIsBounded) {
  ProgramRun run;
  const std::string out = run.program(
      "KEYBOARD REPLICATE(CHR(28), 200)\nWAIT\n"
      "PROCEDURE HELP(p, l, v)\n WAIT ''\nRETURN");
  EXPECT_EQ(out.rfind("error: recursion too deep in HELP", 0), 0u) << out;
}

}  // namespace
}  // namespace kelter::language
