// Terminal input: the bytes of keys and mouse reports decoded into the PC
// keyboard's buffer words and mouse reports.
#include "frontend/input.hpp"

#include <gtest/gtest.h>

namespace kelter::frontend {
namespace {

int code_of(const std::string& bytes) {
  InputDecoder d;
  auto ev = d.feed(bytes);
  auto rest = d.flush();
  ev.insert(ev.end(), rest.begin(), rest.end());
  if (ev.size() != 1 || ev[0].kind != InputEvent::Kind::Key) return 99999;
  return host::host_key_code(ev[0].key);
}

TEST(InputDecoder, KeysOfCommonTerminals) {
  const std::pair<const char*, int> cases[] = {
      {"\r", 13},
      {"\x1b", 27},
      {"\x1b[A", 5},
      {"\x1b[B", 24},
      {"\x1b[D", 19},
      {"\x1b[C", 4},
      {"\x1bOA", 5},
      {"\x1b[H", 1},
      {"\x1b[F", 6},
      {"\x1b[1~", 1},
      {"\x1b[4~", 6},
      {"\x1b[5~", 18},
      {"\x1b[6~", 3},
      {"\x1bOP", 28},
      {"\x1b[[A", 28},
      {"\x1bOQ", -1},
      {"\x1b[15~", -4},
      {"\x1b[21~", -9},
      {"\x1b[24~", -41},
      {"\x1b[1;2P", -10},
      {"\x1b[15;5~", -24},
      {"\x1b[1;5D", 26},
      {"\x1b[1;5C", 2},
      {"\x1b"
       "a",
       286},
      {"\x1b"
       "x",
       301},
      {"\x1b"
       "1",
       376},
      {"\t", 9},
      {"\x1b[Z", 271},
      {"\x7f", 8},
      {"\x08", 8},
      {"\x1b[3~", 7},
      {"\x1b[2~", 22},
      {"a", 'a'},
      {"Z", 'Z'},
      {"\xc3\xa4", 0x84},
      {"\xc3\xb6", 0x94},
      {"\xc3\xbc", 0x81},
      {"\xc3\x84", 0x8E},
      {"\xc3\x96", 0x99},
      {"\xc3\x9c", 0x9A},
      {"\xc3\x9f", 0xE1},
      {"\xe2\x94\x80", 0xC4},
      {"\xce\xb1", 0xE0},  // α: the character E0h, not a grey key
      {"\x03", 3},
      {"\x1bOM", 13},
  };
  for (auto [bytes, code] : cases) {
    EXPECT_EQ(code_of(bytes), code) << "bytes of " << code;
  }
}

TEST(InputDecoder, LoneEscWaitsForTheTimeoutAndSequencesSplitAcrossReads) {
  InputDecoder d;
  EXPECT_TRUE(d.feed("\x1b").empty());  // could be the start of a sequence
  EXPECT_TRUE(d.pending());
  auto ev = d.feed("[1;5");
  EXPECT_TRUE(ev.empty());
  ev = d.feed("Cx");
  ASSERT_EQ(ev.size(), 2u);
  EXPECT_EQ(host::host_key_code(ev[0].key), 2);
  EXPECT_EQ(host::host_key_code(ev[1].key), 'x');

  EXPECT_TRUE(d.feed("\xc3").empty());  // half a character
  ev = d.feed("\xbc");
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].key.ascii, 0x81);

  EXPECT_TRUE(d.feed("\x1b").empty());
  ev = d.flush();
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(host::host_key_code(ev[0].key), 27);
  EXPECT_FALSE(d.pending());
}

TEST(InputDecoder, CharactersOutsideTheCodePageAndBrokenBytesAreDropped) {
  InputDecoder d;
  auto ev = d.feed(
      "\xe2\x82\xac"
      "\xff"
      "\xc3("
      "\x1b[99~"
      "b");  // €, stray, broken, unknown
  ASSERT_EQ(ev.size(), 2u);
  EXPECT_EQ(ev[0].key.ascii, '(');
  EXPECT_EQ(ev[1].key.ascii, 'b');
}

TEST(InputDecoder, SgrMouseReportsAndTheDriverButtonWord) {
  InputDecoder d;
  auto ev = d.feed("\x1b[<0;11;6M\x1b[<32;12;6M\x1b[<2;12;6M\x1b[<0;12;6m\x1b[<64;1;1M");
  ASSERT_EQ(ev.size(), 5u);
  for (const auto& e : ev) EXPECT_EQ(e.kind, InputEvent::Kind::Mouse);
  EXPECT_EQ(ev[0].mouse.col, 10);
  EXPECT_EQ(ev[0].mouse.row, 5);
  EXPECT_TRUE(ev[0].mouse.press);
  EXPECT_TRUE(ev[1].mouse.motion);
  uint16_t held = 0;
  held = apply_mouse_buttons(held, ev[0].mouse);
  EXPECT_EQ(held, 1);  // left
  held = apply_mouse_buttons(held, ev[1].mouse);
  EXPECT_EQ(held, 1);  // dragging keeps it
  held = apply_mouse_buttons(held, ev[2].mouse);
  EXPECT_EQ(held, 3);  // and the right one
  held = apply_mouse_buttons(held, ev[3].mouse);
  EXPECT_EQ(held, 2);  // left let go
  held = apply_mouse_buttons(held, ev[4].mouse);
  EXPECT_EQ(held, 2);  // the wheel is no button
}

}  // namespace
}  // namespace kelter::frontend
