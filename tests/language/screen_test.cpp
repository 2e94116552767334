// The screen, colour and printer built-ins at their edges: wrong argument
// types naming the command, positions far off the screen and the page, a
// printer that does not take the bytes, SET KEY on the host's key table and
// the colour setting read back after each kind of text.
#include <gtest/gtest.h>

#include <string>

#include "host/host.hpp"
#include "language/program_fixture.hpp"
#include "platform/machine.hpp"

namespace kelter::language {
namespace {

using testing::ProgramRun;

// The message of the script's first error, with its "line N: " cut off.
std::string error_of(ProgramRun& run, const std::string& lines) {
  std::string e = run.script(lines);
  const size_t colon = e.find(": ");
  return e.starts_with("line ") && colon != std::string::npos ? e.substr(colon + 2) : e;
}

TEST(ScreenBuiltins, WrongValuesAreArgumentErrorsNamingTheCommand) {
  const struct {
    const char* line;
    const char* error;
  } cases[] = {
      {"SET COLOR TO (5)", "argument error: SET COLOR"},
      {"SET CURSOR (1)", "argument error: SET CURSOR"},
      {"SET CONSOLE (\"ON\")", "argument error: SET CONSOLE"},
      {"SET DEVICE TO FILE", "argument error: SET DEVICE"},
      {"SET DEVICE TO (1)", "argument error: SET DEVICE"},
      {"SET DELIMITERS TO \"<<>>\"", "argument error: SET DELIMITERS"},
      {"SET DELIMITERS TO \"\"", "argument error: SET DELIMITERS"},
      {"SET MESSAGE TO \"x\"", "argument error: SET MESSAGE"},
      {"SET MESSAGE TO 99", "argument error: SET MESSAGE"},
      {"SET KEY \"a\" TO Help", "argument error: SET KEY"},
      {"SET KEY 0 TO Help", "argument error: SET KEY"},
      {"SET KEY 70000 TO Help", "argument error: SET KEY"},
      {"SET KEY -1 TO (3)", "argument error: SET KEY"},
      {"SET PRINTER (1)", "argument error: SET PRINTER"},
      {"SET TYPEAHEAD TO \"x\"", "argument error: SET TYPEAHEAD"},
      {"SET TYPEAHEAD TO -1", "argument error: SET TYPEAHEAD"},
      {"SETCOLOR(1)", "argument error: SETCOLOR"},
      {"@ 1, 1 SAY \"x\" COLOR 3", "argument error: SAY"},
      {"@ 1, 1 SAY \"x\" PICTURE 3", "argument error: SAY"},
      {"@ \"a\", 1 SAY \"x\"", "argument error: SAY"},
      {"@ 1, 1 SAY {1} PICTURE \"X\"", "argument error: SAY"},
      {"@ 1, 1, 2, 2 BOX .T.", "argument error: BOX"},
      {"RESTSCREEN(0, 0, 0, 0, 5)", "argument error: RESTSCREEN"},
      {"SETPOS(\"a\", 1)", "argument error: SETPOS"},
      {"SETCURSOR(\"a\")", "argument error: SETCURSOR"},
      {"SETPRC(-1, 0)", "SETPRC: printer position out of range"},
      {"SET DEVICE TO PRINTER\n@ 40000, 0 SAY \"x\"", "SAY: printer position out of range"},
      {"SET DEVICE TO PRINTER\nDEVPOS(0, -1)", "DEVPOS: printer position out of range"},
  };
  for (const auto& c : cases) {
    ProgramRun run;
    EXPECT_EQ(error_of(run, c.line), c.error) << c.line;
  }
}

// What takes a value leaves nothing wrong behind: each line runs.
TEST(ScreenBuiltins, EveryFormOfEachSettingIsTaken) {
  ProgramRun run;
  EXPECT_EQ(run.script("SET DELIMITERS ON\nSET DELIMITERS TO \"[]\"\nSET DELIMITERS TO \"|\"\n"
                       "SET DELIMITERS TO DEFAULT\nSET DELIMITERS TO\nSET DELIMITERS OFF\n"
                       "SET MESSAGE TO 23 CENTER\nSET MESSAGE TO 2\nSET MESSAGE TO\n"
                       "SET DEVICE TO PRIN\nSET DEVICE TO SCREEN\nSET TYPEAHEAD TO 50\n"
                       "SET INTENSITY OFF\nSET SCOREBOARD OFF\nSET WRAP ON\nSET ESCAPE OFF\n"
                       "SET BELL ON\nSET CONFIRM ON\nSET CURSOR OFF\nSET CURSOR ON\n"
                       "SET PRINTER TO\nSET PRINTER TO LPT1:"),
            "");
}

// Far outside the screen nothing is drawn and nothing loops for long.
TEST(ScreenBuiltins, FarPositionsDrawWhatIsOnTheScreen) {
  ProgramRun run;
  EXPECT_EQ(run.script("@ 1000000, 1000000 SAY \"x\"\n@ -1000000, 5 SAY \"y\"\n"
                       "@ -5, -5 TO 1E9, 1E9 DOUBLE\n@ 3, 3, 3, 3 BOX \"\"\n"
                       "SCROLL(-9, -9, 999, 999, 1000)\n@ 4, 4 CLEAR TO 1E9, 1E9\n"
                       "RESTSCREEN(-3, -3, 1E9, 1E9, \"AbC\")\nRESTSCREEN(0, 0, 0, 0, \"\")"),
            "");
  EXPECT_EQ(run.screen(), "A");
}

TEST(ScreenBuiltins, APrinterThatDoesNotTakeTheByteIsAnError) {
  const struct {
    uint8_t status;
    const char* error;
  } cases[] = {
      {0x90, ""},                   // ready
      {0x10, "printer not ready"},  // busy: the BIOS times out
      {0x98, "printer not ready"},  // I/O error
      {0xB0, "printer not ready"},  // out of paper
  };
  for (const auto& c : cases) {
    ProgramRun run;
    run.session.machine.dev().printers[0].status = c.status;
    EXPECT_EQ(error_of(run, "SET PRINTER ON\n?? \"ab\""), c.error) << int{c.status};
    EXPECT_EQ(error_of(run, "EJECT"), c.error) << int{c.status};
  }
}

TEST(ScreenBuiltins, APrinterFileThatCannotBeMadeIsAnError) {
  ProgramRun run;
  EXPECT_EQ(error_of(run, "SET PRINTER TO Q:\\OUT.TXT"),
            "SET PRINTER TO Q:\\OUT.TXT: cannot create the file (DOS error 3)");
  // The port is still the printer.
  EXPECT_EQ(run.script("SET PRINTER ON\n?? \"a\""), "");
  EXPECT_EQ(run.session.machine.dev().printers[0].received, "a");
}

TEST(ScreenBuiltins, SetColorToNothingRestoresTheDefaults) {
  for (const char* line : {"SET COLOR TO", "SET COLOR TO (\"\")", "SET COLOR TO (\" , \")"}) {
    ProgramRun run;
    EXPECT_EQ(
        run.last_shown("SET COLOR TO B/G, G/B, R, RB, B/R\n" + std::string(line) + "\nSETCOLOR()"),
        "W/N,N/W,N,N,N/W")
        << line;
  }
}

TEST(ScreenBuiltins, SetKeyAssignsAndTakesBackInTheHostTable) {
  ProgramRun run;
  host::Host& h = run.session.host;
  EXPECT_EQ(h.key_procedure(host::kKeyF1), "HELP");
  EXPECT_EQ(run.script("SET KEY -1 TO Preise\nSET KEY 28 TO\nSET KEY -9 TO Preise"), "");
  EXPECT_EQ(h.key_procedure(-1), "PREISE");
  EXPECT_EQ(h.key_procedure(-9), "PREISE");
  EXPECT_EQ(h.key_procedure(host::kKeyF1), std::nullopt);
  EXPECT_EQ(run.script("SET KEY -1 TO"), "");
  EXPECT_EQ(h.key_procedure(-1), std::nullopt);
  EXPECT_EQ(h.key_procedure(-9), "PREISE");
  // The freed entries take new keys: the table's 32 fill up again.
  std::string fill;
  for (int k = 100; k < 131; ++k) fill += "SET KEY " + std::to_string(k) + " TO P\n";
  EXPECT_EQ(run.script(fill), "");
  EXPECT_EQ(error_of(run, "SET KEY 200 TO P"), "SET KEY: the key table is full");
}

// From a setting with every pair changed, so that a kept pair shows.
TEST(ScreenBuiltins, SetColorReadsBackAsFivePairs) {
  const struct {
    const char* set;
    const char* shown;
  } cases[] = {
      {"W+/B", "W+/B,G/B,R,RB,B/R"},
      {"gr+/rb, n/bg", "GR+/RB,N/BG,R,RB,B/R"},
      {"W/R,,B,G", "W/R,G/B,B,G,B/R"},  // an empty place keeps its pair
      {"W/R, ,,,R/W", "W/R,G/B,R,RB,R/W"},
      {"N/W*,W+/N", "N*/W,W+/N,R,RB,B/R"},         // blinking
      {"W/N,N/W,N,N,N/W,G/R", "W/N,N/W,N,N,N/W"},  // a sixth pair is none
      {"", "B/G,G/B,R,RB,B/R"},                    // no pair: nothing changes
      {" , ", "B/G,G/B,R,RB,B/R"},
  };
  for (const auto& c : cases) {
    ProgramRun run;
    EXPECT_EQ(run.last_shown("SETCOLOR(\"B/G,G/B,R,RB,B/R\")\nSETCOLOR(\"" + std::string(c.set) +
                             "\")\nSETCOLOR()"),
              c.shown)
        << c.set;
  }
}

}  // namespace
}  // namespace kelter::language
