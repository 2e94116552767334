// The file built-ins on the emulated drive C: what they give back and what
// FERROR says after them, data larger than one DOS call moves, the text
// limit of MEMOREAD, argument errors, and the program's DTA and the host
// heap left as they were.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/layout.hpp"
#include "platform/regs.hpp"
#include "program_fixture.hpp"

namespace kelter::language {
namespace {

using testing::ProgramRun;

// Runs the script's lines; each shown value trimmed of its display width,
// joined by "|", and the first error's message after a "!".
std::string run_lines(ProgramRun& run, const std::string& text) {
  run.shown.clear();
  const std::string error = run.script(text);
  std::string out;
  for (std::string v : run.shown) {
    v.erase(0, v.find_first_not_of(' '));
    out += (out.empty() ? "" : "|") + v;
  }
  return error.empty() ? out : out + "!" + error;
}

struct Case {
  const char* script;
  const char* shown;
};

TEST(FileBuiltins, ResultsAndFerror) {
  const Case cases[] = {
      // Opening: a missing file, an unknown access mode, a mode past a byte.
      {"FOPEN('NONE.TXT')\nFERROR()", "-1|2"},
      {"FCLOSE(FCREATE('A.TXT'))\nFOPEN('A.TXT', 3)\nFERROR()", ".T.|-1|12"},
      {"FOPEN('A.TXT', 300)\nFERROR()", "-1|12"},
      {"h := FCREATE('A.TXT')\nFERROR()\nh", "0|5"},
      // Handles DOS does not know.
      {"FCLOSE(-1)\nFERROR()\nFCLOSE(40)\nFERROR()", ".F.|6|.F.|6"},
      {"b := 'xy'\nFREAD(77, @b, 2)\nFERROR()\nb\nFWRITE(77, 'z')\nFSEEK(77, 0)", "0|6|xy|0|-1"},
      // Writing through a handle open for reading only is access denied.
      {"MEMOWRIT('R.TXT', 'abc')\nh := FOPEN('R.TXT')\nFWRITE(h, 'z')\nFERROR()\nFCLOSE(h)\n"
       "FERROR()",
       ".T.|0|5|.T.|0"},
      // FREAD fills the start of the buffer; a count past it reads no more
      // than it holds; a negative count reads nothing.
      {"MEMOWRIT('R.TXT', 'abcdef')\nh := FOPEN('R.TXT')\nb := '1234'\nFREAD(h, @b, 2)\nb\n"
       "FREAD(h, @b, 10)\nb\nFREAD(h, @b, -1)\nFSEEK(h, 0, 1)",
       ".T.|2|ab34|4|cdef|0|6"},
      // FREADSTR ends before a NUL but moves past all it read; at the end
      // it gives "".
      {"h := FCREATE('N.TXT')\nFWRITE(h, 'ab' + CHR(0) + 'cd')\nFSEEK(h, 0)\nFREADSTR(h, 9)\n"
       "FSEEK(h, 0, 1)\nFREADSTR(h, 9)\nFERROR()",
       "5|0|ab|5||0"},
      // FWRITE's count: less than the text, more than it, none (which ends
      // the file at the pointer).
      {"h := FCREATE('W.TXT')\nFWRITE(h, 'abcdef', 3)\nFWRITE(h, 'gh', 9)\nFSEEK(h, 0, 2)\n"
       "FSEEK(h, 2)\nFWRITE(h, '', 0)\nFSEEK(h, 0, 2)",
       "3|2|5|2|0|2"},
      // FSEEK's origins, a position before the start, an unknown origin.
      {"h := FCREATE('S.TXT')\nFWRITE(h, '0123456789')\nFSEEK(h, 4)\nFSEEK(h, 2, 1)\n"
       "FSEEK(h, -3, 2)\nFSEEK(h, -20, 1)\nFSEEK(h, 0, 3)\nFERROR()",
       "10|4|6|7|-13|-1|1"},
      // MEMOWRIT ends the file with 1Ah; MEMOREAD leaves one such byte out.
      {"MEMOWRIT('M.TXT', 'Wein')\nh := FOPEN('M.TXT')\nFSEEK(h, 0, 2)\nFCLOSE(h)\n"
       "MEMOREAD('M.TXT')\nMEMOWRIT('M.TXT', '')\nLEN(MEMOREAD('M.TXT'))",
       ".T.|5|.T.|Wein|.T.|0"},
      {"MEMOREAD('NONE.TXT') == ''\nFERROR()\nMEMOWRIT('NO\\DIR.TXT', 'x')\nFERROR()",
       ".T.|2|.F.|3"},
      // A name longer than DOS reads is no path.
      {"FOPEN(REPLICATE('A', 200))\nFERROR()", "-1|3"},
      // FERASE: the file goes; a missing one, a device, a folder path.
      {"MEMOWRIT('E.TXT', 'x')\nFERASE('E.TXT')\nFERROR()\nFILE('E.TXT')\nFERASE('E.TXT')\n"
       "FERROR()\nFERASE('PRN')\nFERROR()\nFERASE('NO\\E.TXT')\nFERROR()",
       ".T.|0|0|.F.|-1|2|-1|5|-1|3"},
      // FRENAME: the data goes with the new name; a missing source, a name
      // that exists already (the target left as it was).
      {"MEMOWRIT('A.TXT', 'alt')\nFRENAME('A.TXT', 'B.TXT')\nFILE('A.TXT')\n"
       "MEMOREAD('B.TXT')\nFRENAME('A.TXT', 'C.TXT')\nFERROR()\nMEMOWRIT('A.TXT', 'neu')\n"
       "FRENAME('A.TXT', 'B.TXT')\nFERROR()\nMEMOREAD('B.TXT')",
       ".T.|0|.F.|alt|-1|2|.T.|-1|5|alt"},
  };
  for (const Case& c : cases) {
    ProgramRun run;
    EXPECT_EQ(run_lines(run, c.script), c.shown) << c.script;
    EXPECT_EQ(run.session.host.blocks(), 0u) << c.script;
  }
}

TEST(FileBuiltins, FileFindsNormalFilesAndKeepsTheDta) {
  ProgramRun run;
  platform::Regs set;
  set.ax = 0x1A00;
  set.ds = 0x5000;
  set.dx = 0x0040;
  run.session.machine.interrupt(platform::kIntDos, set);
  EXPECT_EQ(run_lines(run,
                      "FCLOSE(FCREATE('WEIN.TXT'))\nFCLOSE(FCREATE('GEHEIM.TXT', 2))\n"
                      "FILE('WEIN.TXT')\nFILE('wein.txt')\nFILE('*.TXT')\nFILE('W???.*')\n"
                      "FILE('*.DBF')\nFILE('GEHEIM.TXT')\nFILE('X:\\*.*')\nFOPEN('NONE')\n"
                      "FILE('WEIN.TXT')\nFERROR()"),
            ".T.|.T.|.T.|.T.|.T.|.T.|.F.|.F.|.F.|-1|.T.|2");
  platform::Regs get;
  get.ax = 0x2F00;
  run.session.machine.interrupt(platform::kIntDos, get);
  EXPECT_EQ(get.es, 0x5000);
  EXPECT_EQ(get.bx, 0x0040);
  EXPECT_EQ(run.session.host.blocks(), 0u);
}

// More than one DOS call moves, each way: the bytes come back in order.
TEST(FileBuiltins, LargeDataMovesInChunks) {
  ProgramRun run;
  const char* script =
      "s := ''\nFOR i := 0 TO 255\n  s := s + CHR(i)\nNEXT\ns := REPLICATE(s, 800)\n"
      "h := FCREATE('BIG.DAT')\nFWRITE(h, s)\nFSEEK(h, 0, 2)\nFSEEK(h, 0)\n"
      "FREADSTR(h, 300000) == ''\nFSEEK(h, 1)\nb := SPACE(204799)\nFREAD(h, @b, 300000)\n"
      "b == SUBSTR(s, 2)\nFCLOSE(h)\nMEMOWRIT('BIG.DAT', s)\nMEMOREAD('BIG.DAT') == s";
  EXPECT_EQ(run_lines(run, script), "204800|204800|0|.T.|1|204799|.T.|.T.|.T.|.T.");
}

// MEMOREAD takes a file up to the text limit (and its end-of-file byte);
// a longer one is an error, its handle closed.
TEST(FileBuiltins, MemoreadStopsAtTheTextLimit) {
  ProgramRun run;
  EXPECT_EQ(run_lines(run,
                      "s := REPLICATE('w', 1048576)\nMEMOWRIT('FULL.TXT', s)\n"
                      "LEN(MEMOREAD('FULL.TXT'))\nh := FCREATE('OVER.TXT')\nFWRITE(h, s)\n"
                      "FWRITE(h, 'xy')\nFCLOSE(h)\nLEN(MEMOREAD('OVER.TXT'))"),
            ".T.|1048576|1048576|2|.T.!MEMOREAD: text longer than the limit of 1048576 "
            "bytes");
  EXPECT_EQ(run_lines(run, "h := FOPEN('OVER.TXT')\nh"), "5");
  EXPECT_EQ(run.session.host.blocks(), 0u);
}

TEST(FileBuiltins, ArgumentErrorsNameTheFunction) {
  const Case cases[] = {
      {"FILE()", "FILE"},
      {"FOPEN(12)", "FOPEN"},
      {"FOPEN('A', 'r')", "FOPEN"},
      {"FCREATE('A', .T.)", "FCREATE"},
      {"FCLOSE('5')", "FCLOSE"},
      {"FREAD(5, 12, 3)", "FREAD"},
      {"b := 'x'\nFREAD(5, @b, '3')", "FREAD"},
      {"FREADSTR(5)", "FREADSTR"},
      {"FWRITE(5, 12)", "FWRITE"},
      {"FWRITE(5, 'x', 'y')", "FWRITE"},
      {"FSEEK(5)", "FSEEK"},
      {"FSEEK(5, 0, 'a')", "FSEEK"},
      {"MEMOREAD(DATE())", "MEMOREAD"},
      {"MEMOWRIT('A.TXT')", "MEMOWRIT"},
      {"FERASE()", "FERASE"},
      {"FRENAME('A.TXT', 5)", "FRENAME"},
  };
  for (const Case& c : cases) {
    ProgramRun run;
    const std::string out = run_lines(run, c.script);
    EXPECT_NE(out.find(std::string("argument error: ") + c.shown), std::string::npos)
        << c.script << " gave " << out;
  }
}

// A program, not only a script, reaches the same functions.
TEST(FileBuiltins, FromAProgram) {
  ProgramRun run;
  EXPECT_EQ(run.program("MEMOWRIT('P.TXT', 'Spaetlese')\n? MEMOREAD('P.TXT'), FILE('P.TXT')\n"),
            "Spaetlese .T.");
}

}  // namespace
}  // namespace kelter::language
