// MENU TO under each console setting that changes it (WRAP, ESCAPE,
// MESSAGE, INTENSITY), ACHOICE's keys over unselectable items and its user
// function when the keyboard is idle or the list changes under it, MEMOEDIT's
// wrapping (viewing and editing), its editing keys, the positions it opens
// at and its user function's modes, and the argument errors of the list
// functions.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "host/host.hpp"
#include "host/keys.hpp"
#include "language/program_fixture.hpp"
#include "platform/machine.hpp"

namespace kelter::language {
namespace {

using testing::ProgramRun;

// Keys into the BIOS buffer: names as :type takes them, or "'x" for the
// character x.
void type(ProgramRun& run, const std::vector<std::string>& keys) {
  for (const std::string& k : keys) {
    if (k.size() == 2 && k[0] == '\'') {
      const host::PcKey pc = host::char_key(static_cast<uint8_t>(k[1]));
      run.session.machine.keyboard_push(pc.scan, pc.ascii);
      continue;
    }
    const auto pc = host::pc_key_by_name(k);
    ASSERT_TRUE(pc) << k;
    run.session.machine.keyboard_push(pc->scan, pc->ascii);
  }
}

// Row r of the screen from column c on, n cells: characters or attributes.
std::string chars(ProgramRun& run, int r, int c, int n) {
  std::string s;
  for (int i = 0; i < n; ++i)
    s += static_cast<char>(
        run.session.machine.mem().read8(0xB800, static_cast<uint16_t>((r * 80 + c + i) * 2)));
  return s;
}
uint8_t attr(ProgramRun& run, int r, int c) {
  return run.session.machine.mem().read8(0xB800, static_cast<uint16_t>((r * 80 + c) * 2 + 1));
}

const char* const kThree =
    "@ 1, 0 PROMPT \"Eins\" MESSAGE \"erste\"\n"
    "@ 1, 10 PROMPT \"Zwei\"\n"
    "@ 1, 20 PROMPT \"Drei\" MESSAGE \"dritte\"\n";

TEST(MenuTo, KeysUnderWrapAndEscape) {
  const struct {
    bool wrap, escape;
    const char* start;  // the menu variable before the menu
    std::vector<std::string> keys;
    const char* chosen;
  } cases[] = {
      {false, true, "", {"UP", "ENTER"}, "1"},  // no variable yet: the first item
      {true, true, "", {"UP", "ENTER"}, "3"},
      {false, true, "v := 3", {"DOWN", "RIGHT", "ENTER"}, "3"},
      {true, true, "v := 3", {"DOWN", "ENTER"}, "1"},
      {false, true, "v := 2", {"HOME", "PGDN"}, "1"},
      {false, true, "v := 2.7", {"END", "LEFT", "PGUP"}, "2"},
      {false, true, "v := 0", {"ENTER"}, "1"},
      {false, true, "v := \"2\"", {"ENTER"}, "1"},
      {false, true, "v := 2", {"ESC"}, "0"},
      {false, false, "v := 2", {"ESC", "DOWN", "ENTER"}, "3"},
      {false, true, "", {"'q", "'x", "'d"}, "3"},  // no item begins with x: it waits
      {false, true, "", {"F9", "TAB", "ENTER"}, "1"},
  };
  for (const auto& c : cases) {
    ProgramRun run;
    run.rt.console().set.wrap = c.wrap;
    run.rt.console().set.escape = c.escape;
    type(run, c.keys);
    EXPECT_EQ(run.last_shown(std::string(c.start) + "\n" + kThree + "MENU TO v\nLTRIM(STR(v))"),
              c.chosen)
        << c.start << " " << c.keys.front();
  }
}

TEST(MenuTo, MessagesOnTheirRow) {
  ProgramRun run;
  run.rt.console().set.message_row = 24;
  type(run, {"RIGHT", "ESC"});
  run.script(std::string(kThree) + "MENU TO v");
  EXPECT_EQ(chars(run, 24, 0, 6), std::string(6, ' '));  // Zwei has none: the row cleared
  type(run, {"END", "ENTER"});
  run.script(std::string(kThree) + "MENU TO v");
  EXPECT_EQ(chars(run, 24, 0, 7), "dritte ");
  run.rt.console().set.message_center = true;
  type(run, {"ENTER"});
  run.script(std::string("v := 1\n") + kThree + "MENU TO v");
  EXPECT_EQ(chars(run, 24, 0, 1), " ");
  EXPECT_EQ(chars(run, 24, 37, 5), "erste");
  // SET INTENSITY OFF: the bar in the standard colour.
  run.rt.console().set.intensity = false;
  type(run, {"DOWN", "ENTER"});
  EXPECT_EQ(run.last_shown(std::string(kThree) + "MENU TO v\nLTRIM(STR(v))"), "2");
  EXPECT_EQ(attr(run, 1, 10), attr(run, 1, 0));
}

const char* const kTen =
    "a := {\"Ahr\", \"Baden\", \"Franken\", \"Mosel\", \"Nahe\", \"Pfalz\", \"Rheingau\", "
    "\"Saale\", \"Sachsen\", \"Wuerttemberg\"}\n"
    "s := {.F., .T., .T., .T., .T., .T., .T., .T., .T., .F.}\n";

TEST(AChoice, KeysOverUnselectableItems) {
  const struct {
    const char* call;
    std::vector<std::string> keys;
    const char* chosen;
  } cases[] = {
      // The start moves off an unselectable item; Home and End stop at the
      // selectable ends.
      {"ACHOICE(2, 2, 5, 12, a, s)", {"ENTER"}, "2"},
      {"ACHOICE(2, 2, 5, 12, a, s)", {"END", "ENTER"}, "9"},
      {"ACHOICE(2, 2, 5, 12, a, s, , 9)", {"HOME", "UP", "ENTER"}, "2"},
      {"ACHOICE(2, 2, 5, 12, a, s)", {"CTRL-PGDN", "CTRL-PGUP", "ENTER"}, "2"},
      // A page: the window's height of four.
      {"ACHOICE(2, 2, 5, 12, a)", {"PGDN", "ENTER"}, "5"},
      {"ACHOICE(2, 2, 5, 12, a)", {"PGDN", "PGDN", "PGDN", "ENTER"}, "10"},
      {"ACHOICE(2, 2, 5, 12, a, , , 8)", {"PGUP", "ENTER"}, "4"},
      {"ACHOICE(2, 2, 5, 12, a, , , 1)", {"PGUP", "ENTER"}, "1"},
      // The first and last items of the window.
      {"ACHOICE(2, 2, 5, 12, a, , , 6, 1)", {"CTRL-END", "ENTER"}, "8"},
      {"ACHOICE(2, 2, 5, 12, a, , , 6, 1)", {"CTRL-HOME", "ENTER"}, "5"},
      // Letters go round the end of the list, over unselectable items.
      {"ACHOICE(2, 2, 5, 12, a, s, , 8)", {"'s", "'s", "'a", "ENTER"}, "8"},
      {"ACHOICE(2, 2, 5, 12, a, s)", {"'W", "ENTER"}, "2"},
      {"ACHOICE(2, 2, 5, 12, a, s)", {"RIGHT"}, "0"},
      {"ACHOICE(2, 2, 5, 12, a, s)", {"ESC"}, "0"},
      // A text element of the selection is a macro; an empty one ends the list.
      {"ACHOICE(2, 2, 5, 12, a, {.T., \"\", .T.})", {"END", "ENTER"}, "1"},
      {"ACHOICE(2, 2, 5, 12, a, {\"1 = 2\", \"2 = 2\"})", {"ENTER"}, "2"},
      {"ACHOICE(2, 2, 5, 12, {})", {}, "0"},
      {"ACHOICE(2, 2, 5, 12, {\"x\", 5, \"y\"})", {"END", "ENTER"}, "1"},
  };
  for (const auto& c : cases) {
    ProgramRun run;
    type(run, c.keys);
    EXPECT_EQ(run.last_shown(std::string(kTen) + "LTRIM(STR(" + c.call + "))"), c.chosen) << c.call;
  }
}

TEST(AChoice, WindowScrollsAndShowsColours) {
  ProgramRun run;
  // Standard 07, enhanced 70, unselected 0F.
  host::HostColourPair* pairs = run.session.host.colour_pairs();
  pairs[host::kColourStandard] = host::HostColourPair::from_attribute(0x07);
  pairs[host::kColourEnhanced] = host::HostColourPair::from_attribute(0x70);
  pairs[host::kColourUnselected] = host::HostColourPair::from_attribute(0x0F);
  type(run, {"DOWN", "DOWN", "DOWN", "DOWN", "ENTER"});
  EXPECT_EQ(run.last_shown(std::string(kTen) + "LTRIM(STR(ACHOICE(2, 2, 4, 8, a, s)))"), "6");
  // Baden to Pfalz: the window followed the bar down, Mosel on top.
  EXPECT_EQ(chars(run, 2, 2, 7), "Mosel  ");
  EXPECT_EQ(chars(run, 4, 2, 7), "Pfalz  ");
  EXPECT_EQ(chars(run, 4, 9, 1), " ");  // nothing past the window
  EXPECT_EQ(attr(run, 4, 2), 0x70);
  EXPECT_EQ(attr(run, 4, 8), 0x70);
  EXPECT_EQ(attr(run, 3, 2), 0x07);
  // A wider item is cut at the window's edge.
  type(run, {"END", "ENTER"});
  EXPECT_EQ(run.last_shown(std::string(kTen) + "LTRIM(STR(ACHOICE(2, 2, 4, 8, a)))"), "10");
  EXPECT_EQ(chars(run, 4, 2, 8), "Wuertte ");
  EXPECT_EQ(attr(run, 2, 2), 0x07);
  run.script("ACHOICE(2, 2, 4, 8, a, .F.)");
  EXPECT_EQ(attr(run, 2, 2), 0x0F);
}

// The user function is called idle before each key when the keyboard is
// empty: the front-end types the next key only once the list waits.
TEST(AChoice, UserFunctionWhenIdle) {
  ProgramRun run;
  std::deque<std::string> keys = {"DOWN", "'x", "ENTER"};
  run.session.machine.dev().kbd.input_poll = [&] {
    if (keys.empty()) return false;
    type(run, {keys.front()});
    keys.pop_front();
    return true;
  };
  // The second call that is not an idle one chooses.
  run.script(std::string(kTen) +
             "log := \"\"\nn := 0\nFUNCTION UF2(m, i, r)\n  log += STR(m, 1) + STR(i, 1) + \" \"\n"
             "  IF m <> 0\n    n++\n  ENDIF\nRETURN IIF(n == 2, 1, 2)\n");
  EXPECT_EQ(run.last_shown("LTRIM(STR(ACHOICE(2, 2, 5, 12, a, , \"UF2\")))"), "2");
  EXPECT_EQ(run.last_shown("log"), "01 02 32 02 32 ");
}

// A user function that shortens the list under the bar, or leaves it empty,
// finds the bar on the items that are left.
TEST(AChoice, ListChangedByTheUserFunction) {
  ProgramRun run;
  type(run, {"END", "'q", "ENTER"});
  EXPECT_EQ(run.last_shown(std::string(kTen) +
                           "FUNCTION CUT(m, i, r)\n"
                           "  IF m == 3 .AND. LEN(a) > 3\n    ASIZE(a, 3)\n    RETURN 2\n  ENDIF\n"
                           "RETURN IIF(m == 3, 1, 2)\n"
                           "LTRIM(STR(ACHOICE(2, 2, 5, 12, a, , \"CUT\")))"),
            "3");
  EXPECT_EQ(chars(run, 5, 2, 4), "    ");
  type(run, {"'q"});
  EXPECT_EQ(run.last_shown("FUNCTION EMPTY(m, i, r)\n  ASIZE(a, 0)\nRETURN IIF(m == 4, 0, 2)\n"
                           "LTRIM(STR(ACHOICE(2, 2, 5, 12, a, , \"EMPTY\")))"),
            "0");
  // An item added shows and can be chosen.
  type(run, {"'q", "END", "ENTER"});
  EXPECT_EQ(run.last_shown("a := {\"eins\"}\n"
                           "FUNCTION GROW(m, i, r)\n  IF m == 3 .AND. LEN(a) == 1\n"
                           "    AADD(a, \"zwei\")\n    RETURN 2\n  ENDIF\n"
                           "RETURN IIF(m == 3, 1, 2)\n"
                           "LTRIM(STR(ACHOICE(2, 2, 5, 12, a, , \"GROW\")))"),
            "2");
  EXPECT_EQ(chars(run, 3, 2, 4), "zwei");
}

TEST(MemoEdit, ViewerWrapsLines) {
  const struct {
    const char* text;
    int right;         // the window is rows 0 to 4 from column 0
    const char* more;  // the line length and tab size, as written
    std::vector<const char*> rows;
  } cases[] = {
      // A word that does not fit moves down whole, its blank staying above.
      {"alpha beta gamma", 9, "", {"alpha beta", "gamma     "}},
      {"alpha betas gamma", 9, "", {"alpha     ", "betas     ", "gamma     "}},
      {"abcdefghijkl", 4, "", {"abcde", "fghij", "kl   "}},                       // no blank: cut
      {"a\\x09b\\x09c", 9, "", {"a   b   c "}},                                   // tab stops of 4
      {"a\\x09b", 9, ", 3", {"a  b      "}},                                      // of 3
      {"x\\x8D\\x0Ay\\x0Dz\\x0D\\x0A", 3, "", {"x   ", "y   ", "z   ", "    "}},  // soft break, CR
      {"abcdefghijkl", 4, "8", {"abcde", "ijkl "}},  // line length over the width
  };
  for (const auto& c : cases) {
    ProgramRun run;
    type(run, {"ESC"});
    const std::string call =
        std::string("MEMOEDIT(t, 0, 0, 4, ") + std::to_string(c.right) + ", .F., , " + c.more + ")";
    EXPECT_EQ(run.script(std::string("t := \"") + c.text + "\"\n" + call), "") << c.text;
    for (size_t r = 0; r < c.rows.size(); ++r)
      EXPECT_EQ(chars(run, static_cast<int>(r), 0, c.right + 1), c.rows[r])
          << c.text << " row " << r;
  }
}

TEST(MemoEdit, EditingKeys) {
  const struct {
    const char* text;
    std::vector<std::string> keys;
    const char* result;
  } cases[] = {
      {"eins\\x0D\\x0Azwei\\x0D\\x0Adrei", {"DOWN", "CTRL-Y", "CTRL-W"}, "eins\\x0D\\x0Adrei"},
      {"eins\\x0D\\x0Azwei", {"DOWN", "CTRL-Y", "CTRL-W"}, "eins"},  // the last line: none after
      {"eins\\x0Azwei", {"END", "DEL", "CTRL-W"}, "einszwei"},
      {"eins", {"INS", "'E", "'I", "CTRL-W"}, "EIns"},
      {"ab", {"END", "ENTER", "'c", "CTRL-W"}, "ab\\x0D\\x0Ac"},
      {"ab\\x0Acd", {"CTRL-PGDN", "'!", "CTRL-PGUP", "'>", "CTRL-W"}, ">ab\\x0Acd!"},
      {"ab", {"'x", "ESC"}, "ab"},
      {"", {"'a", "BS", "BS", "LEFT", "RIGHT", "DEL", "CTRL-W"}, ""},
  };
  for (const auto& c : cases) {
    ProgramRun run;
    type(run, c.keys);
    run.script(std::string("t := \"") + c.text + "\"");
    EXPECT_EQ(run.script("r := MEMOEDIT(t, 2, 2, 4, 20)"), "") << c.text;
    EXPECT_EQ(run.last_shown("r == \"" + std::string(c.result) + "\""), ".T.")
        << c.text << " gave " << run.last_shown("r");
  }
}

// The editor wraps at the line length (the window's width, rows 0 to 4 from
// column 0 to right, unless more gives it): a word that passes it moves down
// whole, a soft break 8Dh 0Ah marks the wrap in the text given back, and an
// insert or delete wraps the paragraph anew with the cursor at its place.
TEST(MemoEdit, EditorWrapsAtTheLineLength) {
  const struct {
    const char* text;
    int right;
    const char* more;
    std::vector<std::string> keys;  // CTRL-W follows
    const char* result;
    std::vector<const char*> rows;  // the window at the end, from row 0
  } cases[] = {
      {"", 9, "", {"'a", "'b", "'c", "'d", "'e", "' ", "'f", "'g"}, "abcde fg", {"abcde fg  "}},
      {"alpha beta",
       9,
       "",
       {"CTRL-PGDN", "' ", "'g", "'a"},
       "alpha beta \x8D\nga",
       {"alpha beta", "ga        "}},
      // Wrapped on opening; a word longer than the line is cut.
      {"alpha betas gamma",
       9,
       "",
       {},
       "alpha \x8D\nbetas \x8D\ngamma",
       {"alpha     ", "betas     ", "gamma     "}},
      {"abcdefghijkl", 4, "", {}, "abcde\x8D\nfghij\x8D\nkl", {"abcde", "fghij", "kl   "}},
      // The soft breaks a text comes with are dropped and the text wrapped anew.
      {"ab cd \x8D\nef\r\ngh", 9, "", {}, "ab cd ef\r\ngh", {"ab cd ef  ", "gh        "}},
      // An insert pushes a word down, a delete pulls it back up.
      {"aaaa bbbb", 9, "", {"'x", "'x", "' "}, "xx aaaa \x8D\nbbbb", {"xx aaaa   ", "bbbb      "}},
      {"aaaa bbbb cc", 9, "", {"DEL", "DEL", "DEL"}, "a bbbb cc", {"a bbbb cc ", "          "}},
      // Backspace at a wrapped row's start deletes the blank before it; the
      // cursor stays before the same character.
      {"aaaa bbbb cc",
       9,
       "",
       {"DOWN", "BS", "'X"},
       "aaaa \x8D\nbbbbXcc",
       {"aaaa      ", "bbbbXcc   "}},
      {"aaaa bbbb cc",
       9,
       "",
       {"INS", "DOWN", "'X", "'Y", "'Z"},
       "aaaa bbbb \x8D\nXYZ",
       {"aaaa bbbb ", "XYZ       "}},
      // Enter in a wrapped paragraph: a hard line end at the cursor.
      {"aaaa bbbb cc", 9, "", {"DOWN", "ENTER"}, "aaaa bbbb \r\ncc", {"aaaa bbbb ", "cc        "}},
      // Ctrl-Y deletes a row; the paragraph closes up.
      {"aaaa bbbb cc dd", 9, "", {"CTRL-Y"}, "cc dd", {"cc dd     ", "          "}},
      {"aaaa bbbb cc\r\nzz",
       9,
       "",
       {"DOWN", "CTRL-Y"},
       "aaaa bbbb \r\nzz",
       {"aaaa bbbb ", "zz        "}},
      // Del at a wrapped row's end deletes the first character of the next.
      {"aaaa bbbb cc dd",
       9,
       "",
       {"END", "DEL"},
       "aaaa bbbb \x8D\nc dd",
       {"aaaa bbbb ", "c dd      "}},
      // A line length over the window's width: the window scrolls sideways.
      {"",
       9,
       "20",
       {"'a", "'b", "'c", "'d", "'e", "'f", "'g", "'h", "'i", "'j", "'k", "'l"},
       "abcdefghijkl",
       {"defghijkl "}},
  };
  for (const auto& c : cases) {
    ProgramRun run;
    std::vector<std::string> keys = c.keys;
    keys.push_back("CTRL-W");
    type(run, keys);
    run.rt.set_variable("T", host::Value::character(c.text));
    const std::string call = std::string("r := MEMOEDIT(t, 0, 0, 4, ") + std::to_string(c.right) +
                             ", .T., , " + c.more + ")";
    EXPECT_EQ(run.script(call), "") << c.text;
    EXPECT_EQ(run.last_shown("r"), c.result) << c.text;
    for (size_t r = 0; r < c.rows.size(); ++r)
      EXPECT_EQ(chars(run, static_cast<int>(r), 0, c.right + 1), c.rows[r])
          << c.text << " row " << r;
  }
}

// The text row (from 1) and column (from 0) open at the window's row and
// column (from 0), as far as the text goes; the cursor is there: an x
// typed lands at that place.
TEST(MemoEdit, OpensAtTheTextAndWindowPositions) {
  const char* const lines = "1a\n2b\n3c\n4d\n5e\n6f\n7g";
  const struct {
    const char* text;
    const char* args;  // after the line length and tab size
    const char* result;
    std::vector<const char*> rows;  // rows 0 to 2, columns 0 to 4
  } cases[] = {
      {lines, "5, 1, 1", "1a\n2b\n3c\n4d\n5xe\n6f\n7g", {"4d   ", "5xe  ", "6f   "}},
      {lines, "2, 0, 2, 0", "1a\nx2b\n3c\n4d\n5e\n6f\n7g", {"1a   ", "x2b  ", "3c   "}},
      // Past the text: its last row and the row's end; a window row past the
      // window: its last.
      {lines, "99, 99, 9, 4", "1a\n2b\n3c\n4d\n5e\n6f\n7gx", {"5e   ", "6f   ", "7gx  "}},
      // A column past the window: the window scrolled sideways to put it at
      // the window's column.
      {"abcdefghijkl", "1, 9, 0, 2", "abcdefghixjkl", {"hixjk", "     ", "     "}},
  };
  for (const auto& c : cases) {
    ProgramRun run;
    type(run, {"'x", "CTRL-W"});
    run.rt.set_variable("T", host::Value::character(c.text));
    EXPECT_EQ(run.script(std::string("r := MEMOEDIT(t, 0, 0, 2, 4, .T., , 20, 4, ") + c.args + ")"),
              "")
        << c.args;
    EXPECT_EQ(run.last_shown("r"), c.result) << c.args;
    for (size_t r = 0; r < c.rows.size(); ++r)
      EXPECT_EQ(chars(run, static_cast<int>(r), 0, 5), c.rows[r]) << c.args << " row " << r;
  }
  // The viewer opens there too.
  ProgramRun run;
  type(run, {"ESC"});
  run.rt.set_variable("T", host::Value::character(lines));
  EXPECT_EQ(run.script("MEMOEDIT(t, 0, 0, 2, 4, .F., , , , 4, 0, 0, 0)"), "");
  EXPECT_EQ(chars(run, 0, 0, 2), "4d");
}

// The user function is asked in mode 3 until it answers 0, each answer
// doing that key's action (22 Ins, 3 PgDn, 34 word wrap off), then hears of
// the keys MEMOEDIT has no action for: mode 1 while the text is as it came,
// 2 once it changed. Answers: 32 ignore, 33 type the key, 23 save and end,
// 27 end. The window is one row, columns 0 to 9.
TEST(MemoEdit, UserFunctionModes) {
  const struct {
    bool edit;
    const char* init;    // the answers in mode 3, the last of them 0
    const char* answer;  // to a key in modes 1 and 2
    std::vector<std::string> keys;
    const char* calls;  // the modes it was called in, idle ones left out
    const char* result;
    const char* row0;  // the window at the end
  } cases[] = {
      {true,
       "{22, 0}",
       "IIF(m == 2, 23, 32)",
       {"F2", "'X", "F2"},
       "3312",
       "Xlpha beta \x8D\ngamma",
       "Xlpha beta"},
      {true,
       "{0}",
       "33",
       {"CTRL-K", "CTRL-W"},
       "31",
       "\013alpha \x8D\nbeta gamma",
       "\013alpha    "},
      {true, "{34, 0}", "32", {"CTRL-W"}, "33", "alpha beta gamma", "alpha beta"},
      {true, "{27}", "32", {}, "3", "alpha beta gamma", "alpha beta"},
      {true, "{23}", "32", {}, "3", "alpha beta \x8D\ngamma", "alpha beta"},
      {false, "{3, 0}", "27", {"'q"}, "331", "alpha beta gamma", "gamma     "},
      {false, "{0}", "27", {"'q"}, "31", "alpha beta gamma", "alpha beta"},
  };
  for (const auto& c : cases) {
    ProgramRun run;
    run.script(std::string("calls := \"\"\ninit := ") + c.init +
               "\nFUNCTION UF(m, l, c)\n"
               "  IF m == 0\n    RETURN 0\n  ENDIF\n"
               "  calls += STR(m, 1)\n"
               "  IF m == 3\n    RETURN init[LEN(calls)]\n  ENDIF\n"
               "RETURN " +
               c.answer + "\n");
    type(run, c.keys);
    run.rt.set_variable("T", host::Value::character("alpha beta gamma"));
    EXPECT_EQ(run.script(std::string("r := MEMOEDIT(t, 0, 0, 0, 9, ") + (c.edit ? ".T." : ".F.") +
                         ", \"uf\")"),
              "")
        << c.init;
    EXPECT_EQ(run.last_shown("calls"), c.calls) << c.init;
    EXPECT_EQ(run.last_shown("r"), c.result) << c.init;
    EXPECT_EQ(chars(run, 0, 0, 10), c.row0) << c.init;
  }
  // A function that never answers 0 in mode 3 meets an error, not a hang.
  ProgramRun run;
  EXPECT_NE(run.script("FUNCTION NEVER(m, l, c)\nRETURN 22\n"
                       "MEMOEDIT(\"x\", 0, 0, 1, 9, .T., \"NEVER\")")
                .find("NEVER did not answer 0"),
            std::string::npos);
}

TEST(MenuLists, ArgumentErrors) {
  const char* const calls[] = {
      "ACHOICE(5, 1, 2, 10, {\"a\"})",
      "ACHOICE(1, 1, 3, 10, \"a\")",
      "ACHOICE(1, 1, 3, 10, {\"a\"}, , 5)",
      "ACHOICE(\"1\", 1, 3, 10, {\"a\"})",
      "MEMOEDIT(5)",
      "MEMOEDIT(\"x\", 5, 0, 2, 10)",
      "MEMOEDIT(\"x\", 0, 0, 2, 10, \"yes\")",
      "MEMOEDIT(\"x\", 0, 0, 2, 10, .F., 1)",
      "@ \"a\", 1 PROMPT \"x\"",
      "@ 1, 1 PROMPT 5",
      "@ 1, 1 PROMPT \"x\" MESSAGE 7",
  };
  for (const char* call : calls) {
    ProgramRun run;
    EXPECT_NE(run.script(call).find("argument error"), std::string::npos) << call;
  }
  // A user function that is not there is a clear error, not a hang.
  ProgramRun run;
  type(run, {"ENTER"});
  EXPECT_NE(run.script("ACHOICE(1, 1, 3, 10, {\"a\"}, , \"NOSUCH\")").find("NOSUCH"),
            std::string::npos);
  // PROMPTs without their MENU TO are bounded, as pending GETs are.
  ProgramRun many;
  EXPECT_NE(many.script("FOR i := 1 TO 5000\n@ 0, 0 PROMPT \"x\"\nNEXT").find("more than 4096"),
            std::string::npos);
}

}  // namespace
}  // namespace kelter::language
