// The mouse services called by name: the driver reset and the two flags,
// showing and hiding, buttons, speed, position and the text pointer, and
// their inertness without a driver.
#include <gtest/gtest.h>

#include <vector>

#include "fixture.hpp"
#include "platform/layout.hpp"
#include "platform/mouse_driver.hpp"

namespace kelter::testing {
namespace {

using namespace platform;

class MouseServices : public SessionTest {
 protected:
  MouseDriver& drv() { return s.machine.dev().mouse; }
  const mouse::MouseState& flags() { return s.lib.mouse; }
  uint16_t cell(int row, int col) {
    return mem().read16(kColourTextSeg, static_cast<uint16_t>(2 * (row * 80 + col)));
  }
  void set_cell(int row, int col, uint16_t v) {
    mem().write16(kColourTextSeg, static_cast<uint16_t>(2 * (row * 80 + col)), v);
  }
  // A driver found and reset, the pointer shown.
  void ready() {
    ASSERT_TRUE(call("RESETMOUSE").log);
    call("SHOWMOUSE");
  }
  // The button word the next read of the driver would give, without a call.
  uint16_t next_read() {
    Regs r;
    r.ax = 0x03;
    s.machine.interrupt(kIntMouse, r);
    return r.bx;
  }
};

TEST_F(MouseServices, ResetmouseFindsOnlyADriverThatAnswers) {
  const struct {
    MouseDriverKind kind;
    bool found;
  } cases[] = {
      {MouseDriverKind::None, false},
      {MouseDriverKind::Silent, false},
      {MouseDriverKind::Working, true},
  };
  for (const auto& c : cases) {
    set_mouse_driver(s.machine, MouseDriverKind::Working);
    ready();  // both flags set by an earlier success
    set_mouse_driver(s.machine, c.kind);
    Value r = call("RESETMOUSE");
    EXPECT_EQ(r.kind, Value::Kind::Logical);
    EXPECT_EQ(r.log, c.found);
    EXPECT_EQ(flags().driver_present, c.found ? 1 : 0);
    EXPECT_EQ(flags().pointer_visible, 0);
  }
  // The default text pointer: a diamond, bright white on red; still hidden.
  EXPECT_EQ(drv().screen_mask, 0x0000);
  EXPECT_EQ(drv().cursor_mask, 0x4F04);
  EXPECT_EQ(drv().visibility, -1);
}

// The driver is looked for through DOS's vector query: a DOS that answers
// function 35h for 33h with a null vector hides a working driver.
TEST_F(MouseServices, ResetmouseAsksDosForTheDriverVector) {
  const FarPtr dos = s.machine.vector(kIntDos);
  int queries = 0;
  s.machine.set_vector(kIntDos, s.machine.add_native(kProgramCodeSeg, "test:dos", [&](Regs& r) {
    if (r.ax == 0x3533) {
      ++queries;
      r.es = 0;
      r.bx = 0;
      return;
    }
    s.machine.call_as_interrupt(dos, r);
  }));
  EXPECT_FALSE(call("RESETMOUSE").log);
  EXPECT_EQ(queries, 1);
  s.machine.set_vector(kIntDos, dos);
  EXPECT_TRUE(call("RESETMOUSE").log);
  EXPECT_EQ(queries, 1);
}

// Until a reset has found a driver, nothing reaches the driver (here a
// working one, so that any call would show) and every result is the neutral one.
TEST_F(MouseServices, EverythingIsInertWithoutAFoundDriver) {
  for (auto kind : {MouseDriverKind::None, MouseDriverKind::Silent, MouseDriverKind::Working}) {
    s.reset();
    if (kind != MouseDriverKind::Working) {
      set_mouse_driver(s.machine, kind);
      EXPECT_FALSE(call("RESETMOUSE").log);
      set_mouse_driver(s.machine, MouseDriverKind::Working);  // put in behind the module's back
    }
    mouse_move(s.machine, 100, 50);
    mouse_queue_buttons(s.machine, {3, 1});
    EXPECT_FALSE(call("SHOWMOUSE").log);
    EXPECT_EQ(call("MOUSEKEY").num, 0);
    EXPECT_EQ(call("WAITMKEY").num, 0);
    EXPECT_FALSE(call("MOUSESPEED", {N(1), N(1)}).log);
    EXPECT_FALSE(call("SETMOUSE", {N(0), N(0)}).log);
    EXPECT_FALSE(call("MOUSCURSOR", {N(219), N(0), N(15)}).log);
    EXPECT_FALSE(call("HIDEMOUSE").log);
    EXPECT_EQ(drv().visibility, -1);
    EXPECT_EQ(drv().x, 100);
    EXPECT_EQ(drv().y, 50);
    EXPECT_EQ(drv().mickeys_x, 8);
    EXPECT_EQ(drv().mickeys_y, 16);
    EXPECT_EQ(drv().screen_mask, 0x77FF);
    EXPECT_EQ(drv().cursor_mask, 0x7700);
    EXPECT_EQ(next_read(), 3);  // no button read was made
    EXPECT_EQ(flags().driver_present, 0);
  }
}

TEST_F(MouseServices, ShowAndHideMoveTheDriverCounterOnlyOnAChange) {
  const struct {
    std::vector<const char*> calls;
    bool visible;
  } cases[] = {
      {{"SHOWMOUSE", "SHOWMOUSE", "HIDEMOUSE"}, false},
      {{"HIDEMOUSE", "HIDEMOUSE", "SHOWMOUSE"}, true},
      {{"SHOWMOUSE", "HIDEMOUSE", "HIDEMOUSE", "SHOWMOUSE", "SHOWMOUSE"}, true},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(call("RESETMOUSE").log);
    for (const char* fn : c.calls) EXPECT_FALSE(call(fn).log);
    EXPECT_EQ(flags().pointer_visible, c.visible ? 1 : 0);
    EXPECT_EQ(drv().visibility, c.visible ? 0 : -1);
    EXPECT_EQ(cell(12, 40), c.visible ? 0x4F04 : 0x0720);
  }
}

TEST_F(MouseServices, MousekeyReportsButtonsOnlyWhileThePointerIsShown) {
  ASSERT_TRUE(call("RESETMOUSE").log);
  mouse_set_buttons(s.machine, 2);
  EXPECT_EQ(call("MOUSEKEY").num, 0);  // hidden since the reset
  call("SHOWMOUSE");
  Value r = call("MOUSEKEY");
  EXPECT_EQ(r.kind, Value::Kind::Numeric);
  EXPECT_EQ(r.num, 2);
  call("HIDEMOUSE");
  EXPECT_EQ(call("MOUSEKEY").num, 0);  // the button is still held
}

TEST_F(MouseServices, WaitmkeyGivesTheLargestWordOnceEveryButtonIsUp) {
  const struct {
    std::vector<uint16_t> reads;
    double result;
  } cases[] = {
      {{1, 3, 2, 0, 7}, 3},  // a numeric maximum, not the union of the bits
      {{0, 5}, 0},           // nothing held: one read and done
      {{2, 2, 2, 0, 6}, 2},  // right button: 2 only once it is released
      {{4, 1, 0, 7}, 4},
  };
  for (const auto& c : cases) {
    ready();
    mouse_queue_buttons(s.machine, c.reads);
    EXPECT_EQ(call("WAITMKEY").num, c.result);
    EXPECT_EQ(next_read(), c.reads.back()) << "reads went past the first 0";
  }
}

TEST_F(MouseServices, WaitmkeyEndsWhenTheLastScriptedWordStaysHeld) {
  ready();
  mouse_queue_buttons(s.machine, {1, 2});
  EXPECT_EQ(call("WAITMKEY").num, 2);
  EXPECT_EQ(drv().buttons, 0);
}

TEST_F(MouseServices, SetmouseTakesTheLowEightBitsOfACell) {
  const struct {
    std::vector<Value> args;
    int16_t x, y;  // from (8, 16) before the call
  } cases[] = {
      {{N(24), N(79)}, 632, 192},    {{N(25), N(0)}, 8, 16},
      {{N(0), N(80)}, 8, 16},        {{N(256), N(0)}, 0, 0},
      {{N(3), N(256 + 5)}, 40, 24},  {{N(-1), N(0)}, 8, 16},  // row 255
      {{N(12.9), N(40.9)}, 320, 96}, {{N(1)}, 8, 16},
      {{N(1), N(1), N(1)}, 8, 16},
  };
  ready();
  for (const auto& c : cases) {
    mouse_move(s.machine, 8, 16);
    EXPECT_FALSE(call("SETMOUSE", c.args).log);
    EXPECT_EQ(drv().x, c.x);
    EXPECT_EQ(drv().y, c.y);
  }
  // The pointer sits on the bottom right cell.
  call("SETMOUSE", {N(24), N(79)});
  EXPECT_EQ(cell(24, 79), 0x4F04);
  // A hidden pointer is not moved.
  call("HIDEMOUSE");
  call("SETMOUSE", {N(0), N(0)});
  EXPECT_EQ(drv().x, 632);
}

TEST_F(MouseServices, MousespeedSetsTheRatioFromTheTables) {
  const struct {
    std::vector<Value> args;
    uint16_t h, v;  // from 1/1 before the call
  } cases[] = {
      {{N(6), N(6)}, 8, 16}, {{N(1), N(10)}, 2, 128}, {{N(10), N(1)}, 64, 4},
      {{N(3), N(8)}, 4, 64}, {{N(11), N(5)}, 1, 1},   {{N(5), N(0)}, 1, 1},
      {{N(0), N(5)}, 1, 1},  {{N(257), N(1)}, 1, 1},  // the full 16 bits count
      {{N(1), N(-1)}, 1, 1}, {{N(6)}, 1, 1},          {{N(6), N(6), N(6)}, 1, 1},
  };
  ASSERT_TRUE(call("RESETMOUSE").log);  // works on a hidden pointer
  for (const auto& c : cases) {
    drv().mickeys_x = drv().mickeys_y = 1;
    EXPECT_FALSE(call("MOUSESPEED", c.args).log);
    EXPECT_EQ(drv().mickeys_x, c.h);
    EXPECT_EQ(drv().mickeys_y, c.v);
  }
}

TEST_F(MouseServices, MouscursorBuildsMasksWithoutBlink) {
  const struct {
    std::vector<Value> args;
    uint16_t screen, cursor;
  } cases[] = {
      {{N(0), N(0x77), N(0x77)}, 0x77FF, 0x7700},
      {{N(219), N(0), N(0x0F)}, 0x0000, 0x0FDB},
      {{N(0x141), N(0xFF), N(0x80)}, 0x7F00, 0x0041},
      {{N(0), N(0x1F0), N(0x2FF)}, 0x70FF, 0x7F00},
      {{N(219), N(0)}, 0x1234, 0x5678},
      {{N(219), N(0), N(15), N(1)}, 0x1234, 0x5678},
  };
  ASSERT_TRUE(call("RESETMOUSE").log);  // works on a hidden pointer
  for (const auto& c : cases) {
    drv().screen_mask = 0x1234;
    drv().cursor_mask = 0x5678;
    EXPECT_FALSE(call("MOUSCURSOR", c.args).log);
    EXPECT_EQ(drv().screen_mask, c.screen);
    EXPECT_EQ(drv().cursor_mask, c.cursor);
  }
}

TEST_F(MouseServices, PointerCellShowsTheMaskedCellAndComesBack) {
  set_cell(12, 40, 0x9E41);  // 'A', yellow on blinking blue
  ready();
  EXPECT_EQ(cell(12, 40), 0x4F04);
  call("MOUSCURSOR", {N(0), N(0x77), N(0x77)});
  EXPECT_EQ(cell(12, 40), 0x6141);  // 'A' kept, (9Eh AND 77h) XOR 77h
  call("MOUSCURSOR", {N(219), N(0), N(0x0F)});
  EXPECT_EQ(cell(12, 40), 0x0FDB);
  call("SETMOUSE", {N(0), N(0)});
  EXPECT_EQ(cell(12, 40), 0x9E41);
  EXPECT_EQ(cell(0, 0), 0x0FDB);
  call("HIDEMOUSE");
  EXPECT_EQ(cell(0, 0), 0x0720);
}

TEST_F(MouseServices, ResetmouseAgainStartsOver) {
  ready();
  call("MOUSESPEED", {N(1), N(1)});
  call("MOUSCURSOR", {N(219), N(0), N(0x0F)});
  call("SETMOUSE", {N(2), N(3)});
  EXPECT_TRUE(call("RESETMOUSE").log);
  EXPECT_EQ(flags().pointer_visible, 0);
  EXPECT_EQ(cell(2, 3), 0x0720);
  EXPECT_EQ(drv().mickeys_x, 8);
  EXPECT_EQ(drv().mickeys_y, 16);
  EXPECT_EQ(drv().cursor_mask, 0x4F04);
  EXPECT_EQ(drv().x, 320);
  EXPECT_EQ(drv().y, 100);
}

}  // namespace
}  // namespace kelter::testing
