// Texts made safe for the terminal: control bytes and broken UTF-8 as
// \xHH, code page 437 as its characters.
#include "frontend/shown_text.hpp"

#include <gtest/gtest.h>

namespace kelter::frontend {
namespace {

TEST(ShownText, CodePage437) {
  const std::pair<std::string, std::string> cases[] = {
      {"unknown directive :K\x84se", "unknown directive :Käse"},
      {":bad\x1b]2;PWNED\x07", ":bad\\x1B]2;PWNED\\x07"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"\x7f\x1f\x20", "\\x7F\\x1F "},
      {"\xE0\xE1\xC4\xFF", "αß─\u00A0"},
      {"\x9b"
       "2J",
       "¢2J"},  // 9Bh is a character of the code page, not a control
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(shown_cp437(in), out) << out;
}

TEST(ShownText, Utf8) {
  const std::pair<std::string, std::string> cases[] = {
      {"Käse ─ α €𝄞", "Käse ─ α €𝄞"},
      {"\x1b[2J\r\n", "\\x1B[2J\\x0D\\x0A"},
      {"K\x84se", "K\\x84se"},                       // a stray continuation byte
      {"\xc3", "\\xC3"},                             // cut short at the end
      {"\xc3(", "\\xC3("},                           // cut short by another character
      {"\xc0\xaf", "\\xC0\\xAF"},                    // overlong
      {"\xe0\x80\xaf", "\\xE0\\x80\\xAF"},           // overlong, three bytes
      {"\xed\xa0\x80", "\\xED\\xA0\\x80"},           // a surrogate
      {"\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},  // past U+10FFFF
      {"\xc2\x9b"
       "2J",
       "\\xC2\\x9B2J"},  // C1 CSI, which some terminals obey
      {"\xc2\xa0", "\u00A0"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(shown_utf8(in), out) << out;
}

}  // namespace
}  // namespace kelter::frontend
