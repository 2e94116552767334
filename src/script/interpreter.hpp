// The call-script interpreter: statements one a line, run as they are read.
#pragma once

#include <istream>
#include <map>
#include <optional>
#include <ostream>
#include <string>

#include "host/value.hpp"
#include "library/session.hpp"
#include "platform/dos.hpp"
#include "script/directives.hpp"
#include "script/lexer.hpp"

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
  // Runs one statement as line `number` of a script: a script error is
  // reported on the error stream as run() reports it; false after one, and
  // after a line that ended the program.
  bool run_line(const std::string& line, int number);
  // How the last line that ended the program ended it; nullopt while none
  // has. The program ends with DOS function 4Ch or with Ctrl-C.
  const std::optional<platform::ProgramEnd>& program_end() const { return end_; }
  // The exit status of a run the program ended: its return code, or 130 for
  // Ctrl-C, as a shell reports a command that an interrupt ended.
  static int exit_status(const platform::ProgramEnd& e) { return e.ctrl_c ? 130 : e.code; }
  // Runs one statement; throws ScriptError (also for a line longer than
  // kMaxLine and when memory runs out).
  void statement(const std::string& line);
  // What the script may do; set before the run.
  ScriptLimits& limits() { return limits_; }

  // Messages repeat the script's bytes; they are written escaped (control
  // bytes and bytes that are not UTF-8 as \xHH) unless the front-end that
  // reads the error stream makes them safe itself and wants the raw bytes
  // (the tui shows them as code page 437).
  void escape_messages(bool on) { escape_messages_ = on; }

  // Calls a host built-in (CHR, LEN, INKEY ...) by its upper-case name, as a
  // statement calls it; nullopt when there is none of that name. Throws
  // ScriptError for arguments the built-in refuses.
  std::optional<host::Value> call_builtin(const std::string& name, std::vector<host::Value>& args);

  // The longest statement line: 1 MiB.
  static constexpr size_t kMaxLine = 1048576;
  // The deepest nesting of an expression (brackets, calls, unary minus).
  static constexpr int kMaxDepth = 256;

 private:
  host::Value expr();
  host::Value term();
  host::Value postfix();
  host::Value primary();
  host::Value call(const std::string& name);
  host::Value builtin(const std::string& name, std::vector<host::Value>& args, bool& found);
  // statement() within its limits: the parse and the run of one line.
  void execute(const std::string& line);
  const Token& peek() const { return toks_.list[pos_]; }
  const Token& next() { return toks_.list[pos_++]; }
  std::string name_of(const Token& t) const { return std::string(toks_.text_of(t)); }
  bool accept(Tok k);
  void expect(Tok k, const char* what);
  void directive(const std::string& line);
  void report_faults(int line);
  std::string shown(std::string_view message) const;

  library::Session& session_;
  std::ostream& out_;
  std::ostream& err_;
  DirectiveTable directives_;
  ScriptLimits limits_;
  std::map<std::string, host::Value> vars_;
  Tokens toks_;
  size_t pos_ = 0;
  bool escape_messages_ = true;
  int depth_ = 0;  // expressions open in the parse of this statement
  std::optional<platform::ProgramEnd> end_;
};

}  // namespace kelter::script
