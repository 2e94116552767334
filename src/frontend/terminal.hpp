// The real terminal of the interactive front-ends: raw mode, the alternate
// screen, mouse reporting, its size, reading with a timeout, and putting it
// back as it was on every way out (normal exit, a signal, a crash, even a
// stack overflow) and while the process is stopped (SIGTSTP), taking it over
// again when it is continued (SIGCONT).
#pragma once

#include <atomic>
#include <string>
#include <string_view>

namespace kelter::frontend {

struct TerminalSize {
  int rows = 0;
  int cols = 0;
};

class Terminal {
 public:
  Terminal() = default;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;
  ~Terminal() { close(); }

  // Takes over the terminal on standard input and output: raw mode (Ctrl-C
  // still interrupts, unless a front-end catches it: catch_interrupts), the
  // alternate screen, mouse reporting (buttons and motion with buttons held,
  // SGR coordinates). False, with a message in error(), when standard input
  // or output is not a terminal.
  bool open();
  // Puts the terminal back as it was found. Safe to call more than once.
  void close();
  bool is_open() const { return open_; }
  const std::string& error() const { return error_; }

  TerminalSize size() const;
  // True once after the terminal changed its size or was taken over again
  // after a stop: the whole screen must be drawn afresh.
  bool must_redraw();
  // Whether the terminal says it shows 24-bit colour (COLORTERM).
  static bool true_colour_supported();

  // Nothing is written while the process is stopped or in the background.
  void write(std::string_view bytes);
  // Waits up to timeout_ms for input; the bytes read, empty when none came.
  std::string read(int timeout_ms);
  // The terminal went away (end of input, hang-up): time to leave.
  bool hung_up() const { return hung_up_; }

  // Ctrl-C (SIGINT) sets *flag instead of ending the process, until
  // catch_interrupts(nullptr) or close() puts the usual handler back (the
  // terminal restored, the process ended by the signal). A Ctrl-C that
  // finds the flag still set ends the process that way too.
  static void catch_interrupts(std::atomic<bool>* flag);

 private:
  bool open_ = false;
  bool hung_up_ = false;
  std::string error_;
};

}  // namespace kelter::frontend
