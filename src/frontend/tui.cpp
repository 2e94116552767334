// The interactive console: the lines it runs, their output pane with its
// scrollback, the input line with history and completion, and the layout.
#include "frontend/tui.hpp"

#include <algorithm>
#include <atomic>
#include <deque>
#include <fstream>
#include <iostream>
#include <sstream>
#include <utility>

#include "frontend/completion.hpp"
#include "frontend/history_file.hpp"
#include "frontend/line_editor.hpp"
#include "frontend/shown_text.hpp"
#include "language/builtins.hpp"
#include "platform/cp437.hpp"
#include "script/directives.hpp"
#include "script/interpreter.hpp"
#include "script/reference.hpp"

namespace kelter::frontend {

namespace {

constexpr int kScreenRows = 25;
// The output pane keeps this many lines to scroll back through; older ones go.
constexpr size_t kLogMax = 5000;    // lines the pane keeps
constexpr size_t kLineMax = 65536;  // bytes of one line it keeps
// Lines the mouse wheel scrolls at a notch.
constexpr int kWheelLines = 3;
// A second Tab lists at most this many names.
constexpr size_t kListMax = 300;
constexpr char kHint[] =
    "kelter tui: type a statement or a :directive; :help NAME for a function, "
    "Tab completes, PgUp/PgDn scroll, :quit or Ctrl-D leaves";
constexpr char kPrompt[] = "> ";
// The prompt while a statement goes on over more lines (an open IF, a
// FUNCTION); as wide as the first.
constexpr char kMorePrompt[] = ". ";

// The typed line holds code page 437 bytes; statements are read as UTF-8.
std::string utf8_of_cp437(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) platform::append_cp437_utf8(out, static_cast<uint8_t>(c));
  return out;
}

// The first `cols` characters of a UTF-8 line (code points, one cell each).
std::string clip_utf8(const std::string& s, int cols) {
  int n = 0;
  size_t i = 0;
  for (; i < s.size(); ++i) {
    if ((static_cast<uint8_t>(s[i]) & 0xC0) != 0x80) {
      if (n == cols) break;
      ++n;
    }
  }
  return s.substr(0, i);
}

std::string cup(int row, int col) {
  std::string s = "\x1b[";
  s += std::to_string(row + 1);
  s += ';';
  s += std::to_string(col + 1);
  s += 'H';
  return s;
}

// The command words of the language, for completion beside those the
// reference lists (the first word of each command's name there).
constexpr const char* kCommandWords[] = {
    "BEGIN",    "BREAK",     "CANCEL",  "CASE",  "CLEAR",  "DECLARE", "DO",        "ELSE",
    "ELSEIF",   "END",       "ENDCASE", "ENDDO", "ENDFOR", "ENDIF",   "EXIT",      "FOR",
    "FUNCTION", "IF",        "LOCAL",   "LOOP",  "MENU",   "NEXT",    "OTHERWISE", "PARAMETERS",
    "PRIVATE",  "PROCEDURE", "PUBLIC",  "QUIT",  "READ",   "RECOVER", "RELEASE",   "RETURN",
    "SEQUENCE", "SET",       "STATIC",  "STORE", "WHILE"};

class Tui {
 public:
  explicit Tui(const TuiOptions& o)
      : interp_(session_, out_, err_), console_(session_, console_options(o, &interrupted_)) {
    set_clock_to_local_time(session_.machine);
    // The tui shows the messages as code page 437 with their control bytes
    // escaped (shown_cp437), so it takes them unescaped.
    interp_.escape_messages(false);
    interp_.limits().interrupt = &interrupted_;
    console_.draw_extra = [this](std::string& out, bool redraw, TerminalSize size) {
      draw_lines(out, redraw, size);
    };
  }

  // The command line's drives and sandbox, before the terminal is taken:
  // false after a drive that cannot be mounted (said on standard error).
  bool configure(const TuiOptions& o) {
    if (o.sandbox) interp_.limits().host_files = false;
    return script::mount_drive_options(session_, interp_.limits(), o.drives, std::cerr);
  }

  int run(const std::string& script) {
    if (!console_.open()) {
      std::cerr << "kelter tui: " << console_.error() << "\n";
      return 1;
    }
    // Ctrl-C stops what runs and clears the input line; the terminal's
    // close puts the handler that ends the process back.
    Terminal::catch_interrupts(&interrupted_);
    log(kHint);
    load_history();
    if (!script.empty()) run_script(script);
    while (!quit_ && !console_.hung_up()) {
      console_.pump(50);
      if (interrupted_.exchange(false)) ctrl_c_at_prompt();
      auto& ev = console_.events();
      while (!ev.empty() && !quit_) {
        const InputEvent e = ev.front();
        ev.pop_front();
        if (e.kind == InputEvent::Kind::Key)
          key(e.key);
        else
          mouse(e.mouse);
      }
    }
    console_.close();
    return 0;
  }

 private:
  static ConsoleOptions console_options(const TuiOptions& o, const std::atomic<bool>* stop) {
    ConsoleOptions c;
    c.interrupt = stop;
    c.colours = o.colours;
    c.bright_background = o.bright_background;
    c.extra_rows = 2;  // at least one line of output and the input line
    c.keys_to_bios = false;
    c.show_cursor = false;  // the terminal's cursor belongs to the input line
    return c;
  }

  void run_script(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      log("kelter: cannot open " + shown_utf8(file));
      return;
    }
    std::string line;
    while (std::getline(in, line)) {
      const bool ok = run_program_line(line);
      tell_program_end();
      console_.draw();
      if (!ok) break;
    }
    if (interp_.pending()) {
      interp_.drop_pending();
      log("the script ends inside a statement that has no end");
    }
  }

  void execute(const std::string& line) {
    if (line == ":quit" || line == ":q") {
      quit_ = true;
      return;
    }
    log(std::string(prompt()) + shown_cp437(line));
    save_history();
    // The line shows in the pane before it runs: a loop may take a while.
    console_.draw();
    run_program_line(utf8_of_cp437(line));
    tell_program_end();
  }

  // Runs a line with the keys typed meanwhile the program's; Ctrl-C stops
  // it (the interpreter reports the stop as the line's error).
  bool run_program_line(const std::string& line) {
    interrupted_ = false;
    console_.begin_call();
    console_.program_running(true);
    const bool ok = interp_.run_line(line, ++line_no_);
    console_.program_running(false);
    // What was typed ahead and the program did not read is the input line's.
    const std::vector<host::PcKey> back = console_.take_back_unread();
    auto& ev = console_.events();
    for (auto k = back.rbegin(); k != back.rend(); ++k) {
      InputEvent e;
      e.key = *k;
      ev.push_front(e);
    }
    interrupted_ = false;
    take_output();
    return ok;
  }

  // Ctrl-C at the prompt: the line typed and a statement left open are
  // dropped; on an empty prompt it says how to leave instead.
  void ctrl_c_at_prompt() {
    if (interp_.pending()) {
      drop_block();
    } else if (editor_.line().empty()) {
      log("Ctrl-C stops a running statement; :quit or Ctrl-D leaves");
    }
    editor_.clear();
    scroll_ = 0;
    console_.extra_changed();
  }

  // Esc on a continuation line, or Ctrl-C: the statement begun is forgotten.
  void drop_block() {
    interp_.drop_pending();
    log("the unfinished statement is dropped");
  }

  void load_history() {
    history_path_ = history_path();
    if (history_path_.empty()) return;
    HistoryLoad h = frontend::load_history(history_path_, LineEditor::kHistoryMax);
    if (!h.ok)
      history_trouble(std::string("cannot read the history file ") + shown_utf8(history_path_));
    editor_.set_history(std::move(h.lines));
  }

  // After each line entered: a history that cannot be written is no error of
  // the console, said once.
  void save_history() {
    if (history_path_.empty() || history_failed_) return;
    if (!frontend::save_history(history_path_, editor_.history()))
      history_trouble(std::string("cannot write the history file ") + shown_utf8(history_path_));
  }

  void history_trouble(const std::string& what) {
    if (!history_failed_) log(what + "; the lines are not kept");
    history_failed_ = true;
  }

  // The program's end is no end of the console: it says so, and the session
  // goes on with the machine as the program left it.
  void tell_program_end() {
    if (const auto& e = interp_.program_end(); e && !e->ctrl_c)
      log("the program ended with return code " + std::to_string(e->code) +
          "; the session goes on");
  }

  // What the statements print is ASCII (values with their bytes escaped) or
  // UTF-8 (the :screen directive); the messages are ASCII but repeat input,
  // which is code page 437 as the line ran (a script's own bytes, or a typed
  // line converted). Either way nothing reaches the terminal as a control.
  void take_output() {
    const std::pair<std::ostringstream*, std::string (*)(std::string_view)> streams[] = {
        {&out_, shown_utf8}, {&err_, shown_cp437}};
    for (const auto& [s, shown] : streams) {
      std::istringstream lines(s->str());
      for (std::string l; std::getline(lines, l);) log(shown(l));
      s->str("");
      s->clear();
    }
    console_.extra_changed();
  }

  // The pane keeps the lines as they came (at most kLogMax of them, each cut
  // at kLineMax bytes) and shows them broken into rows of the terminal's
  // width: a line longer than the terminal is wide goes on in the next rows,
  // broken between words, and a resize breaks them all again.
  void log(std::string line) {
    if (line.size() > kLineMax) {
      line.resize(kLineMax);
      while (!line.empty() && (static_cast<uint8_t>(line.back()) & 0xC0) == 0x80) line.pop_back();
      if (!line.empty() && static_cast<uint8_t>(line.back()) >= 0xC0) line.pop_back();
      line += " ...";
    }
    const size_t added = break_into_rows(line, wrap_cols());
    line_rows_.push_back(added);
    lines_.push_back(std::move(line));
    while (lines_.size() > kLogMax) {
      log_.erase(log_.begin(), log_.begin() + static_cast<std::ptrdiff_t>(line_rows_.front()));
      line_rows_.pop_front();
      lines_.pop_front();
    }
    // Scrolled back, the view stays on the lines it shows as new ones come.
    if (view_ > 0) view_ = std::min(view_ + static_cast<int>(added), max_view());
    console_.extra_changed();
  }

  int wrap_cols() const {
    const int cols = last_size_.cols > 0 ? last_size_.cols : console_.terminal_size().cols;
    return cols >= 20 ? cols : 80;
  }

  // A line as rows of at most `cols` characters at the end of the pane's
  // rows, broken after the last blank that fits where there is one; how
  // many rows it takes.
  size_t break_into_rows(std::string line, int cols) {
    const size_t before = log_.size();
    for (;;) {
      std::string head = clip_utf8(line, cols);
      const bool last = head.size() == line.size();
      const size_t blank = last ? std::string::npos : head.find_last_of(' ');
      if (blank != std::string::npos && blank > 0) head.resize(blank + 1);
      const size_t used = head.size();
      log_.push_back(std::move(head));
      if (last) break;
      line.erase(0, used);
    }
    return log_.size() - before;
  }

  // The terminal's width changed: every line is broken into rows again, the
  // view kept as many rows from the end as it can.
  void rewrap() {
    log_.clear();
    line_rows_.clear();
    const int cols = wrap_cols();
    for (const std::string& l : lines_) line_rows_.push_back(break_into_rows(l, cols));
  }

  int log_rows() const {
    const TerminalSize size = last_size_;
    const int rows = size.rows > 0 ? size.rows : kScreenRows + 2;
    return std::max(1, rows - 1 - kScreenRows);
  }

  // A pane of a row or two has no room for the marker of a view scrolled
  // back: it shows lines only.
  bool marker_shown_rows() const { return log_rows() >= 3; }

  // How many lines back from the end the view may go: to the first line.
  int max_view() const { return std::max(0, static_cast<int>(log_.size()) - log_rows()); }

  void scroll(int lines) {
    const int v = std::clamp(view_ + lines, 0, max_view());
    if (v == view_) return;
    view_ = v;
    console_.extra_changed();
  }

  // PgUp and PgDn (also with Shift or Ctrl) scroll the pane by a page,
  // Ctrl-Home and Ctrl-End to its first and last line.
  bool scroll_key(host::PcKey k) {
    if (!is_extended_key(k)) return false;
    const int page = marker_shown_rows() ? log_rows() - 1 : log_rows();
    switch (k.scan) {
      case 0x49:  // PgUp
      case 0x84:  // Ctrl-PgUp
        scroll(page);
        return true;
      case 0x51:  // PgDn
      case 0x76:  // Ctrl-PgDn
        scroll(-page);
        return true;
      case 0x77:  // Ctrl-Home
        scroll(max_view());
        return true;
      case 0x75:  // Ctrl-End
        scroll(-view_);
        return true;
      default:
        return false;
    }
  }

  void mouse(const MouseReport& m) {
    // The wheel over the pane scrolls it; elsewhere it is the program's.
    if (!m.wheel || !m.press) return;
    if (m.row < kScreenRows || m.row >= kScreenRows + log_rows()) return;
    scroll(m.button == 0 ? kWheelLines : -kWheelLines);
  }

  std::vector<CompletionName> completion_names() {
    std::vector<CompletionName> names;
    for (std::string& n : session_.host.names()) names.push_back({std::move(n), "("});
    for (std::string& n : language::builtin_list())
      if (!n.starts_with("__")) names.push_back({std::move(n), "("});
    for (std::string& n : interp_.runtime().procedure_names()) names.push_back({std::move(n), "("});
    for (std::string& n : interp_.runtime().variable_names()) names.push_back({std::move(n), ""});
    for (const auto& [name, fn] : script::make_directive_table())
      names.push_back({std::string(":") + name, " "});
    names.push_back({":quit", ""});
    for (const char* w : kCommandWords) names.push_back({w, " "});
    for (const script::ReferenceEntry& e : script::reference_entries()) {
      if (e.kind != script::EntryKind::Command) continue;
      for (const std::string& n : e.names) {
        const std::string first = n.substr(0, n.find(' '));
        if (is_completion_word(first)) names.push_back({first, " "});
      }
    }
    return names;
  }

  // Tab: the word completed as far as the names allow; the next Tab, when
  // several names are left and it can add nothing, lists them in the pane.
  void tab() {
    const Completion c = complete(editor_.line(), editor_.cursor(), completion_names());
    const bool changed = c.line != editor_.line();
    if (changed) {
      editor_.set_line(c.line, c.cursor);
      console_.extra_changed();
    } else if (last_was_tab_ && c.matches.size() > 1) {
      list_names(c.matches);
      last_was_tab_ = false;
      return;
    }
    last_was_tab_ = c.matches.size() > 1;
  }

  void list_names(const std::vector<std::string>& names) {
    const int cols = last_size_.cols > 0 ? last_size_.cols : 80;
    size_t width = 0;
    for (const std::string& n : names) width = std::max(width, n.size());
    const size_t per_line = std::max<size_t>(1, static_cast<size_t>(cols) / (width + 2));
    std::string line;
    size_t shown = 0;
    for (const std::string& n : names) {
      if (shown == kListMax) break;
      line += n;
      if (++shown % per_line == 0) {
        log(line);
        line.clear();
      } else {
        line.append(width + 2 - n.size(), ' ');
      }
    }
    if (!line.empty()) log(line);
    if (names.size() > kListMax)
      log(std::string("... and ") + std::to_string(names.size() - kListMax) + " more");
  }

  void key(host::PcKey k) {
    if (scroll_key(k)) return;
    if (k == host::tab_key()) {
      tab();
      return;
    }
    last_was_tab_ = false;
    // Esc on an empty continuation line drops the statement begun.
    if (k == host::esc_key() && interp_.pending() && editor_.line().empty()) {
      drop_block();
      return;
    }
    switch (editor_.key(k)) {
      case LineEditor::Result::Entered:
        view_ = 0;  // Enter shows the end of the pane again
        execute(editor_.entered());
        break;
      case LineEditor::Result::Quit:
        quit_ = true;
        break;
      case LineEditor::Result::Changed:
        console_.extra_changed();
        break;
      case LineEditor::Result::Unchanged:
        break;
    }
  }

  void draw_lines(std::string& out, bool redraw, TerminalSize size) {
    if (size.rows != last_size_.rows || size.cols != last_size_.cols) {
      const bool narrower_or_wider = size.cols != last_size_.cols;
      last_size_ = size;
      if (narrower_or_wider) rewrap();
      view_ = std::min(view_, max_view());
      redraw = true;
    }
    const int rows = size.rows > 0 ? size.rows : kScreenRows + 2;
    const int cols = size.cols > 0 ? size.cols : 80;
    const int input_row = rows - 1;
    const int log_rows = input_row - kScreenRows;
    const int text_cols = cols - static_cast<int>(sizeof kPrompt - 1) - 1;
    const int cur = static_cast<int>(editor_.cursor());
    // The input line scrolls sideways to keep the cursor in view.
    if (cur < scroll_) scroll_ = cur;
    if (cur - scroll_ > text_cols) scroll_ = cur - text_cols;
    if (redraw) {
      for (int i = 0; i < log_rows; ++i) {
        const int from_end = log_rows - i + view_;
        const std::string& l = static_cast<int>(log_.size()) >= from_end
                                   ? log_[log_.size() - static_cast<size_t>(from_end)]
                                   : empty_;
        out += cup(kScreenRows + i, 0);
        // Scrolled back, the pane's last row says so instead of a line.
        if (view_ > 0 && i == log_rows - 1 && marker_shown_rows()) {
          // The row under the marker is below the view as well.
          std::string marker = std::string("-- ") + std::to_string(view_ + 1);
          marker += " more lines below: PgDn --";
          out.append("\x1b[0;7m").append(clip_utf8(marker, cols)).append("\x1b[0m\x1b[K");
          continue;
        }
        out.append("\x1b[0;36m").append(clip_utf8(l, cols)).append("\x1b[0m\x1b[K");
      }
      const std::string visible = editor_.line().substr(static_cast<size_t>(scroll_));
      out += cup(input_row, 0) + "\x1b[0;1m" + prompt() + "\x1b[0m" +
             clip_utf8(shown_cp437(visible), text_cols + 1) + "\x1b[K";
    }
    out += cup(input_row, static_cast<int>(sizeof kPrompt - 1) + cur - scroll_);
    out += "\x1b[?25h";
  }

  const char* prompt() const { return interp_.pending() ? kMorePrompt : kPrompt; }

  // Set by Ctrl-C (the signal handler); first, as the console keeps its address.
  std::atomic<bool> interrupted_{false};
  library::Session session_;
  std::ostringstream out_, err_;
  script::Interpreter interp_;
  Console console_;
  std::deque<std::string> lines_;  // the pane's lines as they came
  std::deque<size_t> line_rows_;   // the rows each of them takes
  std::deque<std::string> log_;    // the rows shown, lines_ broken at the width
  LineEditor editor_;
  std::string history_path_;
  bool history_failed_ = false;
  bool last_was_tab_ = false;
  TerminalSize last_size_;
  int view_ = 0;  // lines the pane is scrolled back from its end
  int scroll_ = 0;
  int line_no_ = 0;
  bool quit_ = false;
  const std::string empty_;
};

}  // namespace

int run_tui(const TuiOptions& o) {
  Tui t(o);
  if (!t.configure(o)) return 2;
  return t.run(o.script);
}

}  // namespace kelter::frontend
