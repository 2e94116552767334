// BIOS video text output: scrolling a window up and down (06h, 07h),
// teletype output (0Eh) and writing a string (13h), checked cell by cell
// against a screen whose every cell names its row.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/layout.hpp"
#include "platform/machine.hpp"

namespace kelter::platform {
namespace {

// Returns the registers as the interrupt leaves them, so a test can check results as well as
// registers that must stay unchanged.
Regs video(Machine& m, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
  Regs r;
  r.ax = ax;
  r.bx = bx;
  r.cx = cx;
  r.dx = dx;
  m.interrupt(kIntVideo, r);
  return r;
}

// A row takes 160 bytes because each cell is a word, with the character in the low byte and the
// attribute in the high byte. Row 24, column 79 of page 1 is at 1000h + 3840 + 158 = 1F9Eh. The
// 1000h page step holds for 80-column text.
uint16_t cell(const Machine& m, int row, int col, int page = 0) {
  return m.mem().read16(kColourTextSeg, static_cast<uint16_t>(page * 0x1000 + row * 160 + col * 2));
}
void set_cell(Machine& m, int row, int col, uint16_t v) {
  m.mem().write16(kColourTextSeg, static_cast<uint16_t>(row * 160 + col * 2), v);
}

// Row r of page 0 holds the character 'A' + r in attribute 07h.
uint16_t row_cell(int row) {
  // Row 24 gives 'Y', so all 25 rows have a distinct letter and a moved cell tells which row it
  // came from.
  return static_cast<uint16_t>(0x0700 | ('A' + row));
}
void fill_rows(Machine& m) {
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c) set_cell(m, r, c, row_cell(r));
}

// The first case scrolls rows 1 to 3, columns 2 to 5: row 2 moves to row 1, row 3 opens as blanks
// in 1Eh, and the cells just left of the window and below it keep their letters.
TEST(VideoScroll, WindowsMoveUpAndDownAndOpenRowsInTheAttribute) {
  struct Check {
    int row, col;
    uint16_t want;
  };
  const struct {
    const char* name;
    // AL is the number of rows to scroll and BH the attribute of the opened rows. CX and DX hold
    // the upper left and lower right corners, row in the high byte and column in the low byte.
    uint16_t ax, bx, cx, dx;
    // All four entries are checked. One left out would be zero-filled and demand a zero word at
    // row 0, column 0, so a case with fewer cells of interest must repeat one.
    Check checks[4];
  } cases[] = {
      {"up one row in a window",
       0x0601,
       0x1E00,
       0x0102,
       0x0305,
       {{1, 2, row_cell(2)}, {3, 5, 0x1E20}, {1, 1, row_cell(1)}, {4, 2, row_cell(4)}}},
      {"down two rows",
       0x0702,
       0x4F00,
       0x0000,
       0x044F,
       {{2, 0, row_cell(0)}, {4, 79, row_cell(2)}, {1, 79, 0x4F20}, {5, 0, row_cell(5)}}},
      {"AL=0 clears the window",
       0x0600,
       0x7000,
       0x0000,
       0x184F,
       {{0, 0, 0x7020}, {24, 79, 0x7020}, {12, 40, 0x7020}, {12, 40, 0x7020}}},
      {"more rows than the window has clears it",
       0x070A,
       0x1700,
       0x0A0A,
       0x0C0C,
       {{10, 10, 0x1720}, {12, 12, 0x1720}, {13, 12, row_cell(13)}, {10, 13, row_cell(10)}}},
      {"lower right corner clipped to the screen",
       0x0601,
       0x2000,
       0x174E,
       0xFFFF,
       {{23, 79, row_cell(24)}, {24, 78, 0x2020}, {24, 79, 0x2020}, {23, 77, row_cell(23)}}},
      {"crossed corners move nothing",
       0x0601,
       0x2000,
       0x0505,
       0x0404,
       {{4, 4, row_cell(4)}, {5, 5, row_cell(5)}, {0, 0, row_cell(0)}, {24, 79, row_cell(24)}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Machine m;
    fill_rows(m);
    // This guard word shows whether a scroll runs beyond the screen, above all in the case whose
    // lower right corner is FFFFh.
    m.mem().write16(kColourTextSeg, kTextPageBytes, 0x5A5A);  // past the last row
    const Regs r = video(m, c.ax, c.bx, c.cx, c.dx);
    for (const Check& k : c.checks)
      EXPECT_EQ(cell(m, k.row, k.col), k.want) << k.row << "," << k.col;
    EXPECT_EQ(m.mem().read16(kColourTextSeg, kTextPageBytes), 0x5A5A);
    EXPECT_EQ(r.ax, c.ax);  // the BIOS returns nothing
    EXPECT_EQ(r.bx, c.bx);
  }
}

// The scroll call takes no page number, so the page selected beforehand decides which memory
// changes.
TEST(VideoScroll, ScrollsTheActivePage) {
  Machine m;
  fill_rows(m);
  video(m, 0x0501);                     // page 1 active
  video(m, 0x0600, 0x1F00, 0, 0x184F);  // clear it
  EXPECT_EQ(cell(m, 0, 0, 1), 0x1F20);
  EXPECT_EQ(cell(m, 24, 79, 1), 0x1F20);
  EXPECT_EQ(cell(m, 0, 0), row_cell(0));  // page 0 untouched
}

TEST(VideoTeletype, ControlCharactersWrapAndScrollAsTheBiosDoes) {
  const struct {
    const char* name;
    // Row in the high byte, column in the low byte: 054Fh is row 5, column 79.
    uint16_t cursor;
    uint8_t ch;
    uint16_t cursor_after;
    uint32_t bells;
    int row, col;  // a cell to check afterwards
    uint16_t want;
  } cases[] = {
      {"bell beeps, writes nothing", 0x0505, 0x07, 0x0505, 1, 5, 5, row_cell(5)},
      {"backspace moves left, no erase", 0x0505, 0x08, 0x0504, 0, 5, 4, row_cell(5)},
      {"backspace stops at column 0", 0x0500, 0x08, 0x0500, 0, 5, 0, row_cell(5)},
      {"carriage return", 0x0505, 0x0D, 0x0500, 0, 5, 5, row_cell(5)},
      {"line feed keeps the column", 0x0505, 0x0A, 0x0605, 0, 5, 5, row_cell(5)},
      {"a character at the last column wraps", 0x054F, 'x', 0x0600, 0, 5, 79, 0x0778},
      // At the bottom the page scrolls; the new row takes the attribute of
      // the cell at the cursor: column 0 after a wrap, the column after a line feed.
      {"wrap on the last row scrolls", 0x184F, 'x', 0x1800, 0, 23, 79, 0x0778},
      {"the row a wrap opens", 0x184F, 'x', 0x1800, 0, 24, 40, 0x4F20},
      {"the row a line feed opens", 0x1805, 0x0A, 0x1805, 0, 24, 0, 0x1E20},
      {"the rows above move up", 0x1805, 0x0A, 0x1805, 0, 0, 0, row_cell(1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Machine m;
    fill_rows(m);
    // Two attributes that differ from each other and from 07h show which cell the opened row
    // copied. A wrap from 184Fh ends at column 0 and gives 4F20h; a line feed at column 5 gives
    // 1E20h.
    set_cell(m, 24, 0, 0x4F00 | 'Y');
    set_cell(m, 24, 5, 0x1E00 | 'Z');
    video(m, 0x0200, 0, 0, c.cursor);
    // BL is 0 here, yet 'x' is expected as 0778h: the character keeps the attribute already in its
    // cell.
    video(m, static_cast<uint16_t>(0x0E00 | c.ch));
    EXPECT_EQ(m.mem().read16(kBiosDataSeg, kBdaCursorPos), c.cursor_after);
    EXPECT_EQ(m.dev().video.bells, c.bells);
    EXPECT_EQ(cell(m, c.row, c.col), c.want);
  }
}

TEST(VideoWriteString, ModesTakeAttributesFromBlOrTheStringAndMoveTheCursorOrNot) {
  constexpr uint16_t kSeg = 0x2000;
  const uint8_t chars[] = {'A', 'B', '\r', '\n', 'C'};
  // Every character has an attribute byte after it, the control characters too. The 11h after the
  // carriage return and line feed must not show up in any checked cell.
  const uint8_t pairs[] = {'A', 0x4F, 'B', 0x2F, '\r', 0x11, '\n', 0x11, 'C', 0x3F};
  const struct {
    uint8_t al;
    uint16_t a, b, c;  // the cells of 'A', 'B' and 'C'
    // From row 10, column 5, 'A' and 'B' fill columns 5 and 6, the return and line feed lead to
    // row 11, column 0, and 'C' leaves the position at 0B01h. Modes 0 and 2 write the same cells
    // but leave the cursor at 0000h.
    uint16_t cursor_after;
  } cases[] = {
      {0, 0x1E41, 0x1E42, 0x1E43, 0x0000},
      {1, 0x1E41, 0x1E42, 0x1E43, 0x0B01},
      {2, 0x4F41, 0x2F42, 0x3F43, 0x0000},
      {3, 0x4F41, 0x2F42, 0x3F43, 0x0B01},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int{c.al});
    Machine m;
    // Bit 1 of AL selects character and attribute pairs; bit 0 makes the cursor move.
    if (c.al & 2)
      std::memcpy(m.mem().writable(linear(kSeg, 0x10), sizeof pairs), pairs, sizeof pairs);
    else
      std::memcpy(m.mem().writable(linear(kSeg, 0x10), sizeof chars), chars, sizeof chars);
    Regs r;
    r.ax = static_cast<uint16_t>(0x1300 | c.al);
    r.bx = 0x001E;
    // CX counts characters, not bytes, so it is 5 for the ten bytes of pairs as well.
    r.cx = 5;
    r.dx = 0x0A05;
    r.es = kSeg;
    r.bp = 0x10;
    m.interrupt(kIntVideo, r);
    EXPECT_EQ(cell(m, 10, 5), c.a);
    EXPECT_EQ(cell(m, 10, 6), c.b);
    EXPECT_EQ(cell(m, 11, 0), c.c);
    EXPECT_EQ(cell(m, 10, 7), 0x0720);  // the carriage return writes nothing
    EXPECT_EQ(m.mem().read16(kBiosDataSeg, kBdaCursorPos), c.cursor_after);
    // The controller's cursor must agree with the BIOS data: 0B01h is cell 11 * 80 + 1 = 881 =
    // 0371h, whose low byte is 71h.
    m.out8(kPortColourCrtcIndex, 0x0F);
    EXPECT_EQ(m.in8(kPortColourCrtcData),
              lo(static_cast<uint16_t>(hi(c.cursor_after) * 80 + lo(c.cursor_after))));
  }
}

TEST(VideoWriteString, AnotherPageAndAnUnknownModeLeaveTheScreenAlone) {
  Machine m;
  m.mem().write8(0x2000, 0, 'Q');
  Regs r;
  r.ax = 0x1301;
  r.bx = 0x0270;  // page 2
  r.cx = 1;
  r.dx = 0x0000;
  r.es = 0x2000;
  m.interrupt(kIntVideo, r);
  EXPECT_EQ(cell(m, 0, 0, 2), 0x7051);
  // Each page has its own cursor word, so page 2's lies 4 bytes after page 0's.
  EXPECT_EQ(m.mem().read16(kBiosDataSeg, kBdaCursorPos + 4), 0x0001);
  EXPECT_EQ(m.mem().read16(kBiosDataSeg, kBdaCursorPos), 0x0000);  // page 0's cursor stays
  EXPECT_EQ(cell(m, 0, 0), 0x0720);

  // CX, DX and ES still describe the one-character string and BX now names page 0, so a mode
  // wrongly accepted would show as 7051h in the first cell.
  r.ax = 0x1304;  // no such mode
  r.bx = 0x0070;
  const Regs before = r;
  m.interrupt(kIntVideo, r);
  EXPECT_EQ(cell(m, 0, 0), 0x0720);
  EXPECT_EQ(r.ax, before.ax);
  EXPECT_EQ(r.dx, before.dx);
}

}  // namespace
}  // namespace kelter::platform
