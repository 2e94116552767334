// The menu stack (MNUPUSH, MNUPOP, MNUSTACKP, MNULASTHOR), the exit-key
// table (MNUADDKEY, MNUCLRKEY, MNUEXITKEY) and the modes.
#include <gtest/gtest.h>

#include "menu/descriptor.hpp"
#include "menu_fixture.hpp"

namespace kelter::testing {
namespace {

// The fixture builds linked menus and reads the engine's stack and exit-key table directly. Stack
// entries and submenu numbers count array elements from 1, so element n is (*menus.array)[n - 1].
class MenuStack : public MenuTest {
 protected:
  // Element i opens element i + 1 from its only item; the last opens nothing.
  Value chain(int n) {
    std::vector<Value> e;
    for (int i = 1; i <= n; ++i) {
      MenuDef m = window(0, 0, 20, 5,
                         {item("Eintrag", static_cast<uint16_t>(i), 1, 1,
                               static_cast<uint8_t>(i < n ? i + 1 : 0))});
      m.parent = static_cast<uint8_t>(i - 1);
      e.push_back(desc(m));
    }
    return menu_array(e);
  }
  // Copies just the first depth entries, so whatever the fixed table holds above the top never
  // enters a comparison.
  std::vector<uint8_t> stack() {
    return {engine().stack.begin(), engine().stack.begin() + engine().depth};
  }
  std::vector<uint16_t> exit_keys() {
    return {engine().exit_keys.begin(), engine().exit_keys.begin() + engine().exit_key_count};
  }
};

// At depth 0 there is no item to follow, so the push loads element 1. Its item would open element
// 2, and the depth of 1 shows that this link was not taken.
TEST_F(MenuStack, PushAtDepthZeroLoadsTheRootWhateverTheState) {
  Value menus = chain(2);
  // Without MNUINIT too: the depth is 0 at program start.
  EXPECT_TRUE(call("MNUPUSH", {menus}).log);
  EXPECT_EQ(call("MNUSTACKP").num, 1);
  EXPECT_FALSE(call("MNULASTHOR").log);
  EXPECT_EQ(engine().current, (*menus.array)[0].text);
  EXPECT_EQ(engine().item_count, 1);
}

TEST_F(MenuStack, PushOpensTheCurrentItemsSubmenuAndPopReturns) {
  MenuDef root = window(0, 0, 79, 2, {item("Datei", 1, 2, 1, 2), item("Lager", 2, 10, 1, 3)}, 1);
  // The bar on item 2 makes the push follow submenu 3, so the stack becomes 1, 3. Taking the first
  // item or simply the next element would give 1, 2.
  root.current = 2;
  Value menus = menu_array({desc(root), desc(window(1, 1, 20, 5, {item("Neu", 11, 1)})),
                            desc(window(9, 1, 30, 5, {item("Liste", 21, 1)}))});
  open(menus);
  EXPECT_TRUE(call("MNUPUSH", {menus}).log);
  EXPECT_EQ(call("MNUSTACKP").num, 2);
  EXPECT_EQ(stack(), (std::vector<uint8_t>{1, 3}));
  EXPECT_TRUE(call("MNULASTHOR").log);
  EXPECT_EQ(engine().current, (*menus.array)[2].text);
  // The header is loaded anew with each change of menu: left is 9 from element 3 here, and right
  // is 79 from the root after the pop.
  EXPECT_EQ(engine().header.left, 9);
  EXPECT_EQ(call("MNUPUSH", {menus}).log, false);  // Liste opens nothing
  EXPECT_EQ(call("MNUSTACKP").num, 2);

  // MNUPOP gives false even though it does pop here, so success has to be read from the depth.
  EXPECT_FALSE(call("MNUPOP", {menus}).log);
  EXPECT_EQ(call("MNUSTACKP").num, 1);
  EXPECT_EQ(engine().current, (*menus.array)[0].text);
  EXPECT_EQ(engine().header.right, 79);
  EXPECT_FALSE(call("MNULASTHOR").log);

  // Depth 1: the root stays loaded; depth 0: nothing happens.
  call("MNUPOP", {menus});
  EXPECT_EQ(call("MNUSTACKP").num, 0);
  EXPECT_EQ(engine().current, (*menus.array)[0].text);
  EXPECT_EQ(engine().loaded, 1);
  call("MNUPOP", {menus});
  EXPECT_EQ(call("MNUSTACKP").num, 0);
  EXPECT_EQ(engine().loaded, 1);
}

TEST_F(MenuStack, PopTakesTheLastHorizontalFlagFromTheMenuBelow) {
  // Root (orientation 3), horizontal element 2, vertical element 5.
  MenuDef root = window(0, 0, 79, 2, {item("Datei", 1, 2, 1, 2)}, 3);
  MenuDef two = window(0, 3, 79, 5, {item("Weine", 2, 2, 1, 5)}, 1);
  // The filler takes place 3, so the path 1, 2, 5, 4 does not rise with the depth. A pop that
  // counted element numbers down instead of reading the stack would load the wrong menu.
  MenuDef five = window(5, 6, 25, 9, {item("Liste", 5, 1, 1, 4)});
  MenuDef four = window(7, 8, 25, 12, {item("Rot", 4, 1)});
  Value filler = desc(window(0, 0, 5, 5));
  Value menus = menu_array({desc(root), desc(two), filler, desc(four), desc(five)});
  open(menus);
  ASSERT_TRUE(call("MNUPUSH", {menus}).log);
  // A push keeps the orientation value of the menu being left, not merely a yes or no: 3 from the
  // root, then 1 from element 2, then 0 from the vertical element 5.
  EXPECT_EQ(engine().last_horizontal, 3);
  ASSERT_TRUE(call("MNUPUSH", {menus}).log);
  EXPECT_EQ(engine().last_horizontal, 1);
  ASSERT_TRUE(call("MNUPUSH", {menus}).log);
  EXPECT_EQ(stack(), (std::vector<uint8_t>{1, 2, 5, 4}));
  EXPECT_EQ(engine().last_horizontal, 0);

  call("MNUPOP", {menus});
  EXPECT_EQ(engine().current, (*menus.array)[4].text);
  EXPECT_EQ(engine().last_horizontal, 1);  // element 2's orientation
  call("MNUPOP", {menus});
  EXPECT_EQ(engine().current, (*menus.array)[1].text);
  EXPECT_EQ(engine().last_horizontal, 3);  // element 1's orientation, read from its bytes
}

TEST_F(MenuStack, EightMenusDeepAtMost) {
  Value menus = chain(9);
  call("MNUINIT");
  for (int i = 1; i <= 8; ++i) EXPECT_TRUE(call("MNUPUSH", {menus}).log) << i;
  // The eighth menu's item does name element 9, which exists, so the refusal that follows comes
  // from the depth limit and not from a missing submenu.
  EXPECT_EQ(menu::menu_current_submenu(), 9);
  EXPECT_FALSE(call("MNUPUSH", {menus}).log);
  EXPECT_EQ(call("MNUSTACKP").num, 8);
  EXPECT_EQ(stack(), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(engine().current, (*menus.array)[7].text);
}

TEST_F(MenuStack, ItemsWithoutSubmenuPushNothing) {
  // 254 counts as no submenu just as 0 does: the push gives false and the root stays current at
  // depth 1.
  for (int none : {0, 254}) {
    Value menus =
        menu_array({desc(window(0, 0, 20, 5, {item("Ende", 1, 1, 1, static_cast<uint8_t>(none))})),
                    desc(window(0, 0, 20, 5))});
    open(menus);
    EXPECT_FALSE(call("MNUPUSH", {menus}).log) << none;
    EXPECT_EQ(call("MNUSTACKP").num, 1);
    EXPECT_EQ(engine().current, (*menus.array)[0].text);
  }
}

TEST_F(MenuStack, ExitKeyTableHoldsThirtyTwoKeys) {
  call("MNUINIT");
  for (int i = 1; i <= 32; ++i) EXPECT_TRUE(call("MNUADDKEY", {N(100 + i)}).log) << i;
  // The 33rd key is refused without displacing an earlier one, as the lookups of 101 to 132 and of
  // 200 then show.
  EXPECT_FALSE(call("MNUADDKEY", {N(200)}).log);
  for (int i = 1; i <= 32; ++i) EXPECT_TRUE(call("MNUEXITKEY", {N(100 + i)}).log) << i;
  EXPECT_FALSE(call("MNUEXITKEY", {N(200)}).log);

  // MNUINIT empties the table, so a key added earlier is no longer found.
  call("MNUINIT");
  EXPECT_FALSE(call("MNUEXITKEY", {N(101)}).log);
  EXPECT_TRUE(call("MNUADDKEY", {N(-9)}).log);
  EXPECT_TRUE(call("MNUEXITKEY", {N(-9)}).log);
  EXPECT_FALSE(call("MNUEXITKEY", {N(9)}).log);
  EXPECT_TRUE(call("MNUEXITKEY", {N(65527)}).log);  // the same 16 bits as -9
  // Wrong argument counts.
  EXPECT_FALSE(call("MNUADDKEY", {}).log);
  EXPECT_FALSE(call("MNUADDKEY", {N(5), N(6)}).log);
  EXPECT_FALSE(call("MNUEXITKEY", {N(-9), N(1)}).log);
  // Keys are stored as 16-bit words: -9 becomes 65536 - 9 = 65527, or FFF7h. The calls with a
  // wrong argument count have added nothing.
  EXPECT_EQ(exit_keys(), (std::vector<uint16_t>{0xFFF7}));
}

TEST_F(MenuStack, ClearKeyRemovesTheFirstMatchOrAll) {
  call("MNUINIT");
  for (int k : {27, 13, 27}) call("MNUADDKEY", {N(k)});
  // Only the first 27 goes and the later entries move up in order: 27, 13, 27 becomes 13, 27.
  call("MNUCLRKEY", {N(27)});
  EXPECT_EQ(exit_keys(), (std::vector<uint16_t>{13, 27}));
  // A key that is not in the table and a wrong argument count both leave the table as it was.
  call("MNUCLRKEY", {N(99)});
  call("MNUCLRKEY", {N(13), N(27)});
  call("MNUCLRKEY", {});
  EXPECT_EQ(exit_keys(), (std::vector<uint16_t>{13, 27}));
  // Key 0 is the request to empty the whole table, not a key to look for.
  call("MNUCLRKEY", {N(0)});
  EXPECT_EQ(engine().exit_key_count, 0);
  for (int k : {27, 13, 0, -1}) EXPECT_FALSE(call("MNUEXITKEY", {N(k)}).log) << k;
}

TEST_F(MenuStack, ModesTakeTheirLowEightBits) {
  call("MNUINIT");
  EXPECT_TRUE(call("MNUGETESC").log);
  // 256 is 100h, whose low eight bits are 0, so the mode goes off although the argument is not 0.
  call("MNUSETESC", {N(256)});
  EXPECT_FALSE(call("MNUGETESC").log);
  // The ESC mode is kept as 0 or 1, so 7 is stored as 1. The mouse mode below keeps its low byte
  // instead: 300 - 256 = 44.
  call("MNUSETESC", {N(7)});
  EXPECT_EQ(engine().esc_mode, 1);
  // Unlike MNUSETMMOD, MNUSETESC tests its argument count, so neither call changes the mode.
  call("MNUSETESC", {});
  call("MNUSETESC", {N(0), N(0)});
  EXPECT_TRUE(call("MNUGETESC").log);

  EXPECT_TRUE(call("MNUMOUSMOD").log);
  call("MNUSETMMOD", {N(300)});
  EXPECT_EQ(engine().mouse_mode, 44);
  call("MNUSETMMOD", {N(512)});
  EXPECT_FALSE(call("MNUMOUSMOD").log);
  call("MNUSETMMOD", {N(3), N(4)});  // the count is not tested
  EXPECT_EQ(engine().mouse_mode, 3);
  call("MNUSETMMOD", {});  // an absent argument reads as 0
  EXPECT_EQ(engine().mouse_mode, 0);

  EXPECT_EQ(call("MNUREDRAW").num, 1);
  call("MNUSETREDR", {N(300)});
  EXPECT_EQ(call("MNUREDRAW").num, 44);
  // -1 has all low bits set and reads back as 255, because the level is an unsigned byte.
  call("MNUSETREDR", {N(-1)});
  EXPECT_EQ(call("MNUREDRAW").num, 255);
  call("MNUSETREDR", {});
  EXPECT_EQ(call("MNUREDRAW").num, 0);
}

TEST_F(MenuStack, MonoFlagPicksTheSetAtTheNextLoadAndTheTextPointer) {
  DriverCallLog driver(s.machine);
  Value menus = menu_array({desc(window(0, 0, 20, 5, {item("Neu", 1, 1)}))});
  open(menus);
  call("MNUSETMONO", {N(1)});  // no driver found by the mouse services
  EXPECT_EQ(engine().mono, 1);
  EXPECT_TRUE(driver.calls.empty());
  // The colours are copied when a menu is loaded, so the new flag shows only after the pop to
  // depth 0 and the push that loads the root again.
  EXPECT_EQ(engine().attr[2], kColours[2]);  // the current menu keeps its set
  call("MNUPOP", {menus});
  call("MNUPUSH", {menus});
  EXPECT_EQ(engine().attr[2], kMonos[2]);

  ASSERT_TRUE(call("RESETMOUSE").log);
  // The reset makes driver calls of its own. Clearing the log leaves just those made by
  // MNUSETMONO.
  driver.calls.clear();
  call("MNUSETMONO", {N(-3)});
  call("MNUSETMONO", {N(0)});
  call("MNUSETMONO", {N(1), N(1)});  // wrong count: nothing
  call("MNUSETMONO", {});
  // Four calls but two entries: -3 and 0 reach the driver, while the two wrong counts do not.
  ASSERT_EQ(driver.calls.size(), 2u);
  EXPECT_EQ(driver.calls[0].ax, 0x0A);
  EXPECT_EQ(driver.calls[0].bx, 0);
  // Driver function 0Ah with BX 0 sets the software text pointer. The cell is ANDed with CX and
  // XORed with DX, so a CX of 0 wipes it and DX alone shows: character 04h with attribute 70h for
  // mono or 4Fh for colour.
  EXPECT_EQ(driver.calls[0].cx, 0x0000);
  EXPECT_EQ(driver.calls[0].dx, 0x7004);
  EXPECT_EQ(driver.calls[1].dx, 0x4F04);
  EXPECT_EQ(engine().mono, 0);
  EXPECT_EQ(s.machine.dev().mouse.cursor_mask, 0x4F04);  // the driver took it
}

TEST_F(MenuStack, CheckMouseFollowsThePointersVisibility) {
  call("MNUINIT");
  mouse_ready();
  call("MNUCHKMOUS");
  EXPECT_EQ(engine().menu_mouse, 1);
  // The mouse flag is outside what MNUINIT resets, unlike the exit-key table.
  call("MNUINIT");  // survives
  EXPECT_EQ(engine().menu_mouse, 1);
  call("HIDEMOUSE");
  // The engine's flag is a copy of the pointer's visibility taken by MNUCHKMOUS, so the call has
  // to be repeated after the pointer is hidden.
  call("MNUCHKMOUS");
  EXPECT_EQ(engine().menu_mouse, 0);
}

}  // namespace
}  // namespace kelter::testing
