// Keys as the PC's BIOS keyboard buffer holds them (scan code and character)
// and as the host language numbers them (its INKEY codes): the one mapping
// between the two, the keys by name, and INKEY itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/machine.hpp"

namespace kelter::host {

// One entry of the BIOS keyboard buffer: the scan code in the high byte, the
// character in the low byte (0 for a key that has none, such as F1).
struct PcKey {
  uint8_t scan = 0;
  uint8_t ascii = 0;
  uint16_t word() const { return static_cast<uint16_t>(scan << 8 | ascii); }
  friend bool operator==(const PcKey&, const PcKey&) = default;
};

// The host's key codes that the library and the application compare against.
constexpr int kKeyHome = 1, kKeyCtrlRight = 2, kKeyPgDn = 3, kKeyRight = 4, kKeyUp = 5;
constexpr int kKeyEnd = 6, kKeyDel = 7, kKeyBackspace = 8, kKeyTab = 9, kKeyEnter = 13;
constexpr int kKeyPgUp = 18, kKeyLeft = 19, kKeyIns = 22, kKeyCtrlEnd = 23, kKeyDown = 24;
constexpr int kKeyCtrlLeft = 26, kKeyEsc = 27, kKeyF1Code = 28, kKeyCtrlHome = 29;
constexpr int kKeyCtrlPgDn = 30, kKeyCtrlPgUp = 31, kKeyShiftTab = 271;

// Keyboard modifiers held with a key.
enum class Mod { None, Shift, Ctrl, Alt };

// The navigation keys of the PC keyboard.
enum class Nav { Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del };

// The buffer entry a key press leaves, as the BIOS keyboard interrupt stores
// it (the grey keys as function 00h of int 16h reports them, character 00h).
PcKey function_key(int n, Mod m = Mod::None);  // F1..F12
PcKey nav_key(Nav k, Mod m = Mod::None);
// A typed character of code page 437 (20h-FFh): the scan code of its key on
// the US layout, 0 for characters that are not on it.
PcKey char_key(uint8_t c);
PcKey ctrl_letter(char letter);        // Ctrl+A .. Ctrl+Z: characters 01h-1Ah
std::optional<PcKey> alt_key(char c);  // Alt+letter or Alt+digit; none for others
PcKey enter_key();
PcKey esc_key();
PcKey tab_key(bool shift = false);
PcKey backspace_key();

// The host's key code of a buffer entry (what INKEY returns for it).
int host_key_code(PcKey k);
// A buffer entry that gives the host code (the navigation key where a
// control character and a key share a code); none for a code no key gives.
std::optional<PcKey> pc_key_for_host_code(int code);
// A key by name (ENTER, ESC, TAB, SHIFT-TAB, BS, DEL, INS, HOME, END, PGUP,
// PGDN, UP, DOWN, LEFT, RIGHT, SPACE, F1..F12, with the prefixes SHIFT-,
// CTRL- and ALT- where the PC keyboard has the combination: CTRL-A, ALT-X,
// ALT-1, CTRL-LEFT, ALT-F4, SHIFT-F2 ...); any case.
std::optional<PcKey> pc_key_by_name(std::string_view name);

// The host's INKEY(): the next key of the BIOS keyboard buffer, read through
// int 16h (01h to look, 00h to take it), as its host key code; 0 when none.
int host_inkey(platform::Machine& m);

}  // namespace kelter::host
