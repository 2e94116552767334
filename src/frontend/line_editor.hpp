// The console's input line: a line of code page 437 bytes edited by the keys
// of the PC keyboard (the arrows, Home, End, Del, Backspace, Esc, and the
// control keys Ctrl-A, E, K, U, W), with a history of the lines entered.
#pragma once

#include <cstddef>
#include <deque>
#include <string>

#include "host/keys.hpp"

namespace kelter::frontend {

class LineEditor {
 public:
  enum class Result {
    Unchanged,  // a key the line has no use for
    Changed,    // the line or the cursor moved
    Entered,    // Enter: the line is in entered() and the input line empty
    Quit,       // Ctrl-D on an empty line
  };

  Result key(host::PcKey k);

  const std::string& line() const { return line_; }
  size_t cursor() const { return cur_; }
  // Puts a line in (a completion): the cursor at `cursor`, at most its end.
  void set_line(std::string line, size_t cursor);
  // Empties the line, the history's place back at its end.
  void clear();
  // The line that Enter took, kept in the history unless empty or the same
  // as the one before.
  const std::string& entered() const { return entered_; }

  // The lines entered, oldest first, at most kHistoryMax.
  static constexpr size_t kHistoryMax = 1000;
  // The longest line the editor takes.
  static constexpr size_t kLineMax = 1048576;
  const std::deque<std::string>& history() const { return history_; }
  // The history of an earlier run; Up starts from its newest line.
  void set_history(std::deque<std::string> lines);

 private:
  void kill_word_before();

  std::string line_;  // code page 437 bytes
  size_t cur_ = 0;
  std::string entered_;
  std::deque<std::string> history_;
  size_t hist_pos_ = 0;
};

// Whether a buffer word is one of the keys without a character of their own
// (arrows, Home, Del ...): character 00h, or E0h from a grey key of the
// enhanced keyboard, which has a scan code. With scan code 0, E0h is the
// typed character (α in code page 437).
inline bool is_extended_key(host::PcKey k) {
  return k.ascii == 0 || (k.ascii == 0xE0 && k.scan != 0);
}

}  // namespace kelter::frontend
