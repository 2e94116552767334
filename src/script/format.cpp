// Value printing of the call-script runner.
#include "script/format.hpp"

#include <charconv>
#include <cmath>

namespace kelter::script {

namespace {
constexpr char kHex[] = "0123456789ABCDEF";
}

std::string hex2(uint8_t b) {
  return {kHex[b >> 4], kHex[b & 15]};
}
std::string hex4(uint16_t w) {
  return hex2(static_cast<uint8_t>(w >> 8)) + hex2(static_cast<uint8_t>(w));
}

std::string format_text(std::string_view bytes) {
  std::string out = "\"";
  for (char ch : bytes) {
    const auto b = static_cast<uint8_t>(ch);
    if (b == '"' || b == '\\') {
      out += '\\';
      out += ch;
    } else if (b >= 0x20 && b <= 0x7E) {
      out += ch;
    } else {
      out += "\\x";
      out += hex2(b);
    }
  }
  out += '"';
  return out;
}

std::string format_number(double d) {
  if (std::isnan(d)) return "NaN";
  if (std::isinf(d)) return d > 0 ? "Inf" : "-Inf";
  if (d == 0) return "0";  // also -0
  char buf[400];
  const auto fmt = (d == std::trunc(d)) ? std::chars_format::fixed : std::chars_format::general;
  auto res = std::to_chars(buf, buf + sizeof buf, d, fmt);
  return std::string(buf, res.ptr);
}

std::string format_value(const host::Value& v) {
  using K = host::Value::Kind;
  switch (v.kind) {
    case K::Undef:
      return "NIL";
    case K::Character:
    case K::Memo:
      return format_text(
          std::string_view(reinterpret_cast<const char*>(v.text->data()), v.text->length()));
    case K::Numeric:
      return format_number(v.num);
    case K::Logical:
      return v.log ? ".T." : ".F.";
    case K::Date:
      return "DATE(" + std::to_string(v.date) + ")";
    case K::Array: {
      std::string out = "{";
      for (size_t i = 0; i < v.array->size(); ++i) {
        if (i) out += ", ";
        out += format_value((*v.array)[i]);
      }
      return out + "}";
    }
  }
  return "NIL";
}

}  // namespace kelter::script
