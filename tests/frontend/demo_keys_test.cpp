// The words of shot --demo as keys: characters, names, INKEY codes, quoted
// texts, and the word an error names.
#include "frontend/demo_keys.hpp"

#include <gtest/gtest.h>

namespace kelter::frontend {
namespace {

// The INKEY codes of the keys of a line, or the error.
std::string codes(std::string_view text) {
  std::string error;
  const auto keys = parse_demo_keys(text, error);
  if (!keys) return error;
  std::string out;
  for (const host::PcKey& k : *keys) out += std::to_string(host::host_key_code(k)) + " ";
  return out;
}

TEST(DemoKeys, Words) {
  const std::pair<std::string_view, std::string> cases[] = {
      {"", ""},
      {" \t\n ", ""},
      {"J j  ä\tß", "74 106 132 225 "},
      {"enter ESC Alt-Q f10 #-9 #13 #271", "13 27 272 -9 -9 13 271 "},
      {"# \" '", "35 34 39 "},        // a lone # or quote is the character
      {"\"\" \"a b\"", "97 32 98 "},  // an empty text types nothing
      {"\"a\"b\" x", "97 34 98 120 "},
      {"ALT-W #0", "--demo key 2 \"#0\": no key gives this INKEY code"},
      {"#+5", "--demo key 1 \"#+5\": a key code is # and an INKEY code, -47 to 511"},
      {"a \x1b", "--demo key 2 \"\\x1B\": a control character: give the key's name"},
      {"\xff", "--demo key 1 \"\\xFF\": not UTF-8"},
      {"ÄÖ", "--demo key 1 \"ÄÖ\": unknown key name"},
      {"\"Sackträger", "--demo key 1 \"\"Sackträger\": a text without its closing quote"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(codes(in), out) << in;
}

}  // namespace
}  // namespace kelter::frontend
