// The procedure language's runtime as the front-ends see it: program files
// compiled into a session, procedures run on its host, and the call-script
// mode in which statements run as they are read.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/value.hpp"
#include "language/console.hpp"
#include "language/diagnostic.hpp"
#include "language/parser.hpp"
#include "language/settings.hpp"
#include "library/session.hpp"

namespace kelter::language {

// A runtime error: what failed, where, and the call stack, in one message
// ("type mismatch: 1 + "a" (N, C) in TOTAL (calc.prg:12), called from MAIN
// (calc.prg:3)"). A call script reports it as "error: line N: " + what().
struct RuntimeError : std::runtime_error {
  using std::runtime_error::runtime_error;
  RuntimeError(const std::string& what, uint32_t at) : std::runtime_error(what), line(at) {}
  // The line of the call script the error happened in (a statement over
  // several lines fails in one of them); 0 when the source gives none.
  uint32_t line = 0;
};

// A run stopped from outside (Ctrl-C in the interactive console). It is no
// error of the program: it unwinds every frame, and no BEGIN SEQUENCE or
// ERRORBLOCK of the program sees it.
struct Interrupted : std::runtime_error {
  Interrupted() : std::runtime_error("stopped by Ctrl-C") {}
};

// What a run may do; set before it. The fuzz target runs arbitrary bytes
// as a program with a budget and without host folders.
struct Limits {
  bool host_files = true;  // a directive may mount a host folder
  uint64_t budget = 0;     // steps in all (statements, calls, timer ticks); 0 for no limit
  uint64_t spent = 0;
  // Timer ticks a program may wait with INKEY(n) without an input source
  // while no key comes, in all since the last key it took; past them the
  // wait ends the program as INKEY(0) does (platform::NoKeyComing). 0 for no
  // limit. A program that polls INKEY(n) in a loop for a key or a click no
  // one will give is then known to be waiting (`kelter shot --demo`, `:idle`).
  uint64_t idle_limit = 0;
  uint64_t idle = 0;
  // Set from outside (a signal handler) to stop the run: checked where the
  // steps are counted, at every line and every jump back. Null for none.
  const std::atomic<bool>* interrupt = nullptr;
  void check_interrupt() const {
    if (interrupt != nullptr && interrupt->load(std::memory_order_relaxed)) throw Interrupted();
  }
  // Counts n steps of what; a RuntimeError "step budget of B used up (what)"
  // once they pass the budget.
  void spend(uint64_t n, std::string_view what);
};

struct CompileOptions {
  SourceOptions source;
  // .AND. and .OR. evaluate both sides, as the host's original runtime did, for
  // code that relies on a side effect of the right-hand operand.
  bool full_evaluation = false;
};

// What the call-script mode hands back to its runner.
struct ScriptHooks {
  // The value of a bare expression statement, to be printed.
  std::function<void(const host::Value&)> print;
  // A ':' directive line (the text after the colon), run where it stands.
  std::function<void(std::string_view)> directive;
};

class Runtime {
 public:
  explicit Runtime(library::Session& session);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  library::Session& session() { return session_; }
  Limits& limits() { return limits_; }
  Settings& settings();
  // The console state of the program (its SET state, prompts, GETs).
  Console& console();

  // --- Program files --------------------------------------------------------
  // Compiles a file and loads its procedures: false (nothing loaded) when it
  // has errors. diagnostics gets every error and warning (a procedure that
  // replaces one an earlier file loaded is a warning).
  bool load(std::string_view file, std::string_view source, const CompileOptions& options,
            Diagnostics& diagnostics);
  // Compiles a file without loading it; the names it calls or DOes that it
  // does not define itself, for `kelter check`.
  bool check(std::string_view file, std::string_view source, const CompileOptions& options,
             Diagnostics& diagnostics, std::vector<std::string>* undefined_names = nullptr);
  // The bytecode of a file as a listing for people (`kelter compile --list`);
  // empty with the errors in diagnostics when it does not compile.
  std::string listing(std::string_view file, std::string_view source, const CompileOptions& options,
                      Diagnostics& diagnostics);
  // Unloads every program and forgets every variable, static and setting:
  // the state at program start (a script's :reset).
  void reset();

  // Calls a loaded procedure, a built-in or a library function by name, as
  // DO and a call do. Throws RuntimeError, and lets platform::ProgramEnd
  // (QUIT, DOS function 4Ch) and platform::NoKeyComing through.
  host::Value call(std::string_view name, std::vector<host::Value> args = {});
  // Whether a name is a loaded procedure, a built-in or a library function.
  bool callable(std::string_view name) const;
  // The procedures a loaded file defines, in the order of its source (the
  // first is the one `kelter app` runs); empty for a file not loaded.
  std::vector<std::string> file_procedures(std::string_view file) const;
  // The names of the loaded procedures and of the built-ins, sorted.
  std::vector<std::string> procedure_names() const;
  std::vector<std::string> builtin_names() const;

  // --- The call-script mode -------------------------------------------------
  void set_script_hooks(ScriptHooks hooks);
  // Feeds one physical line of a script (number: its line number). The
  // statement it completes runs at once; false while a statement goes on in
  // the next line (a ';' at its end, an open IF or FUNCTION). Throws
  // RuntimeError for a compile or run error of the statement (whose lines
  // are then dropped), and lets ProgramEnd and NoKeyComing through.
  bool feed(std::string_view line, uint32_t number);
  // Whether lines of an unfinished statement are waiting; forget them.
  bool pending() const;
  uint32_t pending_since() const;
  void drop_pending();

  // The variable a name stands for at the top level of a script (a public or
  // a private of the script), or null; a directive reads and fills it.
  host::Value* variable(std::string_view name);
  void set_variable(std::string_view name, host::Value v);
  // The names of the script's variables, for completion.
  std::vector<std::string> variable_names() const;

 private:
  struct State;
  library::Session& session_;
  Limits limits_;
  std::unique_ptr<State> state_;
};

}  // namespace kelter::language
