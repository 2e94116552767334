// Descriptors and the engine state: MNUINIT and the video segment, MNUCLOSE,
// MNUACTIVE, MNUASCPOS, loading and walking descriptors, short descriptors.
#include "menu/descriptor.hpp"

#include <gtest/gtest.h>

#include "menu_fixture.hpp"

namespace kelter::testing {
namespace {

using namespace platform;
using menu::Descriptor;

class MenuDescriptor : public MenuTest {};

TEST_F(MenuDescriptor, InitSetsTheModesAndLeavesTheRest) {
  menu::MenuState& st = engine();
  EXPECT_EQ(st.redraw_level, 1);  // the one field not 0 at program start
  EXPECT_EQ(st.esc_mode, 0);
  EXPECT_FALSE(call("MNUACTIVE").log);

  auto store = std::make_shared<host::TextStore>("x");
  st.menu_mouse = 1;
  st.exit_keys[0] = 27;
  st.exit_key_count = 1;
  st.stack = {1, 3, 0, 0, 0, 0, 0, 0};
  st.depth = 2;
  st.last_horizontal = 1;
  st.redraw_level = 9;
  st.current = store;
  st.loaded = 1;
  st.header = menu::HeaderCopy{1, 2, 3, 4, 5, 6, 7};
  st.attr.fill(0x55);
  st.item_count = 4;

  for (int round = 0; round < 2; ++round) {  // a second MNUINIT changes nothing further
    Value r = call("MNUINIT");
    EXPECT_EQ(r.kind, Value::Kind::Logical);
    EXPECT_FALSE(r.log);
    EXPECT_EQ(st.active, 1);
    EXPECT_EQ(st.depth, 0);
    EXPECT_EQ(st.last_horizontal, 0);
    EXPECT_EQ(st.esc_mode, 1);
    EXPECT_EQ(st.mouse_mode, 1);
    EXPECT_EQ(st.redraw_level, 1);
    EXPECT_EQ(st.exit_key_count, 0);
    EXPECT_EQ(st.video_seg, kColourTextSeg);
    EXPECT_EQ(st.mono, 0);
    EXPECT_EQ(st.header.left + st.header.top + st.header.right + st.header.bottom +
                  st.header.orientation + st.header.frame_style + st.header.shadow,
              0);
    for (uint8_t a : st.attr) EXPECT_EQ(a, 0);
    EXPECT_EQ(st.item_count, 0);
    EXPECT_EQ(st.loaded, 0);
    // Left as they were.
    EXPECT_EQ(st.menu_mouse, 1);
    EXPECT_EQ(st.exit_keys[0], 27);
    EXPECT_EQ(st.stack[1], 3);
    EXPECT_EQ(st.current, store);
  }
  EXPECT_TRUE(call("MNUACTIVE").log);
}

TEST_F(MenuDescriptor, VideoSegmentFromModeAndActivePage) {
  const struct {
    uint8_t mode;
    uint16_t page_start;
    uint16_t seg;
    uint8_t mono;
  } cases[] = {
      {3, 0x0000, 0xB800, 0},
      {7, 0x0000, 0xB000, 1},
      {3, 0x1000, 0xB900, 0},
      {7, 0x1000, 0xB100, 0},  // page 1 of mode 7 is not B000h: the colour set
      {2, 0x0FA0, 0xB8FA, 0},
      // The last start whose page fits the text memory, and starts past it:
      // the first page then.
      {3, 0x7060, 0xBF06, 0},
      {3, 0x7070, 0xB800, 0},
      {7, 0xFFFF, 0xB000, 1},
  };
  for (const auto& c : cases) {
    mem().write8(kBiosDataSeg, kBdaVideoMode, c.mode);
    mem().write16(kBiosDataSeg, kBdaPageStart, c.page_start);
    call("MNUINIT");
    EXPECT_EQ(engine().video_seg, c.seg) << int{c.mode} << " " << c.page_start;
    EXPECT_EQ(engine().mono, c.mono) << int{c.mode} << " " << c.page_start;
  }
}

TEST_F(MenuDescriptor, CloseClearsOnlyTheActiveFlag) {
  call("MNUINIT");
  engine().depth = 3;
  EXPECT_FALSE(call("MNUCLOSE").log);
  EXPECT_FALSE(call("MNUACTIVE").log);
  EXPECT_EQ(engine().depth, 3);
  EXPECT_EQ(engine().esc_mode, 1);
}

TEST_F(MenuDescriptor, AscposReadsOneByte) {
  const struct {
    std::vector<Value> args;
    double result;
  } cases[] = {
      {{S("ABC"), N(2)}, 66},    {{S("ABC"), N(0)}, 0}, {{S("ABC"), N(4)}, 0},
      {{S("ABC"), N(-1)}, 0},    {{S("ABC")}, 0},       {{S("ABC"), N(65537)}, 65},
      {{S("\xE1"), N(1)}, 0xE1}, {{N(5), N(1)}, 0},     {{S("ABC"), N(1), N(1)}, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(call("MNUASCPOS", c.args).num, c.result);
}

TEST_F(MenuDescriptor, LoadDecrementsInEightBitsAndPicksTheSet) {
  MenuDef m = window(10, 5, 19, 9, {item("Neu", 1, 1)});
  m.orientation = 1;
  m.frame_style = 4;
  m.shadow = 1;
  m.colour[0] = 0x00;  // stored as 1
  m.colour[1] = 0xFF;  // stored as 0
  Value d = desc(m);
  EXPECT_EQ(byte(d, 7), 1);
  EXPECT_EQ(byte(d, 8), 0);

  menu::menu_load(d.text);
  const menu::MenuState& st = engine();
  EXPECT_EQ(st.loaded, 1);
  EXPECT_EQ(st.header.left, 10);
  EXPECT_EQ(st.header.top, 5);
  EXPECT_EQ(st.header.right, 19);
  EXPECT_EQ(st.header.bottom, 9);
  EXPECT_EQ(st.header.orientation, 1);
  EXPECT_EQ(st.header.frame_style, 4);
  EXPECT_EQ(st.header.shadow, 1);
  EXPECT_EQ(st.attr[0], 0x00);
  EXPECT_EQ(st.attr[1], 0xFF);
  EXPECT_EQ(st.attr[2], kColours[2]);
  EXPECT_EQ(st.item_count, 1);

  engine().mono = 1;  // counts from the next load on
  EXPECT_EQ(st.attr[3], kColours[3]);
  menu::menu_load(d.text);
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(st.attr[i], kMonos[i]) << i;
}

TEST_F(MenuDescriptor, ItemsAreWalkedByTheirLengthBytes) {
  Value none = desc(window(0, 0, 9, 4));
  Descriptor d0 = menu::descriptor_of(none.text);
  EXPECT_EQ(byte(none, 24), 1);
  EXPECT_EQ(menu::menu_item_at(d0, 1), 26u);  // no items: the title record follows the header
  EXPECT_EQ(menu::menu_title(d0, 0).length, 0);
  EXPECT_EQ(none.text->length(), 27u);  // a title length of 1 may end the descriptor

  MenuDef m =
      window(0, 0, 20, 6,
             {item("Neu", 11, 1), item("Bestand", 12, 2, 1, 3), item("Ende", 0x8005, 3, 1, 254)});
  m.title = "Wein";
  Value v = desc(m);
  Descriptor d = menu::descriptor_of(v.text);
  EXPECT_EQ(menu::menu_item_at(d, 2), 26u + 10);
  EXPECT_EQ(menu::menu_item_at(d, 3), 26u + 10 + 14);
  const menu::Item it = menu::menu_item(d, 2);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(it.text), it.text_length), "Bestand");
  EXPECT_EQ(it.submenu, 3);
  const menu::Title t = menu::menu_title(d, 3);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(t.text), t.length), "Wein");

  EXPECT_EQ(menu::menu_find_item_by_key(d, 12), 2u);
  EXPECT_EQ(menu::menu_find_item_by_key(d, 5), 3u);  // stored 8005h: bit 15 is ignored
  EXPECT_EQ(menu::menu_find_item_by_key(d, 0x8005), 0u);
  EXPECT_EQ(menu::menu_find_item_by_key(d, 13), 0u);
  EXPECT_EQ(menu::menu_find_item_by_key(d0, 0), 0u);
  EXPECT_EQ(menu::menu_find_item_by_submenu(d, 3), 2u);
  EXPECT_EQ(menu::menu_find_item_by_submenu(d, 0), 1u);
  EXPECT_EQ(menu::menu_find_item_by_submenu(d, 4), 0u);

  menu::menu_load(v.text);
  const struct {
    uint8_t current;
    uint8_t submenu;
  } cases[] = {{1, 0}, {2, 3}, {3, 0}, {0, 0}, {4, 0}};
  for (const auto& c : cases) {
    v.text->bytes[25] = c.current;
    EXPECT_EQ(menu::menu_current_submenu(), c.submenu) << int{c.current};
  }
}

// Descriptors that end too early or hold impossible record lengths: every
// read stays inside the bytes (the sanitizer build checks it) and whatever
// is missing counts as absent.
TEST_F(MenuDescriptor, ShortAndMalformedDescriptorsReadAsAbsent) {
  MenuDef m = window(0, 0, 20, 6, {item("Neu", 11, 1), item("Bestand", 12, 2, 1, 3)});
  m.title = "Wein";
  const std::string whole = menu::build_menu(m);

  // Header cut short: nothing is loaded.
  auto header_only = std::make_shared<host::TextStore>(whole.substr(0, 25));
  menu::menu_load(header_only);
  EXPECT_EQ(engine().loaded, 0);
  EXPECT_EQ(engine().item_count, 0);
  EXPECT_EQ(menu::current_descriptor().bytes, nullptr);

  // The second record and the title cut off.
  auto cut = std::make_shared<host::TextStore>(whole.substr(0, 26 + 10 + 5));
  Descriptor d = menu::descriptor_of(cut);
  EXPECT_TRUE(menu::menu_item(d, 1).present());
  EXPECT_FALSE(menu::menu_item(d, 2).present());
  EXPECT_EQ(menu::menu_title(d, 2).length, 0);
  EXPECT_EQ(menu::menu_find_item_by_key(d, 12), 0u);

  // A record length below the seven field bytes ends the walk.
  std::string bad = whole;
  bad[26] = 3;
  auto short_rec = std::make_shared<host::TextStore>(bad);
  d = menu::descriptor_of(short_rec);
  EXPECT_FALSE(menu::menu_item(d, 1).present());
  EXPECT_FALSE(menu::menu_item(d, 2).present());
  EXPECT_EQ(menu::menu_find_item_by_submenu(d, 3), 0u);

  // A record length of 0 (the walk would not move) and a title longer than
  // what is left.
  bad = whole;
  bad[26] = 0;
  auto zero_rec = std::make_shared<host::TextStore>(bad);
  d = menu::descriptor_of(zero_rec);
  EXPECT_FALSE(menu::menu_item(d, 1).present());
  bad = whole;
  bad[26 + 10 + 14] = 9;  // title of 8 characters, 4 present
  auto long_title = std::make_shared<host::TextStore>(bad);
  EXPECT_EQ(menu::menu_title(menu::descriptor_of(long_title), 2).length, 0);
  bad[26 + 10 + 14] = 0;  // 8-bit: a title of 255 characters
  auto wrapped = std::make_shared<host::TextStore>(bad);
  EXPECT_EQ(menu::menu_title(menu::descriptor_of(wrapped), 2).length, 0);

  // A loaded descriptor whose current item lies past the count names none.
  auto loaded = std::make_shared<host::TextStore>(whole);
  menu::menu_load(loaded);
  loaded->bytes[25] = 3;  // the title record
  EXPECT_FALSE(menu::current_item(3).present());
  EXPECT_EQ(menu::menu_current_submenu(), 0);
}

}  // namespace
}  // namespace kelter::testing
