// Input bytes repeated in messages: controls and bytes that are no UTF-8 text
// shown as \xHH, printable text as it is.
#include "script/escape.hpp"

#include <gtest/gtest.h>

namespace kelter::script {
namespace {

TEST(EscapeInput, ControlsAndBytesThatAreNoTextAreShownAsHex) {
  const struct {
    std::string in;
    const char* out;
  } cases[] = {
      {"plain :bad text ~", "plain :bad text ~"},
      {"bad\x1b]2;PWNED\x07", "bad\\x1B]2;PWNED\\x07"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"\t\r\n\x7f", "\\x09\\x0D\\x0A\\x7F"},
      {"K\xc3\xa4se \xe2\x82\xac \xf0\x9f\x8d\xb7", "K\xc3\xa4se \xe2\x82\xac \xf0\x9f\x8d\xb7"},
      {"K\x84se", "K\\x84se"},  // a code page 437 byte
      {"\xc2\x9b"
       "1m",
       "\\xC2\\x9B1m"},                              // C1 control CSI in UTF-8
      {"\xc3", "\\xC3"},                             // cut short at the end
      {"\xc3(", "\\xC3("},                           // no continuation byte
      {"\xc0\xaf", "\\xC0\\xAF"},                    // overlong
      {"\xe0\x80\xaf", "\\xE0\\x80\\xAF"},           // overlong, three bytes
      {"\xed\xa0\x80", "\\xED\\xA0\\x80"},           // a surrogate
      {"\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},  // past U+10FFFF
      {"\xff\xfe", "\\xFF\\xFE"},
  };
  for (const auto& c : cases) EXPECT_EQ(escape_input(c.in), c.out) << c.out;
}

}  // namespace
}  // namespace kelter::script
