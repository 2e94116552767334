// The console primitives the screen, key, data-entry and menu commands share:
// the colour pairs and their texts, cells written and cleared through the
// BIOS video service, the cursor, and the key wait of the dialect's wait
// states with its SET KEY procedures.
#include "language/console.hpp"

#include <algorithm>
#include <array>
#include <functional>

#include "host/keys.hpp"
#include "language/vm.hpp"
#include "platform/layout.hpp"
#include "platform/machine.hpp"

namespace kelter::language {

namespace {

platform::Machine& machine(Vm& vm) {
  return vm.session().machine;
}

void video(Vm& vm, platform::Regs& r) {
  machine(vm).interrupt(platform::kIntVideo, r);
}

// The colour letters of the dialect, by the three bits they stand for.
constexpr std::array<const char*, 8> kColourNames = {"N", "B", "G", "BG", "R", "RB", "GR", "W"};

}  // namespace

// --- Colours -------------------------------------------------------------------

uint8_t colour_attr(Vm& vm, Colour c) {
  const host::HostColourPair* pairs = vm.session().host.colour_pairs();
  switch (c) {
    case Colour::Standard:
      return pairs[host::kColourStandard].attribute();
    case Colour::Enhanced:
      return pairs[host::kColourEnhanced].attribute();
    case Colour::Unselected:
      return pairs[host::kColourUnselected].attribute();
    case Colour::Border:
      return vm.console().set.border;
    case Colour::Background:
      return vm.console().set.background;
  }
  return 0x07;
}

// Letters in either half name colour bits (B, G, R, W; N and blanks none);
// '+' makes its half bright (for the background: bit 7, as blink does), '*'
// sets the blink bit, U is underline (blue on a colour card), I inverse
// (black on white) and X blank (black on black). Other characters are
// passed over, as the host's colour reader does.
std::optional<uint8_t> parse_colour_pair(std::string_view text) {
  uint8_t fg = 0, bg = 0;
  bool background = false, any = false, inverse = false;
  for (char ch : text) {
    const char c = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 32 : ch);
    uint8_t& half = background ? bg : fg;
    switch (c) {
      case 'B':
        half |= 1;
        break;
      case 'G':
        half |= 2;
        break;
      case 'R':
        half |= 4;
        break;
      case 'W':
        half |= 7;
        break;
      case 'U':
        half |= 1;
        break;
      case 'I':
        inverse = true;
        break;
      case 'N':
      case 'X':
        break;
      case '+':
        half |= 8;
        break;
      case '*':
        bg |= 8;
        break;
      case '/':
        background = true;
        break;
      default:
        continue;  // a blank or a stray character
    }
    any = true;
  }
  if (!any) return std::nullopt;
  if (inverse) return static_cast<uint8_t>(0x70);
  return static_cast<uint8_t>((bg & 0x0F) << 4 | (fg & 0x0F));
}

std::optional<uint8_t> colour_list_item(std::string_view text, size_t i) {
  for (; i > 0; --i) {
    const size_t comma = text.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    text.remove_prefix(comma + 1);
  }
  return parse_colour_pair(text.substr(0, text.find(',')));
}

std::string colour_pair_text(uint8_t attr) {
  std::string s = kColourNames[attr & 7];
  if (attr & 0x08) s += '+';
  if (attr & 0x80) s += '*';
  s += '/';
  s += kColourNames[(attr >> 4) & 7];
  return s;
}

// --- The screen ----------------------------------------------------------------

int max_row(Vm& vm) {
  return vm.session().host.max_row();
}
int max_col(Vm& vm) {
  return vm.session().host.max_col();
}

int cursor_row(Vm& vm) {
  platform::Regs r;
  r.ax = 0x0300;  // read cursor position of page BH: DH row, DL column
  r.bx = 0x0000;
  video(vm, r);
  return r.dh();
}

int cursor_col(Vm& vm) {
  platform::Regs r;
  r.ax = 0x0300;
  r.bx = 0x0000;
  video(vm, r);
  return r.dl();
}

void set_cursor_pos(Vm& vm, int row, int col) {
  row = std::clamp(row, 0, max_row(vm));
  col = std::clamp(col, 0, max_col(vm));
  platform::Regs r;
  r.ax = 0x0200;  // set cursor position of page BH to DH, DL
  r.bx = 0x0000;
  r.dx = static_cast<uint16_t>(row << 8 | col);
  video(vm, r);
}

// The cursor ends after the last byte written, and on the last column when
// the text reached the right edge: the BIOS keeps no position past it.
void put_text(Vm& vm, int row, int col, std::string_view bytes, uint8_t attr) {
  if (row < 0 || row > max_row(vm)) return;
  int c = col;
  for (const char byte : bytes) {
    const auto ch = static_cast<uint8_t>(byte);
    if (c > max_col(vm)) break;
    if (c >= 0) {
      set_cursor_pos(vm, row, c);
      platform::Regs r;
      r.ax = static_cast<uint16_t>(0x0900 | ch);  // write character and attribute at the cursor
      r.bx = attr;
      r.cx = 1;
      video(vm, r);
    }
    ++c;
  }
  set_cursor_pos(vm, row, c);
}

void clear_area(Vm& vm, int top, int left, int bottom, int right, uint8_t attr) {
  top = std::max(top, 0);
  left = std::max(left, 0);
  bottom = std::min(bottom, max_row(vm));
  right = std::min(right, max_col(vm));
  if (top > bottom || left > right) return;
  platform::Regs r;
  r.ax = 0x0600;  // scroll up, AL = 0: clear the window
  r.bx = static_cast<uint16_t>(attr << 8);
  r.cx = static_cast<uint16_t>(top << 8 | left);
  r.dx = static_cast<uint16_t>(bottom << 8 | right);
  video(vm, r);
}

void show_cursor(Vm& vm, bool on) {
  vm.session().host.set_cursor(on);
}

// --- Keys --------------------------------------------------------------------------

int wait_key(Vm& vm, std::string_view readvar_view) {
  platform::Machine& m = machine(vm);
  // A copy: the view may be of the console's READVAR, which a key
  // procedure's own READ replaces while the wait goes on.
  const std::string readvar(readvar_view);
  for (;;) {
    int k = host::host_inkey(m);
    if (k == 0) {
      const std::function<bool()>& poll = m.dev().kbd.input_poll;
      if (poll && poll()) continue;  // the front-end may still type one
      k = host::host_inkey(m);
      if (k == 0) throw platform::NoKeyComing();
    }
    vm.console().last_key = k;
    // A key with a procedure assigned runs it where the program waits; an
    // assignment to a name nothing defines leaves the key as it is (F1 is
    // HELP from the start, whether or not the program has a HELP).
    const std::optional<std::string> proc =
        vm.session().host.key_procedure(static_cast<int16_t>(k));
    if (proc && vm.callable(*proc)) {
      std::array<Var, 3> args{Var(host::Value::character(vm.procname(0))),
                              Var(host::Value::number(vm.procline(0))),
                              Var(host::Value::character(readvar))};
      vm.call_name(*proc, args);
      continue;
    }
    return k;
  }
}

}  // namespace kelter::language
