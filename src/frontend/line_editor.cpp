// The console's input line and its history.
#include "frontend/line_editor.hpp"

namespace kelter::frontend {

void LineEditor::set_line(std::string line, size_t cursor) {
  line_ = std::move(line);
  cur_ = cursor < line_.size() ? cursor : line_.size();
}

void LineEditor::clear() {
  line_.clear();
  cur_ = 0;
  hist_pos_ = history_.size();
}

void LineEditor::set_history(std::deque<std::string> lines) {
  while (lines.size() > kHistoryMax) lines.pop_front();
  history_ = std::move(lines);
  hist_pos_ = history_.size();
}

// Ctrl-W: the blanks before the cursor, and the word before them.
void LineEditor::kill_word_before() {
  size_t from = cur_;
  while (from > 0 && line_[from - 1] == ' ') --from;
  while (from > 0 && line_[from - 1] != ' ') --from;
  line_.erase(from, cur_ - from);
  cur_ = from;
}

LineEditor::Result LineEditor::key(host::PcKey k) {
  const size_t n = line_.size();
  if (is_extended_key(k)) {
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
        return Result::Unchanged;
    }
    return Result::Changed;
  }
  switch (k.ascii) {
    case 0x0D:  // Enter
      entered_ = std::move(line_);
      line_.clear();
      cur_ = 0;
      if (!entered_.empty() && (history_.empty() || history_.back() != entered_)) {
        history_.push_back(entered_);
        if (history_.size() > kHistoryMax) history_.pop_front();
      }
      hist_pos_ = history_.size();
      return Result::Entered;
    case 0x04:  // Ctrl-D
      return line_.empty() ? Result::Quit : Result::Unchanged;
    case 0x08:  // Backspace
      if (cur_ > 0) line_.erase(--cur_, 1);
      return Result::Changed;
    case 0x1B:  // Esc clears the line
      line_.clear();
      cur_ = 0;
      return Result::Changed;
    case 0x01:  // Ctrl-A: to the start
      cur_ = 0;
      return Result::Changed;
    case 0x05:  // Ctrl-E: to the end
      cur_ = n;
      return Result::Changed;
    case 0x0B:  // Ctrl-K: the rest of the line goes
      line_.erase(cur_);
      return Result::Changed;
    case 0x15:  // Ctrl-U: what is before the cursor goes
      line_.erase(0, cur_);
      cur_ = 0;
      return Result::Changed;
    case 0x17:  // Ctrl-W
      kill_word_before();
      return Result::Changed;
    default:
      break;
  }
  if (k.ascii < 0x20 || k.ascii == 0x7F) return Result::Unchanged;
  // As long as a statement line may be; a paste beyond it is cut there.
  if (line_.size() >= kLineMax) return Result::Unchanged;
  line_.insert(cur_++, 1, static_cast<char>(k.ascii));
  return Result::Changed;
}

}  // namespace kelter::frontend
