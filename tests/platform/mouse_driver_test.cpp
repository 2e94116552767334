// The emulated mouse driver seen through interrupt 33h: reset, the
// visibility counter, positions and ranges, button press and release
// counts, motion counters and the mickey ratio, conditional off, the
// software and hardware text pointers, the display page, settings and
// unknown functions, scripted button reads and the three kinds of driver.
#include "platform/mouse_driver.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/layout.hpp"
#include "platform/machine.hpp"

namespace kelter::platform {
namespace {

class MouseDriverTest : public ::testing::Test {
 protected:
  Regs int33(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    Regs r;
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    m.interrupt(kIntMouse, r);
    return r;
  }
  uint16_t cell(int row, int col, uint16_t seg = kColourTextSeg, uint16_t page_start = 0) {
    return m.mem().read16(seg, static_cast<uint16_t>(page_start + 2 * (row * 80 + col)));
  }
  void set_cell(int row, int col, uint16_t v) {
    m.mem().write16(kColourTextSeg, static_cast<uint16_t>(2 * (row * 80 + col)), v);
  }
  MouseDriver& d() { return m.dev().mouse; }

  Machine m;
};

TEST_F(MouseDriverTest, StartsLoadedWithTheMouseAtTheCentreAndThePointerHidden) {
  EXPECT_FALSE(m.vector(kIntMouse).is_null());
  EXPECT_EQ(m.vector_owner(kIntMouse), "mouse:driver");
  EXPECT_EQ(d().x, 320);
  EXPECT_EQ(d().y, 100);
  EXPECT_EQ(d().visibility, -1);
  EXPECT_FALSE(d().drawn);
}

TEST_F(MouseDriverTest, ResetAnswersAndPutsEverythingBack) {
  int33(0x0F, 0, 3, 5);
  int33(0x0A, 0, 0x1234, 0x5678);
  int33(0x04, 0, 8, 8);
  int33(0x01);
  ASSERT_TRUE(d().drawn);
  Regs r = int33(0x00);
  EXPECT_EQ(r.ax, 0xFFFF);
  EXPECT_EQ(r.bx, kMouseButtonCount);
  EXPECT_EQ(d().visibility, -1);
  EXPECT_EQ(cell(1, 1), 0x0720);  // the pointer is off the screen again
  EXPECT_EQ(d().x, 320);
  EXPECT_EQ(d().y, 100);
  EXPECT_EQ(d().mickeys_x, 8);
  EXPECT_EQ(d().mickeys_y, 16);
  EXPECT_EQ(d().screen_mask, 0x77FF);
  EXPECT_EQ(d().cursor_mask, 0x7700);
}

TEST_F(MouseDriverTest, VisibilityCounterNeverRisesAboveShown) {
  const struct {
    std::vector<uint16_t> calls;  // 1 show, 2 hide, after a reset
    int counter;
  } cases[] = {
      {{1}, 0},     {{1, 1, 2}, -1}, {{2, 2, 1}, -2},
      {{2, 1}, -1}, {{2, 1, 1}, 0},  {{1, 2, 2, 1, 1}, 0},
  };
  for (const auto& c : cases) {
    int33(0x00);
    for (uint16_t f : c.calls) int33(f);
    EXPECT_EQ(d().visibility, c.counter);
    EXPECT_EQ(d().drawn, c.counter == 0);
    EXPECT_EQ(cell(12, 40) != 0x0720, c.counter == 0);
  }
}

TEST_F(MouseDriverTest, SetPositionClampsAndKeepsToWholeCellsInTextMode) {
  const struct {
    uint8_t mode;
    uint16_t cx, dx;
    int16_t x, y;
  } cases[] = {
      {3, 632, 192, 632, 192}, {3, 639, 199, 632, 192},   {3, 700, 300, 632, 192},
      {3, 17, 9, 16, 8},       {3, 0xFFFF, 0x8000, 0, 0}, {7, 100, 50, 96, 48},
      {1, 100, 50, 96, 48},     // 40 columns: cells 16 pixels wide
      {4, 639, 199, 639, 199},  // a graphics mode keeps every pixel
  };
  for (const auto& c : cases) {
    Regs v;
    v.ax = c.mode;
    m.interrupt(kIntVideo, v);
    int33(0x04, 0, c.cx, c.dx);
    Regs r = int33(0x03);
    EXPECT_EQ(r.cx, c.x) << "mode " << int{c.mode} << " cx " << c.cx;
    EXPECT_EQ(r.dx, c.y) << "mode " << int{c.mode} << " dx " << c.dx;
  }
}

// A shown pointer covers its cell with (cell AND screen mask) XOR cursor
// mask; a move or a hide puts the cell back, and nothing else is touched.
TEST_F(MouseDriverTest, SoftwarePointerMasksItsCellAndPutsItBack) {
  set_cell(12, 40, 0x9E41);  // 'A', yellow on blinking blue
  set_cell(12, 39, 0x1111);
  set_cell(12, 41, 0x2222);
  int33(0x0A, 0, 0x77FF, 0x7700);
  int33(0x01);
  EXPECT_EQ(cell(12, 40), (0x9E41 & 0x77FF) ^ 0x7700);
  EXPECT_EQ(cell(12, 39), 0x1111);
  EXPECT_EQ(cell(12, 41), 0x2222);

  int33(0x04, 0, 8 * 41, 8 * 12);  // one cell to the right
  EXPECT_EQ(cell(12, 40), 0x9E41);
  EXPECT_EQ(cell(12, 41), (0x2222 & 0x77FF) ^ 0x7700);

  int33(0x0A, 0, 0x0000, 0x4F04);  // a new look while shown is drawn at once
  EXPECT_EQ(cell(12, 41), 0x4F04);
  int33(0x02);
  EXPECT_EQ(cell(12, 41), 0x2222);
  EXPECT_EQ(cell(12, 39), 0x1111);

  // Motion of the mouse itself moves a shown pointer as well.
  int33(0x01);
  mouse_move(m, 0, 199);
  EXPECT_EQ(cell(12, 41), 0x2222);
  EXPECT_EQ(cell(24, 0), 0x4F04);
}

// Output written under a shown pointer is lost when the pointer leaves: the
// driver puts back the cell it saved. Programs hide the pointer around output.
TEST_F(MouseDriverTest, OutputUnderAShownPointerIsOverwrittenByTheSavedCell) {
  int33(0x01);
  set_cell(12, 40, 0x1F58);
  int33(0x02);
  EXPECT_EQ(cell(12, 40), 0x0720);
}

// The pointer is drawn on the driver's own page (1Dh, 0 after a reset), not
// on the page the BIOS shows, in the segment of the mode.
TEST_F(MouseDriverTest, PointerDrawsOnTheDriversPageInTheSegmentOfTheMode) {
  Regs v;
  v.ax = 0x0501;  // page 1 active: the pointer stays on page 0
  m.interrupt(kIntVideo, v);
  int33(0x0A, 0, 0x0000, 0x4F04);
  int33(0x01);
  EXPECT_EQ(cell(12, 40), 0x4F04);
  EXPECT_EQ(int33(0x1E, 0x7777).bx, 0);
  int33(0x1D, 1);  // moves a shown pointer to page 1
  EXPECT_EQ(int33(0x1E).bx, 1);
  EXPECT_EQ(cell(12, 40), 0x0720);
  EXPECT_EQ(cell(12, 40, kColourTextSeg, 0x1000), 0x4F04);
  int33(0x1D, 200);  // a page past the text memory: no pointer anywhere
  EXPECT_EQ(cell(12, 40, kColourTextSeg, 0x1000), 0x0720);
  EXPECT_FALSE(d().drawn);
  int33(0x1D, 1);
  int33(0x02);
  EXPECT_EQ(cell(12, 40, kColourTextSeg, 0x1000), 0x0720);
  int33(0x00);
  EXPECT_EQ(int33(0x1E).bx, 0);

  v.ax = 0x0007;
  m.interrupt(kIntVideo, v);
  int33(0x0A, 0, 0x0000, 0x4F04);
  int33(0x01);
  EXPECT_EQ(cell(12, 40, kMonoTextSeg), 0x4F04);
  EXPECT_EQ(cell(12, 40), 0x0720);
}

TEST_F(MouseDriverTest, SoftwareResetAnswersAsTheResetAndKeepsTheSensitivity) {
  for (uint16_t fn : {uint16_t{0x00}, uint16_t{0x21}}) {
    int33(0x1A, 10, 20, 30);
    int33(0x07, 100, 200);
    int33(0x08, 50, 60);
    int33(0x10, 0, 0, 0);  // an exclusion area, used up by the reset
    int33(0x13, 0, 0, 99);
    int33(0x0E);  // light pen off
    int33(0x0C, 0x1F, 0x1234, 0x5678);
    int33(0x1D, 3);
    mouse_move(m, 150, 55);
    Regs r = int33(fn, 0x5555);
    EXPECT_EQ(r.ax, 0xFFFF) << fn;
    EXPECT_EQ(r.bx, kMouseButtonCount) << fn;
    EXPECT_EQ(d().min_x, 0);
    EXPECT_EQ(d().max_x, 639);
    EXPECT_EQ(d().min_y, 0);
    EXPECT_EQ(d().max_y, 199);
    EXPECT_FALSE(d().exclusion.active);
    EXPECT_EQ(d().double_speed, 64);
    EXPECT_TRUE(d().light_pen);
    EXPECT_EQ(d().event_mask, 0);
    EXPECT_TRUE(d().event_handler.is_null());
    EXPECT_EQ(d().page, 0);
    r = int33(0x0B);
    EXPECT_EQ(r.cx, 0);  // motion counted before the reset is gone
    EXPECT_EQ(r.dx, 0);
    r = int33(0x1B);
    EXPECT_EQ(r.bx, 10);
    EXPECT_EQ(r.cx, 20);
    EXPECT_EQ(r.dx, 30);
    int33(0x01);
    EXPECT_EQ(cell(12, 40), 0x7020);  // the default pointer at the centre again
    int33(0x02);
  }
  set_mouse_driver(m, MouseDriverKind::Working);  // loading puts the sensitivity back
  EXPECT_EQ(int33(0x1B).bx, 50);
}

// Ranges: reversed limits are swapped, the pointer is clamped into the new
// range at once (a shown one moves there), and every later position, set or
// moved, keeps to it and to the screen.
TEST_F(MouseDriverTest, RangesSwapClampAndMoveTheShownPointer) {
  const struct {
    uint16_t fn, lo, hi;     // 07h horizontal or 08h vertical range
    int16_t min, max;        // the range as kept
    int16_t x, y;            // the pointer, from (320, 100), after the range
    int16_t move_x, move_y;  // after the mouse is moved to (0, 0) and (1000, 1000)
    int16_t far_x, far_y;
  } cases[] = {
      {0x07, 100, 200, 100, 200, 200, 100, 100, 0, 200, 199},
      {0x07, 200, 100, 100, 200, 200, 100, 100, 0, 200, 199},  // swapped
      {0x07, 400, 500, 400, 500, 400, 100, 400, 0, 500, 199},
      {0x07, 0xFFF0, 50, -16, 50, 50, 100, 0, 0, 50, 199},     // signed, the screen's edge
      {0x07, 700, 800, 700, 800, 639, 100, 639, 0, 639, 199},  // off the screen: its edge
      {0x08, 150, 20, 20, 150, 320, 100, 0, 20, 639, 150},
      {0x08, 120, 120, 120, 120, 320, 120, 0, 120, 639, 120},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "fn " << c.fn << " " << c.lo << ".." << c.hi);
    int33(0x00);
    int33(0x0A, 0, 0, 0x4F04);
    int33(0x01);
    int33(c.fn, 0, c.lo, c.hi);
    EXPECT_EQ(c.fn == 0x07 ? d().min_x : d().min_y, c.min);
    EXPECT_EQ(c.fn == 0x07 ? d().max_x : d().max_y, c.max);
    EXPECT_EQ(d().x, c.x);
    EXPECT_EQ(d().y, c.y);
    EXPECT_EQ(cell(c.y / 8, c.x / 8), 0x4F04);  // the shown pointer followed
    if (c.x / 8 != 40 || c.y / 8 != 12) {
      EXPECT_EQ(cell(12, 40), 0x0720);
    }
    mouse_move(m, 0, 0);
    EXPECT_EQ(d().x, c.move_x);
    EXPECT_EQ(d().y, c.move_y);
    mouse_move(m, 1000, 1000);
    EXPECT_EQ(d().x, c.far_x);
    EXPECT_EQ(d().y, c.far_y);
    int33(0x04, 0, 0xFFFF, 0xFFFF);  // -1, -1: the range's minimum, in whole cells
    Regs r = int33(0x03);
    EXPECT_EQ(r.cx, std::max(0, c.move_x - c.move_x % 8));
    EXPECT_EQ(r.dx, std::max(0, c.move_y - c.move_y % 8));
  }
}

// Text modes report whole cells: 03h, 05h and 06h give the top left pixel of
// the pointer's cell, 16 pixels wide in the 40-column modes.
TEST_F(MouseDriverTest, PositionsAreReportedInWholeCellsInTextModes) {
  const struct {
    uint8_t mode;
    int x, y;
    uint16_t cx, dx;
  } cases[] = {
      {3, 101, 53, 96, 48},
      {7, 639, 199, 632, 192},
      {1, 47, 9, 32, 8},
      {4, 101, 53, 101, 53},
  };
  for (const auto& c : cases) {
    Regs v;
    v.ax = c.mode;
    m.interrupt(kIntVideo, v);
    mouse_move(m, c.x, c.y);
    mouse_set_buttons(m, 1);
    mouse_set_buttons(m, 0);
    for (uint16_t fn : {uint16_t{0x03}, uint16_t{0x05}, uint16_t{0x06}}) {
      Regs r = int33(fn);
      EXPECT_EQ(r.cx, c.cx) << "mode " << int{c.mode} << " fn " << fn;
      EXPECT_EQ(r.dx, c.dx) << "mode " << int{c.mode} << " fn " << fn;
    }
  }
}

// Presses and releases are counted per button between two calls, with the
// pointer's position at the last one; AX has the buttons held now.
TEST_F(MouseDriverTest, PressAndReleaseInformationCountsPerButton) {
  mouse_move(m, 80, 16);
  mouse_set_buttons(m, 1);  // left down at (80, 16)
  mouse_move(m, 160, 24);
  mouse_set_buttons(m, 3);  // right down at (160, 24)
  mouse_set_buttons(m, 2);  // left up there
  mouse_move(m, 240, 32);
  mouse_set_buttons(m, 3);  // left down again at (240, 32)
  const struct {
    uint16_t fn, button;
    uint16_t ax, bx, cx, dx;
  } cases[] = {
      {0x05, 0, 3, 2, 240, 32},  // two presses of the left button, the last here
      {0x05, 0, 3, 0, 240, 32},  // counted afresh: none since, the position kept
      {0x05, 1, 3, 1, 160, 24},      {0x06, 0, 3, 1, 160, 24},
      {0x06, 1, 3, 0, 0, 0},     // the right button was never released
      {0x05, 2, 3, 0, 0, 0},     // nor the middle one pressed
      {0x05, 3, 3, 0, 240, 32},  // no such button: nothing, at the pointer
      {0x06, 0xFFFF, 3, 0, 240, 32},
  };
  for (const auto& c : cases) {
    Regs r = int33(c.fn, c.button, 0x1111, 0x2222);
    EXPECT_EQ(r.ax, c.ax) << c.fn << " " << c.button;
    EXPECT_EQ(r.bx, c.bx) << c.fn << " " << c.button;
    EXPECT_EQ(r.cx, c.cx) << c.fn << " " << c.button;
    EXPECT_EQ(r.dx, c.dx) << c.fn << " " << c.button;
  }
  // Scripted reads are button reads too, and their changes are counted.
  mouse_queue_buttons(m, {0, 4, 0});
  EXPECT_EQ(int33(0x06, 1).ax, 0);  // reads 0: left and right up
  EXPECT_EQ(int33(0x06, 1).bx, 0);  // reads 4: middle down
  Regs r = int33(0x05, 2);          // reads 0: middle up
  EXPECT_EQ(r.ax, 0);
  EXPECT_EQ(r.bx, 1);
  EXPECT_EQ(int33(0x06, 2).bx, 1);
  EXPECT_EQ(int33(0x06, 0).bx, 1);
  int33(0x00);  // a reset clears the counts
  mouse_set_buttons(m, 1);
  mouse_set_buttons(m, 0);
  int33(0x00);
  EXPECT_EQ(int33(0x05, 0).bx, 0);
  EXPECT_EQ(int33(0x06, 0).bx, 0);
}

// Motion is counted in mickeys at the ratio of 0Fh: pixels x ratio / 8, the
// eighths left over carried, cleared by each read of 0Bh; a move past the
// range's edge still counts the hand's motion.
TEST_F(MouseDriverTest, MotionCountersFollowTheMickeyRatio) {
  const struct {
    uint16_t rx, ry;                         // mickeys per 8 pixels
    std::vector<std::pair<int, int>> moves;  // from (320, 100)
    uint16_t cx, dx;
  } cases[] = {
      {8, 16, {{330, 90}}, 10, static_cast<uint16_t>(-20)},
      {8, 16, {{0, 199}}, static_cast<uint16_t>(-320), 198},
      {3, 5, {{321, 101}, {322, 102}, {323, 103}}, 1, 1},  // 9/8 and 15/8 so far
      {3, 5, {{323, 103}, {320, 100}}, 0, 0},
      {1, 1, {{1000, 100}}, 85, 0},  // 680 pixels of the hand, the pointer stops at 639
      // 16-bit counters wrap: 1310680 - 2617264 and 409587 - 815078 mickeys
      {32767,
       32767,
       {{640, 200}, {0, 0}},
       static_cast<uint16_t>(-1306584),
       static_cast<uint16_t>(-405491)},
  };
  for (const auto& c : cases) {
    int33(0x00);
    int33(0x0F, 0, c.rx, c.ry);
    for (const auto& [x, y] : c.moves) mouse_move(m, x, y);
    Regs r = int33(0x0B, 0x1234);
    EXPECT_EQ(r.cx, c.cx) << c.rx;
    EXPECT_EQ(r.dx, c.dx) << c.ry;
    EXPECT_EQ(r.bx, 0x1234);
    r = int33(0x0B);
    EXPECT_EQ(r.cx, 0);
    EXPECT_EQ(r.dx, 0);
  }
}

TEST_F(MouseDriverTest, MickeyRatioOutsideOneTo32767IsRefused) {
  const struct {
    uint16_t cx, dx;
    uint16_t x, y;  // the ratio after the call, from 8/16
  } cases[] = {
      {3, 5, 3, 5},  {1, 32767, 1, 32767}, {0, 5, 8, 16},
      {3, 0, 8, 16}, {32768, 5, 8, 16},    {0xFFFF, 0xFFFF, 8, 16},
  };
  for (const auto& c : cases) {
    int33(0x00);
    Regs r = int33(0x0F, 0x1111, c.cx, c.dx);
    EXPECT_EQ(d().mickeys_x, c.x) << c.cx << "/" << c.dx;
    EXPECT_EQ(d().mickeys_y, c.y) << c.cx << "/" << c.dx;
    EXPECT_EQ(r.bx, 0x1111);
  }
}

// Conditional off: a shown pointer in the area (in text modes: on a cell
// that holds a pixel of it) is hidden as by 02h, at once or when it moves
// in; a show brings it back and ends the area.
TEST_F(MouseDriverTest, ConditionalOffHidesThePointerInTheArea) {
  const struct {
    uint16_t left, top, right, bottom;
    bool hidden_at_once;
    bool hidden_by_corners;  // by moves to (0, 0) and (639, 199) when not at once
  } cases[] = {
      {320, 96, 327, 103, true, true},  // the pointer's cell exactly
      {327, 103, 320, 96, true, true},  // reversed corners
      {0, 0, 639, 199, true, true},
      {324, 100, 324, 100, true, true},   // one pixel of its cell
      {328, 96, 400, 103, false, false},  // the cell to the right
      {0, 0, 319, 95, false, true},
      {639, 199, 639, 199, false, true},
      {0xFFF0, 0xFFF0, 0xFFFF, 0xFFFF, false, false},  // off the screen to the top left
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.left << "," << c.top << "-" << c.right << "," << c.bottom);
    int33(0x00);
    int33(0x01);
    Regs r;
    r.ax = 0x10;
    r.cx = c.left;
    r.dx = c.top;
    r.si = c.right;
    r.di = c.bottom;
    m.interrupt(kIntMouse, r);
    EXPECT_EQ(d().visibility, c.hidden_at_once ? -1 : 0);
    EXPECT_EQ(cell(12, 40) == 0x0720, c.hidden_at_once);
    if (c.hidden_at_once) {
      int33(0x01);  // shown again, and the area is gone
      EXPECT_EQ(d().visibility, 0);
      mouse_move(m, 320, 100);
      EXPECT_EQ(d().visibility, 0);
    } else {
      mouse_move(m, 0, 0);
      mouse_move(m, 639, 199);
      EXPECT_EQ(d().visibility, c.hidden_by_corners ? -1 : 0);
      int33(0x02);
      int33(0x01);
      // The hide of the area needs a show of its own.
      EXPECT_EQ(d().visibility, c.hidden_by_corners ? -1 : 0);
    }
  }
  // On a hidden pointer the area waits; the show that would bring it up ends it.
  int33(0x00);
  Regs r;
  r.ax = 0x10;
  r.si = 639;
  r.di = 199;
  m.interrupt(kIntMouse, r);
  int33(0x01);
  EXPECT_EQ(d().visibility, 0);
  EXPECT_FALSE(d().exclusion.active);
}

// The hardware text pointer takes over the controller's cursor: its scan
// lines on the pointer's cell, and the BIOS's cursor back on a hide.
TEST_F(MouseDriverTest, HardwareTextPointerUsesTheCrtcCursor) {
  Crtc& c = m.dev().colour_crtc;
  const uint8_t start = c.reg[0x0A], end = c.reg[0x0B], loc_hi = c.reg[0x0E], loc_lo = c.reg[0x0F];
  set_cell(12, 40, 0x1E41);
  int33(0x0A, 1, 0x0003, 0x0007);
  int33(0x01);
  EXPECT_EQ(cell(12, 40), 0x1E41);  // video memory untouched
  EXPECT_FALSE(d().drawn);
  EXPECT_EQ(c.reg[0x0A], 3);
  EXPECT_EQ(c.reg[0x0B], 7);
  EXPECT_EQ(c.reg[0x0E] << 8 | c.reg[0x0F], 12 * 80 + 40);
  mouse_move(m, 8, 16);
  EXPECT_EQ(c.reg[0x0E] << 8 | c.reg[0x0F], 2 * 80 + 1);
  int33(0x0A, 0, 0x0000, 0x4F04);  // back to the software pointer while shown
  EXPECT_EQ(c.reg[0x0A], start);
  EXPECT_EQ(cell(2, 1), 0x4F04);
  int33(0x0A, 2, 0x1111, 0x2222);  // no such pointer: nothing changes
  EXPECT_EQ(cell(2, 1), 0x4F04);
  EXPECT_EQ(d().screen_mask, 0x0000);
  int33(0x0A, 1, 0x0003, 0x0007);
  int33(0x02);
  EXPECT_EQ(c.reg[0x0A], start);
  EXPECT_EQ(c.reg[0x0B], end);
  EXPECT_EQ(c.reg[0x0E], loc_hi);
  EXPECT_EQ(c.reg[0x0F], loc_lo);
  EXPECT_EQ(cell(2, 1), 0x0720);
  int33(0x00);
  EXPECT_FALSE(d().hardware_text);
}

// Functions that only store a setting answer with no register changed; the
// getters give back what was set; 24h names the driver; an unknown function
// leaves every register as it was.
TEST_F(MouseDriverTest, SettingsVersionAndUnknownFunctions) {
  const struct {
    uint16_t ax, bx, cx, dx;
    uint16_t out_ax, out_bx, out_cx, out_dx;
  } cases[] = {
      {0x09, 3, 4, 0x100, 0x09, 3, 4, 0x100},  // graphics pointer: accepted
      {0x0C, 0x1F, 0x0E, 0x200, 0x0C, 0x1F, 0x0E, 0x200},
      {0x0D, 1, 2, 3, 0x0D, 1, 2, 3},
      {0x0E, 1, 2, 3, 0x0E, 1, 2, 3},
      {0x13, 1, 2, 3, 0x13, 1, 2, 3},
      {0x1A, 10, 100, 101, 0x1A, 10, 100, 101},
      {0x1B, 0, 0, 0, 0x1B, 10, 100, 100},  // values above 100 kept at 100
      {0x24, 0, 0, 0, 0x24, kMouseDriverVersion, 0x0400, 0},
      {0x11, 1, 2, 3, 0x11, 1, 2, 3},
      {0x12, 1, 2, 3, 0x12, 1, 2, 3},
      {0x14, 1, 2, 3, 0x14, 1, 2, 3},
      {0x20, 1, 2, 3, 0x20, 1, 2, 3},
      {0x25, 1, 2, 3, 0x25, 1, 2, 3},
      {0x7F, 1, 2, 3, 0x7F, 1, 2, 3},
      {0x0100, 1, 2, 3, 0x0100, 1, 2, 3},  // AH is part of the function number
      {0xFFFF, 1, 2, 3, 0xFFFF, 1, 2, 3},
  };
  for (const auto& c : cases) {
    Regs in;
    in.ax = c.ax;
    in.bx = c.bx;
    in.cx = c.cx;
    in.dx = c.dx;
    in.si = 0x5151;
    in.di = 0x6161;
    in.es = 0x7171;
    Regs r = in;
    m.interrupt(kIntMouse, r);
    EXPECT_EQ(r.ax, c.out_ax) << std::hex << c.ax;
    EXPECT_EQ(r.bx, c.out_bx) << std::hex << c.ax;
    EXPECT_EQ(r.cx, c.out_cx) << std::hex << c.ax;
    EXPECT_EQ(r.dx, c.out_dx) << std::hex << c.ax;
    EXPECT_EQ(r.si, in.si);
    EXPECT_EQ(r.di, in.di);
    EXPECT_EQ(r.es, in.es);
    EXPECT_EQ(r.flags, in.flags);
  }
  EXPECT_EQ(d().event_mask, 0x0E);
  EXPECT_EQ(d().event_handler, (FarPtr{0x7171, 0x200}));
  EXPECT_FALSE(d().light_pen);
  EXPECT_EQ(d().double_speed, 3);
  int33(0x13, 0, 0, 0);
  EXPECT_EQ(d().double_speed, 64);  // 0 asks for the default
  EXPECT_EQ(cell(12, 40), 0x0720);  // none of them drew anything
}

TEST_F(MouseDriverTest, ScriptedButtonReadsEndOnTheLastWord) {
  mouse_set_buttons(m, 4);
  EXPECT_EQ(int33(0x03).bx, 4);
  mouse_queue_buttons(m, {1, 3, 2});
  std::vector<uint16_t> seen;
  for (int i = 0; i < 5; ++i) seen.push_back(int33(0x03).bx);
  EXPECT_EQ(seen, (std::vector<uint16_t>{1, 3, 2, 2, 2}));
  mouse_queue_buttons(m, {5, 6});
  mouse_set_buttons(m, 0);  // the buttons held now replace what was scripted
  EXPECT_EQ(int33(0x03).bx, 0);
}

// With nothing left to release a held button, the emulated hand lets go
// after a bounded number of reads; an attached input source decides instead.
TEST_F(MouseDriverTest, HeldButtonIsLetGoOnlyWhenNoInputSourceIsAttached) {
  mouse_queue_buttons(m, {2});
  uint32_t reads = 0;
  while (int33(0x03).bx != 0) ASSERT_LE(++reads, kMouseHeldReadLimit + 1);
  EXPECT_EQ(reads, kMouseHeldReadLimit + 1);

  uint32_t polls = 0;
  d().input_poll = [&] {
    if (++polls == 3 * kMouseHeldReadLimit) mouse_set_buttons(m, 0);
  };
  mouse_set_buttons(m, 1);
  reads = 0;
  while (int33(0x03).bx != 0) ++reads;
  EXPECT_EQ(reads, 3 * kMouseHeldReadLimit - 1);
  m.reset();
  EXPECT_TRUE(static_cast<bool>(d().input_poll));  // the source stays attached
}

TEST_F(MouseDriverTest, AbsentSilentAndWorkingDrivers) {
  int33(0x01);
  set_mouse_driver(m, MouseDriverKind::None);
  EXPECT_TRUE(m.vector(kIntMouse).is_null());
  EXPECT_EQ(cell(12, 40), 0x0720);  // the pointer went with the driver
  EXPECT_EQ(int33(0x00).ax, 0x0000);

  set_mouse_driver(m, MouseDriverKind::Silent);
  EXPECT_FALSE(m.vector(kIntMouse).is_null());
  Regs r = int33(0x00, 0x1234);
  EXPECT_EQ(r.ax, 0x0000);
  EXPECT_EQ(r.bx, 0x1234);
  int33(0x01);
  EXPECT_EQ(cell(12, 40), 0x0720);

  mouse_move(m, 8, 8);
  set_mouse_driver(m, MouseDriverKind::Working);
  EXPECT_EQ(int33(0x00).ax, 0xFFFF);
  EXPECT_EQ(d().x, 320);
}

}  // namespace
}  // namespace kelter::platform
