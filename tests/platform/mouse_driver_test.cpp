// The emulated mouse driver seen through interrupt 33h: reset, the
// visibility counter, positions, the software text pointer in video memory,
// the mickey ratio, scripted button reads and the three kinds of driver.
#include "platform/mouse_driver.hpp"

#include <gtest/gtest.h>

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

TEST_F(MouseDriverTest, PointerDrawsInTheSegmentOfTheModeOnTheActivePage) {
  Regs v;
  v.ax = 0x0501;  // page 1 active
  m.interrupt(kIntVideo, v);
  int33(0x0A, 0, 0x0000, 0x4F04);
  int33(0x01);
  EXPECT_EQ(cell(12, 40, kColourTextSeg, 0x1000), 0x4F04);
  EXPECT_EQ(cell(12, 40), 0x0720);  // page 0 untouched
  int33(0x02);
  EXPECT_EQ(cell(12, 40, kColourTextSeg, 0x1000), 0x0720);

  v.ax = 0x0007;
  m.interrupt(kIntVideo, v);
  int33(0x01);
  EXPECT_EQ(cell(12, 40, kMonoTextSeg), 0x4F04);
  EXPECT_EQ(cell(12, 40), 0x0720);
}

TEST_F(MouseDriverTest, MickeyRatioAndUnknownFunctions) {
  Regs r = int33(0x0F, 0x1111, 3, 5);
  EXPECT_EQ(d().mickeys_x, 3);
  EXPECT_EQ(d().mickeys_y, 5);
  EXPECT_EQ(r.bx, 0x1111);
  r = int33(0x7F, 1, 2, 3);
  EXPECT_EQ(r.ax, 0x7F);
  EXPECT_EQ(r.bx, 1);
  EXPECT_EQ(r.cx, 2);
  EXPECT_EQ(r.dx, 3);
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
