// Code page 437 as Unicode and back.
#include "platform/cp437.hpp"

#include <gtest/gtest.h>

namespace kelter::platform {
namespace {

// Tests the code page mapping with fixed pairs, a round trip and the appending of UTF-8 bytes; the
// two directions are no exact inverses, since a control code has a glyph that does not convert
// back.
TEST(Cp437, GlyphsOfTheControlCodesAndTheUpperHalf) {
  const std::pair<uint8_t, char32_t> cases[] = {
      {0x00, U' '},      {0x01, U'\u263A'}, {0x0D, U'\u266A'}, {0x1F, U'\u25BC'}, {0x41, U'A'},
      {0x7F, U'\u2302'}, {0x81, U'\u00FC'}, {0x84, U'\u00E4'}, {0x8E, U'\u00C4'}, {0x94, U'\u00F6'},
      {0x99, U'\u00D6'}, {0x9A, U'\u00DC'}, {0xB3, U'\u2502'}, {0xC9, U'\u2554'}, {0xDB, U'\u2588'},
      {0xE1, U'\u00DF'}, {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'}};
  for (auto [c, u] : cases) EXPECT_EQ(cp437_to_unicode(c), u) << int(c);
}

TEST(Cp437, UpperHalfAndAsciiRoundTrip) {
  for (int c = 0x20; c < 0x100; ++c) {
    // 7Fh is left out because its glyph is U+2302, not an ASCII character.
    if (c == 0x7F) continue;
    auto back = unicode_to_cp437(cp437_to_unicode(static_cast<uint8_t>(c)));
    ASSERT_TRUE(back) << c;
    EXPECT_EQ(*back, c);
  }
  EXPECT_FALSE(unicode_to_cp437(U'\u263A'));  // typed, a glyph is not a control key
  EXPECT_FALSE(unicode_to_cp437(U'\u20AC'));
}

TEST(Cp437, Utf8Encoding) {
  std::string s;
  append_cp437_utf8(s, 0x84);
  append_cp437_utf8(s, 0xC9);
  append_cp437_utf8(s, 'x');
  // 84h is U+00E4, two bytes C3 A4; C9h is U+2554, three bytes E2 95 94.
  EXPECT_EQ(s, "\xC3\xA4\xE2\x95\x94x");
}

}  // namespace
}  // namespace kelter::platform
