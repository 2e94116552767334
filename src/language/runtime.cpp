// The runtime facade: program files compiled and loaded into a session,
// calls by name, and the call-script mode that runs statements as they are
// read.
#include "language/runtime.hpp"

#include <algorithm>

#include "language/compiler.hpp"
#include "language/vm.hpp"

namespace kelter::language {

void Limits::spend(uint64_t n, std::string_view what) {
  if (budget == 0) return;
  const uint64_t left = spent < budget ? budget - spent : 0;
  if (n > left) {
    spent = budget;
    throw RuntimeError("step budget of " + std::to_string(budget) + " used up (" +
                       std::string(what) + ")");
  }
  spent += n;
}

namespace {

// The longest statement a script may gather over its lines: 1 MiB.
constexpr size_t kMaxStatement = 1048576;

CompileFlags flags_of(const CompileOptions& o) {
  CompileFlags f;
  f.full_evaluation = o.full_evaluation;
  return f;
}

size_t errors_since(const Diagnostics& ds, size_t from) {
  size_t n = 0;
  for (size_t i = from; i < ds.size(); ++i)
    if (!ds[i].warning) ++n;
  return n;
}

}  // namespace

struct Runtime::State {
  State(library::Session& s, Limits& l) : vm(s, l) {}
  Vm vm;
  std::string pending;
  uint32_t pending_since = 0;
  ScriptScan scan;  // the blocks the pending lines leave open
  uint32_t lines = 0;
  // Each loaded file's procedures in source order.
  std::vector<std::pair<std::string, std::vector<std::string>>> files;
};

Runtime::Runtime(library::Session& session)
    : session_(session), state_(std::make_unique<State>(session, limits_)) {}

Runtime::~Runtime() {
  library::Session::Scope bind(session_);  // the session's arrays are the ones collected
  state_.reset();
  host::collect_cycles();
}

Settings& Runtime::settings() {
  return state_->vm.settings();
}

Console& Runtime::console() {
  return state_->vm.console();
}

namespace {

// Runs f on the session, turning what the VM lets out into RuntimeError.
template <class F>
auto guarded(library::Session& session, F f) {
  library::Session::Scope bind(session);
  try {
    return f();
  } catch (const Fault& e) {
    throw RuntimeError(e.message);
  } catch (const BreakSignal&) {
    throw RuntimeError("BREAK outside any BEGIN SEQUENCE");
  } catch (const std::bad_alloc&) {
    throw RuntimeError("out of memory");
  }
}

}  // namespace

bool Runtime::load(std::string_view file, std::string_view source, const CompileOptions& options,
                   Diagnostics& diagnostics) {
  const size_t from = diagnostics.size();
  ParseResult parsed = parse_program(file, source, options.source);
  for (Diagnostic& d : parsed.diagnostics) diagnostics.push_back(std::move(d));
  if (errors_since(diagnostics, from) > 0) return false;
  Vm& vm = state_->vm;
  CompiledFile compiled = compile_program(parsed.program, flags_of(options), vm, diagnostics);
  if (errors_since(diagnostics, from) > 0) return false;
  std::vector<std::string> names;
  for (size_t i = 0; i < compiled.procedures.size(); ++i) {
    std::shared_ptr<Proto>& p = compiled.procedures[i];
    names.push_back(p->name);
    Symbol& s = vm.symbol(vm.intern(p->name));
    if (s.proc) {
      const std::string from_file = s.proc_file.empty() ? "the script" : s.proc_file;
      diagnostics.push_back({std::string(file), p->line, 1,
                             p->name + " replaces the procedure of " + from_file, true});
    }
    s.proc = p;
    s.proc_file = std::string(file);
  }
  auto& files = state_->files;
  files.erase(
      std::remove_if(files.begin(), files.end(), [&](const auto& f) { return f.first == file; }),
      files.end());
  files.emplace_back(std::string(file), std::move(names));
  return true;
}

std::vector<std::string> Runtime::file_procedures(std::string_view file) const {
  for (const auto& f : state_->files)
    if (f.first == file) return f.second;
  return {};
}

bool Runtime::check(std::string_view file, std::string_view source, const CompileOptions& options,
                    Diagnostics& diagnostics, std::vector<std::string>* undefined_names) {
  const size_t from = diagnostics.size();
  ParseResult parsed = parse_program(file, source, options.source);
  for (Diagnostic& d : parsed.diagnostics) diagnostics.push_back(std::move(d));
  if (errors_since(diagnostics, from) > 0) return false;
  CompiledFile compiled =
      compile_program(parsed.program, flags_of(options), state_->vm, diagnostics);
  if (errors_since(diagnostics, from) > 0) return false;
  if (undefined_names != nullptr) {
    for (const std::string& name : compiled.called) {
      const bool own = std::any_of(compiled.procedures.begin(), compiled.procedures.end(),
                                   [&](const auto& p) { return p->name == name; });
      if (!own && !callable(name)) undefined_names->push_back(name);
    }
  }
  return true;
}

std::string Runtime::listing(std::string_view file, std::string_view source,
                             const CompileOptions& options, Diagnostics& diagnostics) {
  const size_t from = diagnostics.size();
  ParseResult parsed = parse_program(file, source, options.source);
  for (Diagnostic& d : parsed.diagnostics) diagnostics.push_back(std::move(d));
  if (errors_since(diagnostics, from) > 0) return {};
  CompiledFile compiled =
      compile_program(parsed.program, flags_of(options), state_->vm, diagnostics);
  if (errors_since(diagnostics, from) > 0) return {};
  return list_protos(compiled.procedures, state_->vm);
}

void Runtime::reset() {
  library::Session::Scope bind(session_);
  for (Symbol& s : state_->vm.symbols()) {
    s.proc.reset();
    s.proc_file.clear();
  }
  state_->vm.reset();
  state_->files.clear();
  state_->pending.clear();
  host::collect_cycles();
}

host::Value Runtime::call(std::string_view name, std::vector<host::Value> args) {
  std::vector<Var> vars;
  vars.reserve(args.size());
  for (host::Value& a : args) vars.push_back(Var{std::move(a), nullptr});
  return guarded(session_, [&] { return state_->vm.call_name(name, vars); });
}

bool Runtime::callable(std::string_view name) const {
  return state_->vm.callable(name);
}

std::vector<std::string> Runtime::procedure_names() const {
  std::vector<std::string> out;
  for (const Symbol& s : state_->vm.symbols())
    if (s.proc) out.push_back(s.name);
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::string> Runtime::builtin_names() const {
  return builtin_list();
}

void Runtime::set_script_hooks(ScriptHooks hooks) {
  state_->vm.hooks() = std::move(hooks);
}

bool Runtime::feed(std::string_view line, uint32_t number) {
  State& st = *state_;
  if (st.pending.empty()) {
    st.pending_since = number;
    st.pending.assign(line);
    st.scan = ScriptScan{};
    st.lines = 0;
  } else {
    if (st.pending.size() + line.size() + 1 > kMaxStatement) {
      st.pending.clear();
      throw RuntimeError("statement longer than the limit of 1048576 bytes");
    }
    st.pending += '\n';
    st.pending.append(line);
  }
  // The scan of the newest line tells when the statement surely goes on; the
  // whole is parsed now and then all the same (while the lines are few and
  // whenever their count doubles), so that an error inside an open block is
  // found early at a cost in proportion to the statement's length.
  ++st.lines;
  const bool may_end = scan_script_line(st.scan, line);
  if (!may_end && st.lines > 4 && (st.lines & (st.lines - 1)) != 0) return false;
  ScriptChunk chunk = parse_script(st.pending, st.pending_since);
  if (!chunk.complete) return false;
  st.pending.clear();
  for (const Diagnostic& d : chunk.diagnostics)
    if (!d.warning) throw RuntimeError(d.message, d.line);
  Vm& vm = st.vm;
  Diagnostics ds;
  std::vector<std::shared_ptr<Proto>> procs;
  for (const Procedure& p : chunk.procedures) {
    std::shared_ptr<Proto> proto = compile_procedure(p, "", CompileFlags{}, vm, ds);
    if (!proto)
      throw ds.empty() ? RuntimeError("cannot compile " + p.name)
                       : RuntimeError(ds[0].message, ds[0].line);
    procs.push_back(std::move(proto));
  }
  std::shared_ptr<Proto> main = compile_script(chunk.statements, CompileFlags{}, vm, ds);
  if (!main)
    throw ds.empty() ? RuntimeError("cannot compile the statement")
                     : RuntimeError(ds[0].message, ds[0].line);
  for (std::shared_ptr<Proto>& p : procs) {
    Symbol& s = vm.symbol(vm.intern(p->name));
    s.proc = std::move(p);
    s.proc_file.clear();
  }
  guarded(session_, [&] {
    vm.run(main, {});
    // Statements are where no value is in use but through a shared pointer.
    host::collect_cycles_if_grown();
    return 0;
  });
  return true;
}

bool Runtime::pending() const {
  return !state_->pending.empty();
}
uint32_t Runtime::pending_since() const {
  return state_->pending_since;
}
void Runtime::drop_pending() {
  state_->pending.clear();
}

host::Value* Runtime::variable(std::string_view name) {
  return state_->vm.variable(name);
}

void Runtime::set_variable(std::string_view name, host::Value v) {
  library::Session::Scope bind(session_);
  state_->vm.set_variable(name, std::move(v));
}

std::vector<std::string> Runtime::variable_names() const {
  std::vector<std::string> out;
  for (const Symbol& s : state_->vm.symbols())
    if (!s.vars.empty()) out.push_back(s.name);
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace kelter::language
