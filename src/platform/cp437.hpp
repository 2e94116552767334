// Code page 437 as Unicode, with the graphic glyphs that the PC video
// hardware draws for the control codes 01h-1Fh and 7Fh.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kelter::platform {

char32_t cp437_to_unicode(uint8_t c);
// Appends the UTF-8 form of the glyph of c to out.
void append_cp437_utf8(std::string& out, uint8_t c);
void append_utf8(std::string& out, char32_t cp);
// The code page 437 byte of a character typed as Unicode: ASCII 20h-7Eh as
// it is, the characters of 80h-FFh by their glyph; none for the rest.
std::optional<uint8_t> unicode_to_cp437(char32_t cp);

}  // namespace kelter::platform
