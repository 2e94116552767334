// Keys between the BIOS keyboard buffer and the host's key codes: the buffer
// words of the PC keyboard (scan code, character), INKEY's numbering of them,
// and the keys by name for scripts and front-ends.
#include "host/keys.hpp"

#include <array>
#include <cctype>
#include <string>

#include "platform/layout.hpp"
#include "platform/regs.hpp"

namespace kelter::host {

namespace {

// Scan codes of the US layout for the characters 20h-7Eh (0 where none).
constexpr std::array<uint8_t, 0x5F> kCharScan = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28,  //  !"#$%&'
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // ()*+,-./
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // 01234567
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 89:;<=>?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // @ABCDEFG
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // HIJKLMNO
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // PQRSTUVW
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // XYZ[\]^_
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // `abcdefg
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // hijklmno
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // pqrstuvw
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29};       // xyz{|}~

// Scan codes of the function keys: F1-F10 plain, shifted, with Ctrl and
// with Alt; F11 and F12 in the same four forms.
constexpr uint8_t kF1 = 0x3B, kShiftF1 = 0x54, kCtrlF1 = 0x5E, kAltF1 = 0x68;
constexpr std::array<uint8_t, 4> kF11 = {0x85, 0x87, 0x89, 0x8B};

// Navigation keys: scan code plain, with Ctrl, with Alt (the enhanced
// keyboard's codes); Shift leaves the grey keys as they are.
struct NavScan {
  uint8_t plain, ctrl, alt;
};
constexpr std::array<NavScan, 10> kNavScan = {{
    {0x48, 0x8D, 0x98},  // Up
    {0x50, 0x91, 0xA0},  // Down
    {0x4B, 0x73, 0x9B},  // Left
    {0x4D, 0x74, 0x9D},  // Right
    {0x47, 0x77, 0x97},  // Home
    {0x4F, 0x75, 0x9F},  // End
    {0x49, 0x84, 0x99},  // PgUp
    {0x51, 0x76, 0xA1},  // PgDn
    {0x52, 0x92, 0xA2},  // Ins
    {0x53, 0x93, 0xA3},  // Del
}};

// The host's codes of the navigation keys: plain and with Ctrl (0 where the
// host has no code of its own for the combination).
struct NavCode {
  int plain, ctrl;
};
constexpr std::array<NavCode, 10> kNavCode = {{
    {kKeyUp, 0},
    {kKeyDown, 0},
    {kKeyLeft, kKeyCtrlLeft},
    {kKeyRight, kKeyCtrlRight},
    {kKeyHome, kKeyCtrlHome},
    {kKeyEnd, kKeyCtrlEnd},
    {kKeyPgUp, kKeyCtrlPgUp},
    {kKeyPgDn, kKeyCtrlPgDn},
    {kKeyIns, 0},
    {kKeyDel, 0},
}};

// Alt+digit: scan codes 78h (Alt-1) to 81h (Alt-0).
constexpr uint8_t kAlt1 = 0x78;

// The host numbers keys without a character as 256 + scan code (Alt+letter,
// Alt+digit, Shift-Tab), except for the function and navigation keys, which
// have codes of their own.
constexpr int kExtendedBase = 256;

// Function-key codes of the host: F1 28, F2-F10 -1..-9; Shift -10..-19,
// Ctrl -20..-29, Alt -30..-39 for F1-F10; F11, F12 -40, -41 and with Shift,
// Ctrl, Alt -42..-47.
int function_code(int n, int form) {
  if (n <= 10) {
    if (form == 0) return n == 1 ? kKeyF1Code : 1 - n;
    return -(form * 10) - (n - 1);
  }
  return -40 - form * 2 - (n - 11);
}

}  // namespace

PcKey function_key(int n, Mod m) {
  if (n < 1) n = 1;
  if (n > 12) n = 12;
  const int form = static_cast<int>(m);
  if (n > 10) return {static_cast<uint8_t>(kF11[static_cast<size_t>(form)] + (n - 11)), 0};
  constexpr std::array<uint8_t, 4> base = {kF1, kShiftF1, kCtrlF1, kAltF1};
  return {static_cast<uint8_t>(base[static_cast<size_t>(form)] + (n - 1)), 0};
}

PcKey nav_key(Nav k, Mod m) {
  const NavScan& s = kNavScan[static_cast<size_t>(k)];
  switch (m) {
    case Mod::Ctrl:
      return {s.ctrl, 0};
    case Mod::Alt:
      return {s.alt, 0};
    default:
      return {s.plain, 0};
  }
}

PcKey char_key(uint8_t c) {
  if (c >= 0x20 && c <= 0x7E) return {kCharScan[c - 0x20], c};
  return {0, c};
}

PcKey ctrl_letter(char letter) {
  const int up = std::toupper(static_cast<unsigned char>(letter));
  if (up < 'A' || up > 'Z') return {0, 0};
  return {kCharScan[static_cast<size_t>(up - 0x20)], static_cast<uint8_t>(up - 'A' + 1)};
}

std::optional<PcKey> alt_key(char c) {
  const int up = std::toupper(static_cast<unsigned char>(c));
  if (up >= 'A' && up <= 'Z') return PcKey{kCharScan[static_cast<size_t>(up - 0x20)], 0};
  if (up >= '1' && up <= '9') return PcKey{static_cast<uint8_t>(kAlt1 + (up - '1')), 0};
  if (up == '0') return PcKey{static_cast<uint8_t>(kAlt1 + 9), 0};
  return std::nullopt;
}

PcKey enter_key() {
  return {0x1C, 0x0D};
}
PcKey esc_key() {
  return {0x01, 0x1B};
}
PcKey tab_key(bool shift) {
  return shift ? PcKey{0x0F, 0} : PcKey{0x0F, 0x09};
}
PcKey backspace_key() {
  return {0x0E, 0x08};
}

int host_key_code(PcKey k) {
  // E0h in the character byte marks a grey key of the enhanced keyboard; the
  // host reads it as the key without a character. With scan code 0 it is the
  // character E0h typed on the numeric pad.
  if (k.ascii != 0 && !(k.ascii == 0xE0 && k.scan != 0)) return k.ascii;
  const uint8_t s = k.scan;
  if (s >= kF1 && s < kF1 + 10) return function_code(s - kF1 + 1, 0);
  if (s >= kShiftF1 && s < kShiftF1 + 10) return function_code(s - kShiftF1 + 1, 1);
  if (s >= kCtrlF1 && s < kCtrlF1 + 10) return function_code(s - kCtrlF1 + 1, 2);
  if (s >= kAltF1 && s < kAltF1 + 10) return function_code(s - kAltF1 + 1, 3);
  for (int form = 0; form < 4; ++form) {
    const uint8_t f11 = kF11[static_cast<size_t>(form)];
    if (s == f11 || s == f11 + 1) return function_code(11 + (s - f11), form);
  }
  for (size_t i = 0; i < kNavScan.size(); ++i) {
    if (s == kNavScan[i].plain) return kNavCode[i].plain;
    if (s == kNavScan[i].ctrl && kNavCode[i].ctrl != 0) return kNavCode[i].ctrl;
  }
  if (s == 0) return 0;
  return kExtendedBase + s;
}

std::optional<PcKey> pc_key_for_host_code(int code) {
  for (size_t i = 0; i < kNavCode.size(); ++i) {
    if (code == kNavCode[i].plain) return PcKey{kNavScan[i].plain, 0};
    if (code == kNavCode[i].ctrl && code != 0) return PcKey{kNavScan[i].ctrl, 0};
  }
  switch (code) {
    case kKeyBackspace:
      return backspace_key();
    case kKeyTab:
      return tab_key();
    case kKeyEnter:
      return enter_key();
    case kKeyEsc:
      return esc_key();
    case kKeyF1Code:
      return function_key(1);
    case kKeyShiftTab:
      return tab_key(true);
    default:
      break;
  }
  if (code >= 1 && code <= 26) return ctrl_letter(static_cast<char>('A' + code - 1));
  if (code >= 0x20 && code <= 0xFF) return char_key(static_cast<uint8_t>(code));
  if (code < 0 && code >= -47) {
    for (int n = 1; n <= 12; ++n)
      for (int form = 0; form < 4; ++form)
        if (function_code(n, form) == code) return function_key(n, static_cast<Mod>(form));
  }
  if (code > kExtendedBase && code < kExtendedBase + 0x100) {
    const PcKey k{static_cast<uint8_t>(code - kExtendedBase), 0};
    if (host_key_code(k) == code) return k;
  }
  return std::nullopt;
}

std::optional<PcKey> pc_key_by_name(std::string_view name) {
  std::string n;
  for (char c : name) n += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  Mod mod = Mod::None;
  for (auto [prefix, m] : {std::pair{"SHIFT-", Mod::Shift}, std::pair{"CTRL-", Mod::Ctrl},
                           std::pair{"ALT-", Mod::Alt}}) {
    const std::string p = prefix;
    if (n.size() > p.size() && n.compare(0, p.size(), p) == 0) {
      mod = m;
      n = n.substr(p.size());
      break;
    }
  }
  if (n.size() >= 2 && n[0] == 'F' && std::isdigit(static_cast<unsigned char>(n[1]))) {
    // F1 to F12: one or two digits and nothing else (F1X, F012 and
    // F99999999999 are no keys).
    if (n.size() > 3) return std::nullopt;
    int f = 0;
    for (size_t i = 1; i < n.size(); ++i) {
      if (!std::isdigit(static_cast<unsigned char>(n[i]))) return std::nullopt;
      f = f * 10 + (n[i] - '0');
    }
    if (n[1] != '0' && f >= 1 && f <= 12) return function_key(f, mod);
    return std::nullopt;
  }
  constexpr std::array<std::pair<const char*, Nav>, 10> navs = {{{"UP", Nav::Up},
                                                                 {"DOWN", Nav::Down},
                                                                 {"LEFT", Nav::Left},
                                                                 {"RIGHT", Nav::Right},
                                                                 {"HOME", Nav::Home},
                                                                 {"END", Nav::End},
                                                                 {"PGUP", Nav::PgUp},
                                                                 {"PGDN", Nav::PgDn},
                                                                 {"INS", Nav::Ins},
                                                                 {"DEL", Nav::Del}}};
  for (const auto& [label, nav] : navs)
    if (n == label) {
      // Shift leaves a grey key as it is; Alt and Ctrl give keys of their own.
      return nav_key(nav, mod);
    }
  if (n.size() == 1) {
    const char c = n[0];
    if (mod == Mod::Alt) return alt_key(c);
    if (mod == Mod::Ctrl) {
      if (c >= 'A' && c <= 'Z') return ctrl_letter(c);
      return std::nullopt;
    }
    return std::nullopt;
  }
  if (mod != Mod::None && mod != Mod::Shift) return std::nullopt;
  if (n == "TAB") return tab_key(mod == Mod::Shift);
  if (mod == Mod::Shift) return std::nullopt;
  if (n == "ENTER") return enter_key();
  if (n == "ESC") return esc_key();
  if (n == "BS") return backspace_key();
  if (n == "SPACE") return char_key(' ');
  return std::nullopt;
}

int host_inkey(platform::Machine& m) {
  platform::Regs r;
  r.ax = 0x0100;  // check for a key: ZF set when the buffer is empty
  m.interrupt(platform::kIntKeyboard, r);
  if (r.zf()) return 0;
  r.ax = 0x0000;  // read the key
  m.interrupt(platform::kIntKeyboard, r);
  return host_key_code(PcKey{r.ah(), r.al()});
}

}  // namespace kelter::host
