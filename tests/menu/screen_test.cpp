// Menu screen output: windows, frames, shadows and titles, the items of the
// three layouts, the save buffer, the text cursor, and the mouse pointer
// kept off the cells while the engine writes.
#include "menu/screen.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "menu_fixture.hpp"

namespace kelter::testing {
namespace {

using namespace platform;

constexpr uint8_t kFrame = kColours[0], kTitle = kColours[1], kNormal = kColours[2],
                  kSelected = kColours[3], kHot = kColours[4], kDisabled = kColours[6],
                  kShadow = kColours[7];
constexpr uint8_t kBack = 0x4E;  // what the screen holds before a window is drawn

class MenuScreen : public MenuTest {
 protected:
  MenuScreen() { fill_screen('.', kBack); }

  // Pushes the menu as root of a one-element array and draws what is asked.
  Value show(const MenuDef& m, bool items = true) {
    Value menus = menu_array({desc(m)});
    open(menus);
    call("MNUDRAWWIN");
    if (items) call("MNUDRAWMNU");
    return menus;
  }
  void expect_cells(int row, int col, const std::string& text, uint8_t attr) {
    for (size_t i = 0; i < text.size(); ++i) {
      const int c = col + static_cast<int>(i);
      EXPECT_EQ(ch(row, c), static_cast<uint8_t>(text[i])) << "row " << row << " col " << c;
      EXPECT_EQ(at(row, c), attr) << "row " << row << " col " << c;
    }
  }
  std::string page() {
    const uint8_t* p = mem().data() + linear(kColourTextSeg, 0);
    return std::string(p, p + 4000);
  }
};

TEST_F(MenuScreen, Style0WindowCellByCell) {
  show(window(10, 5, 19, 9));
  expect_cells(5, 10, "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF", kFrame);
  for (int row = 6; row <= 8; ++row) {
    expect_cells(row, 10, "\xB3", kFrame);
    expect_cells(row, 11, "        ", kNormal);
    expect_cells(row, 19, "\xB3", kFrame);
  }
  expect_cells(9, 10, "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9", kFrame);
  // Nothing around the window changed.
  for (int row = 4; row <= 10; ++row) {
    expect_cells(row, 9, ".", kBack);
    expect_cells(row, 20, "..", kBack);
  }
  expect_cells(4, 10, "..........", kBack);
  expect_cells(10, 10, "..........", kBack);
  EXPECT_EQ(call("MNUWINSIZE").num, 104);
}

TEST_F(MenuScreen, ShadowSetsOnlyAttributesBelowAndRight) {
  MenuDef m = window(10, 5, 19, 9);
  m.shadow = 1;
  show(m);
  expect_cells(10, 12, "..........", kShadow);  // row 10, columns 12..21
  for (int row = 6; row <= 9; ++row) expect_cells(row, 20, "..", kShadow);
  expect_cells(5, 20, "..", kBack);
  expect_cells(10, 10, "..", kBack);
  expect_cells(10, 22, ".", kBack);
  expect_cells(11, 12, "..........", kBack);
  expect_cells(9, 19, "\xD9", kFrame);
  EXPECT_EQ(call("MNUWINSIZE").num, 148);
}

TEST_F(MenuScreen, EveryBoxStyle) {
  const char* boxes[] = {"\xDA\xBF\xC0\xD9\xC4\xB3", "\xC2\xC2\xC0\xD9\xC4\xB3",
                         "\xC9\xBB\xC8\xBC\xCD\xBA", "\xCB\xCB\xC8\xBC\xCD\xBA",
                         "\xD5\xB8\xD4\xBE\xCD\xB3", "\xD1\xD1\xD4\xBE\xCD\xB3",
                         "\xB0\xB0\xB0\xB0\xB0\xB0", "\xB1\xB1\xB1\xB1\xB1\xB1",
                         "\xB2\xB2\xB2\xB2\xB2\xB2", "\xDB\xDB\xDB\xDB\xDB\xDB"};
  for (uint8_t style = 0; style < 10; ++style) {
    MenuDef m = window(2, 2, 5, 4);
    m.frame_style = style;
    show(m);
    const std::string b = boxes[style];
    expect_cells(2, 2, {b[0], b[4], b[4], b[1]}, kFrame);
    expect_cells(3, 2, {b[5]}, kFrame);
    expect_cells(3, 3, "  ", kNormal);
    expect_cells(3, 5, {b[5]}, kFrame);
    expect_cells(4, 2, {b[2], b[4], b[4], b[3]}, kFrame);
  }
}

TEST_F(MenuScreen, UnframedWindowFillsItsRectangleAndShowsNoTitle) {
  for (int style : {10, 11, 255}) {
    fill_screen('.', kBack);
    MenuDef m = window(10, 5, 19, 9);
    m.frame_style = static_cast<uint8_t>(style);
    m.title = "Wein";
    show(m);
    for (int row = 5; row <= 9; ++row) expect_cells(row, 10, "          ", kNormal);
    expect_cells(4, 10, "..........", kBack);
    expect_cells(10, 10, "..........", kBack);
    expect_cells(5, 9, ".", kBack);
    expect_cells(5, 20, ".", kBack);
  }
}

TEST_F(MenuScreen, TitleIsCentredOnTheTopFrameRow) {
  MenuDef m = window(10, 5, 19, 9);  // no items: the title record follows the header
  m.title = "Wein";
  show(m);
  expect_cells(5, 10, "\xDA\xC4\xC4", kFrame);
  expect_cells(5, 13, "Wein", kTitle);
  expect_cells(5, 17, "\xC4\xC4\xBF", kFrame);

  m = window(10, 5, 19, 9, {item("Neu", 1, 1), item("Ende", 2, 2)});
  m.title = "Lagerbestand";  // wider than the window: 8-bit arithmetic places it far right
  fill_screen('.', kBack);
  show(m);
  // (10 - 12) >> 1 in 8 bits is 127: column 137 lies off the screen.
  expect_cells(5, 10, "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF", kFrame);
  expect_cells(6, 0, "..........", kBack);
}

TEST_F(MenuScreen, VerticalFramedItems) {
  MenuDef m = window(10, 5, 24, 10,
                     {item("Neu", 1, 1), item("Bestand", 2, 2, 3), item("Liste", 3, 3, 1, 0, 2),
                      item("Ende", 4, 4, 2, 0, 0)});
  m.current = 2;
  show(m);
  // Row top + position; a space at left + 1, the text at left + 2, filled to right - 1.
  expect_cells(6, 11, " ", kNormal);
  expect_cells(6, 12, "N", kHot);
  expect_cells(6, 13, "eu         ", kNormal);
  expect_cells(7, 11, " Bestand     ", kSelected);  // the bar: no mark
  expect_cells(8, 11, " Liste       ", kDisabled);  // disabled: no mark
  expect_cells(9, 11, " E", kNormal);
  expect_cells(9, 13, "n", kHot);  // state 0 carries its mark
  expect_cells(9, 14, "de        ", kNormal);
  expect_cells(7, 10, "\xB3", kFrame);
  expect_cells(7, 24, "\xB3", kFrame);
}

TEST_F(MenuScreen, VerticalPlainItems) {
  MenuDef m = window(10, 5, 19, 8, {item("Neu", 1, 1, 2), item("Ende", 2, 2)});
  m.frame_style = 10;
  m.current = 2;
  show(m);
  expect_cells(5, 10, "N", kNormal);
  expect_cells(5, 11, "e", kHot);
  expect_cells(5, 12, "u       ", kNormal);
  expect_cells(6, 10, "Ende      ", kSelected);
  expect_cells(7, 10, "          ", kNormal);
  expect_cells(6, 20, ".", kBack);
}

TEST_F(MenuScreen, HorizontalItemsKeepTheFillBetweenThem) {
  for (int style : {0, 10}) {
    fill_screen('.', kBack);
    MenuDef m = window(0, 0, 40, 2, {item("Datei", 1, 2), item("Lager", 2, 10, 2)}, 1);
    m.frame_style = static_cast<uint8_t>(style);
    show(m);
    const int row = style == 0 ? 1 : 0;
    const int ox = style == 0 ? 1 : 0;
    expect_cells(row, ox + 1, "Datei", kSelected);
    expect_cells(row, ox + 6, "   ", kNormal);
    expect_cells(row, ox + 9, "L", kNormal);
    expect_cells(row, ox + 10, "a", kHot);
    expect_cells(row, ox + 11, "ger", kNormal);
    expect_cells(row, ox + 14, " ", kNormal);
  }
}

TEST_F(MenuScreen, PopToDepthZeroLeavesTheRootDrawable) {
  Value menus = menu_array({desc(window(10, 5, 19, 9, {item("Neu", 1, 1)}))});
  open(menus);
  call("MNUPOP", {menus});
  call("MNUDRAWWIN");
  call("MNUDRAWMNU");
  expect_cells(5, 10, "\xDA", kFrame);
  expect_cells(6, 11, " Neu    ", kSelected);
}

TEST_F(MenuScreen, SaveAndRestoreTheAreaUnderTheWindow) {
  for (int i = 0; i < 2000; ++i)
    mem().write16(kColourTextSeg, static_cast<uint16_t>(2 * i), static_cast<uint16_t>(i * 7));
  const std::string before = page();
  MenuDef m = window(10, 5, 19, 9, {item("Neu", 1, 1)});
  m.shadow = 1;
  Value menus = menu_array({desc(m)});
  open(menus);
  const double size = call("MNUWINSIZE").num;
  ASSERT_EQ(size, 148);
  Value buf = S(std::string(148 + 3, 'k'));  // three canary bytes behind the area
  call("MNUSAVEWIN", {buf});
  EXPECT_EQ(byte(buf, 0), (5 * 160 + 10 * 2) & 0xFF);
  EXPECT_EQ(byte(buf, 1), (5 * 160 + 10 * 2) >> 8);
  EXPECT_EQ(byte(buf, 2), 12);
  EXPECT_EQ(byte(buf, 3), 6);
  EXPECT_EQ(byte(buf, 4), before[5 * 160 + 20]);
  EXPECT_EQ(buf.str().substr(148), "kkk");
  call("MNUDRAWWIN");
  call("MNUDRAWMNU");
  EXPECT_NE(page(), before);
  call("MNURESTWIN", {buf});
  EXPECT_EQ(page(), before);

  // A buffer one byte short is left as it is.
  Value small = S(std::string(147, 'k'));
  call("MNUSAVEWIN", {small});
  EXPECT_EQ(small.str(), std::string(147, 'k'));
  // Wrong argument counts only hide and show the mouse.
  call("MNUSAVEWIN", {buf, buf});
  call("MNURESTWIN", {});
  EXPECT_EQ(page(), before);
}

TEST_F(MenuScreen, RestoreStaysInsideThePageAndTheBuffer) {
  call("MNUINIT");
  const uint32_t after_page = linear(kColourTextSeg, 4000);
  for (uint32_t i = 0; i < 200; ++i) mem().write_linear(after_page + i, 0xAA);
  // Header: offset 3990 (row 24, column 75), 80 cells by 25 rows; the
  // buffer holds only 12 cells of them.
  std::string b = "\x96\x0F\x50\x19";
  for (int i = 0; i < 12; ++i) b += "R\x5A";
  call("MNURESTWIN", {S(b)});
  for (uint32_t i = 0; i < 200; ++i) ASSERT_EQ(mem().read_linear(after_page + i), 0xAA) << i;
  expect_cells(24, 75, "RRRRR", 0x5A);
  expect_cells(23, 75, ".....", kBack);
  // The offset word can lie past the page altogether.
  call("MNURESTWIN", {S(std::string("\xFF\xFF\x02\x02", 4) + "RRRRRRRR")});
  for (uint32_t i = 0; i < 200; ++i) ASSERT_EQ(mem().read_linear(after_page + i), 0xAA) << i;
  // Shorter than its header: nothing.
  const std::string p = page();
  call("MNURESTWIN", {S("\x00\x00\x01")});
  EXPECT_EQ(page(), p);
}

TEST_F(MenuScreen, CursorHiddenAndRestored) {
  const struct {
    int hides;
    uint16_t after;
  } cases[] = {{1, 1}, {2, 0}};
  for (const auto& c : cases) {
    s.host.set_cursor(true);
    s.host.cursor_setting() = 1;
    for (int i = 0; i < c.hides; ++i) call("MNUHIDCURS");
    EXPECT_EQ(s.host.cursor_setting(), 0);
    call("MNURSTCURS");
    EXPECT_EQ(s.host.cursor_setting(), c.after) << c.hides;
  }
}

// Cells that a window, its shadow or an item text would put off the screen
// are dropped: nothing wraps onto the next row and nothing lands after the page.
TEST_F(MenuScreen, NothingIsWrittenOffTheScreen) {
  const uint32_t after_page = linear(kColourTextSeg, 4000);
  for (uint32_t i = 0; i < 400; ++i) mem().write_linear(after_page + i, 0xAA);
  MenuDef m = window(70, 20, 79, 24, {item("Lagerbestand-Liste", 1, 3)}, 1);
  m.shadow = 1;
  m.title = "Weinkeller-Verwaltung";
  show(m);
  for (uint32_t i = 0; i < 400; ++i) ASSERT_EQ(mem().read_linear(after_page + i), 0xAA) << i;
  // The shadow's columns 80 and 81 would be columns 0 and 1 of the next row.
  for (int row : {21, 23, 24}) expect_cells(row, 0, "..", kBack);
  // An item text runs on in memory order...
  expect_cells(21, 73, "Lagerbe", kSelected);
  expect_cells(22, 0, "stand-Liste", kSelected);
  // ... and stops at the page's end.
  MenuDef last = window(70, 24, 79, 24, {item("Lagerbestand-Liste", 1, 1)});
  last.frame_style = 10;
  show(last);
  expect_cells(24, 70, "Lagerbesta", kSelected);
  // The space before a framed item's text is a cell of its own: it stays
  // when the text would start past the row, and is not moved by it.
  fill_screen('.', kBack);
  show(window(78, 3, 79, 6, {item("Ab", 1, 1)}));
  expect_cells(4, 79, " ", kSelected);
  expect_cells(5, 0, "..", kBack);
  show(window(77, 8, 79, 11, {item("Ab", 1, 1)}));
  expect_cells(9, 78, " A", kSelected);
  expect_cells(10, 0, "b", kSelected);

  // A window turned inside out and one far off the screen.
  fill_screen('.', kBack);
  show(window(30, 10, 20, 5, {item("Neu", 1, 1)}));
  show(window(200, 200, 250, 250, {item("Neu", 1, 1)}));
  for (uint32_t i = 0; i < 400; ++i) ASSERT_EQ(mem().read_linear(after_page + i), 0xAA) << i;
}

TEST_F(MenuScreen, NothingIsWrittenBeforeTheEngineKnowsItsVideoSegment) {
  Value menus = menu_array({desc(window(0, 0, 19, 9, {item("Neu", 1, 1)}))});
  const std::string ivt(reinterpret_cast<const char*>(mem().data()), 4000);
  EXPECT_TRUE(call("MNUPUSH", {menus}).log);  // before any MNUINIT
  call("MNUDRAWWIN");
  call("MNUDRAWMNU");
  call("MNURESTWIN", {S("\x00\x00\x05\x05" + std::string(50, 'x'))});
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(mem().data()), 4000), ivt);
  EXPECT_EQ(ch(0, 0), '.');
}

TEST_F(MenuScreen, DrawingLeavesTheMouseAloneWhileTheMenuMouseFlagIsClear) {
  mouse_ready();
  DriverCallLog log(s.machine);
  Value menus = show(window(10, 5, 19, 9, {item("Neu", 1, 1)}));
  Value buf = S(std::string(200, ' '));
  call("MNUSAVEWIN", {buf});
  call("MNURESTWIN", {buf});
  EXPECT_TRUE(log.calls.empty());
}

TEST_F(MenuScreen, PointerIsHiddenOnlyWhileTheEngineWrites) {
  mouse_ready(6, 12);          // inside the window, over an item
  EXPECT_EQ(at(6, 12), 0x4F);  // the pointer's look
  Value menus = menu_array({desc(window(10, 5, 19, 9, {item("Neu", 1, 1)}))});
  open(menus);
  call("MNUCHKMOUS");
  DriverCallLog log(s.machine);
  for (const char* fn : {"MNUDRAWWIN", "MNUDRAWMNU"}) {
    call(fn);
    EXPECT_EQ(log.functions(), (std::vector<uint16_t>{2, 1})) << fn;
    EXPECT_TRUE(pointer_shown());
    EXPECT_EQ(mouse_flags().pointer_visible, 1);
    EXPECT_EQ(engine().mouse_hidden_by_engine, 0);
    log.calls.clear();
  }
  // Once the pointer moves away, the cell under it is the new output.
  mouse_to(0, 0);
  expect_cells(6, 11, " Neu    ", kSelected);

  // A hidden pointer is left hidden, and not shown again afterwards.
  call("HIDEMOUSE");
  log.calls.clear();
  call("MNUDRAWWIN");
  EXPECT_TRUE(log.calls.empty());
  EXPECT_FALSE(pointer_shown());
  // A menu without items draws no items and does not touch the mouse.
  call("SHOWMOUSE");
  Value empty = menu_array({desc(window(10, 5, 19, 9))});
  open(empty);
  log.calls.clear();
  call("MNUDRAWMNU");
  EXPECT_TRUE(log.calls.empty());
}

// What the hiding prevents: output written under a visible pointer is lost
// when the driver later puts back the cell it saved.
TEST_F(MenuScreen, WritingUnderAVisiblePointerLosesTheCell) {
  mouse_ready(6, 12);
  Value menus = menu_array({desc(window(10, 5, 19, 9, {item("Neu", 1, 1)}))});
  open(menus);  // menu mouse flag clear: the engine writes under the pointer
  call("MNUDRAWWIN");
  call("MNUDRAWMNU");
  mouse_to(0, 0);
  expect_cells(6, 12, ".", kBack);  // the stale cell came back
}

// The frame and text writers take block paths where they can; whatever the
// window, they must leave exactly the page a cell-by-cell drawing leaves.
struct ReferencePage {
  std::string bytes;
  void cell(int row, int col, uint8_t c, uint8_t a) {
    if (row < 0 || row >= 25 || col < 0 || col >= 80) return;
    const size_t off = static_cast<size_t>(row) * 160 + static_cast<size_t>(col) * 2;
    if (c != 0) bytes[off] = static_cast<char>(c);
    bytes[off + 1] = static_cast<char>(a);
  }
  void fill(int row, int col, int count, uint8_t c, uint8_t a) {
    for (int i = 0; i < count; ++i) cell(row, col + i, c, a);
  }
  void frame(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t style,
             uint8_t shadow, uint8_t fa, uint8_t ia, uint8_t sa) {
    if (style > 10) style = 10;
    const bool framed = style < 10;
    const auto w = static_cast<uint8_t>(framed ? right - left - 1 : right - left + 1);
    const auto h = static_cast<uint8_t>(framed ? bottom - top - 1 : bottom - top + 1);
    const int fc = framed ? left + 1 : left, fr = framed ? top + 1 : top;
    const uint8_t* b = menu::kBoxStyles[framed ? style : 0];
    if (framed) {
      cell(top, left, b[0], fa);
      fill(top, fc, w, b[4], fa);
      cell(top, right, b[1], fa);
    }
    for (int j = 0; j < h; ++j) {
      if (framed) cell(fr + j, left, b[5], fa);
      fill(fr + j, fc, w, ' ', ia);
      if (framed) cell(fr + j, right, b[5], fa);
    }
    if (framed) {
      cell(bottom, left, b[2], fa);
      fill(bottom, fc, w, b[4], fa);
      cell(bottom, right, b[3], fa);
    }
    if (shadow) {
      fill(bottom + 1, left + 2, static_cast<uint8_t>(right - left + 1), 0, sa);
      for (int j = 0; j < static_cast<uint8_t>(bottom - top); ++j) {
        cell(top + 1 + j, right + 1, 0, sa);
        cell(top + 1 + j, right + 2, 0, sa);
      }
    }
  }
  void text(int row, int col, const std::string& t, uint8_t a, unsigned width) {
    if (row < 0 || row >= 25 || col < 0 || col >= 80) return;
    const size_t cells = std::max<size_t>(t.size(), width);
    for (size_t i = 0; i < cells; ++i) {
      const size_t off = static_cast<size_t>(row) * 160 + static_cast<size_t>(col) * 2 + 2 * i;
      if (off >= 4000) return;
      bytes[off] = i < t.size() ? t[i] : ' ';
      bytes[off + 1] = static_cast<char>(a);
    }
  }
  // The attribute of cell index of a text run from (row, col), in memory order.
  void mark(int row, int col, int index, uint8_t a) {
    if (row < 0 || row >= 25 || col < 0 || col >= 80) return;
    const size_t off = static_cast<size_t>(row) * 160 + static_cast<size_t>(col + index) * 2;
    if (off < 4000) bytes[off + 1] = static_cast<char>(a);
  }
  // A menu's window and title as MNUDRAWWIN leaves them, with the attribute
  // set s.
  void window(const MenuDef& m, const menu::MenuAttributes& s) {
    frame(m.left, m.top, m.right, m.bottom, m.frame_style, m.shadow, s[0], s[2], s[7]);
    if (m.frame_style >= 10 || m.title.empty()) return;
    const auto len = static_cast<uint8_t>(m.title.size());
    const auto col =
        static_cast<uint8_t>(m.left + (static_cast<uint8_t>(m.right - m.left + 1 - len) >> 1));
    text(m.top, col, m.title, s[1], 0);
  }
  // Its items, as MNUDRAWMNU writes them over the window.
  void items(const MenuDef& m, const menu::MenuAttributes& s) {
    const bool framed = m.frame_style < 10;
    for (size_t i = 0; i < m.items.size(); ++i) {
      const MenuItemDef& it = m.items[i];
      const bool current = i + 1 == m.current, disabled = it.state == 2;
      const uint8_t a = current ? s[3] : disabled ? s[6] : s[2];
      int row = 0, col = 0;
      if (m.orientation != 0) {
        row = framed ? m.top + 1 : m.top;
        col = (framed ? m.left + 1 : m.left) + it.position - 1;
        text(row, col, it.text, a, 0);
      } else if (framed) {
        row = m.top + it.position;
        col = m.left + 2;
        cell(row, m.left + 1, ' ', a);
        text(row, col, it.text, a, static_cast<uint8_t>(m.right - m.left - 2));
      } else {
        row = m.top + it.position - 1;
        col = m.left;
        text(row, col, it.text, a, static_cast<uint8_t>(m.right - m.left + 1));
      }
      if (!current && !disabled && it.hotkey >= 1 && it.hotkey <= it.text.size())
        mark(row, col, it.hotkey - 1, s[4]);
    }
  }
};

TEST_F(MenuScreen, BlockWritesLeaveWhatCellByCellWritesLeave) {
  call("MNUINIT");
  std::mt19937 rng(1234);
  auto byte = [&](int lo, int hi) {
    return static_cast<uint8_t>(lo + static_cast<int>(rng() % static_cast<unsigned>(hi - lo + 1)));
  };
  for (int n = 0; n < 3000; ++n) {
    // Mostly windows on the screen, some reaching past its edges or turned
    // inside out, with coordinates near the edges often.
    static const uint8_t kEdges[] = {0, 1, 2, 23, 24, 25, 26, 77, 78, 79, 80, 81, 254, 255};
    auto wild_byte = [&] { return rng() % 2 ? kEdges[rng() % sizeof kEdges] : byte(0, 255); };
    const bool wild = n % 4 == 0;
    const uint8_t left = wild ? wild_byte() : byte(0, 79);
    const uint8_t right = wild ? wild_byte() : byte(left, 79);
    const uint8_t top = wild ? wild_byte() : byte(0, 24);
    const uint8_t bottom = wild ? wild_byte() : byte(top, 24);
    const uint8_t style = byte(0, 12), shadow = byte(0, 1);
    fill_screen(static_cast<uint8_t>('a' + n % 26), static_cast<uint8_t>(n));
    ReferencePage ref{page()};
    menu::draw_frame(left, top, right, bottom, style, shadow, 0x1F, 0x17, 0x08);
    ref.frame(left, top, right, bottom, style, shadow, 0x1F, 0x17, 0x08);
    ASSERT_EQ(page(), ref.bytes) << int(left) << "," << int(top) << "-" << int(right) << ","
                                 << int(bottom) << " style " << int(style);
    std::string t;
    for (uint8_t k = byte(0, 90); k > 0; --k) t += static_cast<char>(byte(1, 255));
    const int row = byte(0, 26) - 1, col = byte(0, 81) - 1;
    const unsigned width = byte(0, 200);
    menu::screen_put_text(row, col, reinterpret_cast<const uint8_t*>(t.data()),
                          static_cast<unsigned>(t.size()), 0x2E, width);
    ref.text(row, col, t, 0x2E, width);
    ASSERT_EQ(page(), ref.bytes) << "text at " << row << "," << col << " width " << width;
  }
}

// Whole menus through MNUDRAWWIN and MNUDRAWMNU, the window composed a row
// at a time and each item in one block, against the same menus drawn cell by
// cell: after the window alone and after the items.
TEST_F(MenuScreen, ComposedMenusMatchCellByCellDrawing) {
  auto items = [](int n, int first_position, int step) {
    std::vector<MenuItemDef> v;
    for (int i = 0; i < n; ++i) {
      // Texts of 1 to 30 characters, no two cells alike; hot keys at the
      // first, a middle and the last character, and outside the text; every
      // state.
      const int len = 1 + i * 7 % 30;
      std::string t;
      for (int j = 0; j < len; ++j) t += static_cast<char>('A' + (i + j) % 58);
      const int hot = i % 4 == 0 ? 1 : i % 4 == 1 ? (len + 1) / 2 : i % 4 == 2 ? len : 0;
      const int state = i % 3 == 1 ? 2 : i % 5 == 3 ? 0 : 1;
      v.push_back(item(t, 1, static_cast<uint8_t>(first_position + step * i),
                       static_cast<uint8_t>(hot), 0, static_cast<uint8_t>(state)));
    }
    return v;
  };
  auto menu = [&](uint8_t l, uint8_t t, uint8_t r, uint8_t b, uint8_t style, uint8_t shadow,
                  std::vector<MenuItemDef> its, std::string title, uint8_t current = 1,
                  uint8_t orientation = 0) {
    MenuDef m = window(l, t, r, b, std::move(its), orientation);
    m.frame_style = style;
    m.shadow = shadow;
    m.title = std::move(title);
    m.current = current;
    return m;
  };
  const struct {
    const char* what;
    MenuDef m;
    bool mode7;
  } cases[] = {
      {"full screen", menu(0, 0, 77, 22, 1, 1, items(20, 1, 1), "Bestand", 3), false},
      {"full screen, mode 7", menu(0, 0, 77, 22, 1, 1, items(20, 1, 1), "Bestand", 3), true},
      {"whole page, shadow off it", menu(0, 0, 79, 24, 2, 1, items(23, 1, 1), "Keller", 2), false},
      {"bottom right corner", menu(70, 20, 79, 24, 0, 1, items(3, 1, 1), "Keller"), false},
      {"title wider than the window",
       menu(60, 2, 69, 8, 4, 1, items(5, 1, 1), "Weinkeller-Verwaltung"), false},
      {"title as wide as the window", menu(5, 5, 10, 9, 3, 0, items(2, 1, 1), "Lager"), false},
      {"shadow one column off", menu(40, 3, 78, 12, 5, 1, items(8, 1, 1), "Liste", 8), true},
      {"shadow below the page", menu(10, 18, 40, 24, 9, 1, items(5, 1, 1), "Ende", 2), false},
      {"unframed, shadow", menu(10, 5, 30, 12, 10, 1, items(8, 1, 1), "Wein", 4), false},
      {"unframed at the page's end", menu(60, 20, 79, 24, 11, 0, items(5, 1, 1), ""), false},
      {"texts past the frame", menu(74, 4, 76, 9, 6, 1, items(4, 1, 1), "Wein"), false},
      {"narrowest framed", menu(0, 0, 1, 1, 7, 1, {}, "W"), false},
      {"horizontal", menu(0, 0, 79, 2, 0, 1, items(6, 1, 13), "Haupt", 2, 1), false},
      {"horizontal, unframed", menu(0, 24, 79, 24, 10, 0, items(6, 2, 13), "", 6, 1), true},
      {"turned inside out", menu(30, 10, 20, 5, 0, 1, items(3, 1, 1), "Wein"), false},
  };
  for (const auto& c : cases) {
    mem().write8(kBiosDataSeg, kBdaVideoMode, c.mode7 ? 7 : 3);
    const uint16_t seg = c.mode7 ? kMonoTextSeg : kColourTextSeg;
    uint8_t* p = mem().writable(linear(seg, 0), 4000);
    for (int i = 0; i < 4000; ++i) p[i] = static_cast<uint8_t>(i * 37 + 11);
    ReferencePage ref{std::string(p, p + 4000)};
    open(menu_array({desc(c.m)}));
    ASSERT_EQ(engine().video_seg, seg) << c.what;
    const menu::MenuAttributes& set = c.mode7 ? kMonos : kColours;
    call("MNUDRAWWIN");
    ref.window(c.m, set);
    EXPECT_EQ(std::string(p, p + 4000), ref.bytes) << c.what << ": the window";
    call("MNUDRAWMNU");
    ref.items(c.m, set);
    EXPECT_EQ(std::string(p, p + 4000), ref.bytes) << c.what << ": the items";
  }
}

}  // namespace
}  // namespace kelter::testing
