// MEMOEDIT: a text in a window, either viewed (its lines wrapped at the line
// length, scrolled with the keys, the text given back unchanged) or edited
// (typing, deleting, splitting and joining lines; Ctrl-W gives the new text
// back, Esc the old one).
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "host/keys.hpp"
#include "language/builtins_args.hpp"
#include "language/console.hpp"
#include "language/menu_lists.hpp"

namespace kelter::language {

namespace {

using namespace bi;

constexpr int kKeyCtrlW = 23;  // the code of Ctrl-End as well
constexpr int kKeyCtrlY = 25;
// The longest line the text is wrapped at: wider than any screen, and small
// enough that drawing a window of such lines stays cheap.
constexpr int kMaxLineLength = 4096;
constexpr int kIgnore = 32;  // a user function's answer: the key does nothing

struct Window {
  int top = 0, left = 0, bottom = 0, right = 0;
  int height() const { return bottom - top + 1; }
  int width() const { return right - left + 1; }
};

// One line of the text: its bytes and the line end that followed them (CR
// LF, LF, CR, the soft break 8Dh 0Ah of a wrapped line, or none for the
// last), kept so that an edit gives back the line ends it found.
struct TextLine {
  std::string bytes;
  std::string end;
};

std::vector<TextLine> split_lines(const std::string& t) {
  std::vector<TextLine> lines;
  size_t start = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    const auto c = static_cast<uint8_t>(t[i]);
    size_t end_len = 0;
    if (c == '\n')
      end_len = 1;
    else if ((c == '\r' || c == 0x8D) && i + 1 < t.size() && t[i + 1] == '\n')
      end_len = 2;
    else if (c == '\r')
      end_len = 1;
    if (end_len == 0) continue;
    lines.push_back({t.substr(start, i - start), t.substr(i, end_len)});
    i += end_len - 1;
    start = i + 1;
  }
  lines.push_back({t.substr(start), {}});
  return lines;
}

// The width a byte takes at display column col: a tab reaches the next tab
// stop, anything else one column.
int byte_width(char c, int col, int tab) {
  return c == '\t' ? tab - col % tab : 1;
}

// The bytes as the screen shows them, tabs expanded to blanks.
std::string expand(std::string_view bytes, int tab) {
  std::string out;
  for (const char c : bytes) {
    if (c == '\t')
      out.append(static_cast<size_t>(byte_width(c, static_cast<int>(out.size()), tab)), ' ');
    else
      out += c;
  }
  return out;
}

// A row of the viewer: the part of a text line shown on it.
struct Row {
  size_t line = 0;
  size_t begin = 0, end = 0;
};

// The rows of the text wrapped at len columns: a line longer than that
// breaks after the last blank that still fits (the word moves down whole),
// or, with no blank to break at, after the last byte that fits.
std::vector<Row> wrap(const std::vector<TextLine>& lines, int len, int tab) {
  std::vector<Row> rows;
  for (size_t l = 0; l < lines.size(); ++l) {
    const std::string& s = lines[l].bytes;
    size_t start = 0;
    for (;;) {
      int col = 0;
      size_t i = start, after_blank = start;
      while (i < s.size()) {
        const int w = byte_width(s[i], col, tab);
        if (col + w > len) break;
        col += w;
        if (s[i++] == ' ') after_blank = i;
      }
      if (i >= s.size()) {
        rows.push_back({l, start, s.size()});
        break;
      }
      // A blank where the row is full stays on it, past the edge: the word
      // before it fitted exactly.
      size_t cut = after_blank > start ? after_blank : std::max(i, start + 1);
      if (s[i] == ' ') cut = i + 1;
      rows.push_back({l, start, cut});
      start = cut;
    }
  }
  return rows;
}

// One row of the window from display column from on, cut or padded to the
// window's width.
void draw_row(Vm& vm, const Window& w, int r, std::string_view shown, int from) {
  std::string t;
  if (from < static_cast<int>(shown.size())) t = shown.substr(static_cast<size_t>(from));
  t.resize(static_cast<size_t>(w.width()), ' ');
  put_text(vm, w.top + r, w.left, t, colour_attr(vm, Colour::Standard));
}

struct Options {
  Window w;
  int len = 0;  // the line length
  int tab = 4;
  std::string func;  // the user function, or empty
};

// Calls the user function with (mode, line, column) and gives its answer:
// 0 the key's own action, 1 to 31 the action of that key instead, 32 and
// above nothing.
int ask(Vm& vm, const Options& o, int mode, int line, int col) {
  std::vector<Var> args{Var(Value::number(mode)), Var(Value::number(line)),
                        Var(Value::number(col))};
  const Value r = vm.call_name(o.func, args);
  return r.kind == K::Numeric ? static_cast<int>(std::clamp(r.num, -1.0, 1000.0)) : 0;
}

// The viewer: Up and Down scroll a row, PgUp and PgDn a window, Ctrl-Home
// and Ctrl-PgUp to the start of the text, Ctrl-End and Ctrl-PgDn to its
// last window, Left and Right a column (over lines longer than the window),
// Home back to the left edge, End to the end of the longest row shown; Esc
// ends. A user function gets the other keys (mode 1) and may answer with
// the code of a key whose action it wants instead; it is called (mode 0)
// whenever the keyboard is idle, its answer ignored then.
void view(Vm& vm, const Options& o, const std::vector<TextLine>& lines) {
  const std::vector<Row> rows = wrap(lines, o.len, o.tab);
  const Window& w = o.w;
  const int count = static_cast<int>(rows.size());
  const int last_top = std::max(count - w.height(), 0);
  int top = 0, from = 0;
  for (;;) {
    int longest = 0;
    for (int r = 0; r < w.height(); ++r) {
      std::string shown;
      if (top + r < count) {
        const Row& row = rows[static_cast<size_t>(top + r)];
        const std::string& s = lines[row.line].bytes;
        shown = expand(std::string_view(s).substr(row.begin, row.end - row.begin), o.tab);
      }
      longest = std::max(longest, static_cast<int>(shown.size()));
      draw_row(vm, w, r, shown, from);
    }
    set_cursor_pos(vm, w.top, w.left);
    if (!o.func.empty() && !key_waiting(vm)) ask(vm, o, 0, top + 1, from);
    int key = wait_key(vm);
    if (!o.func.empty()) {
      const int known[] = {host::kKeyUp,       host::kKeyDown,     host::kKeyPgUp,
                           host::kKeyPgDn,     host::kKeyLeft,     host::kKeyRight,
                           host::kKeyHome,     host::kKeyEnd,      host::kKeyCtrlHome,
                           host::kKeyCtrlPgUp, host::kKeyCtrlPgDn, kKeyCtrlW,
                           host::kKeyEsc};
      if (std::find(std::begin(known), std::end(known), key) == std::end(known)) {
        const int answer = ask(vm, o, 1, top + 1, from);
        if (answer < 1 || answer >= kIgnore) continue;
        if (answer == kKeyCtrlW) return;  // the function's "save and end"
        key = answer;
      }
    }
    switch (key) {
      case host::kKeyUp:
        top = std::max(top - 1, 0);
        break;
      case host::kKeyDown:
        top = std::min(top + 1, last_top);
        break;
      case host::kKeyPgUp:
        top = std::max(top - w.height(), 0);
        break;
      case host::kKeyPgDn:
        top = std::min(top + w.height(), last_top);
        break;
      case host::kKeyCtrlHome:
      case host::kKeyCtrlPgUp:
        top = 0;
        from = 0;
        break;
      // Ctrl-End has the code of Ctrl-W: in the viewer, with nothing to
      // save, it goes to the end of the text.
      case kKeyCtrlW:
      case host::kKeyCtrlPgDn:
        top = last_top;
        from = 0;
        break;
      case host::kKeyLeft:
        from = std::max(from - 1, 0);
        break;
      case host::kKeyRight:
        from = std::min(from + 1, std::max(o.len - w.width(), 0));
        break;
      case host::kKeyHome:
        from = 0;
        break;
      case host::kKeyEnd:
        from = std::max(longest - w.width(), 0);
        break;
      case host::kKeyEsc:
        return;
      default:
        break;
    }
  }
}

// --- The editor ----------------------------------------------------------------

struct Editor {
  Vm& vm;
  const Options& o;
  std::vector<TextLine> lines;
  size_t line = 0, pos = 0;  // the cursor: a line and a byte in it
  int top = 0, from = 0;     // the first line and display column shown
  size_t size = 0;           // the bytes of the text, line ends counted
  bool insert = true;

  TextLine& cur() { return lines[line]; }
  int column() const {
    return static_cast<int>(
        expand(std::string_view(lines[line].bytes).substr(0, pos), o.tab).size());
  }

  void scroll() {
    const int l = static_cast<int>(line);
    if (l < top) top = l;
    if (l >= top + o.w.height()) top = l - o.w.height() + 1;
    const int col = column();
    if (col < from) from = col;
    if (col >= from + o.w.width()) from = col - o.w.width() + 1;
  }
  void draw() {
    scroll();
    for (int r = 0; r < o.w.height(); ++r) {
      const size_t l = static_cast<size_t>(top + r);
      draw_row(vm, o.w, r, l < lines.size() ? expand(lines[l].bytes, o.tab) : std::string{}, from);
    }
    set_cursor_pos(vm, o.w.top + static_cast<int>(line) - top, o.w.left + column() - from);
  }
  std::string text() const {
    std::string t;
    for (const TextLine& l : lines) t += l.bytes + l.end;
    return t;
  }

  // A character typed, inserted or over the one at the cursor; nothing once
  // the text is as long as a text may be.
  void type(char c) {
    if (insert || pos >= cur().bytes.size()) {
      if (size >= host::kMaxTextLength) return;
      cur().bytes.insert(pos, 1, c);
      ++size;
    } else {
      cur().bytes[pos] = c;
    }
    ++pos;
  }
  // Enter: the line split at the cursor, the new line end CR LF.
  void split() {
    if (size + 2 > host::kMaxTextLength) return;
    TextLine rest{cur().bytes.substr(pos), cur().end};
    cur().bytes.resize(pos);
    cur().end = "\r\n";
    size += 2;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(line) + 1, std::move(rest));
    ++line;
    pos = 0;
  }
  // The line after joined to this one, the line end between them gone.
  void join() {
    if (line + 1 >= lines.size()) return;
    TextLine& l = cur();
    size -= l.end.size();
    l.bytes += lines[line + 1].bytes;
    l.end = lines[line + 1].end;
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(line) + 1);
  }
  void delete_line() {
    size -= cur().bytes.size() + cur().end.size();
    if (lines.size() == 1) {
      lines[0] = {};
    } else {
      const std::string end = cur().end;
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(line));
      if (line >= lines.size()) {
        line = lines.size() - 1;
        size -= lines[line].end.size();
        lines[line].end = end;  // the last line has no line end
        size += end.size();
      }
    }
    pos = 0;
  }

  // A key's action; false when it ends the editing (Esc, Ctrl-W) with done
  // telling whether the text is to be kept.
  bool act(int key, bool& keep) {
    const size_t page = static_cast<size_t>(o.w.height());
    switch (key) {
      case host::kKeyUp:
        if (line > 0) --line;
        break;
      case host::kKeyDown:
        if (line + 1 < lines.size()) ++line;
        break;
      case host::kKeyLeft:
        if (pos > 0) {
          --pos;
        } else if (line > 0) {
          --line;
          pos = cur().bytes.size();
        }
        break;
      case host::kKeyRight:
        if (pos < cur().bytes.size()) {
          ++pos;
        } else if (line + 1 < lines.size()) {
          ++line;
          pos = 0;
        }
        break;
      case host::kKeyHome:
        pos = 0;
        break;
      case host::kKeyEnd:
        pos = cur().bytes.size();
        break;
      case host::kKeyPgUp:
        line = line > page ? line - page : 0;
        break;
      case host::kKeyPgDn:
        line = std::min(line + page, lines.size() - 1);
        break;
      case host::kKeyCtrlPgUp:
      case host::kKeyCtrlHome:
        line = 0;
        pos = 0;
        break;
      case host::kKeyCtrlPgDn:
        line = lines.size() - 1;
        pos = cur().bytes.size();
        break;
      case host::kKeyIns:
        insert = !insert;
        break;
      case host::kKeyEnter:
        split();
        break;
      case host::kKeyBackspace:
        if (pos > 0) {
          cur().bytes.erase(--pos, 1);
          --size;
        } else if (line > 0) {
          --line;
          pos = cur().bytes.size();
          join();
        }
        break;
      case host::kKeyDel:
        if (pos < cur().bytes.size()) {
          cur().bytes.erase(pos, 1);
          --size;
        } else {
          join();
        }
        break;
      case kKeyCtrlY:
        delete_line();
        break;
      case host::kKeyTab:
        type('\t');
        break;
      case kKeyCtrlW:
        keep = true;
        return false;
      case host::kKeyEsc:
        keep = false;
        return false;
      default:
        if (key >= 32 && key <= 255) type(static_cast<char>(key));
        break;
    }
    pos = std::min(pos, cur().bytes.size());
    return true;
  }
};

// The editor: the cursor moves with the arrows, Home and End (the line's
// ends), PgUp and PgDn (a window), Ctrl-PgUp/Ctrl-Home and Ctrl-PgDn (the
// text's ends); characters are inserted (Ins toggles overwriting), Enter
// splits the line, Backspace and Del delete (joining lines at their ends),
// Ctrl-Y deletes the line; Ctrl-W ends with the new text, Esc with the old.
// Lines longer than the window scroll it sideways (the editor does not
// wrap them). A user function gets the keys the editor has no action for.
std::string edit(Vm& vm, const Options& o, const std::string& text, std::vector<TextLine> lines) {
  Editor e{vm, o, std::move(lines)};
  e.size = text.size();
  for (;;) {
    e.draw();
    if (!o.func.empty() && !key_waiting(vm))
      ask(vm, o, 0, static_cast<int>(e.line) + 1, e.column());
    int key = wait_key(vm);
    const bool own = key == host::kKeyEsc || key == kKeyCtrlW || (key >= 32 && key <= 255) ||
                     key == host::kKeyEnter || key == host::kKeyBackspace || key == host::kKeyDel ||
                     key == host::kKeyIns || key == kKeyCtrlY || key == host::kKeyTab ||
                     key == host::kKeyUp || key == host::kKeyDown || key == host::kKeyLeft ||
                     key == host::kKeyRight || key == host::kKeyHome || key == host::kKeyEnd ||
                     key == host::kKeyPgUp || key == host::kKeyPgDn || key == host::kKeyCtrlPgUp ||
                     key == host::kKeyCtrlPgDn || key == host::kKeyCtrlHome;
    if (!own && !o.func.empty()) {
      const int answer = ask(vm, o, 1, static_cast<int>(e.line) + 1, e.column());
      if (answer < 1 || answer >= kIgnore) continue;
      key = answer;
    }
    bool keep = false;
    if (!e.act(key, keep)) return keep ? e.text() : text;
  }
}

int number_arg(Args a, size_t i, int def) {
  const Value& v = arg(a, i);
  if (v.kind == K::Undef) return def;
  const double t = whole(v, "MEMOEDIT");
  return static_cast<int>(std::clamp(t, -100000.0, 100000.0));
}

}  // namespace

// MEMOEDIT(text, top, left, bottom, right, edit, function, line length,
// tab size): the window defaults to the screen, editing to on, the line
// length to the window's width and the tab size to 4. The buffer and
// window positions after them are not taken: the text starts at its top.
Value memoedit(Vm& vm, Args a) {
  // A copy: the user function may move the VM's stack under the arguments.
  const Value t = arg(a, 0);
  if (t.kind != K::Undef && !t.is_text()) argument_error("MEMOEDIT");
  const std::string text = t.str();
  Options o;
  o.w.top = std::max(number_arg(a, 1, 0), 0);
  o.w.left = std::max(number_arg(a, 2, 0), 0);
  o.w.bottom = std::min(number_arg(a, 3, max_row(vm)), max_row(vm));
  o.w.right = std::min(number_arg(a, 4, max_col(vm)), max_col(vm));
  if (o.w.bottom < o.w.top || o.w.right < o.w.left) argument_error("MEMOEDIT");
  const Value& edit_arg = arg(a, 5);
  if (edit_arg.kind != K::Undef && edit_arg.kind != K::Logical) argument_error("MEMOEDIT");
  const bool editing = edit_arg.kind == K::Undef || edit_arg.log;
  const Value& func = arg(a, 6);
  if (func.kind != K::Undef && !func.is_text()) argument_error("MEMOEDIT");
  o.func = function_name(func.str());
  o.len = std::clamp(number_arg(a, 7, o.w.width()), 1, kMaxLineLength);
  o.tab = std::clamp(number_arg(a, 8, 4), 1, o.len);
  std::vector<TextLine> lines = split_lines(text);
  // The lines held count against the budget's memory as texts made do.
  const size_t held = text.size() + lines.size() * (sizeof(TextLine) + sizeof(Row));
  if (vm.limits().budget != 0 && held >= 4096) vm.limits().spend(held / 4096, "memory");
  if (!editing) {
    view(vm, o, lines);
    return t.kind == K::Undef ? Value::character("") : t;
  }
  const std::string out = edit(vm, o, text, std::move(lines));
  return Value::character(out);
}

}  // namespace kelter::language
