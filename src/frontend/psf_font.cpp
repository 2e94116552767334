// Reading PSF console fonts.
#include "frontend/psf_font.hpp"

#include <zlib.h>

#include <map>

#include "platform/cp437.hpp"

#ifndef KELTER_DEFAULT_FONT
// Loads a console font and works out which glyph draws each of the 256 code page characters.
// load_psf_font reads the whole file, takes the sizes from one of two header layouts, checks them
// against the data, then copies the glyphs and reads the Unicode table if there is one.
// PsfFont::pixel indexes without checks, so it relies on what is verified here: a full set of
// glyph bytes, and at least 256 glyphs.
#define KELTER_DEFAULT_FONT "/usr/share/consolefonts/default8x16.psf.gz"
#endif

namespace kelter::frontend {

namespace {

// 4 MiB, counted after decompression, so a small compressed file can't grow without bound.
constexpr size_t kMaxFontBytes = 4 << 20;
constexpr int kMaxGlyphSide = 32;

// gzread reads a plain file as it is, so one path serves both kinds.
bool read_file(const std::string& path, std::vector<uint8_t>& data) {
  gzFile f = gzopen(path.c_str(), "rb");
  if (!f) return false;
  uint8_t buf[8192];
  int n;
  while ((n = gzread(f, buf, sizeof buf)) > 0) {
    data.insert(data.end(), buf, buf + n);
    if (data.size() > kMaxFontBytes) break;
  }
  // gzread gives 0 at the end and -1 on an error; leaving at the size limit keeps n positive, so
  // an oversized file fails too.
  const bool ok = n == 0;
  gzclose(f);
  return ok;
}

// The caller makes sure that four bytes exist at that offset. The top byte is widened before its
// shift to keep it out of the sign bit of an int.
uint32_t le32(const std::vector<uint8_t>& d, size_t at) {
  return static_cast<uint32_t>(d[at] | d[at + 1] << 8 | d[at + 2] << 16) |
         static_cast<uint32_t>(d[at + 3]) << 24;
}

// Decodes one UTF-8 character of the PSF2 table; 0xFFFFFFFF when broken.
char32_t utf8_at(const std::vector<uint8_t>& d, size_t& i) {
  const uint8_t lead = d[i++];
  // E2h has two bytes to follow and keeps its low four bits (3Fh >> 2), so E2 96 88 gives 2588h. A
  // stray continuation byte gives -1.
  int extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  if (extra < 0) return 0xFFFFFFFF;
  char32_t cp = extra == 0 ? lead : static_cast<char32_t>(lead & (0x3F >> extra));
  for (; extra > 0; --extra) {
    // The byte that breaks the character is not consumed, so a terminator there is still seen by
    // the caller.
    if (i >= d.size() || (d[i] & 0xC0) != 0x80) return 0xFFFFFFFF;
    cp = cp << 6 | (d[i++] & 0x3F);
  }
  return cp;
}

}  // namespace

std::string default_font_path() {
  return KELTER_DEFAULT_FONT;
}

std::optional<PsfFont> load_psf_font(const std::string& path, std::string& error) {
  std::vector<uint8_t> d;
  if (!read_file(path, d)) {
    error = "cannot read the font " + path;
    return std::nullopt;
  }
  PsfFont f;
  size_t glyph_at = 0, glyph_bytes = 0;
  bool has_table = false, psf2 = false;
  if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
    f.count = (d[2] & 1) ? 512 : 256;
    has_table = (d[2] & 6) != 0;
    f.height = d[3];
    f.width = 8;
    glyph_at = 4;
    glyph_bytes = d[3];
  } else if (d.size() >= 32 && le32(d, 0) == 0x864AB572) {
    psf2 = true;
    glyph_at = le32(d, 8);
    has_table = (le32(d, 12) & 1) != 0;
    // Limited before the cast, as a huge value could turn negative in an int. The 1000 for the
    // sides is still above kMaxGlyphSide, so such a font is refused below.
    f.count = static_cast<int>(std::min<uint32_t>(le32(d, 16), 0x10000));
    glyph_bytes = le32(d, 20);
    f.height = static_cast<int>(std::min<uint32_t>(le32(d, 24), 1000));
    f.width = static_cast<int>(std::min<uint32_t>(le32(d, 28), 1000));
  } else {
    error = path + " is not a PSF font";
    return std::nullopt;
  }
  f.bytes_per_row = (f.width + 7) / 8;
  // A 12x24 font needs 2 bytes a row and 48 a glyph. The glyph size is checked before it is
  // multiplied by the count, which keeps the product small.
  if (f.width < 1 || f.height < 1 || f.width > kMaxGlyphSide || f.height > kMaxGlyphSide ||
      glyph_bytes != static_cast<size_t>(f.bytes_per_row * f.height) || f.count < 256 ||
      glyph_at + glyph_bytes * static_cast<size_t>(f.count) > d.size()) {
    error = path + ": unsupported or damaged PSF font";
    return std::nullopt;
  }
  const size_t table_at = glyph_at + glyph_bytes * static_cast<size_t>(f.count);
  f.glyphs.assign(d.begin() + static_cast<std::ptrdiff_t>(glyph_at),
                  d.begin() + static_cast<std::ptrdiff_t>(table_at));

  // Without a table the glyphs stand in code page order.
  for (int c = 0; c < 256; ++c) f.cp437[static_cast<size_t>(c)] = c;
  if (has_table) {
    std::map<char32_t, int> glyph_of;
    size_t i = table_at;
    for (int g = 0; g < f.count && i < d.size(); ++g) {
      bool in_sequence = false;
      while (i < d.size()) {
        char32_t cp;
        if (psf2) {
          // FFh ends a glyph's entry and FEh starts a sequence; neither byte occurs in UTF-8, so
          // they are tested before decoding.
          if (d[i] == 0xFF) {
            ++i;
            break;
          }
          if (d[i] == 0xFE) {
            ++i;
            in_sequence = true;
            continue;
          }
          cp = utf8_at(d, i);
        } else {
          if (i + 1 >= d.size()) {
            // A lone last byte is no 16-bit entry; moving to the end stops the outer loop as well.
            i = d.size();
            break;
          }
          cp = static_cast<char32_t>(d[i] | d[i + 1] << 8);
          i += 2;
          if (cp == 0xFFFF) break;
          if (cp == 0xFFFE) {
            in_sequence = true;
            continue;
          }
        }
        // Characters after a sequence mark only count in combination, so they don't name the
        // glyph. emplace keeps the first glyph when several claim one character.
        if (!in_sequence) glyph_of.emplace(cp, g);
      }
    }
    for (int c = 0; c < 256; ++c) {
      auto it = glyph_of.find(platform::cp437_to_unicode(static_cast<uint8_t>(c)));
      // A character missing from the table keeps the glyph at its own code.
      if (it != glyph_of.end()) f.cp437[static_cast<size_t>(c)] = it->second;
    }
  }
  return f;
}

}  // namespace kelter::frontend
