// The console's input line: editing keys, the characters of code page 437
// (α, E0h, among them), Enter and the history, Ctrl-D.
#include "frontend/line_editor.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace kelter::frontend {
namespace {

using host::Nav;
using host::PcKey;

PcKey ch(uint8_t c) {
  return host::char_key(c);
}
// A grey key of the enhanced keyboard as function 10h of int 16h reads it:
// character E0h with the key's scan code.
PcKey grey(Nav k) {
  // Only the scan code comes from the plain key. The character is the same E0h that a typed alpha
  // has, so the editor must not take E0h alone as the sign of a grey key.
  return {host::nav_key(k).scan, 0xE0};
}

TEST(LineEditor, EditsTheLineInCodePage437) {
  struct Case {
    const char* what;
    std::vector<PcKey> keys;
    std::string line;
    // Counted in bytes from 0, one byte to a character; a cursor equal to the line's length stands
    // after the last character.
    size_t cursor;
  };
  const PcKey left = host::nav_key(Nav::Left), home = host::nav_key(Nav::Home);
  // The expected text "a\204b" is octal because a hex escape would take the b after it as another
  // digit. In the arrow case, Left moves the cursor from 2 to 1, x goes in before the alpha and
  // the cursor ends at 2. Ctrl-W on "a bc  " drops the two blanks and then bc, leaving "a " with
  // the cursor at 2; on "ab cd" with the cursor at 4 it takes only the c.
  const Case cases[] = {
      {"typed", {ch('a'), ch(0x84), ch('b')}, "a\204b", 3},
      {"alpha is a character", {ch(0xE0), ch(0xE1)}, "\xE0\xE1", 2},
      {"alpha then a plain arrow", {ch('a'), ch(0xE0), left, ch('x')}, "ax\xE0", 2},
      {"grey arrows and Del", {ch('a'), ch('b'), grey(Nav::Left), grey(Nav::Del)}, "a", 1},
      {"Home and End",
       {ch('a'), ch('b'), home, ch('c'), host::nav_key(Nav::End), ch('d')},
       "cabd",
       4},
      {"Backspace at the start", {ch('a'), home, host::backspace_key()}, "a", 0},
      {"Backspace", {ch('a'), ch(0xE0), host::backspace_key()}, "a", 1},
      {"Esc clears", {ch('a'), ch('b'), host::esc_key()}, "", 0},
      {"other control keys ignored", {host::ctrl_letter('B'), host::tab_key(), ch('z')}, "z", 1},
      {"Ctrl-A and Ctrl-E",
       {ch('a'), ch('b'), host::ctrl_letter('A'), ch('c'), host::ctrl_letter('E'), ch('d')},
       "cabd",
       4},
      {"Ctrl-K kills to the end",
       {ch('a'), ch('b'), ch('c'), left, left, host::ctrl_letter('K')},
       "a",
       1},
      {"Ctrl-U kills to the start",
       {ch('a'), ch('b'), ch('c'), left, host::ctrl_letter('U')},
       "c",
       0},
      {"Ctrl-W kills the word and the blanks before",
       {ch('a'), ch(' '), ch('b'), ch('c'), ch(' '), ch(' '), host::ctrl_letter('W')},
       "a ",
       2},
      {"Ctrl-W in a word keeps what follows",
       {ch('a'), ch('b'), ch(' '), ch('c'), ch('d'), left, host::ctrl_letter('W')},
       "ab d",
       3},
      {"Ctrl-W at the start", {ch('a'), home, host::ctrl_letter('W')}, "a", 0},
      {"Right stops at the end", {ch('a'), host::nav_key(Nav::Right)}, "a", 1},
  };
  for (const auto& c : cases) {
    // A new editor for each case, so no text, cursor or history carries over.
    LineEditor e;
    for (PcKey k : c.keys) e.key(k);
    EXPECT_EQ(e.line(), c.line) << c.what;
    EXPECT_EQ(e.cursor(), c.cursor) << c.what;
  }
}

TEST(LineEditor, EnterKeepsAHistoryWithoutRepeats) {
  LineEditor e;
  // Typing inserts at the cursor, so the line must be empty before each call; the result returned
  // is that of Enter alone.
  auto enter = [&](const std::string& s) {
    for (char c : s) e.key(ch(static_cast<uint8_t>(c)));
    return e.key(host::enter_key());
  };
  EXPECT_EQ(enter("\xE0"), LineEditor::Result::Entered);
  EXPECT_EQ(e.entered(), "\xE0");
  EXPECT_EQ(e.line(), "");
  enter("b");
  enter("b");
  enter("");
  // An empty line still replaces the entered text, though the history does not take it.
  EXPECT_EQ(e.entered(), "");
  const PcKey up = host::nav_key(Nav::Up), down = host::nav_key(Nav::Down);
  e.key(up);
  EXPECT_EQ(e.line(), "b");
  e.key(up);
  EXPECT_EQ(e.line(), "\xE0");  // the repeated b and the empty line are not kept
  // Up on the oldest entry stays there.
  e.key(up);
  EXPECT_EQ(e.line(), "\xE0");
  e.key(grey(Nav::Down));
  EXPECT_EQ(e.line(), "b");
  // Down past the newest entry gives back an empty line.
  e.key(down);
  EXPECT_EQ(e.line(), "");
  EXPECT_EQ(e.cursor(), 0u);
}

TEST(LineEditor, CtrlDQuitsOnlyOnAnEmptyLine) {
  LineEditor e;
  e.key(ch('a'));
  EXPECT_EQ(e.key(host::ctrl_letter('D')), LineEditor::Result::Unchanged);
  // Esc empties the line, so the same Ctrl-D now quits.
  e.key(host::esc_key());
  EXPECT_EQ(e.key(host::ctrl_letter('D')), LineEditor::Result::Quit);
  EXPECT_EQ(e.key(host::function_key(1)), LineEditor::Result::Unchanged);
}

}  // namespace
}  // namespace kelter::frontend
