// The READ loop: each GET edited in turn in the enhanced colour, its keys
// taken in the dialect's wait state (SET KEY procedures run with READVAR),
// its WHEN asked on the way in and its RANGE and VALID on the way out, the
// variable assigned through the GET's block when the GET is left changed.
#include "language/get_reader.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "host/keys.hpp"
#include "language/bytecode.hpp"
#include "language/get_picture.hpp"
#include "language/values.hpp"
#include "language/vm.hpp"
#include "platform/layout.hpp"
#include "platform/machine.hpp"

namespace kelter::language {

namespace {

using host::Value;
constexpr size_t npos = std::string::npos;

// The scoreboard's place: "Ins" and the messages of a READ on row 0 from
// column 60 on.
constexpr int kScoreRow = 0;
constexpr int kScoreCol = 60;

// A READ's state beyond the GET being edited.
struct Reader {
  Vm& vm;
  Console& c;
  bool insert = false;  // insert mode: held from GET to GET for the READ
  // Which GETs this READ assigned a changed value to (UPDATED()).
  std::vector<bool> changed;
  bool updated() const { return std::find(changed.begin(), changed.end(), true) != changed.end(); }
  int message_col = 0;
  size_t message_len = 0;  // the scoreboard message shown until the next key
};

enum class Leave { Next, Prev, End, Escape, Kill };
struct Outcome {
  Leave how;
  int code;  // the READKEY() code, without the 256 of a change
};

Value read_var(Vm& vm, const GetEntry& g) {
  const Value block = g.block;
  std::array<Var, 2> args{Var(Value{}), Var(Value::logical(false))};
  return vm.eval_block(block, args);
}

void write_var(Vm& vm, const GetEntry& g, const Value& v) {
  const Value block = g.block;
  std::array<Var, 2> args{Var(v), Var(Value::logical(true))};
  vm.eval_block(block, args);
}

std::string picture_text(const GetEntry& g) {
  return g.picture.is_text() ? g.picture.str() : std::string();
}

int field_col(Vm& vm, const GetEntry& g) {
  return g.col + (vm.console().set.delimiters ? 1 : 0);
}

// A WHEN or VALID condition: a block giving a logical.
bool condition(Vm& vm, const Value& block, const char* clause) {
  const Value b = block;
  const Value r = vm.eval_block(b, {});
  if (r.kind != Value::Kind::Logical)
    Vm::fault(std::string("READ: ") + clause + " gives no logical value", "READ");
  return r.log;
}

// SET BELL: the bell character through the BIOS teletype, as the dialect
// rings it.
void bell(Vm& vm) {
  if (!vm.console().set.bell) return;
  platform::Regs r;
  r.ax = 0x0E07;
  r.bx = 0x0000;
  vm.session().machine.interrupt(platform::kIntVideo, r);
}

void show_ins(Reader& r) {
  if (!r.c.set.scoreboard) return;
  put_text(r.vm, kScoreRow, kScoreCol, r.insert ? "Ins" : "   ",
           colour_attr(r.vm, Colour::Standard));
}

// A message on the scoreboard, moved left where it would pass the last column.
void show_message(Reader& r, const std::string& text) {
  if (!r.c.set.scoreboard) return;
  const int room = max_col(r.vm) + 1 - static_cast<int>(std::min<size_t>(text.size(), 80));
  r.message_col = std::max(0, std::min(kScoreCol, room));
  r.message_len = text.size();
  put_text(r.vm, kScoreRow, r.message_col, text, colour_attr(r.vm, Colour::Standard));
}

void clear_message(Reader& r) {
  if (r.message_len == 0) return;
  put_text(r.vm, kScoreRow, r.message_col, std::string(r.message_len, ' '),
           colour_attr(r.vm, Colour::Standard));
  r.message_len = 0;
  if (r.insert) show_ins(r);
}

std::string trimmed(const Value& v, const Settings& s) {
  if (v.kind == Value::Kind::Undef) return "";
  std::string t = display(v, s);
  const size_t a = t.find_first_not_of(' ');
  if (a == npos) return "";
  return t.substr(a, t.find_last_not_of(' ') - a + 1);
}

// RANGE lo, hi: the value within both bounds (a NIL bound is none).
bool in_range(Vm& vm, const GetEntry& g, const Value& v) {
  bool out = false;
  const Settings& s = vm.settings();
  if (g.range_lo.kind != Value::Kind::Undef) {
    if (compare(Op::Lt, v, g.range_lo, s, out) != OpStatus::Ok)
      Vm::fault("READ: RANGE bounds of another type than " + g.name, "READ");
    if (out) return false;
  }
  if (g.range_hi.kind != Value::Kind::Undef) {
    if (compare(Op::Gt, v, g.range_hi, s, out) != OpStatus::Ok)
      Vm::fault("READ: RANGE bounds of another type than " + g.name, "READ");
    if (out) return false;
  }
  return true;
}

// End: after the last character that is not a blank (on it when the field is full).
size_t end_pos(const EditField& f) {
  size_t last = npos;
  for (size_t i = 0; i < f.buffer.size(); ++i)
    if (f.slots[i] != '\0' && f.buffer[i] != ' ') last = i;
  if (last == npos) return first_slot(f);
  const size_t n = next_slot(f, last);
  return n == npos ? last : n;
}

size_t word_right(const EditField& f, size_t pos) {
  size_t p = pos;
  while (p != npos && p < f.buffer.size() && f.buffer[p] != ' ') p = next_slot(f, p);
  while (p != npos && p < f.buffer.size() && f.buffer[p] == ' ') p = next_slot(f, p);
  return p == npos || p >= f.buffer.size() ? end_pos(f) : p;
}

size_t word_left(const EditField& f, size_t pos) {
  size_t p = prev_slot(f, pos);
  while (p != npos && f.buffer[p] == ' ') p = prev_slot(f, p);
  while (p != npos) {
    const size_t q = prev_slot(f, p);
    if (q == npos || f.buffer[q] == ' ') break;
    p = q;
  }
  return p == npos ? first_slot(f) : p;
}

// Ctrl-T: the word from the cursor on and the blanks after it deleted.
void delete_word(EditField& f, size_t pos) {
  if (pos >= f.buffer.size()) return;
  size_t i = pos;
  while (i < f.buffer.size() && f.slots[i] != '\0' && f.buffer[i] != ' ') ++i;
  while (i < f.buffer.size() && f.slots[i] != '\0' && f.buffer[i] == ' ') ++i;
  delete_at(f, pos, i - pos);
}

// @S<n>: how many of the field's columns show while it is edited. A
// missing or zero n shows the whole field, as TRANSFORM does for it.
size_t shown_width(const EditField& f) {
  return f.scroll == 0 ? f.buffer.size() : std::min(f.scroll, f.buffer.size());
}

// The first column shown, moved from first just enough to keep the cursor
// in the width shown: past the last position (under SET CONFIRM) the cursor
// stands right after the columns shown, as after a whole field.
size_t follow_cursor(size_t first, size_t pos, size_t width, size_t size) {
  if (width >= size) return 0;
  if (pos < first)
    first = pos;
  else if (pos >= first + width)
    first = pos + 1 - width;
  return std::min(first, size - width);
}

// The edit of one GET until a key leaves it (and its checks let it go).
Outcome edit_get(Reader& r, const GetEntry& g, size_t index) {
  Vm& vm = r.vm;
  Console& c = r.c;
  c.readvar = g.name;
  const Value entry = read_var(vm, g);
  std::optional<EditField> made = make_edit_field(vm, entry, picture_text(g));
  if (!made) Vm::fault("READ: " + g.name + " holds no text, number, date or logical", "READ");
  EditField f = std::move(*made);
  const EditField start = f;
  bool changed = false;   // the characters differ from the value last assigned
  bool assigned = false;  // the variable was assigned in this visit
  // The first typed character of a number (or of an @K GET) starts it
  // afresh, until a cursor key moves into it; a text without @K is typed
  // over from its start, as the dialect does.
  bool fresh = f.type == 'N' || f.has('K');
  size_t pos = first_slot(f);
  if (pos == npos) pos = f.buffer.size();
  const int col0 = field_col(vm, g);
  const uint8_t active = get_active_attr(vm, g);
  const size_t width = shown_width(f);
  size_t first = 0;  // the first column shown
  auto draw = [&] { put_text(vm, g.row, col0, f.buffer.substr(first, width), active); };
  // Esc and CLEAR GETS leave the variable as the GET found it.
  const bool was_changed = r.changed[index];
  auto abandon = [&](Leave how, int code) {
    if (assigned) {
      write_var(vm, g, entry);
      r.changed[index] = was_changed;
      c.updated = r.updated();
    }
    draw_get(vm, g);
    return Outcome{how, code};
  };
  draw();
  for (;;) {
    if (const size_t moved = follow_cursor(first, pos, width, f.buffer.size()); moved != first) {
      first = moved;
      draw();
    }
    set_cursor_pos(vm, g.row, col0 + static_cast<int>(std::min<size_t>(pos - first, 255)));
    const int key = wait_key(vm, g.name);
    clear_message(r);
    // CLEAR GETS in a key procedure: the READ ends, this GET unsaved.
    if (c.kill_read) return abandon(Leave::Kill, 0);
    Outcome out{Leave::Next, 15};
    bool leave = false;
    switch (key) {
      case host::kKeyRight:
        if (const size_t n = next_slot(f, pos); n != npos) pos = n;
        fresh = false;
        break;
      case host::kKeyLeft:
        if (const size_t p = prev_slot(f, pos); p != npos) pos = p;
        fresh = false;
        break;
      case host::kKeyCtrlRight:
        pos = word_right(f, pos);
        fresh = false;
        break;
      case host::kKeyCtrlLeft:
        pos = word_left(f, pos);
        fresh = false;
        break;
      case host::kKeyHome:
        if (const size_t p = first_slot(f); p != npos) pos = p;
        fresh = false;
        break;
      case host::kKeyEnd:
        if (const size_t p = end_pos(f); p != npos) pos = p;
        fresh = false;
        break;
      case host::kKeyIns:
        r.insert = !r.insert;
        show_ins(r);
        break;
      case host::kKeyDel:
        delete_at(f, pos);
        changed = true;
        fresh = false;
        draw();
        break;
      case host::kKeyBackspace:
        if (const size_t p = prev_slot(f, pos); p != npos) {
          pos = p;
          delete_at(f, pos);
          changed = true;
          draw();
        }
        fresh = false;
        break;
      case 25:  // Ctrl-Y: blanks to the end
        clear_from(f, std::min(pos, f.buffer.size()));
        changed = true;
        fresh = false;
        draw();
        break;
      case 20:  // Ctrl-T: the word to the right
        delete_word(f, pos);
        changed = true;
        fresh = false;
        draw();
        break;
      case 21:  // Ctrl-U: the GET as it was when the cursor came into it
        f = start;
        changed = assigned;
        fresh = f.type == 'N' || f.has('K');
        pos = first_slot(f);
        if (pos == npos) pos = f.buffer.size();
        draw();
        break;
      case host::kKeyEnter:
      case host::kKeyTab:
        out = {Leave::Next, 15}, leave = true;
        break;
      case host::kKeyDown:
        out = {Leave::Next, 2}, leave = true;
        break;
      case host::kKeyUp:
      case host::kKeyShiftTab:
        out = {Leave::Prev, 5}, leave = true;
        break;
      case host::kKeyPgUp:
        out = {Leave::End, 6}, leave = true;
        break;
      case host::kKeyPgDn:
        out = {Leave::End, 7}, leave = true;
        break;
      case host::kKeyCtrlEnd:  // Ctrl-W too
        out = {Leave::End, 14}, leave = true;
        break;
      case host::kKeyCtrlPgUp:
        out = {Leave::End, 31}, leave = true;
        break;
      case host::kKeyCtrlPgDn:
        out = {Leave::End, 30}, leave = true;
        break;
      case host::kKeyEsc:
        if (c.set.escape) return abandon(Leave::Escape, 12);
        break;
      default: {
        if (key < 32 || key > 255) break;  // a key the READ has no use for
        const char ch = static_cast<char>(key);
        if (pos >= f.buffer.size()) {
          bell(vm);
          break;
        }
        // A number's point: the digits so far move before it, the cursor after it.
        if (f.type == 'N' && (ch == '.' || ch == ',')) {
          if (f.point == npos) {
            bell(vm);
            break;
          }
          if (fresh) clear_field(f);
          fresh = false;
          if (const size_t p = number_point(f); p != npos) pos = p;
          changed = true;
          draw();
          break;
        }
        const std::optional<char> stored = accept_char(f, pos, ch);
        if (!stored) {
          bell(vm);
          break;
        }
        if (fresh) {
          clear_field(f);
          fresh = false;
        }
        if (r.insert) {
          if (!insert_at(f, pos, *stored)) {
            bell(vm);
            break;
          }
        } else {
          f.buffer[pos] = *stored;
        }
        changed = true;
        draw();
        const size_t n = next_slot(f, pos);
        if (n != npos) {
          pos = n;
          break;
        }
        // Typed past the end: on to the next GET, or (SET CONFIRM) after
        // the field, waiting for a key that leaves it.
        bell(vm);
        pos = f.buffer.size();
        if (!c.set.confirm) out = {Leave::Next, 15}, leave = true;
        break;
      }
    }
    if (!leave) continue;

    if (changed) {
      Value v;
      if (!field_value(f, entry, vm.settings(), v)) {
        show_message(r, "Invalid date");
        pos = first_slot(f);
        continue;
      }
      write_var(vm, g, v);
      assigned = true;
      changed = false;
      r.changed[index] = true;
      c.updated = true;
      // CLEAR GETS from here on (the block, the VALID) ends the READ with
      // the value taken: the GET was being left.
      if (c.kill_read) return Outcome{Leave::Kill, 0};
    }
    // RANGE is checked on a value changed here: the values a form starts
    // with never hold the cursor.
    if (g.has_range && assigned && !in_range(vm, g, read_var(vm, g))) {
      show_message(r, "Range: " + trimmed(g.range_lo, vm.settings()) + " - " +
                          trimmed(g.range_hi, vm.settings()));
      continue;
    }
    if (g.valid.kind == Value::Kind::Block) {
      const bool ok = condition(vm, g.valid, "VALID");
      if (c.kill_read) return Outcome{Leave::Kill, 0};
      if (!ok) continue;
    }
    draw_get(vm, g);
    return out;
  }
}

}  // namespace

uint8_t get_idle_attr(Vm& vm, const GetEntry& g) {
  if (g.colour.is_text())
    if (const std::optional<uint8_t> a = colour_list_item(g.colour.str(), 0)) return *a;
  return colour_attr(vm, vm.console().set.intensity ? Colour::Unselected : Colour::Standard);
}

uint8_t get_active_attr(Vm& vm, const GetEntry& g) {
  if (g.colour.is_text())
    if (const std::optional<uint8_t> a = colour_list_item(g.colour.str(), 1)) return *a;
  return colour_attr(vm, vm.console().set.intensity ? Colour::Enhanced : Colour::Standard);
}

void draw_get(Vm& vm, const GetEntry& g) {
  const ConsoleSettings& set = vm.console().set;
  const std::string text = field_display(vm, read_var(vm, g), picture_text(g));
  if (!set.delimiters) {
    put_text(vm, g.row, g.col, text, get_idle_attr(vm, g));
    return;
  }
  // SET DELIMITERS TO a text of one character uses it on both sides.
  const std::string& d = set.delimiter_chars;
  const char left = d.empty() ? ':' : d[0];
  const char right = d.size() > 1 ? d[1] : left;
  const uint8_t standard = colour_attr(vm, Colour::Standard);
  put_text(vm, g.row, g.col, std::string(1, left), standard);
  put_text(vm, g.row, g.col + 1, text, get_idle_attr(vm, g));
  put_text(vm, g.row, g.col + 1 + static_cast<int>(std::min<size_t>(text.size(), 255)),
           std::string(1, right), standard);
}

void run_read(Vm& vm, bool save) {
  Console& c = vm.console();
  // The READ's own list: GETs given while it runs (in a VALID or a key
  // procedure) are for a READ of their own.
  std::vector<GetEntry> gets = std::move(c.gets);
  c.gets.clear();
  // What an outer READ had is put back however this one ends (an error in
  // a VALID, a program that ends for want of keys).
  struct Restore {
    Console& c;
    std::vector<GetEntry>& gets;
    bool save;
    std::string readvar;
    bool kill;
    ~Restore() {
      c.gets = save && !c.kill_read ? std::move(gets) : std::vector<GetEntry>{};
      c.readvar = readvar;
      c.kill_read = kill;
      --c.read_depth;
    }
  } restore{c, gets, save, c.readvar, c.kill_read};
  ++c.read_depth;
  c.kill_read = false;
  c.updated = false;
  Reader r{vm, c, false, {}, 0, 0};
  r.changed.assign(gets.size(), false);

  auto enterable = [&](size_t i) {
    return gets[i].when.kind != Value::Kind::Block || condition(vm, gets[i].when, "WHEN");
  };
  size_t i = 0;
  while (i < gets.size() && !enterable(i) && !c.kill_read) ++i;
  int code = 0;
  if (i < gets.size()) show_cursor(vm, true);
  while (i < gets.size() && !c.kill_read) {
    const Outcome o = edit_get(r, gets[i], i);
    code = o.code;
    if (o.how != Leave::Next && o.how != Leave::Prev) break;
    if (o.how == Leave::Next) {
      size_t j = i + 1;
      while (j < gets.size() && !c.kill_read && !enterable(j)) ++j;
      i = j;
    } else {
      // Up at the first GET it can enter: the READ stays there.
      for (size_t j = i; j-- > 0 && !c.kill_read;)
        if (enterable(j)) {
          i = j;
          break;
        }
    }
  }
  if (r.insert) {
    r.insert = false;
    show_ins(r);
  }
  show_cursor(vm, c.set.cursor);
  c.updated = r.updated();
  c.read_exit = code + (c.updated ? 256 : 0);
}

}  // namespace kelter::language
