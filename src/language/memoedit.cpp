// MEMOEDIT: a text in a window, either viewed (its lines wrapped at the line
// length, scrolled with the keys, the text given back unchanged) or edited
// (typing, deleting, splitting and joining lines, each paragraph word-wrapped
// at the line length with soft breaks; Ctrl-W gives the new text back, Esc
// the old one); opened at a given place of the text, with a user function
// asked to set up (mode 3), when idle and for the keys it has no action for.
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
  // Where the text opens: this row (from 0) and display column of the text
  // shown at this row and column of the window (a window column of -1:
  // the text column's own, the window not scrolled sideways for it).
  int text_row = 0, text_col = 0, win_row = 0, win_col = -1;
};

// The user function's modes and the answers beyond the keys' codes.
constexpr int kModeIdle = 0, kModeUnknown = 1, kModeUnknownChanged = 2, kModeInit = 3;
constexpr int kAnswerData = 33;        // the key is typed as a character
constexpr int kAnswerToggleWrap = 34;  // word wrap on and off
// How often mode 3 is asked at most: a function that never answers 0
// (nothing more to set up) meets an error instead of holding MEMOEDIT.
constexpr int kMaxInitCalls = 1000;

// Calls the user function with (mode, line, column) and gives its answer:
// 0 the key's own action, 1 to 31 the action of that key instead, 32 and
// above nothing (but for 33 and 34 in the editor).
int ask(Vm& vm, const Options& o, int mode, int line, int col) {
  std::vector<Var> args{Var(Value::number(mode)), Var(Value::number(line)),
                        Var(Value::number(col))};
  const Value r = vm.call_name(o.func, args);
  return r.kind == K::Numeric ? static_cast<int>(std::clamp(r.num, -1.0, 1000.0)) : 0;
}

// Mode 3, before the first key: the function is asked until it answers 0,
// each other answer done as MEMOEDIT would do it for a key (answer gives
// false when that ended MEMOEDIT). False when MEMOEDIT is to end.
template <class Where, class Answer>
bool initialise(Vm& vm, const Options& o, Where where, Answer answer) {
  if (o.func.empty()) return true;
  for (int calls = 0;; ++calls) {
    if (calls == kMaxInitCalls)
      Vm::fault("MEMOEDIT: " + o.func + " did not answer 0 to its initialisation", "MEMOEDIT");
    const auto [line, col] = where();
    const int a = ask(vm, o, kModeInit, line, col);
    if (a == 0) return true;
    if (!answer(a)) return false;
  }
}

// The viewer: Up and Down scroll a row, PgUp and PgDn a window, Ctrl-Home
// and Ctrl-PgUp to the start of the text, Ctrl-End and Ctrl-PgDn to its
// last window, Left and Right a column (over lines longer than the window),
// Home back to the left edge, End to the end of the longest row shown; Esc
// ends. A user function is asked first in mode 3, then gets the other keys
// (mode 1) and may answer with the code of a key whose action it wants
// instead; it is called (mode 0) whenever the keyboard is idle, its answer
// ignored then.
struct Viewer {
  Vm& vm;
  const Options& o;
  const std::vector<TextLine>& lines;
  std::vector<Row> rows = wrap(lines, o.len, o.tab);
  int top = 0, from = 0;  // the first row and display column shown
  int longest = 0;        // the widest row shown

  int count() const { return static_cast<int>(rows.size()); }
  int last_top() const { return std::max(count() - o.w.height(), 0); }
  int last_from() const { return std::max(o.len - o.w.width(), 0); }

  void draw() {
    longest = 0;
    for (int r = 0; r < o.w.height(); ++r) {
      std::string shown;
      if (top + r < count()) {
        const Row& row = rows[static_cast<size_t>(top + r)];
        const std::string& s = lines[row.line].bytes;
        shown = expand(std::string_view(s).substr(row.begin, row.end - row.begin), o.tab);
      }
      longest = std::max(longest, static_cast<int>(shown.size()));
      draw_row(vm, o.w, r, shown, from);
    }
    set_cursor_pos(vm, o.w.top, o.w.left);
  }

  // A key's action; false when it ends the viewing.
  bool act(int key) {
    const int page = o.w.height();
    switch (key) {
      case host::kKeyUp:
        top = std::max(top - 1, 0);
        break;
      case host::kKeyDown:
        top = std::min(top + 1, last_top());
        break;
      case host::kKeyPgUp:
        top = std::max(top - page, 0);
        break;
      case host::kKeyPgDn:
        top = std::min(top + page, last_top());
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
        top = last_top();
        from = 0;
        break;
      case host::kKeyLeft:
        from = std::max(from - 1, 0);
        break;
      case host::kKeyRight:
        from = std::min(from + 1, last_from());
        break;
      case host::kKeyHome:
        from = 0;
        break;
      case host::kKeyEnd:
        from = std::max(longest - o.w.width(), 0);
        break;
      case host::kKeyEsc:
        return false;
      default:
        break;
    }
    return true;
  }

  // The answer of the user function to a key: false when it ends viewing.
  bool answer(int a) {
    if (a < 1 || a >= kIgnore) return true;
    if (a == kKeyCtrlW) return false;  // the function's "save and end"
    return act(a);
  }
};

void view(Vm& vm, const Options& o, const std::vector<TextLine>& lines) {
  Viewer v{vm, o, lines};
  // The text row asked for at the window row asked for, as far as the
  // text's ends let the window go.
  v.top = std::clamp(o.text_row - o.win_row, 0, v.last_top());
  const int win_col = o.win_col < 0 ? std::min(o.text_col, o.w.width() - 1) : o.win_col;
  v.from = std::clamp(o.text_col - win_col, 0, v.last_from());
  v.draw();
  auto where = [&] { return std::pair{v.top + 1, v.from}; };
  if (!initialise(vm, o, where, [&](int a) { return v.answer(a); })) return;
  const int known[] = {host::kKeyUp,       host::kKeyDown,     host::kKeyPgUp,     host::kKeyPgDn,
                       host::kKeyLeft,     host::kKeyRight,    host::kKeyHome,     host::kKeyEnd,
                       host::kKeyCtrlHome, host::kKeyCtrlPgUp, host::kKeyCtrlPgDn, kKeyCtrlW,
                       host::kKeyEsc};
  for (;;) {
    v.draw();
    if (!o.func.empty() && !key_waiting(vm)) ask(vm, o, kModeIdle, v.top + 1, v.from);
    const int key = wait_key(vm);
    const bool own = std::find(std::begin(known), std::end(known), key) != std::end(known);
    if (!own && !o.func.empty()) {
      if (!v.answer(ask(vm, o, kModeUnknown, v.top + 1, v.from))) return;
      continue;
    }
    if (!v.act(key)) return;
  }
}

// --- The editor ----------------------------------------------------------------

// The soft break the editor ends a wrapped row with, as MEMOLINE and
// MLCOUNT read it (and drop it, wrapping anew).
constexpr std::string_view kSoftBreak{"\x8D\n"};

bool soft(const TextLine& l) {
  return l.end == kSoftBreak;
}

// Hard lines (the text between hard line ends, rows joined over their soft
// breaks) and the cursor in them: a line and a byte offset.
struct Hard {
  std::vector<TextLine> lines;
  size_t line = 0, at = 0;
  TextLine& cur() { return lines[line]; }
};

// The editor holds the text as the rows it shows: each row a line of the
// window with the line end after it, the soft break where the editor
// wrapped. An edit takes the hard lines it touches out of the rows, changes
// them, and lays them out as rows again, so that a paragraph is wrapped
// anew after each insert or delete and the cursor keeps its place in the
// text.
struct Editor {
  Vm& vm;
  const Options& o;
  std::vector<TextLine> lines;  // the rows
  size_t line = 0, pos = 0;     // the cursor: a row and a byte in it
  int top = 0, from = 0;        // the first row and display column shown
  size_t size = 0;              // the bytes of the text, line ends counted
  bool insert = true;
  bool wrapping = true;
  bool changed = false;  // an edit changed the text (mode 2 rather than 1)

  TextLine& cur() { return lines[line]; }
  int column() const {
    return static_cast<int>(
        expand(std::string_view(lines[line].bytes).substr(0, pos), o.tab).size());
  }
  // The column the cursor is shown in: past the end of a row that fills
  // the line length (after its last character, or after a blank that
  // stayed past the edge) it stays on the last column the rows take.
  int cursor_column() const {
    const int col = column();
    return wrapping ? std::min(col, std::max(o.len, o.w.width()) - 1) : col;
  }

  void scroll() {
    const int l = static_cast<int>(line);
    if (l < top) top = l;
    if (l >= top + o.w.height()) top = l - o.w.height() + 1;
    const int col = cursor_column();
    if (col < from) from = col;
    if (col >= from + o.w.width()) from = col - o.w.width() + 1;
  }
  void draw() {
    scroll();
    for (int r = 0; r < o.w.height(); ++r) {
      const size_t l = static_cast<size_t>(top + r);
      draw_row(vm, o.w, r, l < lines.size() ? expand(lines[l].bytes, o.tab) : std::string{}, from);
    }
    set_cursor_pos(vm, o.w.top + static_cast<int>(line) - top, o.w.left + cursor_column() - from);
  }
  std::string text() const {
    std::string t;
    t.reserve(size);
    for (const TextLine& l : lines) t.append(l.bytes).append(l.end);
    return t;
  }

  // The rows of the paragraph (the hard line) that row r is in: [first, end).
  size_t paragraph_start(size_t r) const {
    while (r > 0 && soft(lines[r - 1])) --r;
    return r;
  }
  size_t paragraph_end(size_t r) const {
    while (r + 1 < lines.size() && soft(lines[r])) ++r;
    return r + 1;
  }

  // The hard lines of rows [a, b), whole paragraphs, with the cursor when
  // it is in them.
  Hard take(size_t a, size_t b) const {
    Hard h;
    for (size_t r = a; r < b; ++r) {
      if (r == a || !soft(lines[r - 1])) h.lines.push_back({});
      TextLine& t = h.lines.back();
      if (r == line) {
        h.line = h.lines.size() - 1;
        h.at = t.bytes.size() + pos;
      }
      t.bytes += lines[r].bytes;
      t.end = soft(lines[r]) ? std::string() : lines[r].end;
    }
    return h;
  }

  // Rows [a, b) replaced by the hard lines laid out as rows: wrapped at the
  // line length as the viewer wraps (soft breaks between the rows of one
  // line), or one row each with wrapping off. The cursor goes to the row
  // that holds its offset (at a row's end to the start of the row after
  // it). False, nothing changed, when the text would grow past 1 MiB.
  bool put(size_t a, size_t b, const Hard& h) {
    std::vector<Row> rows;
    if (wrapping) {
      rows = wrap(h.lines, o.len, o.tab);
    } else {
      for (size_t i = 0; i < h.lines.size(); ++i) rows.push_back({i, 0, h.lines[i].bytes.size()});
    }
    size_t old_bytes = 0, new_bytes = 0;
    for (size_t r = a; r < b; ++r) old_bytes += lines[r].bytes.size() + lines[r].end.size();
    for (const TextLine& t : h.lines) new_bytes += t.bytes.size() + t.end.size();
    new_bytes += (rows.size() - h.lines.size()) * kSoftBreak.size();
    if (size - old_bytes + new_bytes > host::kMaxTextLength) return false;
    std::vector<TextLine> out;
    out.reserve(rows.size());
    const bool cursor_in = line >= a && line < b;
    size_t cursor_row = 0, cursor_pos = 0;
    bool placed = false;
    for (size_t i = 0; i < rows.size(); ++i) {
      const Row& r = rows[i];
      const TextLine& t = h.lines[r.line];
      const bool last = i + 1 == rows.size() || rows[i + 1].line != r.line;
      out.push_back(
          {t.bytes.substr(r.begin, r.end - r.begin), last ? t.end : std::string(kSoftBreak)});
      if (cursor_in && !placed && r.line == h.line && (h.at < r.end || last)) {
        cursor_row = i;
        cursor_pos = std::min(h.at, r.end) - r.begin;
        placed = true;
      }
    }
    if (cursor_in) {
      line = a + cursor_row;
      pos = cursor_pos;
    } else if (line >= b) {
      line = line - (b - a) + out.size();
    }
    const auto at = lines.begin() + static_cast<std::ptrdiff_t>(a);
    if (out.size() == b - a) {
      std::move(out.begin(), out.end(), at);
    } else {
      lines.erase(at, at + static_cast<std::ptrdiff_t>(b - a));
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(a),
                   std::make_move_iterator(out.begin()), std::make_move_iterator(out.end()));
    }
    size = size - old_bytes + new_bytes;
    return true;
  }

  // An edit of the paragraphs from the one row first is in to the one row
  // last is in: change gives false when it has nothing to do.
  template <class Change>
  void edit(size_t first, size_t last, Change change) {
    const size_t a = paragraph_start(first), b = paragraph_end(last);
    Hard h = take(a, b);
    if (!change(h)) return;
    if (put(a, b, h)) changed = true;
  }

  // The whole text laid out anew (at the start, and when wrapping is
  // switched): false when it would pass 1 MiB.
  bool relayout() { return put(0, lines.size(), take(0, lines.size())); }

  // A character typed, inserted or over the one at the cursor; nothing once
  // the text is as long as a text may be.
  void type(char c) {
    edit(line, line, [&](Hard& h) {
      std::string& s = h.cur().bytes;
      if (insert || h.at >= s.size())
        s.insert(h.at, 1, c);
      else
        s[h.at] = c;
      ++h.at;
      return true;
    });
  }
  // Enter: the line split at the cursor, the new line end CR LF.
  void split() {
    edit(line, line, [&](Hard& h) {
      TextLine rest{h.cur().bytes.substr(h.at), h.cur().end};
      h.cur().bytes.resize(h.at);
      h.cur().end = "\r\n";
      h.lines.insert(h.lines.begin() + static_cast<std::ptrdiff_t>(h.line) + 1, std::move(rest));
      ++h.line;
      h.at = 0;
      return true;
    });
  }
  // Backspace: the byte before the cursor deleted, or at a line's start
  // the line joined to the one before it.
  void backspace() {
    if (pos == 0 && line > 0 && !soft(lines[line - 1])) {
      edit(line - 1, line, [&](Hard& h) {
        TextLine& before = h.lines[h.line - 1];
        h.at = before.bytes.size();
        before.bytes += h.cur().bytes;
        before.end = h.cur().end;
        h.lines.erase(h.lines.begin() + static_cast<std::ptrdiff_t>(h.line));
        --h.line;
        return true;
      });
      return;
    }
    edit(line, line, [&](Hard& h) {
      if (h.at == 0) return false;
      h.cur().bytes.erase(--h.at, 1);
      return true;
    });
  }
  // Del: the byte at the cursor deleted, or at a line's end the line after
  // it joined to it.
  void del() {
    const size_t next = std::min(paragraph_end(line), lines.size() - 1);
    edit(line, next, [&](Hard& h) {
      if (h.at < h.cur().bytes.size()) {
        h.cur().bytes.erase(h.at, 1);
        return true;
      }
      if (h.line + 1 >= h.lines.size()) return false;
      h.cur().bytes += h.lines[h.line + 1].bytes;
      h.cur().end = h.lines[h.line + 1].end;
      h.lines.erase(h.lines.begin() + static_cast<std::ptrdiff_t>(h.line) + 1);
      return true;
    });
  }
  // Ctrl-Y: the row deleted. A row of a wrapped paragraph takes its bytes
  // out of it; a paragraph of one row goes with its line end (the last
  // line of the text leaves the one before it without a line end).
  void delete_row() {
    if (paragraph_start(line) != paragraph_end(line) - 1) {
      const size_t bytes = cur().bytes.size();
      edit(line, line, [&](Hard& h) {
        h.at -= pos;
        h.cur().bytes.erase(h.at, bytes);
        return true;
      });
      return;
    }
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
    changed = true;
  }
  void toggle_wrap() {
    wrapping = !wrapping;
    if (!relayout()) wrapping = !wrapping;
  }

  // The cursor at a row (from 0) and display column of the text, each as
  // far as the text goes; the window placed so that the cursor is at a row
  // and column of it (-1: the cursor's own column), as far as the text's
  // start lets it.
  void place(int row, int col, int win_row, int win_col) {
    line = static_cast<size_t>(std::clamp(row, 0, static_cast<int>(lines.size()) - 1));
    const std::string& s = cur().bytes;
    pos = 0;
    for (int c = 0; pos < s.size(); ++pos) {
      c += byte_width(s[pos], c, o.tab);
      if (c > col) break;
    }
    top = std::max(static_cast<int>(line) - std::clamp(win_row, 0, o.w.height() - 1), 0);
    const int col_shown = cursor_column();
    if (win_col < 0) win_col = col_shown;
    from = std::max(col_shown - std::clamp(win_col, 0, o.w.width() - 1), 0);
  }

  // A key's action; false when it ends the editing (Esc, Ctrl-W) with keep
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
        backspace();
        break;
      case host::kKeyDel:
        del();
        break;
      case kKeyCtrlY:
        delete_row();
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

  // The user function's answer to key (0 in mode 3): a key's code does its
  // action, 33 types the key, 34 switches word wrap; false when it ends the
  // editing.
  bool answer(int a, int key, bool& keep) {
    if (a == kAnswerData) {
      if (key >= 1 && key <= 255) type(static_cast<char>(key));
      return true;
    }
    if (a == kAnswerToggleWrap) {
      toggle_wrap();
      return true;
    }
    if (a < 1 || a >= kIgnore) return true;
    return act(a, keep);
  }
};

bool own_key(int key) {
  switch (key) {
    case host::kKeyEsc:
    case kKeyCtrlW:
    case host::kKeyEnter:
    case host::kKeyBackspace:
    case host::kKeyDel:
    case host::kKeyIns:
    case kKeyCtrlY:
    case host::kKeyTab:
    case host::kKeyUp:
    case host::kKeyDown:
    case host::kKeyLeft:
    case host::kKeyRight:
    case host::kKeyHome:
    case host::kKeyEnd:
    case host::kKeyPgUp:
    case host::kKeyPgDn:
    case host::kKeyCtrlPgUp:
    case host::kKeyCtrlPgDn:
    case host::kKeyCtrlHome:
      return true;
    default:
      return key >= 32 && key <= 255;
  }
}

// The editor: the cursor moves with the arrows, Home and End (the row's
// ends), PgUp and PgDn (a window), Ctrl-PgUp/Ctrl-Home and Ctrl-PgDn (the
// text's ends); characters are inserted (Ins toggles overwriting), Enter
// splits the line, Backspace and Del delete (joining lines at their ends),
// Ctrl-Y deletes the row; Ctrl-W ends with the new text, Esc with the old.
// Lines are wrapped at the line length; rows wider than the window scroll
// it sideways. A user function is asked first in mode 3, then gets the keys
// the editor has no action for (mode 1, or 2 once the text changed).
std::string edit(Vm& vm, const Options& o, const std::string& text, std::vector<TextLine> lines) {
  Editor e{vm, o, std::move(lines)};
  e.size = text.size();
  // The text is wrapped anew at the line length (the soft breaks it came
  // with dropped, as MEMOLINE drops them); one that its soft breaks would
  // take past 1 MiB is edited unwrapped.
  if (!e.relayout()) {
    e.wrapping = false;
    e.relayout();
  }
  e.place(o.text_row, o.text_col, o.win_row, o.win_col);
  e.draw();
  bool keep = false;
  auto where = [&] { return std::pair{static_cast<int>(e.line) + 1, e.column()}; };
  if (!initialise(vm, o, where, [&](int a) { return e.answer(a, 0, keep); }))
    return keep ? e.text() : text;
  for (;;) {
    e.draw();
    if (!o.func.empty() && !key_waiting(vm))
      ask(vm, o, kModeIdle, static_cast<int>(e.line) + 1, e.column());
    const int key = wait_key(vm);
    bool more = true;
    if (!own_key(key) && !o.func.empty()) {
      const int mode = e.changed ? kModeUnknownChanged : kModeUnknown;
      more = e.answer(ask(vm, o, mode, static_cast<int>(e.line) + 1, e.column()), key, keep);
    } else {
      more = e.act(key, keep);
    }
    if (!more) return keep ? e.text() : text;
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
// tab size, text row, text column, window row, window column): the window
// defaults to the screen, editing to on, the line length to the window's
// width, the tab size to 4, the text's position to its first row (from 1)
// and column (from 0), shown at the window's first row and column (from 0).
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
  o.text_row = std::max(number_arg(a, 9, 1) - 1, 0);
  o.text_col = std::max(number_arg(a, 10, 0), 0);
  o.win_row = std::clamp(number_arg(a, 11, 0), 0, o.w.height() - 1);
  // Without a window column the cursor's column in the text is taken, as
  // far as the window reaches: a text column inside the window's width
  // opens it unscrolled.
  if (arg(a, 12).kind != K::Undef) o.win_col = std::clamp(number_arg(a, 12, 0), 0, o.w.width() - 1);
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
