// Decoding the bytes a terminal sends into keys and mouse reports.
#include "frontend/input.hpp"

#include <optional>

#include "platform/cp437.hpp"

namespace kelter::frontend {

using host::Mod;
using host::Nav;
using host::PcKey;

namespace {

constexpr char kEsc = '\x1b';

// One decoding step: how many bytes were used and the event they made;
// consumed 0 means the bytes so far are not complete.
struct Step {
  size_t consumed = 0;
  std::optional<InputEvent> event;
};

InputEvent key(PcKey k) {
  InputEvent e;
  e.key = k;
  return e;
}

// The modifier of xterm's parameter (1 + bits: shift 1, alt 2, ctrl 4); the
// PC keyboard has one combination a key, the strongest wins.
Mod modifier(int param) {
  const int bits = param > 1 ? param - 1 : 0;
  if (bits & 4) return Mod::Ctrl;
  if (bits & 2) return Mod::Alt;
  if (bits & 1) return Mod::Shift;
  return Mod::None;
}

std::vector<int> parse_params(std::string_view s) {
  std::vector<int> p;
  int cur = 0;
  bool any = false;
  for (char c : s) {
    if (c >= '0' && c <= '9') {
      if (cur < 100000) cur = cur * 10 + (c - '0');
      any = true;
    } else if (c == ';') {
      p.push_back(any ? cur : 0);
      cur = 0;
      any = false;
    }
  }
  p.push_back(any ? cur : 0);
  return p;
}

std::optional<PcKey> letter_key(char final, Mod m) {
  switch (final) {
    case 'A':
      return host::nav_key(Nav::Up, m);
    case 'B':
      return host::nav_key(Nav::Down, m);
    case 'C':
      return host::nav_key(Nav::Right, m);
    case 'D':
      return host::nav_key(Nav::Left, m);
    case 'H':
      return host::nav_key(Nav::Home, m);
    case 'F':
      return host::nav_key(Nav::End, m);
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return host::function_key(final - 'P' + 1, m);
    case 'Z':
      return host::tab_key(true);
    default:
      return std::nullopt;
  }
}

std::optional<PcKey> tilde_key(int code, Mod m) {
  switch (code) {
    case 1:
    case 7:
      return host::nav_key(Nav::Home, m);
    case 4:
    case 8:
      return host::nav_key(Nav::End, m);
    case 2:
      return host::nav_key(Nav::Ins, m);
    case 3:
      return host::nav_key(Nav::Del, m);
    case 5:
      return host::nav_key(Nav::PgUp, m);
    case 6:
      return host::nav_key(Nav::PgDn, m);
    default:
      break;
  }
  if (code >= 11 && code <= 15) return host::function_key(code - 10, m);
  if (code >= 17 && code <= 21) return host::function_key(code - 11, m);
  if (code == 23 || code == 24) return host::function_key(code - 12, m);
  return std::nullopt;
}

Step csi(std::string_view b) {
  // ESC [ parameters (30h-3Fh) intermediates (20h-2Fh) final (40h-7Eh).
  size_t i = 2;
  if (i < b.size() && b[i] == '[') {  // the Linux console's F1-F5: ESC [ [ A..E
    if (i + 1 >= b.size()) return {};
    const char f = b[i + 1];
    Step s{i + 2, std::nullopt};
    if (f >= 'A' && f <= 'E') s.event = key(host::function_key(f - 'A' + 1));
    return s;
  }
  while (i < b.size() && b[i] >= 0x30 && b[i] <= 0x3F) ++i;
  while (i < b.size() && b[i] >= 0x20 && b[i] <= 0x2F) ++i;
  if (i >= b.size()) return {};
  const char final = b[i];
  Step s{i + 1, std::nullopt};
  if (final < 0x40 || final > 0x7E) return s;  // not a sequence: dropped
  const std::string_view params = b.substr(2, i - 2);
  if (!params.empty() && params[0] == '<') {
    if (final != 'M' && final != 'm') return s;
    const auto p = parse_params(params.substr(1));
    if (p.size() < 3) return s;
    InputEvent e;
    e.kind = InputEvent::Kind::Mouse;
    e.mouse.button = p[0] & 3;
    e.mouse.motion = (p[0] & 32) != 0;
    e.mouse.wheel = (p[0] & 64) != 0;
    e.mouse.col = p[1] - 1;
    e.mouse.row = p[2] - 1;
    e.mouse.press = final == 'M';
    s.event = e;
    return s;
  }
  const auto p = parse_params(params);
  const Mod m = p.size() > 1 ? modifier(p[1]) : Mod::None;
  std::optional<PcKey> k = final == '~' ? tilde_key(p[0], m) : letter_key(final, m);
  if (k) s.event = key(*k);
  return s;
}

// Length of the UTF-8 sequence a lead byte starts (0 for a stray byte).
size_t utf8_length(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

Step utf8_char(std::string_view b) {
  const auto lead = static_cast<uint8_t>(b[0]);
  const size_t n = utf8_length(lead);
  if (n == 0) return {1, std::nullopt};
  if (b.size() < n) return {};
  char32_t cp = lead & (0x3F >> (n - 1));
  for (size_t i = 1; i < n; ++i) {
    const auto c = static_cast<uint8_t>(b[i]);
    if ((c & 0xC0) != 0x80) return {i, std::nullopt};  // broken: dropped up to here
    cp = cp << 6 | (c & 0x3F);
  }
  Step s{n, std::nullopt};
  if (auto c = platform::unicode_to_cp437(cp)) s.event = key(host::char_key(*c));
  return s;
}

Step control_char(uint8_t c) {
  switch (c) {
    case 0x0D:
      return {1, key(host::enter_key())};
    case 0x09:
      return {1, key(host::tab_key())};
    case 0x08:
    case 0x7F:
      return {1, key(host::backspace_key())};
    case 0x1C:  // Ctrl-\ and the others of the PC keyboard's control characters
      return {1, key(PcKey{0x2B, 0x1C})};
    case 0x1D:
      return {1, key(PcKey{0x1B, 0x1D})};
    case 0x1E:
      return {1, key(PcKey{0x07, 0x1E})};
    case 0x1F:
      return {1, key(PcKey{0x0C, 0x1F})};
    default:
      break;
  }
  if (c >= 0x01 && c <= 0x1A) return {1, key(host::ctrl_letter(static_cast<char>('A' + c - 1)))};
  return {1, std::nullopt};  // NUL: no key of its own
}

Step step(std::string_view b, bool final) {
  const auto c = static_cast<uint8_t>(b[0]);
  if (c == kEsc) {
    if (b.size() == 1) return final ? Step{1, key(host::esc_key())} : Step{};
    const char n = b[1];
    if (n == '[') {
      Step s = csi(b);
      // Cut off by the timeout: the Esc key, and the rest typed after it.
      if (s.consumed == 0 && final) return {1, key(host::esc_key())};
      return s;
    }
    if (n == 'O') {
      if (b.size() < 3) return final ? Step{2, key(host::alt_key('O').value())} : Step{};
      if (b[2] == 'M') return {3, key(host::enter_key())};  // keypad Enter
      Step s{3, std::nullopt};
      if (auto k = letter_key(b[2], Mod::None)) s.event = key(*k);
      return s;
    }
    // Esc and a character: the terminal's way of sending Alt with it.
    if (auto k = host::alt_key(n)) return {2, key(*k)};
    return {1, key(host::esc_key())};
  }
  if (c < 0x20 || c == 0x7F) return control_char(c);
  if (c < 0x80) return {1, key(host::char_key(c))};
  return utf8_char(b);
}

}  // namespace

std::vector<InputEvent> InputDecoder::decode(bool final) {
  std::vector<InputEvent> out;
  size_t pos = 0;
  while (pos < buf_.size()) {
    Step s = step(std::string_view(buf_).substr(pos), final);
    if (s.consumed == 0) {
      if (!final) break;
      s.consumed = 1;  // an incomplete tail on flush: dropped byte by byte
    }
    if (s.event) out.push_back(*s.event);
    pos += s.consumed;
  }
  buf_.erase(0, pos);
  return out;
}

std::vector<InputEvent> InputDecoder::feed(std::string_view bytes) {
  buf_.append(bytes);
  return decode(false);
}

std::vector<InputEvent> InputDecoder::flush() {
  return decode(true);
}

uint16_t apply_mouse_buttons(uint16_t held, const MouseReport& m) {
  if (m.wheel || m.motion || m.button == 3) return held;
  // The terminal numbers left 0, middle 1, right 2; the driver's word has
  // left in bit 0, right in bit 1, middle in bit 2.
  constexpr uint16_t kBit[3] = {1, 4, 2};
  const uint16_t bit = kBit[m.button];
  return m.press ? static_cast<uint16_t>(held | bit) : static_cast<uint16_t>(held & ~bit);
}

}  // namespace kelter::frontend
