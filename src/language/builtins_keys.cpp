// Keys and the keyboard buffer: INKEY, LASTKEY, NEXTKEY, and the internal
// functions of KEYBOARD, CLEAR TYPEAHEAD and WAIT. Keys are the host's key
// codes of the BIOS keyboard buffer's entries, read through int 16h; typed
// keys that wait behind the full buffer enter it as these take keys out.
#include <algorithm>
#include <cmath>
#include <functional>

#include "host/keys.hpp"
#include "language/builtins_args.hpp"
#include "language/console.hpp"
#include "language/console_output.hpp"
#include "language/values.hpp"
#include "platform/layout.hpp"

namespace kelter::language {

namespace {

using namespace bi;

// The longest wait of INKEY(n) without an input source: a day of ticks.
constexpr double kMaxWaitTicks = 24.0 * 60 * 60 * 1193182.0 / 65536.0;

// The BIOS buffer's next key as its host key code, left in the buffer; 0
// when there is none (function 01h, as INKEY reads with 00h).
int peek_key(platform::Machine& m) {
  platform::Regs r;
  r.ax = 0x0100;
  m.interrupt(platform::kIntKeyboard, r);
  return r.zf() ? 0 : host::host_key_code(host::PcKey{r.ah(), r.al()});
}

// A key taken from the buffer, 0 for none; a key becomes LASTKEY().
int take_key(Vm& vm) {
  const int k = host::host_inkey(vm.session().machine);
  if (k != 0) {
    vm.console().last_key = k;
    vm.limits().idle = 0;
  }
  return k;
}

// INKEY() takes a key of the BIOS buffer or 0; INKEY(n) waits up to n
// seconds for one, INKEY(0) for ever. Without an input source the wait
// raises the timer interrupt 18.2 times a second of it (so that hooks on the
// clock run); a wait for ever with no key coming ends the program. INKEY is
// no wait state of the dialect: keys with a SET KEY procedure are returned
// as any other key.
Value f_inkey(Vm& vm, Args a) {
  platform::Machine& m = vm.session().machine;
  if (a.empty() || arg(a, 0).kind == K::Undef) return Value::number(take_key(vm));
  const Value& nv = arg(a, 0);
  if (nv.kind != K::Numeric || !std::isfinite(nv.num)) argument_error("INKEY");
  const double seconds = std::max(0.0, nv.num);
  const bool forever = seconds == 0;
  if (int k = take_key(vm)) return Value::number(k);
  const double ticks = std::min(kMaxWaitTicks, std::ceil(seconds * 1193182.0 / 65536.0));
  const std::function<bool()> poll = m.dev().kbd.input_poll;
  if (!poll) {
    if (forever) throw platform::NoKeyComing();
    for (double t = 0; t < ticks; ++t) {
      vm.limits().spend(1, "timer ticks");
      platform::Regs r;
      m.interrupt(platform::kIntTimer, r);
      if (int k = take_key(vm)) return Value::number(k);
      Limits& l = vm.limits();
      if (l.idle_limit != 0 && ++l.idle >= l.idle_limit) throw platform::NoKeyComing();
    }
    return Value::number(0);
  }
  const uint32_t start = m.mem().read32(platform::kBiosDataSeg, platform::kBdaTickCount);
  for (;;) {
    if (!poll()) {
      if (int k = take_key(vm)) return Value::number(k);
      if (forever) throw platform::NoKeyComing();
      return Value::number(0);
    }
    if (int k = take_key(vm)) return Value::number(k);
    const uint32_t now = m.mem().read32(platform::kBiosDataSeg, platform::kBdaTickCount);
    if (!forever && static_cast<double>(now - start) >= ticks) return Value::number(0);
  }
}

Value f_lastkey(Vm& vm, Args) {
  return Value::number(vm.console().last_key);
}

// The next key without taking it, 0 when none; LASTKEY stays.
Value f_nextkey(Vm& vm, Args) {
  return Value::number(peek_key(vm.session().machine));
}

// KEYBOARD text: the typeahead cleared, then each character of the text
// typed as the key whose host code it is (CHR(13) Enter, CHR(27) Esc,
// CHR(5) the Up arrow, "a" the A key), so that INKEY, the library and DOS
// read them as typed keys; the keys past the BIOS buffer's 15 wait behind
// it. CHR(0) types nothing: no key has code 0, INKEY's "no key". No
// argument (CLEAR TYPEAHEAD) only clears. Both the buffer and the keys
// typed ahead behind it are cleared: all of them were typed ahead.
Value f_keyboard(Vm& vm, Args a) {
  const Value& t = arg(a, 0);
  if (t.kind != K::Undef && !t.is_text()) argument_error("KEYBOARD");
  platform::Machine& m = vm.session().machine;
  if (t.kind != K::Undef && t.text->length() > platform::kTypedAheadMax)
    Vm::fault("KEYBOARD: more than " + std::to_string(platform::kTypedAheadMax) + " keys",
              "KEYBOARD");
  m.keyboard_clear_typeahead();
  if (t.kind == K::Undef) return Value{};
  const std::string text = t.str();
  for (const char ch : text) {
    const auto c = static_cast<uint8_t>(ch);
    if (c == 0) continue;
    const std::optional<host::PcKey> k = host::pc_key_for_host_code(c);
    if (k) (void)m.keyboard_type(k->scan, k->ascii);
  }
  return Value{};
}

// WAIT [prompt]: the prompt on a new line as ? writes it, SET CONSOLE and
// SET PRINTER obeyed ("Press any key to continue..." without one; WAIT ""
// writes only the new line), then the wait for a key, in which keys with a
// SET KEY procedure run it. Gives the key's character, "" for a key that
// has none (the arrows, the function keys) and for a control character
// (Enter, Esc, Ctrl-A): they type nothing one could show. The key is not
// echoed.
Value f_wait(Vm& vm, Args a) {
  const Value& p = arg(a, 0);
  std::string text =
      p.kind == K::Undef ? "Press any key to continue..." : display(p, vm.settings());
  if (vm.limits().budget != 0 && text.size() >= 4096)
    vm.limits().spend(text.size() / 4096, "output");  // a long text takes long to write
  console_print(vm, text, true);
  text.clear();
  // A WAIT inside a READ (in a VALID) tells the key procedure the GET's variable.
  const std::string readvar = vm.console().read_depth > 0 ? vm.console().readvar : std::string();
  const int k = wait_key(vm, readvar);
  if (k < 0x20 || k > 0xFF) return Value::character("");
  return Value::character(std::string(1, static_cast<char>(k)));
}

// Sorted by name.
const Builtin kTable[] = {
    {"INKEY", f_inkey},         {"LASTKEY", f_lastkey}, {"NEXTKEY", f_nextkey},
    {"__KEYBOARD", f_keyboard}, {"__WAIT", f_wait},
};

}  // namespace

BuiltinTable key_builtins() {
  return kTable;
}

}  // namespace kelter::language
