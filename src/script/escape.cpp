// Escaping of input repeated in error and warning messages.
#include "script/escape.hpp"

#include <cstdint>

#include "script/format.hpp"

namespace kelter::script {

namespace {

// The length of the valid UTF-8 sequence at s[i] that encodes a printable
// character (no C1 control), or 0.
size_t printable_utf8_length(std::string_view s, size_t i) {
  const auto b0 = static_cast<uint8_t>(s[i]);
  size_t len = 0;
  uint32_t cp = 0;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
    cp = b0 & 0x1Fu;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    cp = b0 & 0x0Fu;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    cp = b0 & 0x07u;
  } else {
    return 0;  // ASCII, a continuation byte, C0h, C1h or F5h-FFh
  }
  if (i + len > s.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    const auto b = static_cast<uint8_t>(s[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = cp << 6 | (b & 0x3Fu);
  }
  // Overlong forms, surrogates and code points past U+10FFFF are no text.
  if ((len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
      (cp >= 0xD800 && cp <= 0xDFFF))
    return 0;
  if (cp >= 0x80 && cp <= 0x9F) return 0;  // C1 controls
  return len;
}

}  // namespace

std::string escape_input(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<uint8_t>(s[i]);
    if (b >= 0x20 && b < 0x7F) {
      out += s[i++];
      continue;
    }
    const size_t len = b >= 0x80 ? printable_utf8_length(s, i) : 0;
    if (len == 0) {
      out += "\\x" + hex2(b);
      ++i;
      continue;
    }
    out.append(s.substr(i, len));
    i += len;
  }
  return out;
}

}  // namespace kelter::script
