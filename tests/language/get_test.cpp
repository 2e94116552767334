// GET and READ: values edited through pictures, the editing keys, moving
// between GETs and the keys that end a READ, WHEN, VALID and RANGE, the
// console settings a READ follows, nested READs and CLEAR GETS, and the
// screen (characters and colours) before, during and after a READ.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "host/keys.hpp"
#include "language/runtime.hpp"
#include "language/values.hpp"
#include "language/vm.hpp"
#include "library/session.hpp"

namespace kelter::language {
namespace {

using host::Value;

// A VM whose keys come one at a time from a queue, as a person types them,
// so that a READ can take more than the BIOS buffer's 15; a step SNAP in the
// queue takes a copy of the screen's row 0 and of the GET rows instead.
struct GetRun {
  library::Session session;
  Limits limits;
  Vm vm{session, limits};
  struct Step {
    bool snap = false;
    host::PcKey key;
  };
  std::deque<Step> queue;
  std::vector<std::string> snaps;  // row 0 from column 60, then rows 2-4 from column 5

  GetRun() {
    session.machine.dev().kbd.input_poll = [this] {
      while (!queue.empty() && queue.front().snap) {
        snaps.push_back(chars(0, 60, 20) + "|" + chars(2, 5, 10) + "|" + chars(3, 5, 10) + "|" +
                        chars(4, 5, 10) + "|" + attrs(2, 5, 3));
        queue.pop_front();
      }
      if (queue.empty()) return false;
      const host::PcKey k = queue.front().key;
      queue.pop_front();
      session.machine.keyboard_push(k.scan, k.ascii);
      return true;
    };
  }
  ~GetRun() { session.machine.dev().kbd.input_poll = nullptr; }

  // Key names separated by blanks, 'text' typed character by character
  // (no blanks inside: SPACE is one), and SNAP.
  void keys(std::string_view text) {
    size_t at = 0;
    while (at < text.size()) {
      if (text[at] == ' ') {
        ++at;
        continue;
      }
      size_t end = text.find(' ', at);
      if (end == std::string_view::npos) end = text.size();
      const std::string_view word = text.substr(at, end - at);
      at = end;
      if (word == "SNAP") {
        queue.push_back({true, {}});
      } else if (word.size() >= 2 && word.front() == '\'' && word.back() == '\'') {
        for (char c : word.substr(1, word.size() - 2))
          queue.push_back({false, host::char_key(static_cast<uint8_t>(c))});
      } else {
        const std::optional<host::PcKey> k = host::pc_key_by_name(word);
        ASSERT_TRUE(k.has_value()) << word;
        queue.push_back({false, *k});
      }
    }
  }

  Value eval(std::string_view expr) { return vm.eval_text(expr); }
  std::string shown(std::string_view expr) { return display(eval(expr), vm.settings()); }
  void let(std::string_view name, std::string_view expr) { vm.set_variable(name, eval(expr)); }

  std::string chars(int row, int col, int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
      s += static_cast<char>(
          session.machine.mem().read8(0xB800, static_cast<uint16_t>((row * 80 + col + i) * 2)));
    return s;
  }
  std::string attrs(int row, int col, int n) {
    std::string s;
    static const char* hex = "0123456789ABCDEF";
    for (int i = 0; i < n; ++i) {
      const uint8_t a =
          session.machine.mem().read8(0xB800, static_cast<uint16_t>((row * 80 + col + i) * 2 + 1));
      if (i) s += ' ';
      s += hex[a >> 4];
      s += hex[a & 15];
    }
    return s;
  }

  // @ row, 5 GET name [PICTURE picture] with the block the command builds.
  void get(int row, std::string_view name, std::string_view picture = {},
           std::string_view rest = {}) {
    std::string call = "__GET(" + std::to_string(row) + ", 5, {|x, s| IIF(s, " + std::string(name) +
                       " := x, " + std::string(name) + ")}, \"" + std::string(name) + "\", " +
                       (picture.empty() ? "NIL" : "\"" + std::string(picture) + "\"") +
                       std::string(rest) + ")";
    eval(call);
  }
  void read(std::string_view keys_spec) {
    keys(keys_spec);
    eval("__READ()");
  }
};

// One GET of a value under a picture, edited by keys: the value after the
// READ and what the GET shows then.
struct PictureCase {
  const char* value;
  const char* picture;
  const char* keys;
  const char* result;
  const char* shown;
};

TEST(Get, PicturesLayOutAndCheckWhatIsTyped) {
  const PictureCase cases[] = {
      // Texts: typing overwrites; @K clears at the first character; @!
      // and ! in upper case; A, N and 9 refuse what they do not take.
      {"\"Wein  \"", "", "'Rot' ENTER", "Rotn  ", "Rotn  "},
      {"\"Wein  \"", "@K", "'Rot' ENTER", "Rot   ", "Rot   "},
      {"\"Wein  \"", "@K", "RIGHT 'x' ENTER", "Wxin  ", "Wxin  "},
      {"\"abc\"", "@!", "'xy' ENTER", "XYC", "XYC"},
      {"\"abc\"", "!XX", "'xyz'", "Xyz", "Xyz"},
      {"\"abc\"", "AAA", "'1' 'q' ENTER", "qbc", "qbc"},
      {"\"a1\"", "NN", "'-' 'z9'", "z9", "z9"},
      {"\"12\"", "99", "'a' '34'", "34", "34"},
      {"\"ab\"", "##", "'x' '+5'", "+5", "+5"},
      // Literals are skipped by the cursor; with @R they are not stored,
      // without it they take the place of the value's character.
      {"\"4155551212\"", "@R (999) 999-9999", "'0301' ENTER", "0301551212", "(030) 155-1212"},
      {"\"AB-CD\"", "XX-XX", "'wxyz'", "wx-yz", "wx-yz"},
      {"\"ABCDEF\"", "XX-XX", "'wxyz'", "wx-yzF", "wx-yz"},
      // A value longer than its template keeps the rest.
      {"\"abcdef\"", "XX", "'yz'", "yzcdef", "yz"},
      // Numbers: the first digit starts afresh, unless a cursor key came first.
      {"12", "", "'7' ENTER", "         7", "         7"},
      {"12", "999", "RIGHT '5' ENTER", "        52", " 52"},
      {"1.5", "999.99", "'12.5' ENTER", "        12.5", " 12.50"},
      {"5", "999", "'-3' ENTER", "        -3", " -3"},
      {"1234", "9,999", "'5678'", "      5678", "5,678"},
      {"0", "@Z 999", "ENTER", "         0", "   "},
      {"12", "@B 999", "ENTER", "        12", "12 "},
      {"12", "999", "'a' ENTER", "        12", " 12"},
      // Dates in SET DATE's format (@E the British one); blanks for the empty date.
      {"CTOD(\"12/24/26\")", "", "'01' ENTER", "01/24/26", "01/24/26"},
      {"CTOD(\"\")", "", "ENTER", "  /  /  ", "  /  /  "},
      {"CTOD(\"\")", "", "'070499'", "07/04/99", "07/04/99"},
      {"CTOD(\"12/24/26\")", "@E", "'25' ENTER", "12/25/26", "25/12/26"},
      {"CTOD(\"12/24/26\")", "", "CTRL-Y ENTER", "  /  /  ", "  /  /  "},
      // Logicals: T/F, Y/N under Y; the one position typed moves on.
      {".T.", "", "'n'", ".F.", "F"},
      {".F.", "Y", "'x' 'y'", ".T.", "Y"},
      {".F.", "L", "'y'", ".T.", "T"},
  };
  for (const PictureCase& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " " + c.picture + " " + c.keys);
    GetRun run;
    run.let("V", c.value);
    run.get(2, "V", c.picture);
    run.read(c.keys);
    EXPECT_EQ(run.shown("V"), c.result);
    EXPECT_EQ(run.chars(2, 5, static_cast<int>(std::string_view(c.shown).size())), c.shown);
  }
}

// @S<n>: the field shows n columns while it is edited, following the
// cursor; the value keeps its length, and the GET left shows its first n.
TEST(Get, ScrollingFieldFollowsTheCursor) {
  const struct {
    const char* value;
    const char* picture;
    const char* keys;    // SNAP takes the field's row while it is edited
    const char* window;  // row 2 from column 5, ten columns, at the SNAP
    const char* result;
  } cases[] = {
      {"\"abcdefghij\"", "@S5", "SNAP ENTER", "abcde     ", "abcdefghij"},
      {"\"abcdefghij\"", "@S5", "END SNAP ENTER", "fghij     ", "abcdefghij"},
      {"\"abcdefghij\"", "@S5", "END HOME SNAP ENTER", "abcde     ", "abcdefghij"},
      {"\"abcdefghij\"", "@S5", "RIGHT RIGHT RIGHT RIGHT RIGHT SNAP ENTER", "bcdef     ",
       "abcdefghij"},
      {"\"abcdefghij\"", "@S5", "'1234567' SNAP ENTER", "4567h     ", "1234567hij"},
      {"\"abcdefghij\"", "@S5", "END BS SNAP ENTER", "fghj      ", "abcdefghj "},
      {"\"abcdefghij\"", "@S5", "END LEFT LEFT LEFT LEFT LEFT LEFT SNAP ENTER", "defgh     ",
       "abcdefghij"},
      {"\"abcdefghij\"", "@!S5", "END LEFT 'x' SNAP ENTER", "FGHXJ     ", "ABCDEFGHXJ"},
      {"\"abcdefgh\"", "@S5 !!!!!!!!", "RIGHT RIGHT RIGHT RIGHT RIGHT 'z' SNAP ENTER", "CDEZG     ",
       "ABCDEZGH"},
      {"\"abcdefghij\"", "@S5", "INS END LEFT 'x' SNAP ENTER", "fghij     ", "abcdefghij"},
      // No n, or one as wide as the field: the whole field.
      {"\"abcdefghij\"", "@S", "END SNAP ENTER", "abcdefghij", "abcdefghij"},
      {"\"abc\"", "@S20", "END SNAP ENTER", "abc       ", "abc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.picture) + " " + c.keys);
    GetRun run;
    run.let("V", c.value);
    run.get(2, "V", c.picture);
    run.read(c.keys);
    ASSERT_EQ(run.snaps.size(), 1u);
    EXPECT_EQ(run.snaps[0].substr(21, 10), c.window);
    EXPECT_EQ(run.eval("V").str(), c.result);
    const size_t n = run.eval("V").str().size();
    const size_t idle = std::string_view(c.picture).find("S5") != std::string_view::npos ? 5 : n;
    EXPECT_EQ(run.chars(2, 5, static_cast<int>(idle)), run.eval("V").str().substr(0, idle));
    EXPECT_EQ(run.chars(2, 5 + static_cast<int>(idle), 1), " ");
  }
}

// Under SET CONFIRM the cursor waits after the last column shown; with
// delimiters the right one follows the n columns.
TEST(Get, ScrollingFieldAtItsEnd) {
  GetRun run;
  run.vm.console().set.confirm = true;
  run.vm.console().set.delimiters = true;
  run.let("V", "\"abcdefghij\"");
  run.get(2, "V", "@S4");
  EXPECT_EQ(run.chars(2, 5, 7), ":abcd: ");
  run.read("END 'x' SNAP 'y' ENTER");
  ASSERT_EQ(run.snaps.size(), 1u);
  EXPECT_EQ(run.snaps[0].substr(21, 7), ":ghix: ");
  EXPECT_EQ(run.eval("V").str(), "abcdefghix");
  EXPECT_EQ(run.chars(2, 5, 7), ":abcd: ");
}

TEST(Get, EditingKeys) {
  const PictureCase cases[] = {
      {"\"abcdef\"", "", "RIGHT RIGHT DEL ENTER", "abdef ", ""},
      {"\"abcdef\"", "", "END BS ENTER", "abcdf ", ""},
      {"\"abc   \"", "", "END 'x' ENTER", "abcx  ", ""},
      {"\"abcdef\"", "", "RIGHT RIGHT CTRL-Y ENTER", "ab    ", ""},
      {"\"abcdef\"", "", "RIGHT RIGHT HOME 'X' ENTER", "Xbcdef", ""},
      {"\"abcdef\"", "", "LEFT 'X' ENTER", "Xbcdef", ""},
      {"\"abcdef\"", "", "BS 'X' ENTER", "Xbcdef", ""},
      {"\"ab cd ef\"", "", "CTRL-T ENTER", "cd ef   ", ""},
      {"\"ab cd ef\"", "", "CTRL-RIGHT CTRL-RIGHT 'X' ENTER", "ab cd Xf", ""},
      {"\"ab cd \"", "", "END CTRL-LEFT 'X' ENTER", "ab Xd ", ""},
      // Insert mode pushes the rest right; a full field takes nothing, so
      // that no character is pushed out and lost.
      {"\"abc   \"", "", "INS 'X' ENTER", "Xabc  ", ""},
      {"\"abcdef\"", "", "INS 'X' ENTER", "abcdef", ""},
      // Ctrl-U: the GET back as the cursor found it.
      {"\"abcdef\"", "", "'XY' CTRL-U ENTER", "abcdef", ""},
      {"12", "999.99", "'7' CTRL-U ENTER", "12", ""},
      // Deleting in a number shifts its digits within their part.
      {"123.45", "999.99", "DEL ENTER", "23.45", ""},
  };
  for (const PictureCase& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " " + c.keys);
    GetRun run;
    run.let("V", c.value);
    run.get(2, "V", c.picture);
    run.read(c.keys);
    std::string v = run.shown("V");
    v.erase(0, v.find_first_not_of(' ') == std::string::npos || run.eval("V").is_text()
                   ? 0
                   : v.find_first_not_of(' '));
    EXPECT_EQ(v, c.result);
  }
}

// Three GETs A, B, C of three characters: the keys, then the values, UPDATED()
// and READKEY().
struct MoveCase {
  const char* keys;
  const char* values;  // A|B|C
  bool updated;
  int readkey;
};

TEST(Get, MovingBetweenGetsAndEndingTheRead) {
  const MoveCase cases[] = {
      {"'xxx' 'yyy' 'zzz'", "xxx|yyy|zzz", true, 271},
      {"ENTER TAB 'z' ENTER", "aaa|bbb|zcc", true, 271},
      {"DOWN DOWN DOWN", "aaa|bbb|ccc", false, 2},
      {"'x' DOWN 'y' UP 'z' ENTER ENTER ENTER", "zaa|ybb|ccc", true, 271},
      {"UP 'x' SHIFT-TAB 'y' ENTER ENTER ENTER", "yaa|bbb|ccc", true, 271},
      {"ENTER 'y' PGDN", "aaa|ybb|ccc", true, 263},
      {"PGUP", "aaa|bbb|ccc", false, 6},
      {"'x' CTRL-W", "xaa|bbb|ccc", true, 270},
      {"'x' CTRL-END", "xaa|bbb|ccc", true, 270},
      {"CTRL-PGDN", "aaa|bbb|ccc", false, 30},
      // Esc: the GET being edited is not saved; those left before are.
      {"'x' ESC", "aaa|bbb|ccc", false, 12},
      {"'x' ENTER 'y' ESC", "xaa|bbb|ccc", true, 268},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.keys);
    GetRun run;
    run.let("A", "\"aaa\"");
    run.let("B", "\"bbb\"");
    run.let("C", "\"ccc\"");
    run.get(2, "A");
    run.get(3, "B");
    run.get(4, "C");
    run.read(c.keys);
    EXPECT_EQ(run.eval("A + \"|\" + B + \"|\" + C").str(), c.values);
    EXPECT_EQ(run.eval("UPDATED()").log, c.updated);
    EXPECT_EQ(run.eval("READKEY()").num, c.readkey);
    // The list is gone: another READ has nothing to edit.
    run.eval("__READ()");
  }
}

TEST(Get, ConsoleSettingsOfTheRead) {
  // SET ESCAPE OFF: Esc does nothing.
  {
    GetRun run;
    run.vm.console().set.escape = false;
    run.let("A", "\"aaa\"");
    run.get(2, "A");
    run.read("'x' ESC ENTER");
    EXPECT_EQ(run.eval("A").str(), "xaa");
  }
  // SET CONFIRM ON: a full GET waits for a key that leaves it, and takes
  // no more characters.
  {
    GetRun run;
    run.vm.console().set.confirm = true;
    run.let("A", "\"a\"");
    run.let("B", "\"b\"");
    run.get(2, "A");
    run.get(3, "B");
    run.read("'x' 'y' ENTER 'z' ENTER");
    EXPECT_EQ(run.eval("A + B").str(), "xz");
  }
  // SET BELL ON rings through the teletype, which writes nothing.
  {
    GetRun run;
    run.vm.console().set.bell = true;
    run.let("A", "\"ab\"");
    run.get(2, "A", "99");
    run.read("'q' '12'");
    EXPECT_EQ(run.eval("A").str(), "12");
    EXPECT_EQ(run.chars(2, 5, 3), "12 ");
  }
}

TEST(Get, ColoursDelimitersAndScoreboard) {
  GetRun run;
  run.session.host.set_colours(0x07, 0x4E, 0x30);
  run.let("A", "\"abc\"");
  run.let("B", "\"def\"");
  run.get(2, "A");
  run.get(3, "B");
  // Shown at once in the unselected colour; the GET being edited in the
  // enhanced one; "Ins" on the scoreboard while insert mode is on.
  EXPECT_EQ(run.attrs(2, 5, 4), "30 30 30 07");
  run.read("SNAP INS SNAP INS SNAP ENTER SNAP ENTER");
  ASSERT_EQ(run.snaps.size(), 4u);
  EXPECT_EQ(run.snaps[0].substr(0, 3), "   ");
  EXPECT_EQ(run.snaps[0].substr(run.snaps[0].rfind('|') + 1), "4E 4E 4E");
  EXPECT_EQ(run.snaps[1].substr(0, 3), "Ins");
  EXPECT_EQ(run.snaps[2].substr(0, 3), "   ");
  EXPECT_EQ(run.snaps[3].substr(run.snaps[3].rfind('|') + 1), "30 30 30");
  EXPECT_EQ(run.attrs(3, 5, 3), "30 30 30");

  // SET INTENSITY OFF: the standard colour throughout; SET DELIMITERS ON:
  // the field between the delimiters, one column on; SET SCOREBOARD OFF:
  // no "Ins".
  GetRun off;
  off.session.host.set_colours(0x07, 0x4E, 0x30);
  ConsoleSettings& set = off.vm.console().set;
  set.intensity = false;
  set.delimiters = true;
  set.delimiter_chars = "[]";
  set.scoreboard = false;
  off.let("A", "\"ab \"");
  off.get(2, "A");
  EXPECT_EQ(off.chars(2, 5, 5), "[ab ]");
  off.read("INS SNAP 'x' ENTER");
  ASSERT_EQ(off.snaps.size(), 1u);
  EXPECT_EQ(off.snaps[0].substr(0, 3), "   ");
  EXPECT_EQ(off.snaps[0].substr(run.snaps[0].rfind('|') + 1), "07 07 07");
  EXPECT_EQ(off.chars(2, 5, 5), "[xab]");
  EXPECT_EQ(off.eval("A").str(), "xab");
}

TEST(Get, WhenValidAndRange) {
  // WHEN false: the GET is passed over both ways.
  {
    GetRun run;
    run.let("A", "\"a\"");
    run.let("B", "\"b\"");
    run.let("C", "\"c\"");
    run.get(2, "A");
    run.get(3, "B", {}, ", NIL, {|| .F.}");
    run.get(4, "C");
    run.read("ENTER UP 'x' 'y'");
    EXPECT_EQ(run.eval("A + B + C").str(), "xby");
  }
  // A failing VALID keeps the cursor (the value is assigned when the GET
  // is left); Esc then puts the value back as the GET found it.
  {
    GetRun run;
    run.let("A", "\"abc\"");
    run.get(2, "A", {}, ", {|| A <> \"bad\"}");
    run.read("'bad' HOME 'yes'");
    EXPECT_EQ(run.eval("A").str(), "yes");
  }
  {
    GetRun run;
    run.let("A", "\"abc\"");
    run.get(2, "A", {}, ", {|| A <> \"bad\"}");
    run.read("'bad' ESC");
    EXPECT_EQ(run.eval("A").str(), "abc");
    EXPECT_FALSE(run.eval("UPDATED()").log);
  }
  // RANGE: the scoreboard names the bounds until the next key; an
  // unchanged value passes.
  {
    GetRun run;
    run.let("N", "5");
    run.get(2, "N", "99", ", NIL, NIL, .T., 1, 10");
    run.read("'20' SNAP HOME CTRL-Y SNAP '7' ENTER");
    EXPECT_EQ(run.eval("N").num, 7);
    ASSERT_EQ(run.snaps.size(), 2u);
    EXPECT_EQ(run.snaps[0].substr(0, 13), "Range: 1 - 10");
    EXPECT_EQ(run.snaps[1].substr(0, 13), "             ");
    run.let("N", "50");
    run.get(2, "N", "99", ", NIL, NIL, .T., 1, 10");
    run.read("ENTER");
    EXPECT_EQ(run.eval("N").num, 50);
  }
  // A date that is none stays in the GET with a message.
  {
    GetRun run;
    run.let("D", "CTOD(\"12/24/26\")");
    run.get(2, "D");
    run.read("'13' ENTER SNAP ESC");
    ASSERT_EQ(run.snaps.size(), 1u);
    EXPECT_EQ(run.snaps[0].substr(0, 12), "Invalid date");
    EXPECT_EQ(run.shown("D"), "12/24/26");
  }
}

TEST(Get, NestedReadAndClearGets) {
  // A READ in a VALID edits its own GETs; the outer READ goes on with its own.
  {
    GetRun run;
    run.let("A", "\"a\"");
    run.let("B", "\"b\"");
    run.let("C", "\"c\"");
    run.let("INNER", "\"\"");
    run.get(2, "A", {},
            ", {|| __GET(4, 5, {|x, s| IIF(s, C := x, C)}, \"C\"), __READ(), INNER := READVAR(), "
            ".T.}");
    run.get(3, "B");
    run.read("'x' 'z' 'y'");
    EXPECT_EQ(run.eval("A + B + C").str(), "xyz");
    EXPECT_EQ(run.eval("INNER").str(), "A");
    EXPECT_EQ(run.eval("READVAR()").str(), "");
  }
  // CLEAR GETS inside a READ ends it; READ SAVE keeps nothing then.
  {
    GetRun run;
    run.let("A", "\"a\"");
    run.let("B", "\"b\"");
    run.get(2, "A", {}, ", {|| __KILLREAD(), .T.}");
    run.get(3, "B");
    run.keys("'x' 'y'");
    run.eval("__READ(.T.)");
    EXPECT_EQ(run.eval("A + B").str(), "xb");
    run.read("'q'");  // nothing left to read: the key stays unread
    EXPECT_EQ(run.eval("B").str(), "b");
  }
  // READ SAVE keeps the GETs for the next READ, which shows the values anew.
  {
    GetRun run;
    run.let("A", "\"a\"");
    run.get(2, "A");
    run.keys("'x'");
    run.eval("__READ(.T.)");
    run.read("'y'");
    EXPECT_EQ(run.eval("A").str(), "y");
    run.eval("__KILLREAD()");
    run.keys("'z'");
    run.eval("__READ()");
    EXPECT_EQ(run.eval("A").str(), "y");
  }
}

TEST(Get, ErrorsAtTheGet) {
  GetRun run;
  // A variable that does not exist, a value no GET edits, arguments of
  // the wrong kind.
  EXPECT_THROW(run.get(2, "NOSUCH"), RuntimeError);
  run.let("ARR", "{1, 2}");
  EXPECT_THROW(run.get(2, "ARR"), RuntimeError);
  run.let("EMPTY", "\"\"");
  EXPECT_THROW(run.get(2, "EMPTY"), RuntimeError);
  run.let("A", "\"abc\"");
  EXPECT_THROW(run.eval("__GET(2, 5, \"no block\", \"A\")"), RuntimeError);
  EXPECT_THROW(run.get(2, "A", {}, ", \"no block\""), RuntimeError);
  EXPECT_THROW(run.eval("__GET(2, 5, {|| A}, \"A\", 12)"), RuntimeError);
  EXPECT_TRUE(run.vm.console().gets.empty());
  // A VALID that gives no logical is an error of the READ, which leaves
  // no state behind.
  run.get(2, "A", {}, ", {|| 1}");
  run.keys("ENTER");
  EXPECT_THROW(run.eval("__READ()"), RuntimeError);
  EXPECT_EQ(run.vm.console().read_depth, 0);
  EXPECT_TRUE(run.vm.console().gets.empty());
  // GETs without a READ end at a limit, not in memory without end.
  for (int i = 0; i < 4096; ++i) run.get(2, "A");
  EXPECT_THROW(run.get(2, "A"), RuntimeError);
  run.eval("__KILLREAD()");
  EXPECT_TRUE(run.vm.console().gets.empty());
}

}  // namespace
}  // namespace kelter::language
