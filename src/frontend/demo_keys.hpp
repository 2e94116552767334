// The keys of `kelter shot --demo`: a line of blank-separated words, each a
// character, a key by name, a key by its INKEY code or a quoted text.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/keys.hpp"

namespace kelter::frontend {

// The keys of the words of text, in order:
// - a single character (in UTF-8) is that character's key in code page 437:
//   `J`, `j`, `ä`, `#`;
// - a word of several characters is a key by name as :type knows them
//   (ENTER, ALT-E, F10, DOWN, SPACE ...; any case);
// - `#N` is the key whose INKEY code is N (decimal, -47 to 511: `#13` Enter,
//   `#-9` F10), the numbers a program compares INKEY() against;
// - a text in double quotes (blanks inside kept, no escapes) types its
//   characters one by one: `"Riesling 2019"`.
// On a word that is none of these, nullopt and error set to `--demo key N
// "WORD": reason`, N counting the words from 1 and WORD escaped.
std::optional<std::vector<host::PcKey>> parse_demo_keys(std::string_view text, std::string& error);

}  // namespace kelter::frontend
