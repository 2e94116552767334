// The call-script interpreter: statements one a line, run as they are read.
#pragma once

#include <istream>
#include <map>
#include <ostream>
#include <string>

#include "host/value.hpp"
#include "library/session.hpp"
#include "script/directives.hpp"
#include "script/lexer.hpp"

namespace kelter::script {

class Interpreter {
 public:
  Interpreter(library::Session& session, std::ostream& out, std::ostream& err);

  // Runs the statements of a stream; 0 when all ran, 2 after a script error
  // (reported as "error: line N: message" on the error stream).
  int run(std::istream& in);
  // Runs one statement as line `number` of a script: a script error is
  // reported on the error stream as run() reports it; false after one.
  bool run_line(const std::string& line, int number);
  // Runs one statement; throws ScriptError.
  void statement(const std::string& line);
  // What the script may do; set before the run.
  ScriptLimits& limits() { return limits_; }

 private:
  host::Value expr();
  host::Value term();
  host::Value postfix();
  host::Value primary();
  host::Value call(const std::string& name);
  host::Value builtin(const std::string& name, std::vector<host::Value>& args, bool& found);
  const Token& peek() const { return toks_[pos_]; }
  const Token& next() { return toks_[pos_++]; }
  bool accept(Tok k);
  void expect(Tok k, const char* what);
  void directive(const std::string& line);
  void report_faults(int line);

  library::Session& session_;
  std::ostream& out_;
  std::ostream& err_;
  DirectiveTable directives_;
  ScriptLimits limits_;
  std::map<std::string, host::Value> vars_;
  std::vector<Token> toks_;
  size_t pos_ = 0;
};

}  // namespace kelter::script
