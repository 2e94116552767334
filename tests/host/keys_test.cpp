// Keys between the BIOS keyboard buffer and the host's key codes.
#include "host/keys.hpp"

#include "host_fixture.hpp"

namespace kelter::host {
namespace {

struct NamedKey {
  const char* name;
  uint16_t word;  // scan code << 8 | character
  int code;       // the host's key code
};

// The host's numbering of the keys the application tests for.
constexpr NamedKey kKeys[] = {
    {"ENTER", 0x1C0D, 13},     {"ESC", 0x011B, 27},       {"UP", 0x4800, 5},
    {"DOWN", 0x5000, 24},      {"LEFT", 0x4B00, 19},      {"RIGHT", 0x4D00, 4},
    {"HOME", 0x4700, 1},       {"END", 0x4F00, 6},        {"PGUP", 0x4900, 18},
    {"PGDN", 0x5100, 3},       {"F1", 0x3B00, 28},        {"F2", 0x3C00, -1},
    {"F10", 0x4400, -9},       {"ALT-A", 0x1E00, 286},    {"ALT-Q", 0x1000, 272},
    {"ALT-M", 0x3200, 306},    {"TAB", 0x0F09, 9},        {"SHIFT-TAB", 0x0F00, 271},
    {"BS", 0x0E08, 8},         {"DEL", 0x5300, 7},        {"INS", 0x5200, 22},
    {"CTRL-LEFT", 0x7300, 26}, {"CTRL-RIGHT", 0x7400, 2}, {"CTRL-HOME", 0x7700, 29},
    {"CTRL-END", 0x7500, 23},  {"CTRL-PGUP", 0x8400, 31}, {"CTRL-PGDN", 0x7600, 30},
    {"SHIFT-F1", 0x5400, -10}, {"CTRL-F1", 0x5E00, -20},  {"ALT-F4", 0x6B00, -33},
    {"F11", 0x8500, -40},      {"F12", 0x8600, -41},      {"ALT-1", 0x7800, 376},
    {"CTRL-A", 0x1E01, 1},     {"SPACE", 0x3920, 32},     {"alt-x", 0x2D00, 301},
};

TEST(Keys, NamesWordsAndCodesAgree) {
  for (const auto& k : kKeys) {
    SCOPED_TRACE(k.name);
    auto pc = pc_key_by_name(k.name);
    ASSERT_TRUE(pc.has_value());
    EXPECT_EQ(pc->word(), k.word);
    EXPECT_EQ(host_key_code(*pc), k.code);
  }
}

TEST(Keys, EveryHostCodeOfAKeyMapsBackToAWordWithThatCode) {
  for (int code = -47; code < 512; ++code) {
    auto pc = pc_key_for_host_code(code);
    if (pc) {
      EXPECT_EQ(host_key_code(*pc), code) << code;
    }
  }
  // The navigation key wins where a control character shares its code.
  EXPECT_EQ(pc_key_for_host_code(5)->word(), 0x4800);
  EXPECT_EQ(pc_key_for_host_code(28)->word(), 0x3B00);
  EXPECT_FALSE(pc_key_for_host_code(0));
  EXPECT_FALSE(pc_key_for_host_code(600));
}

TEST(Keys, CharactersKeepTheirCodeAndGreyKeysLoseTheirMark) {
  EXPECT_EQ(host_key_code(char_key('a')), 'a');
  EXPECT_EQ(char_key('A').scan, 0x1E);
  EXPECT_EQ(host_key_code(char_key(0x84)), 0x84);  // ä has no key on the US layout
  EXPECT_EQ(char_key(0x84).scan, 0);
  EXPECT_EQ(host_key_code(PcKey{0x48, 0xE0}), kKeyUp);  // grey Up of int 16h function 10h
  EXPECT_EQ(host_key_code(PcKey{0x00, 0xE0}), 0xE0);    // Alt+224 on the numeric pad
}

TEST(Keys, UnknownNames) {
  for (const char* n : {"", "F13", "F0", "CTRL-1", "SHIFT-ENTER", "ALT-", "NOPE", "ALT-#", "F1X",
                        "F01", "F012", "F99999999999", "ALT-F99999999999999999999"})
    EXPECT_FALSE(pc_key_by_name(n)) << n;
}

class InkeyTest : public testing::HostFixture {};

TEST_F(InkeyTest, ReadsTheBiosBufferInOrderAndZeroWhenEmpty) {
  EXPECT_EQ(host_inkey(s.machine), 0);
  s.machine.keyboard_push(0x44, 0);     // F10
  s.machine.keyboard_push(0x1E, 0x61);  // a
  s.machine.keyboard_push(0x00, 0x94);  // ö
  EXPECT_EQ(host_inkey(s.machine), -9);
  EXPECT_EQ(host_inkey(s.machine), 'a');
  EXPECT_EQ(host_inkey(s.machine), 0x94);
  EXPECT_EQ(host_inkey(s.machine), 0);
}

}  // namespace
}  // namespace kelter::host
