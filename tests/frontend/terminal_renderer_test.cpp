// The terminal renderer: what a terminal shows after its frames, the diff
// against the last frame, the styles of colour and monochrome attributes,
// the screen as the CRT controller scans it out, and its place on a larger
// terminal.
#include "frontend/terminal_renderer.hpp"

#include <random>
#include <string>
#include <utility>

#include "fixture.hpp"
#include "frontend/console.hpp"
#include "frontend/vt.hpp"
#include "menu/builder.hpp"
#include "platform/cp437.hpp"
#include "platform/monitor.hpp"

namespace kelter::frontend {
namespace {

using testing::Vt;

// SGR numbers of the text palette in the adapter's order (blue 1 ... white 15).
constexpr int kFgSgr[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
constexpr int kBgSgr[16] = {40, 44, 42, 46, 41, 45, 43, 47, 100, 104, 102, 106, 101, 105, 103, 107};

platform::Screen blank_screen() {
  platform::Screen s;
  s.cells.assign(25 * 80, platform::Cell{' ', 0x07});
  return s;
}

// Every cell of the terminal shows the glyph and colours of the screen.
void expect_shows(const Vt& vt, const platform::Screen& s, int top = 0, int left = 0) {
  for (int r = 0; r < s.rows; ++r)
    for (int c = 0; c < s.cols; ++c) {
      const platform::Cell& cell = s.at(r, c);
      const CellStyle st = style_of(cell.attr, s.mono, false);
      std::string g;
      platform::append_cp437_utf8(g, st.hidden ? static_cast<uint8_t>(' ') : cell.ch);
      const auto& v = vt.at(top + r, left + c);
      ASSERT_EQ(v.glyph, g) << "row " << r << " col " << c;
      ASSERT_EQ(v.fg, kFgSgr[st.fg]) << "row " << r << " col " << c;
      ASSERT_EQ(v.bg, kBgSgr[st.bg]) << "row " << r << " col " << c;
      ASSERT_EQ(v.blink, st.blink) << "row " << r << " col " << c;
      ASSERT_EQ(v.underline, st.underline) << "row " << r << " col " << c;
    }
  if (s.cursor_shown) {
    EXPECT_TRUE(vt.cursor_visible());
    EXPECT_EQ(vt.row(), top + s.cursor_row);
    EXPECT_EQ(vt.col(), left + s.cursor_col);
  } else {
    EXPECT_FALSE(vt.cursor_visible());
  }
}

TEST(TerminalRenderer, FramesOfRandomChangesLeaveTheTerminalShowingTheScreen) {
  // In the corner, and centred in a wider terminal (where a carriage return
  // is no way to the screen's first column).
  for (const auto& [mono, left] : {std::pair{false, 0}, std::pair{true, 0}, std::pair{false, 10}}) {
    SCOPED_TRACE(std::string(mono ? "mono" : "colour") + " at column " + std::to_string(left));
    std::mt19937 rng(mono ? 7 : 3);
    platform::Screen s = blank_screen();
    s.mono = mono;
    TerminalRenderer r;
    Vt vt(27, 80 + 2 * left);  // the terminal has a row more above and below than needed
    for (int frame = 0; frame < 60; ++frame) {
      // Scattered cells, runs along a row and whole rows, in few attributes
      // so that renditions carry over between cells.
      const int changes = static_cast<int>(rng() % 40);
      for (int k = 0; k < changes; ++k) {
        const int row = static_cast<int>(rng() % 25), col = static_cast<int>(rng() % 80);
        const int len = rng() % 4 == 0 ? 80 : static_cast<int>(rng() % 6 + 1);
        const auto attr = static_cast<uint8_t>(rng() % 3 == 0 ? rng() : 0x1E);
        for (int i = 0; i < len && col + i < 80; ++i)
          s.at(row, col + i) = {static_cast<uint8_t>(rng()), attr};
      }
      s.cursor_shown = rng() % 2 == 0;
      s.cursor_row = static_cast<int>(rng() % 25);
      s.cursor_col = static_cast<int>(rng() % 80);
      vt.feed(r.frame(s, 1, left));
      ASSERT_NO_FATAL_FAILURE(expect_shows(vt, s, 1, left)) << "frame " << frame;
    }
  }
}

TEST(TerminalRenderer, SendsOnlyWhatChanged) {
  platform::Screen s = blank_screen();
  TerminalRenderer r;
  Vt vt(25, 80);
  vt.feed(r.frame(s));
  EXPECT_EQ(r.frame(s), "");  // an unchanged frame sends nothing

  // Two neighbouring cells in one new attribute: one move, one rendition.
  s.at(10, 20) = {'A', 0x1E};
  s.at(10, 21) = {'B', 0x1E};
  std::string out = r.frame(s);
  EXPECT_EQ(out, "\x1b[11;21H\x1b[93;44mAB");
  vt.feed(out);

  // The same attribute again, three cells on: no rendition, and the cells
  // between are cheaper written again than skipped over... unless they are
  // in another rendition, as here (07h): then a cursor move.
  s.at(10, 25) = {'C', 0x1E};
  out = r.frame(s);
  EXPECT_EQ(out, "\x1b[3CC");
  vt.feed(out);

  // Next row, first column: carriage return and line feed.
  s.at(11, 0) = {'D', 0x1E};
  s.at(10, 79) = {'E', 0x1E};
  out = r.frame(s);
  vt.feed(out);
  expect_shows(vt, s);
  EXPECT_LE(out.size(), 20u) << out;

  // Attributes that turn blink off need a reset and the colours again.
  s.at(0, 0) = {'x', 0x9E};
  s.at(0, 1) = {'y', 0x1E};
  vt.feed(r.frame(s));
  expect_shows(vt, s);
}

TEST(TerminalRenderer, BitSevenFollowsTheScreensBlinkSwitchUnlessOverridden) {
  const struct {
    bool screen_blinks, override_bright;
    int bg;  // SGR of the background of attribute 9Eh
    bool blink;
  } cases[] = {
      {true, false, 44, true},
      {false, false, 104, false},
      {true, true, 104, false},
      {false, true, 104, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.screen_blinks * 2 + c.override_bright);
    platform::Screen s = blank_screen();
    s.at(3, 4) = {'B', 0x9E};
    RenderOptions o;
    o.bright_background = c.override_bright;
    TerminalRenderer r(o);
    Vt vt(25, 80);
    vt.feed(r.frame(s));
    // The switch turned with no cell changed: the cell is drawn again.
    s.blink = c.screen_blinks;
    vt.feed(r.frame(s));
    EXPECT_EQ(vt.at(3, 4).bg, c.bg);
    EXPECT_EQ(vt.at(3, 4).blink, c.blink);
    EXPECT_EQ(vt.at(3, 4).fg, 93);
  }
}

TEST(TerminalRenderer, ShowsAndHidesTheCursorOnlyWhenItChanges) {
  platform::Screen s = blank_screen();
  TerminalRenderer r;
  s.cursor_shown = true;
  s.cursor_row = 3;
  s.cursor_col = 4;
  const std::string first = r.frame(s);
  EXPECT_NE(first.find("\x1b[?25h"), std::string::npos);
  s.cursor_col = 5;
  EXPECT_EQ(r.frame(s), " ");  // writing the blank again is the shortest move
  s.cursor_col = 9;
  EXPECT_EQ(r.frame(s), "\x1b[4C");
  s.cursor_shown = false;
  EXPECT_EQ(r.frame(s), "\x1b[?25l");
  EXPECT_EQ(r.frame(s), "");
}

TEST(TerminalRenderer, ANewOriginRedrawsEverything) {
  platform::Screen s = blank_screen();
  s.at(0, 0) = {'A', 0x1F};
  TerminalRenderer r;
  Vt vt(25, 100);
  vt.feed(r.frame(s, 0, 0));
  vt.feed(r.frame(s, 0, 10));
  EXPECT_EQ(vt.at(0, 10).glyph, "A");
  EXPECT_EQ(vt.at(0, 89).bg, 40);
}

TEST(ScreenOrigin, CentredAcrossAndDownOnlyWithoutRowsBelow) {
  struct Case {
    TerminalSize size;
    int extra_rows;
    int row, col;
  };
  const Case cases[] = {
      {{25, 80}, 0, 0, 0}, {{40, 100}, 0, 7, 10}, {{40, 100}, 2, 0, 10},
      {{24, 79}, 0, 0, 0}, {{26, 81}, 0, 0, 0},   {{0, 0}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const ScreenOrigin o = screen_origin(c.size, c.extra_rows);
    EXPECT_EQ(o.row, c.row) << c.size.rows << "x" << c.size.cols;
    EXPECT_EQ(o.col, c.col) << c.size.rows << "x" << c.size.cols;
  }
}

TEST(TerminalRenderer, InvalidateRedrawsEverything) {
  platform::Screen s = blank_screen();
  TerminalRenderer r;
  (void)r.frame(s);
  r.invalidate();
  Vt vt(25, 80);
  vt.feed(r.frame(s));
  expect_shows(vt, s);
}

TEST(TerminalRenderer, TrueColourUsesThePaletteWithBrown) {
  platform::Screen s = blank_screen();
  s.at(0, 0) = {'x', 0x6E};  // yellow on brown
  TerminalRenderer r({ColourDepth::TrueColour, false});
  Vt vt(25, 80);
  vt.feed(r.frame(s));
  EXPECT_EQ(vt.at(0, 0).bg_rgb, "170,85,0");
  EXPECT_EQ(vt.at(0, 0).fg_rgb, "255,255,85");
  EXPECT_EQ(vt.at(0, 1).fg_rgb, "170,170,170");
}

TEST(CellStyles, ColourAndMonochromeAttributes) {
  struct Case {
    uint8_t attr;
    bool mono, bright_bg;
    CellStyle want;
  };
  const Case cases[] = {
      {0x1E, false, false, {14, 1, false, false, false}},
      {0x9E, false, false, {14, 1, true, false, false}},  // bit 7 blinks
      {0x9E, false, true, {14, 9, false, false, false}},  // or brightens the background
      {0x07, true, false, {7, 0, false, false, false}},   // normal
      {0x0F, true, false, {15, 0, false, false, false}},  // intense
      {0x01, true, false, {7, 0, false, true, false}},    // underlined
      {0x09, true, false, {15, 0, false, true, false}},   // intense underlined
      {0x70, true, false, {0, 7, false, false, false}},   // reverse
      {0xF0, true, true, {0, 15, false, false, false}},   // reverse, bright background
      {0x00, true, false, {0, 0, false, false, true}},    // invisible
      {0x87, true, false, {7, 0, true, false, false}},    // blinking
      {0x17, true, false, {7, 0, false, false, false}},   // other backgrounds show black
  };
  for (const auto& c : cases) {
    EXPECT_EQ(style_of(c.attr, c.mono, c.bright_bg), c.want)
        << std::hex << int(c.attr) << (c.mono ? " mono" : "");
  }
}

class ScreenCaptureTest : public testing::SessionTest {
 protected:
  void int10(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    platform::Regs r;
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    s.machine.interrupt(platform::kIntVideo, r);
  }
};

TEST_F(ScreenCaptureTest, FollowsTheCrtControllerPageAndCursor) {
  mem().write16(0xB800, 0x1000 + 2 * (3 * 80 + 7), 0x4F41);  // 'A' on page 1
  int10(0x0200, 0x0100, 0, 0x0305);                          // cursor of page 1 at 3,5
  platform::Screen s0 = platform::capture_screen(s.machine);
  EXPECT_EQ(s0.at(3, 7).ch, ' ');
  EXPECT_TRUE(s0.cursor_shown);
  EXPECT_EQ(s0.cursor_row, 0);
  int10(0x0501);  // page 1 active
  platform::Screen s1 = platform::capture_screen(s.machine);
  EXPECT_EQ(s1.at(3, 7), (platform::Cell{'A', 0x4F}));
  EXPECT_EQ(s1.cursor_row, 3);
  EXPECT_EQ(s1.cursor_col, 5);
  EXPECT_EQ(platform::capture_screen(s.machine, 0).at(3, 7).ch, ' ');  // a page asked for by number
  int10(0x0100, 0, 0x2000);  // cursor off, as the host does
  EXPECT_FALSE(platform::capture_screen(s.machine).cursor_shown);
}

TEST_F(ScreenCaptureTest, ModeSevenReadsMonochromeMemory) {
  int10(0x0007);
  mem().write16(0xB000, 0, 0x7058);
  platform::Screen m = platform::capture_screen(s.machine);
  EXPECT_TRUE(m.mono);
  EXPECT_EQ(m.at(0, 0), (platform::Cell{'X', 0x70}));
  EXPECT_EQ(platform::screen_text(m).substr(0, 2), "X ");
}

TEST_F(ScreenCaptureTest, MovingTheBarOfATwentyItemMenuSendsLittle) {
  menu::MenuDef m;
  m.left = 10;
  m.top = 1;
  m.right = 40;
  m.bottom = 22;
  m.colour = {0x1F, 0x1E, 0x17, 0x70, 0x1E, 0x00, 0x18, 0x08};
  for (uint8_t i = 1; i <= 20; ++i) m.items.push_back({"Eintrag " + std::to_string(i), i, i});
  const host::Value menus = host::Value::make_array({host::Value::character(menu::build_menu(m))});
  call("MNUINIT");
  call("MNUPUSH", {menus});
  call("MNUDRAWWIN");
  call("MNUDRAWMNU");
  TerminalRenderer r;
  Vt vt(25, 80);
  vt.feed(r.frame(platform::capture_screen(s.machine)));
  for (int i = 0; i < 25; ++i) {  // round the end of the menu and back to the top
    call("MNUINCBAR");
    call("MNUDRAWMNU");
    const platform::Screen sc = platform::capture_screen(s.machine);
    const std::string out = r.frame(sc);
    EXPECT_LE(out.size(), 300u);
    vt.feed(out);
    ASSERT_NO_FATAL_FAILURE(expect_shows(vt, sc));
    EXPECT_EQ(r.frame(sc), "");
  }
}

}  // namespace
}  // namespace kelter::frontend
