// Texts made safe to show in the terminal.
#include "frontend/shown_text.hpp"

#include <cstdint>

#include "platform/cp437.hpp"

namespace kelter::frontend {

namespace {

void append_hex(std::string& out, uint8_t b) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  out += "\\x";
  out += kDigits[b >> 4];
  out += kDigits[b & 0x0F];
}

bool is_control(uint8_t b) {
  return b < 0x20 || b == 0x7F;
}

// The length of the valid UTF-8 character at the start of s, 0 when there is
// none. C1 controls (U+0080-U+009F) count as invalid: some terminals act on
// them as on ESC [ and the like.
size_t valid_utf8(std::string_view s) {
  const auto b0 = static_cast<uint8_t>(s[0]);
  size_t n = 0;
  char32_t cp = 0;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    n = 2;
    cp = b0 & 0x1Fu;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    n = 3;
    cp = b0 & 0x0Fu;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    n = 4;
    cp = b0 & 0x07u;
  } else {
    return 0;
  }
  if (s.size() < n) return 0;
  for (size_t i = 1; i < n; ++i) {
    const auto b = static_cast<uint8_t>(s[i]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = cp << 6 | (b & 0x3Fu);
  }
  const bool overlong = (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000);
  const bool surrogate = cp >= 0xD800 && cp <= 0xDFFF;
  if (overlong || surrogate || cp > 0x10FFFF || cp < 0xA0) return 0;
  return n;
}

}  // namespace

std::string shown_cp437(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    const auto b = static_cast<uint8_t>(c);
    if (is_control(b))
      append_hex(out, b);
    else
      platform::append_cp437_utf8(out, b);
  }
  return out;
}

std::string shown_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<uint8_t>(bytes[i]);
    if (b < 0x80) {
      if (is_control(b))
        append_hex(out, b);
      else
        out += static_cast<char>(b);
      ++i;
      continue;
    }
    const size_t n = valid_utf8(bytes.substr(i));
    if (n == 0) {
      append_hex(out, b);
      ++i;
      continue;
    }
    out.append(bytes.substr(i, n));
    i += n;
  }
  return out;
}

}  // namespace kelter::frontend
