// The interactive console: its line editor, output log and layout.
#include "frontend/tui.hpp"

#include <deque>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include "frontend/cp437.hpp"
#include "script/interpreter.hpp"

namespace kelter::frontend {

namespace {

constexpr int kScreenRows = 25;
constexpr size_t kHistoryMax = 500;
constexpr size_t kLogMax = 200;
constexpr char kPrompt[] = "> ";

std::string cp437_text(const std::string& bytes) {
  std::string u;
  for (char c : bytes) append_cp437_utf8(u, static_cast<uint8_t>(c));
  return u;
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

class Tui {
 public:
  explicit Tui(const TuiOptions& o)
      : interp_(session_, out_, err_), console_(session_, console_options(o)) {
    set_clock_to_local_time(session_.machine);
    console_.draw_extra = [this](std::string& out, bool redraw, TerminalSize size) {
      draw_lines(out, redraw, size);
    };
  }

  int run(const std::string& script) {
    if (!console_.open()) {
      std::cerr << "kelter tui: " << console_.error() << "\n";
      return 1;
    }
    if (!script.empty()) run_script(script);
    while (!quit_ && !console_.hung_up()) {
      console_.pump(50);
      auto& ev = console_.events();
      while (!ev.empty() && !quit_) {
        const InputEvent e = ev.front();
        ev.pop_front();
        if (e.kind == InputEvent::Kind::Key) key(e.key);
      }
    }
    console_.close();
    return 0;
  }

 private:
  static ConsoleOptions console_options(const TuiOptions& o) {
    ConsoleOptions c;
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
      log("kelter: cannot open " + file);
      return;
    }
    std::string line;
    while (std::getline(in, line)) {
      const bool ok = interp_.run_line(line, ++line_no_);
      take_output();
      console_.draw();
      if (!ok) break;
    }
  }

  void execute(const std::string& line) {
    if (line == ":quit" || line == ":q") {
      quit_ = true;
      return;
    }
    if (!line.empty() && (history_.empty() || history_.back() != line)) {
      history_.push_back(line);
      if (history_.size() > kHistoryMax) history_.pop_front();
    }
    hist_pos_ = history_.size();
    log(std::string(kPrompt) + cp437_text(line));
    interp_.run_line(line, ++line_no_);
    take_output();
  }

  void take_output() {
    for (auto* s : {&out_, &err_}) {
      std::istringstream lines(s->str());
      for (std::string l; std::getline(lines, l);) log(l);
      s->str("");
      s->clear();
    }
    console_.extra_changed();
  }

  void log(std::string line) {
    log_.push_back(std::move(line));
    if (log_.size() > kLogMax) log_.pop_front();
    console_.extra_changed();
  }

  void key(host::PcKey k) {
    const size_t n = line_.size();
    if (k.ascii == 0x0D) {
      const std::string l = line_;
      line_.clear();
      cur_ = 0;
      execute(l);
    } else if (k.ascii == 0x04 && line_.empty()) {  // Ctrl-D
      quit_ = true;
    } else if (k.ascii == 0x08) {
      if (cur_ > 0) line_.erase(--cur_, 1);
    } else if (k.ascii == 0x1B) {
      line_.clear();
      cur_ = 0;
    } else if (k.ascii >= 0x20 && k.ascii != 0x7F && k.ascii != 0xE0) {
      line_.insert(cur_++, 1, static_cast<char>(k.ascii));
    } else if (k.ascii == 0 || k.ascii == 0xE0) {
      switch (k.scan) {
        case 0x4B:  // left
          if (cur_ > 0) --cur_;
          break;
        case 0x4D:  // right
          if (cur_ < n) ++cur_;
          break;
        case 0x47:  // home
          cur_ = 0;
          break;
        case 0x4F:  // end
          cur_ = n;
          break;
        case 0x53:  // del
          if (cur_ < n) line_.erase(cur_, 1);
          break;
        case 0x48:  // up: the history back
          if (hist_pos_ > 0) {
            line_ = history_[--hist_pos_];
            cur_ = line_.size();
          }
          break;
        case 0x50:  // down
          if (hist_pos_ < history_.size()) ++hist_pos_;
          line_ = hist_pos_ < history_.size() ? history_[hist_pos_] : std::string();
          cur_ = line_.size();
          break;
        default:
          return;
      }
    } else {
      return;
    }
    console_.extra_changed();
  }

  void draw_lines(std::string& out, bool redraw, TerminalSize size) {
    const int rows = size.rows > 0 ? size.rows : kScreenRows + 2;
    const int cols = size.cols > 0 ? size.cols : 80;
    const int input_row = rows - 1;
    const int log_rows = input_row - kScreenRows;
    const int text_cols = cols - static_cast<int>(sizeof kPrompt - 1) - 1;
    // The input line scrolls sideways to keep the cursor in view.
    if (static_cast<int>(cur_) < scroll_) scroll_ = static_cast<int>(cur_);
    if (static_cast<int>(cur_) - scroll_ > text_cols) scroll_ = static_cast<int>(cur_) - text_cols;
    if (redraw) {
      for (int i = 0; i < log_rows; ++i) {
        const int from_end = log_rows - i;
        const std::string& l = static_cast<int>(log_.size()) >= from_end
                                   ? log_[log_.size() - static_cast<size_t>(from_end)]
                                   : empty_;
        out += cup(kScreenRows + i, 0) + "\x1b[0;36m" + clip_utf8(l, cols) + "\x1b[0m\x1b[K";
      }
      const std::string visible = line_.substr(static_cast<size_t>(scroll_));
      out += cup(input_row, 0) + "\x1b[0;1m" + kPrompt + "\x1b[0m" +
             clip_utf8(cp437_text(visible), text_cols + 1) + "\x1b[K";
    }
    out += cup(input_row, static_cast<int>(sizeof kPrompt - 1) + static_cast<int>(cur_) - scroll_);
    out += "\x1b[?25h";
  }

  library::Session session_;
  std::ostringstream out_, err_;
  script::Interpreter interp_;
  Console console_;
  std::deque<std::string> log_;
  std::deque<std::string> history_;
  size_t hist_pos_ = 0;
  std::string line_;  // code page 437 bytes
  size_t cur_ = 0;
  int scroll_ = 0;
  int line_no_ = 0;
  bool quit_ = false;
  const std::string empty_;
};

}  // namespace

int run_tui(const TuiOptions& o) {
  Tui t(o);
  return t.run(o.script);
}

}  // namespace kelter::frontend
