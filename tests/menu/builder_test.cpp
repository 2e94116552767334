// The application's descriptor builder: exact bytes, the way back, and what
// the decoder says about bytes that are not a whole descriptor.
#include "menu/builder.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace kelter::menu {
namespace {

// Other tests cut the built bytes at fixed offsets, so changing an item text or the title shifts
// them: the header takes 26 bytes, item 1 starts at 26 with 7 + 3 bytes, item 2 at 36 with 7 + 4,
// the title at 47 with 1 + 4, 52 in all.
MenuDef sample() {
  MenuDef m;
  m.left = 10;
  m.top = 5;
  m.right = 19;
  m.bottom = 9;
  m.orientation = 1;
  m.frame_style = 2;
  m.shadow = 1;
  m.colour = {0x1F, 0x1E, 0x17, 0x71, 0x1C, 0x1A, 0x18, 0xFF};
  m.mono = {0x0F, 0x09, 0x07, 0x70, 0x01, 0x03, 0x02, 0x00};
  m.parent = 3;
  m.current = 2;
  // The submenu comes last here but right after the length in the record, where the key is last,
  // low byte first: 300 is 012Ch, stored as 2C 01.
  m.items = {MenuItemDef{"Neu", 0x8105, 1, 1, 1, 0}, MenuItemDef{"Ende", 300, 5, 2, 2, 4}};
  m.title = "Wein";
  return m;
}

TEST(MenuBuilder, BuildsTheExactBytes) {
  using namespace std::string_literals;
  // The s suffix keeps the zero bytes, at which a plain C string would end. "Ende" is a literal of
  // its own because its E would otherwise be read as another hex digit of \x01.
  const std::string expected =
      "\x0B\x06\x14\x0A\x02\x03\x02"      // window, orientation, frame, shadow: + 1
      "\x20\x1F\x18\x72\x1D\x1B\x19\x00"  // colour set + 1 (FFh wraps to 00h)
      "\x10\x0A\x08\x71\x02\x04\x03\x01"  // mono set + 1
      "\x04\x03\x02"                      // parent + 1, count + 1, current as is
      "\x0A\x00\x01\x01\x01\x05\x81Neu"   // length, submenu, pos, hot, state, key
      "\x0B\x04\x05\x02\x02\x2C\x01"
      "Ende"
      "\x05Wein"s;
  EXPECT_EQ(build_menu(sample()), expected);
}

TEST(MenuBuilder, DecodesWhatItBuilt) {
  const MenuDef m = sample();
  const DecodedMenu d = decode_menu(build_menu(m));
  EXPECT_EQ(d.problem, "");
  EXPECT_EQ(d.item_count, 2u);
  EXPECT_EQ(d.trailing, 0u);
  EXPECT_TRUE(d.menu == m);

  // Without items or title, 26 header bytes and a title length byte of 1 remain.
  MenuDef empty;
  EXPECT_EQ(build_menu(empty).size(), 27u);
  EXPECT_TRUE(decode_menu(build_menu(empty)).menu == empty);
}

TEST(MenuBuilder, RefusesWhatTheLayoutCannotHold) {
  MenuDef m;
  m.items = {MenuItemDef{"", 1}};
  EXPECT_THROW(build_menu(m), std::invalid_argument);
  m.items = {MenuItemDef{std::string(249, 'x'), 1}};
  EXPECT_THROW(build_menu(m), std::invalid_argument);
  // The longest text that fits: 7 field bytes + 248 = 255, the most a length byte holds; 249 would
  // need 256.
  m.items = {MenuItemDef{std::string(248, 'x'), 1}};
  EXPECT_EQ(build_menu(m).size(), 26u + 255 + 1);
  m.items.clear();
  m.title = std::string(256, 't');
  EXPECT_THROW(build_menu(m), std::invalid_argument);
}

TEST(MenuBuilder, NamesWhatIsMissing) {
  const std::string b = build_menu(sample());
  const struct {
    std::string bytes;
    std::string problem;
    // Items decoded whole before the problem; they are kept although decoding stops there.
    size_t items;
  } cases[] = {
      {b.substr(0, 20), "header cut short at 20 bytes", 0},
      {b.substr(0, 30), "item 1 at offset 26 cut short", 0},
      {b.substr(0, 36), "item 2 at offset 36 cut short", 1},
      {b.substr(0, 47), "title record missing at offset 47", 2},
      {b.substr(0, 50), "title cut short at offset 47", 2},
      {std::string(b).replace(36, 1, "\x03"), "item 2 at offset 36 too short", 1},
  };
  for (const auto& c : cases) {
    const DecodedMenu d = decode_menu(c.bytes);
    EXPECT_EQ(d.problem, c.problem);
    EXPECT_EQ(d.menu.items.size(), c.items) << c.problem;
  }
  // Bytes after the title are counted.
  EXPECT_EQ(decode_menu(b + "xy").trailing, 2u);
}

TEST(MenuBuilder, DescribesForPeople) {
  EXPECT_EQ(describe_menu(build_menu(sample())),
            "left=10 top=5 right=19 bottom=9 orientation=1 frame=2 shadow=1 parent=3 items=2 "
            "current=2\n"
            "colour=1F 1E 17 71 1C 1A 18 FF\n"
            "mono=0F 09 07 70 01 03 02 00\n"
            "item 1: key=33029 submenu=0 pos=1 hot=1 state=1 text=\"Neu\"\n"
            "item 2: key=300 submenu=4 pos=5 hot=2 state=2 text=\"Ende\"\n"
            "title=\"Wein\"\n");
  // Item 2 needs bytes 36 to 46 and only four are left. The header line still gives its count of
  // 2, and the problem line replaces the remaining item and the title.
  EXPECT_EQ(describe_menu(build_menu(sample()).substr(0, 40)),
            "left=10 top=5 right=19 bottom=9 orientation=1 frame=2 shadow=1 parent=3 items=2 "
            "current=2\n"
            "colour=1F 1E 17 71 1C 1A 18 FF\n"
            "mono=0F 09 07 70 01 03 02 00\n"
            "item 1: key=33029 submenu=0 pos=1 hot=1 state=1 text=\"Neu\"\n"
            "problem: item 2 at offset 36 cut short\n");
}

}  // namespace
}  // namespace kelter::menu
