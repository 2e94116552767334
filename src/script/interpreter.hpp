// The call-script runner: the procedure language in its line-by-line mode,
// with the directives that inspect and configure the machine. A statement
// runs as soon as its lines are read; a bare expression prints its value.
#pragma once

#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "host/value.hpp"
#include "language/runtime.hpp"
#include "library/session.hpp"
#include "platform/dos.hpp"
#include "script/directives.hpp"
#include "script/error.hpp"

namespace kelter::script {

class Interpreter {
 public:
  Interpreter(library::Session& session, std::ostream& out, std::ostream& err);
  // Frees the variables, and with them the arrays that held each other.
  ~Interpreter();
  Interpreter(const Interpreter&) = delete;
  Interpreter& operator=(const Interpreter&) = delete;

  // Runs the statements of a stream; 0 when all ran, 2 after a script error
  // (reported as "error: line N: message" on the error stream), or the
  // status of the program's end (see exit_status) when a line ended it.
  int run(std::istream& in);
  // Runs one line as line `number` of a script: a script error is reported
  // on the error stream as run() reports it; false after one, and after a
  // line that ended the program. A line that leaves a statement open (an IF
  // without its ENDIF, a ';' at its end) waits for the next: see pending().
  bool run_line(const std::string& line, int number);
  // The lines of an unfinished statement are waiting; forget them.
  bool pending() const { return runtime_.pending(); }
  void drop_pending() { runtime_.drop_pending(); }
  // How the last line that ended the program ended it; nullopt while none
  // has. The program ends with DOS function 4Ch, QUIT or Ctrl-C.
  const std::optional<platform::ProgramEnd>& program_end() const { return end_; }
  // The exit status of a run the program ended: its return code, or 130 for
  // Ctrl-C, as a shell reports a command that an interrupt ended.
  static int exit_status(const platform::ProgramEnd& e) { return e.ctrl_c ? 130 : e.code; }
  // What the script may do; set before the run.
  ScriptLimits& limits() { return runtime_.limits(); }
  // The folder :load's relative paths start from (the script's own folder).
  void set_base_dir(std::string dir) { base_dir_ = std::move(dir); }
  language::Runtime& runtime() { return runtime_; }

  // Messages repeat the script's bytes; they are written escaped (control
  // bytes and bytes that are not UTF-8 as \xHH) unless the front-end that
  // reads the error stream makes them safe itself and wants the raw bytes
  // (the tui shows them as code page 437).
  void escape_messages(bool on) { escape_messages_ = on; }

  // Each line is written to the output before what it prints, as read and
  // escaped as messages are: "> " before a line that begins a statement,
  // ". " before one that continues an open statement; blank lines are not
  // written. For reading a run's output against its script.
  void echo_lines(bool on) { echo_ = on; }

  // Calls a built-in of the language (CHR, LEN, INKEY ...) by its upper-case
  // name; nullopt when there is none of that name. Throws
  // language::RuntimeError for arguments the built-in refuses.
  std::optional<host::Value> call_builtin(const std::string& name, std::vector<host::Value>& args);

  // The longest statement line: 1 MiB.
  static constexpr size_t kMaxLine = 1048576;

 private:
  void directive(std::string_view line);
  void echo(std::string_view text);
  void report_faults(int line);
  void report_warnings(int line);
  std::string shown(std::string_view message) const;

  library::Session& session_;
  std::ostream& out_;
  std::ostream& err_;
  language::Runtime runtime_;
  DirectiveTable directives_;
  std::string base_dir_;
  std::vector<std::string> warnings_;
  bool escape_messages_ = true;
  bool echo_ = false;
  std::optional<platform::ProgramEnd> end_;
};

}  // namespace kelter::script
