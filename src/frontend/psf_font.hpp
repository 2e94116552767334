// Console bitmap fonts in the PSF formats (version 1 and 2, plain or
// gzip-compressed), with the glyph of each code page 437 character found
// through the font's Unicode table where it has one.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelter::frontend {

struct PsfFont {
  int width = 8;
  int height = 16;
  int bytes_per_row = 1;
  std::vector<uint8_t> glyphs;  // glyph after glyph, rows of bytes_per_row bytes
  int count = 0;
  // The glyph index of each code page 437 character.
  std::array<int, 256> cp437{};

  // Whether pixel (x, y) of the glyph of code page 437 character c is set.
  bool pixel(uint8_t c, int x, int y) const {
    const size_t row = static_cast<size_t>((cp437[c] * height + y) * bytes_per_row);
    const auto b = glyphs[row + static_cast<size_t>(x / 8)];
    return (b >> (7 - x % 8)) & 1;
  }
};

// The font where kelter looks for it when no other is named.
std::string default_font_path();

// Loads a PSF font; nullopt with a message in error when the file cannot be
// read or is not a PSF font of at most 32 pixels each way.
std::optional<PsfFont> load_psf_font(const std::string& path, std::string& error);

}  // namespace kelter::frontend
