// Selection and matching: the bar over enabled items with wrap-around, hot
// keys and their case folding, mouse hits in horizontal and vertical menus
// and in the parent menu, MNUSELECT along the menu tree, MNUDISABLE, and
// malformed descriptors.
#include "menu/select.hpp"

#include <gtest/gtest.h>

#include "menu/descriptor.hpp"
#include "menu_fixture.hpp"

namespace kelter::testing {
namespace {

constexpr uint8_t kSelected = kColours[3];

class MenuSelect : public MenuTest {
 protected:
  // A vertical framed menu of four items from (10, 5) to (30, 10), item 3
  // disabled, the bar on item 2.
  Value four_items() {
    MenuDef m = window(10, 5, 30, 10,
                       {item("Neu", 1, 1), item("Laden", 2, 2), item("Sichern", 3, 3, 1, 0, 2),
                        item("Ende", 4, 4)});
    m.current = 2;
    return menu_array({desc(m)});
  }
  void bar(const char* fn, const Value& menus, uint8_t expected) {
    call(fn);
    EXPECT_EQ(current_item(menus.array->at(0)), expected) << fn;
  }
  static uint8_t item_state(const Value& d, unsigned n) {
    return byte(d, menu::menu_item_at(menu::descriptor_of(d.text), n) + 4);
  }
  // The mouse on a cell, then MNUMSMATCH.
  bool hit(int row, int col) {
    mouse_to(row, col);
    return call("MNUMSMATCH").log;
  }
  void use_mouse() {
    mouse_ready();
    call("MNUCHKMOUS");
  }
};

TEST_F(MenuSelect, BarSkipsDisabledItemsAndWraps) {
  Value menus = four_items();
  open(menus);
  bar("MNUINCBAR", menus, 4);
  bar("MNUINCBAR", menus, 1);
  bar("MNUDECBAR", menus, 4);
  bar("MNUDECBAR", menus, 2);
  EXPECT_EQ(call("MNUGETKEY").num, 2);
  EXPECT_FALSE(call("MNUISHORIZ").log);
}

TEST_F(MenuSelect, BarStaysWhereNoItemCanTakeIt) {
  MenuDef all_off = window(0, 0, 20, 5, {item("A", 1, 1, 1, 0, 2), item("B", 2, 2, 1, 0, 2)});
  all_off.current = 2;
  MenuDef none = window(0, 0, 20, 5);
  none.current = 7;
  for (const MenuDef& m : {all_off, none}) {
    Value menus = menu_array({desc(m)});
    open(menus);
    call("MNUINCBAR");
    call("MNUDECBAR");
    EXPECT_EQ(current_item(menus.array->at(0)), m.current);
  }
  // No current menu: after MNUINIT the header copy is gone.
  Value menus = four_items();
  open(menus);
  call("MNUINIT");
  call("MNUINCBAR");
  EXPECT_EQ(current_item(menus.array->at(0)), 2);
  EXPECT_EQ(call("MNUGETKEY").num, 0);
}

TEST_F(MenuSelect, MalformedDescriptorsKeepTheBarOnWholeItems) {
  // The header claims five items; only two records follow, then the bytes end.
  std::string b = menu::build_menu(window(0, 0, 20, 8, {item("A", 1, 1), item("B", 2, 2)}));
  b[24] = 6;
  b.pop_back();  // no title record
  Value menus = menu_array({S(b)});
  open(menus);
  bar("MNUINCBAR", menus, 2);
  bar("MNUINCBAR", menus, 1);  // items 3..5 are not there
  bar("MNUDECBAR", menus, 2);
  // A current-item byte beyond the items: the walk comes back into them.
  menus.array->at(0).text->bytes[25] = 200;
  bar("MNUDECBAR", menus, 2);
  menus.array->at(0).text->bytes[25] = 200;
  bar("MNUINCBAR", menus, 1);
  EXPECT_EQ(call("MNUKEYMTCH", {N('z')}).num, 'z');
  use_mouse();
  EXPECT_FALSE(hit(5, 5));
}

TEST_F(MenuSelect, KeyMatchFoldsLettersAndUmlautsOnly) {
  const struct {
    const char* text;
    int key;
    bool matches;
  } cases[] = {
      {"Alt", 'a', true},
      {"alt", 'a', true},
      {"alt", 'A', true},
      {"\x9A"
       "ber",
       0x81, true},  // ü typed, Ü in the text
      {"\x8E"
       "nd",
       0x84, true},
      {"\x99"
       "l",
       0x94, true},
      {"\xE1"
       "x",
       0xE1, true},         // ß matches itself
      {"Sx", 0xE1, false},  // and nothing else
      {"\x90"
       "x",
       0x82, false},  // é does not fold to É
      {"\r", 13, true},
      {"x", 300, false},
      {"x", -1, false},
      {"x", 13, false},
  };
  for (const auto& c : cases) {
    MenuDef m = window(0, 0, 20, 5, {item("Erste", 1, 1), item(c.text, 2, 2)});
    Value menus = menu_array({desc(m)});
    open(menus);
    const double r = call("MNUKEYMTCH", {N(c.key)}).num;
    EXPECT_EQ(r, c.matches ? 13 : c.key) << c.text << " " << c.key;
    EXPECT_EQ(current_item(menus.array->at(0)), c.matches ? 2 : 1) << c.text << " " << c.key;
  }
  EXPECT_EQ(menu::hotkey_upcase(0x9A), 0x9A);
  EXPECT_EQ(menu::hotkey_upcase('{'), '{');
}

TEST_F(MenuSelect, KeyMatchPassesOverStateZeroAndDisabledAndRedraws) {
  fill_screen('.', 0x4E);
  MenuDef m = window(10, 5, 30, 10,
                     {item("Neu", 1, 1, 1, 0, 0), item("Nein", 2, 2, 3, 0, 2),
                      item("Ende", 3, 3, 1), item("neu", 4, 4)});
  Value menus = menu_array({desc(m)});
  open(menus);
  call("MNUDRAWWIN");
  EXPECT_EQ(call("MNUKEYMTCH", {N('n')}).num, 13);  // item 4, not 1 (state 0)
  EXPECT_EQ(current_item(menus.array->at(0)), 4);
  EXPECT_EQ(chars(9, 12, 3), "neu");  // drawn by the match itself
  EXPECT_EQ(at(9, 11), kSelected);
  EXPECT_EQ(call("MNUKEYMTCH", {N('i')}).num, 'i');  // Nein is disabled
  EXPECT_EQ(call("MNUKEYMTCH", {N('E')}).num, 13);
  EXPECT_EQ(current_item(menus.array->at(0)), 3);
  // A wrong argument count gives the last key code back.
  EXPECT_EQ(call("MNUKEYMTCH", {N(1), N(2)}).num, 'E');
  EXPECT_EQ(call("MNUKEYMTCH").num, 'E');
}

TEST_F(MenuSelect, MouseHitsInHorizontalAndVerticalMenus) {
  use_mouse();
  // Framed horizontal menu at (0, 0): item 2 at position 3, text of 7 covers
  // columns 3..9 of row 1.
  MenuDef h = window(0, 0, 40, 2, {item("Datei", 1, 1), item("Bestand", 2, 3)}, 1);
  h.items[0].state = 2;  // disabled: passed over though it overlaps
  Value hm = menu_array({desc(h)});
  open(hm);
  EXPECT_TRUE(call("MNUISHORIZ").log);
  const struct {
    int row, col;
    bool hits;
  } hcases[] = {{1, 9, true},  {1, 3, true},  {1, 10, false},
                {1, 2, false}, {0, 5, false}, {2, 5, false}};
  for (const auto& c : hcases) {
    hm.array->at(0).text->bytes[25] = 1;
    EXPECT_EQ(hit(c.row, c.col), c.hits) << c.row << "," << c.col;
    EXPECT_EQ(current_item(hm.array->at(0)), c.hits ? 2 : 1) << c.row << "," << c.col;
  }
  // Vertical framed menu from column 10 to column 30: the frame columns miss.
  Value vm = four_items();
  open(vm);
  const struct {
    int row, col;
    int item;  // 0: no hit
  } vcases[] = {{6, 11, 1}, {9, 29, 4},  {6, 10, 0}, {6, 30, 0},
                {8, 20, 0}, {10, 20, 0}, {7, 20, 2}};
  for (const auto& c : vcases) {
    vm.array->at(0).text->bytes[25] = 2;
    EXPECT_EQ(hit(c.row, c.col), c.item != 0) << c.row << "," << c.col;
    EXPECT_EQ(current_item(vm.array->at(0)), c.item ? c.item : 2) << c.row << "," << c.col;
  }
  // An unframed vertical menu: its own columns, right one included.
  MenuDef plain = window(10, 5, 30, 10, {item("Neu", 1, 1)});
  plain.frame_style = 10;
  Value pm = menu_array({desc(plain)});
  open(pm);
  EXPECT_TRUE(hit(5, 10));
  EXPECT_TRUE(hit(5, 30));
  EXPECT_FALSE(hit(5, 31));
}

TEST_F(MenuSelect, DiffposComparesTheLastTwoMouseReads) {
  Value menus = four_items();
  open(menus);
  use_mouse();
  hit(6, 11);
  hit(6, 11);
  EXPECT_FALSE(call("MNUDIFFPOS").log);
  hit(7, 11);
  EXPECT_TRUE(call("MNUDIFFPOS").log);
  // A hidden pointer: no match, no read, no change.
  call("HIDEMOUSE");
  EXPECT_FALSE(hit(9, 11));
  EXPECT_TRUE(call("MNUDIFFPOS").log);
  EXPECT_EQ(current_item(menus.array->at(0)), 2);
  // The pointer back on, but MNUCHKMOUS took the engine's mouse use away.
  call("MNUCHKMOUS");
  call("SHOWMOUSE");
  EXPECT_FALSE(hit(9, 11));
}

TEST_F(MenuSelect, ParentMatchNeedsAHorizontalParent) {
  // Root: horizontal bar on row 1; its item 2 opens element 2.
  MenuDef root = window(
      0, 0, 79, 2,
      {item("Datei", 1, 2, 1, 2), item("Bestand", 2, 10, 1, 2), item("Ende", 3, 20, 1, 0, 2)}, 1);
  root.current = 2;
  MenuDef sub = window(10, 3, 30, 8, {item("Neu", 11, 1)});
  sub.parent = 1;
  Value menus = menu_array({desc(root), desc(sub)});
  open(menus);
  use_mouse();
  mouse_to(1, 5);
  EXPECT_FALSE(call("MNUMSPMTCH", {menus}).log);  // depth 1: no parent
  ASSERT_TRUE(call("MNUPUSH", {menus}).log);
  ASSERT_TRUE(call("MNULASTHOR").log);
  const struct {
    int row, col;
    uint8_t item;  // 0: no hit
  } cases[] = {{1, 2, 1},  {1, 6, 1},  {1, 7, 0}, {1, 10, 2},
               {1, 16, 2}, {1, 21, 0}, {2, 3, 0}, {0, 3, 0}};
  for (const auto& c : cases) {
    menus.array->at(0).text->bytes[25] = 2;
    mouse_to(c.row, c.col);
    EXPECT_EQ(call("MNUMSPMTCH", {menus}).log, c.item != 0) << c.col;
    EXPECT_EQ(current_item(menus.array->at(0)), c.item ? c.item : 2) << c.col;
  }
  EXPECT_EQ(current_item(menus.array->at(1)), 1);  // the current menu is untouched
  EXPECT_EQ(engine().item_count, 1);
  call("HIDEMOUSE");
  mouse_to(1, 3);
  EXPECT_FALSE(call("MNUMSPMTCH", {menus}).log);
  EXPECT_EQ(current_item(menus.array->at(0)), 2);
}

// Root (horizontal) -> element 2 -> element 3, whose item has key 77.
Value three_levels() {
  MenuDef root = window(0, 0, 79, 2, {item("Datei", 1, 2), item("Bestand", 2, 10, 1, 2)}, 1);
  MenuDef mid = window(10, 3, 30, 8, {item("Neu", 21, 1), item("Mehr", 22, 2, 1, 3)});
  mid.parent = 1;
  MenuDef leaf = window(31, 4, 50, 9, {item("Eins", 31, 1), item("Zwei", 77, 2)});
  leaf.parent = 2;
  return menu_array({desc(root), desc(mid), desc(leaf)});
}

TEST_F(MenuSelect, SelectSetsThePathUpToTheRoot) {
  Value menus = three_levels();
  call("MNUINIT");
  call("MNUSELECT", {menus, N(77)});
  EXPECT_EQ(current_item(menus.array->at(2)), 2);
  EXPECT_EQ(current_item(menus.array->at(1)), 2);
  EXPECT_EQ(current_item(menus.array->at(0)), 2);
  EXPECT_EQ(call("MNUREDRAW").num, 3);
  // The path now opens straight to the item.
  call("MNUPUSH", {menus});
  call("MNUPUSH", {menus});
  call("MNUPUSH", {menus});
  EXPECT_EQ(call("MNUGETKEY").num, 77);

  Value fresh = three_levels();
  call("MNUSELECT", {fresh, N(1)});  // an item of the root
  EXPECT_EQ(current_item(fresh.array->at(0)), 1);
  EXPECT_EQ(call("MNUREDRAW").num, 1);

  // Refused calls: only the redraw level, set to 1, changes.
  Value other = three_levels();
  for (const std::vector<Value>& args :
       {std::vector<Value>{menu_array({}), N(77)}, {other, N(0)}, {other}, {other, N(-32691)}}) {
    call("MNUSETREDR", {N(9)});
    call("MNUSELECT", args);
    EXPECT_EQ(call("MNUREDRAW").num, 1);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(current_item(other.array->at(i)), 1);
  }
}

TEST_F(MenuSelect, SelectEndsACircularParentChain) {
  // Two menus that name each other as parent and submenu.
  MenuDef a = window(0, 0, 20, 5, {item("A", 1, 1, 1, 2)});
  a.parent = 2;
  MenuDef b = window(0, 0, 20, 5, {item("X", 5, 1), item("B", 2, 2, 1, 1)});
  b.parent = 1;
  Value menus = menu_array({desc(a), desc(b)});
  call("MNUSELECT", {menus, N(5)});
  EXPECT_EQ(current_item(menus.array->at(1)), 2);  // the last write of the circle
  EXPECT_EQ(call("MNUREDRAW").num, 1);
}

TEST_F(MenuSelect, DisableSetsTheStateOfAnyItemButTheCurrentOne) {
  Value menus = four_items();
  open(menus);
  call("MNUDISABLE", {menus, N(2), N(1)});  // the bar's item: nothing changes
  EXPECT_EQ(item_state(menus.array->at(0), 2), 1);
  call("MNUDISABLE", {menus, N(4), N(1)});
  bar("MNUINCBAR", menus, 1);  // passes over 3 and now 4
  call("MNUDISABLE", {menus, N(3), N(0)});
  bar("MNUINCBAR", menus, 2);
  bar("MNUINCBAR", menus, 3);
  use_mouse();
  EXPECT_FALSE(hit(9, 15));                  // item 4 is disabled for the mouse too
  call("MNUDISABLE", {menus, N(4), N(-1)});  // state 0: reached, no hot key
  EXPECT_TRUE(hit(9, 15));
  EXPECT_EQ(call("MNUKEYMTCH", {N('e')}).num, 'e');
  // Refused: wrong count, key 0.
  call("MNUDISABLE", {menus, N(1)});
  call("MNUDISABLE", {menus, N(0), N(1)});
  bar("MNUINCBAR", menus, 1);
}

TEST_F(MenuSelect, ArrayElementsThatAreNoMenusAreSteppedOver) {
  MenuDef m = window(0, 0, 20, 5, {item("Neu", 1, 1), item("Ende", 2, 2)});
  Value menus = menu_array({N(5), S("kurz"), desc(m)});
  call("MNUSELECT", {menus, N(2)});
  EXPECT_EQ(current_item(menus.array->at(2)), 2);
  EXPECT_EQ(call("MNUREDRAW").num, 1);
  call("MNUDISABLE", {menus, N(1), N(1)});
  EXPECT_EQ(item_state(menus.array->at(2), 1), 2);
  EXPECT_EQ(menus.array->at(1).str(), "kurz");

  // A parent element too short for its header matches no mouse position.
  MenuDef root = window(0, 0, 79, 2, {item("Datei", 1, 1, 1, 2)}, 1);
  MenuDef sub = window(0, 3, 20, 6, {item("Neu", 11, 1)});
  Value tree = menu_array({desc(root), desc(sub)});
  open(tree);
  ASSERT_TRUE(call("MNUPUSH", {tree}).log);
  use_mouse();
  mouse_to(1, 1);
  EXPECT_TRUE(call("MNUMSPMTCH", {tree}).log);
  tree.array->at(0) = S(menu::build_menu(root).substr(0, 20));
  EXPECT_FALSE(call("MNUMSPMTCH", {tree}).log);
  EXPECT_FALSE(call("MNUMSPMTCH").log);
}

}  // namespace
}  // namespace kelter::testing
