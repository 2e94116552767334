// The directive table and the argument parsing the directives share.
#include "script/directives.hpp"

#include <charconv>

#include "platform/layout.hpp"
#include "script/error.hpp"

namespace kelter::script {

DirectiveTable make_directive_table() {
  DirectiveTable t;
  add_core_directives(t);
  add_system_directives(t);
  add_display_directives(t);
  add_mouse_directives(t);
  add_menu_directives(t);
  add_clock_directives(t);
  add_keyboard_directives(t);
  add_language_directives(t);
  add_reference_directives(t);
  return t;
}

void expect_args(const DirectiveArgs& a, size_t min, size_t max, std::string_view usage) {
  if (a.size() < min || a.size() > max) throw ScriptError("usage: " + std::string(usage));
}

uint32_t parse_hex(std::string_view s, uint32_t max) {
  uint32_t v = 0;
  if (s.empty() || s.size() > 8) throw ScriptError("bad hex number '" + std::string(s) + "'");
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 16);
  if (ec != std::errc{} || p != s.data() + s.size())
    throw ScriptError("bad hex number '" + std::string(s) + "'");
  if (v > max) throw ScriptError("hex number '" + std::string(s) + "' out of range");
  return v;
}

int64_t parse_dec(std::string_view s, int64_t min, int64_t max) {
  int64_t v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 10);
  if (s.empty() || ec != std::errc{} || p != s.data() + s.size())
    throw ScriptError("bad number '" + std::string(s) + "'");
  if (v < min || v > max) throw ScriptError("number '" + std::string(s) + "' out of range");
  return v;
}

platform::FarPtr parse_far(std::string_view s) {
  const size_t colon = s.find(':');
  if (colon == std::string_view::npos)
    throw ScriptError("expected SEG:OFF, got '" + std::string(s) + "'");
  return platform::FarPtr{static_cast<uint16_t>(parse_hex(s.substr(0, colon), 0xFFFF)),
                          static_cast<uint16_t>(parse_hex(s.substr(colon + 1), 0xFFFF))};
}

uint16_t text_segment(const platform::Machine& m) {
  return m.mem().read8(platform::kBiosDataSeg, platform::kBdaVideoMode) == 7
             ? platform::kMonoTextSeg
             : platform::kColourTextSeg;
}

}  // namespace kelter::script
