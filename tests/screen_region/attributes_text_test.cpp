// ATT and PRNT: rectangles recoloured and filled, text written with one
// attribute, the segment that follows the mode, page 0 whatever page shows,
// and nothing written past the end of the page.
#include <gtest/gtest.h>

#include "screen_region/screen_fixture.hpp"

namespace kelter::testing {
namespace {

using namespace platform;

class Region : public ScreenTest {};

TEST_F(Region, AttRecoloursTheRectangleAndFillsItOnlyWithExactlySixArguments) {
  const struct {
    const char* what;
    std::vector<Value> args;
    int top, left, bottom, right;  // the cells that change; top -1 for none
    int ch;                        // the character they get, -1 to keep it
    uint8_t attr;
  } cases[] = {
      {"five", {N(2), N(3), N(4), N(6), N(0x1F)}, 2, 3, 4, 6, -1, 0x1F},
      {"one cell", {N(7), N(9), N(7), N(9), N(0x4E)}, 7, 9, 7, 9, -1, 0x4E},
      {"six", {N(2), N(3), N(4), N(6), N(0x1F), S("#-")}, 2, 3, 4, 6, '#', 0x1F},
      {"empty fill", {N(2), N(3), N(4), N(6), N(0x1F), S("")}, 2, 3, 4, 6, 0, 0x1F},
      {"fill not a text", {N(2), N(3), N(2), N(3), N(0x1F), N(65)}, 2, 3, 2, 3, 0, 0x1F},
      {"seven", {N(2), N(3), N(4), N(6), N(0x1F), S("#"), N(0)}, 2, 3, 4, 6, -1, 0x1F},
      {"attribute modulo 256", {N(0), N(0), N(0), N(1), N(0x170)}, 0, 0, 0, 1, -1, 0x70},
      {"no arguments", {}, 0, 0, 0, 0, -1, 0x00},
      {"top below bottom", {N(5), N(0), N(4), N(79), N(0x1F), S("#")}, -1, 0, 0, 0, -1, 0},
      {"left right of right", {N(0), N(9), N(24), N(8), N(0x1F)}, -1, 0, 0, 0, -1, 0},
      {"whole screen", {N(0), N(0), N(24), N(79), N(0x30), S(".")}, 0, 0, 24, 79, '.', 0x30},
  };
  for (const auto& c : cases) {
    s.machine.set_video_mode(3);
    TextMemory expected = screen();
    if (c.top >= 0) expected.fill(c.top, c.left, c.bottom, c.right, c.ch, c.attr);
    const Value r = call("ATT", c.args);
    EXPECT_EQ(r.kind, Value::Kind::Numeric) << c.what;
    EXPECT_EQ(r.num, 3) << c.what;
    expect_screen(expected, c.what);
  }
}

TEST_F(Region, PrntWritesEveryByteOfTheTextOnIntoTheNextRow) {
  TextMemory expected = screen();
  const Value r = call("PRNT", {N(0), N(75), S("0123456789"), N(0x11E)});
  EXPECT_EQ(r.num, 3);
  expected.fill(0, 75, 0, 79, -1, 0x1E);
  expected.fill(1, 0, 1, 4, -1, 0x1E);
  for (int i = 0; i < 5; ++i) {
    expected.ch(0, 75 + i) = static_cast<uint8_t>('0' + i);
    expected.ch(1, i) = static_cast<uint8_t>('5' + i);
  }
  expect_screen(expected, "wrap");

  // A NUL inside the text is a character like any other; an empty text
  // writes nothing.
  call("PRNT", {N(3), N(1), S(std::string_view("a\0b", 3)), N(0x07)});
  expected.ch(3, 1) = 'a';
  expected.ch(3, 2) = 0;
  expected.ch(3, 3) = 'b';
  call("PRNT", {N(4), N(0), S(""), N(0x70)});
  expect_screen(expected, "NUL and empty");
}

TEST_F(Region, WritesGoToPageZeroOfTheModesSegment) {
  // Mode 7 on a monochrome card: segment B000h.
  s.machine.set_adapter(Adapter::Mda);
  TextMemory expected = screen();
  EXPECT_EQ(call("ATT", {N(1), N(1), N(1), N(2), N(0x70), S("m")}).num, 7);
  expected.fill(1, 1, 1, 2, 'm', 0x70, kMonoTextSeg);
  EXPECT_EQ(call("PRNT", {N(2), N(0), S("x"), N(0x0F)}).num, 7);
  expected.fill(2, 0, 2, 0, 'x', 0x0F, kMonoTextSeg);
  expect_screen(expected, "mode 7");

  // Page 2 showing in mode 3: still page 0 of B800h.
  s.machine.set_adapter(Adapter::Vga);
  ASSERT_TRUE(s.machine.set_display_page(2));
  expected = screen();
  call("ATT", {N(0), N(0), N(0), N(0), N(0x2F), S("p")});
  call("PRNT", {N(24), N(79), S("q"), N(0x3F)});
  expected.fill(0, 0, 0, 0, 'p', 0x2F);
  expected.fill(24, 79, 24, 79, 'q', 0x3F);
  expect_screen(expected, "page 2 active");
}

// Cells inside the page are written as the offsets say (columns past 79 run
// on into the next row); what lies past its last cell, or at a negative
// coordinate, is dropped.
TEST_F(Region, NothingIsWrittenPastTheLastCellOfThePage) {
  TextMemory expected = screen();
  call("PRNT", {N(24), N(77), S("abcdef"), N(0x1F)});
  expected.fill(24, 77, 24, 79, -1, 0x1F);
  expected.ch(24, 77) = 'a';
  expected.ch(24, 78) = 'b';
  expected.ch(24, 79) = 'c';
  call("PRNT", {N(-1), N(0), S("abc"), N(0x1F)});
  call("PRNT", {N(25), N(0), S("abc"), N(0x1F)});
  call("PRNT", {N(0), N(-2), S("abc"), N(0x1F)});
  expect_screen(expected, "PRNT");

  call("ATT", {N(22), N(78), N(40), N(81), N(0x4F), S("*")});
  for (int r = 22; r <= 24; ++r) {
    expected.fill(r, 78, r, 79, '*', 0x4F);
    if (r < 24) expected.fill(r + 1, 0, r + 1, 1, '*', 0x4F);  // columns 80 and 81
  }
  call("ATT", {N(0), N(-5), N(3), N(-1), N(0x4F), S("*")});
  call("ATT", {N(-3), N(0), N(-1), N(79), N(0x4F), S("*")});
  expect_screen(expected, "ATT");
}

}  // namespace
}  // namespace kelter::testing
