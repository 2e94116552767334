// Menus and lists: @ ... PROMPT and MENU TO (the light-bar menu of PROMPTs),
// with the table of the family; ACHOICE and MEMOEDIT live in achoice.cpp
// and memoedit.cpp.
#include <string>
#include <utility>
#include <vector>

#include "host/keys.hpp"
#include "language/builtins_args.hpp"
#include "language/console.hpp"
#include "language/menu_lists.hpp"
#include "language/runtime.hpp"
#include "platform/layout.hpp"
#include "platform/machine.hpp"

namespace kelter::language {

namespace {

using namespace bi;

// Lower-case letters of code page 437 and their capitals: ASCII, and the
// umlauts, cedilla and accented capitals the code page has.
int fold(int c) {
  if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
  switch (c) {
    case 0x84:  // ä
      return 0x8E;
    case 0x94:  // ö
      return 0x99;
    case 0x81:  // ü
      return 0x9A;
    case 0x87:  // ç
      return 0x80;
    case 0x82:  // é
      return 0x90;
    case 0x86:  // å
      return 0x8F;
    case 0x91:  // æ
      return 0x92;
    case 0xA4:  // ñ
      return 0xA5;
    default:
      return c;
  }
}

// A row or column argument: a whole number; NIL (a missing one) is 0.
int coordinate(const Value& v, const char* name) {
  if (v.kind == K::Undef) return 0;
  const double t = whole(v, name);
  // Far outside the screen is as good as just outside it: put_text clips.
  if (t < -1000) return -1000;
  if (t > 1000) return 1000;
  return static_cast<int>(t);
}

// __PROMPT(row, col, text, message): a PROMPT for the next MENU TO, shown at
// once in the standard colour. The text and the message are texts, as for
// every other command that shows one; at most kMaxPrompts wait for their
// MENU TO, so that a loop of PROMPTs without one cannot fill memory.
constexpr size_t kMaxPrompts = 4096;

Value f_prompt(Vm& vm, Args a) {
  PromptEntry p;
  p.row = coordinate(arg(a, 0), "PROMPT");
  p.col = coordinate(arg(a, 1), "PROMPT");
  if (!arg(a, 2).is_text()) argument_error("PROMPT");
  p.text = arg(a, 2).str();
  if (arg(a, 3).kind != K::Undef) {
    if (!arg(a, 3).is_text()) argument_error("PROMPT");
    p.message = arg(a, 3).str();
    p.has_message = true;
  }
  if (vm.console().prompts.size() >= kMaxPrompts)
    Vm::fault("PROMPT: more than 4096 PROMPTs wait for a MENU TO", "PROMPT");
  put_text(vm, p.row, p.col, p.text, colour_attr(vm, Colour::Standard));
  vm.console().prompts.push_back(std::move(p));
  return {};
}

// The start value of MENU TO: the variable's value through the block. The
// variable need not exist yet (MENU TO makes it): an error reading it starts
// the menu at its first item, as does any value that is not an item's number.
int menu_start(Vm& vm, const Value& block, size_t items) {
  if (block.kind != K::Block) return 1;
  Value v;
  if (!evaluate_quietly(
          vm, [&] { return vm.eval_block(block, {}); }, v))
    return 1;
  if (v.kind != K::Numeric || !(v.num >= 1) || v.num >= static_cast<double>(items) + 1) return 1;
  return static_cast<int>(v.num);
}

// The message of a prompt on SET MESSAGE's row: the row cleared first (a
// shorter message leaves nothing of the one before), the message from the
// left edge or centred.
void show_message(Vm& vm, const PromptEntry& p) {
  const ConsoleSettings& set = vm.console().set;
  if (set.message_row <= 0 || set.message_row > max_row(vm)) return;
  const uint8_t attr = colour_attr(vm, Colour::Standard);
  clear_area(vm, set.message_row, 0, set.message_row, max_col(vm), attr);
  if (!p.has_message) return;
  int col = 0;
  const int width = max_col(vm) + 1;
  if (set.message_center && static_cast<int>(p.message.size()) < width)
    col = (width - static_cast<int>(p.message.size())) / 2;
  put_text(vm, set.message_row, col, p.message, attr);
}

// The current prompt in the enhanced colour (the standard one under SET
// INTENSITY OFF), its message shown; the cursor is left after the prompt.
void show_current(Vm& vm, const PromptEntry& p) {
  show_message(vm, p);
  const Colour c = vm.console().set.intensity ? Colour::Enhanced : Colour::Standard;
  put_text(vm, p.row, p.col, p.text, colour_attr(vm, c));
}

// __MENUTO(block, name): the menu of the PROMPTs given since the last one.
// Up and Left go to the item before, Down and Right to the one after (round
// the ends under SET WRAP, else they stay), Home and End to the first and
// last; Enter, PgUp and PgDn choose the current item, a letter the first
// item that begins with it (at once); Esc gives 0 under SET ESCAPE. The
// prompt list is taken at the start, so that a SET KEY procedure may build
// and run a menu of its own. The chosen item stays in the enhanced colour.
Value f_menuto(Vm& vm, Args a) {
  const Value block = arg(a, 0);
  const std::string name = arg(a, 1).is_text() ? arg(a, 1).str() : std::string{};
  std::vector<PromptEntry> prompts = std::move(vm.console().prompts);
  vm.console().prompts.clear();
  if (prompts.empty()) return Value::number(0);
  const int n = static_cast<int>(prompts.size());
  int cur = menu_start(vm, block, prompts.size()) - 1;
  // READVAR() in a SET KEY procedure names the menu variable, as in a READ;
  // the one before comes back however the menu ends.
  struct Readvar {
    Console& c;
    std::string was;
    ~Readvar() { c.readvar = std::move(was); }
  } keep{vm.console(), std::exchange(vm.console().readvar, name)};

  const uint8_t standard = colour_attr(vm, Colour::Standard);
  for (const PromptEntry& p : prompts) put_text(vm, p.row, p.col, p.text, standard);
  show_current(vm, prompts[static_cast<size_t>(cur)]);
  for (;;) {
    const int key = wait_key(vm, name);
    int next = cur;
    switch (key) {
      case host::kKeyUp:
      case host::kKeyLeft:
        next = cur > 0 ? cur - 1 : vm.console().set.wrap ? n - 1 : cur;
        break;
      case host::kKeyDown:
      case host::kKeyRight:
        next = cur < n - 1 ? cur + 1 : vm.console().set.wrap ? 0 : cur;
        break;
      case host::kKeyHome:
        next = 0;
        break;
      case host::kKeyEnd:
        next = n - 1;
        break;
      case host::kKeyEnter:
      case host::kKeyPgUp:
      case host::kKeyPgDn:
        return Value::number(cur + 1);
      case host::kKeyEsc:
        if (vm.console().set.escape) return Value::number(0);
        break;
      default: {
        const int letter = key_letter(key);
        if (letter == 0) break;
        for (int i = 0; i < n; ++i) {
          if (item_letter(prompts[static_cast<size_t>(i)].text) != letter) continue;
          if (i != cur) {
            const PromptEntry& old = prompts[static_cast<size_t>(cur)];
            put_text(vm, old.row, old.col, old.text, colour_attr(vm, Colour::Standard));
            show_current(vm, prompts[static_cast<size_t>(i)]);
          }
          return Value::number(i + 1);
        }
        break;
      }
    }
    if (next == cur) continue;
    const PromptEntry& old = prompts[static_cast<size_t>(cur)];
    put_text(vm, old.row, old.col, old.text, colour_attr(vm, Colour::Standard));
    cur = next;
    show_current(vm, prompts[static_cast<size_t>(cur)]);
  }
}

Value f_achoice(Vm& vm, Args a) {
  return achoice(vm, a);
}

Value f_memoedit(Vm& vm, Args a) {
  return memoedit(vm, a);
}

}  // namespace

int item_letter(std::string_view text) {
  for (const char ch : text)
    if (ch != ' ') return fold(static_cast<uint8_t>(ch));
  return 0;
}

int key_letter(int key) {
  if (key < 33 || key > 255) return 0;
  return fold(key);
}

std::string function_name(std::string_view text) {
  const size_t from = text.find_first_not_of(' ');
  if (from == std::string_view::npos) return {};
  text = text.substr(from, text.find_last_not_of(' ') - from + 1);
  std::string name(text);
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return name;
}

bool key_waiting(Vm& vm) {
  platform::Regs r;
  r.ax = 0x0100;  // check for a key: ZF set when the buffer is empty
  vm.session().machine.interrupt(platform::kIntKeyboard, r);
  return !r.zf();
}

BuiltinTable menu_builtins() {
  static const Builtin kTable[] = {
      {"ACHOICE", f_achoice},
      {"MEMOEDIT", f_memoedit},
      {"__MENUTO", f_menuto},
      {"__PROMPT", f_prompt},
  };
  return kTable;
}

}  // namespace kelter::language
