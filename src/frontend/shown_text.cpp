// Texts made safe to show in the terminal.
#include "frontend/shown_text.hpp"

#include <cstdint>

#include "platform/cp437.hpp"
#include "script/escape.hpp"
#include "script/format.hpp"

namespace kelter::frontend {

namespace {

bool is_control(uint8_t b) {
  return b < 0x20 || b == 0x7F;
}

}  // namespace

std::string shown_cp437(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    const auto b = static_cast<uint8_t>(c);
    if (is_control(b))
      out += "\\x" + script::hex2(b);
    else
      platform::append_cp437_utf8(out, b);
  }
  return out;
}

// The same rule as the messages of `kelter run`: valid UTF-8 stays, control
// bytes, C1 controls and every byte of a broken, overlong or surrogate
// sequence become \xHH.
std::string shown_utf8(std::string_view bytes) {
  return script::escape_input(bytes);
}

}  // namespace kelter::frontend
