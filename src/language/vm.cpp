// The VM's dispatch loop: stack operations, variables, arrays, calls and
// returns, BEGIN SEQUENCE and the unwinding of runtime errors and BREAK.
#include "language/vm.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "language/console_output.hpp"
#include "language/values.hpp"
#include "platform/dos.hpp"
#include "platform/layout.hpp"

namespace kelter::language {

using host::Value;
using K = host::Value::Kind;

namespace {

// A thrown error that already carries its place and call stack.
struct StackedError : RuntimeError {
  using RuntimeError::RuntimeError;
};

}  // namespace

// The one-letter type of a value, as VALTYPE gives it and messages show it.
char type_letter(const Value& v) {
  switch (v.kind) {
    case K::Undef:
      return 'U';
    case K::Character:
      return 'C';
    case K::Numeric:
      return 'N';
    case K::Logical:
      return 'L';
    case K::Date:
      return 'D';
    case K::Memo:
      return 'M';
    case K::Array:
      return 'A';
    case K::Block:
      return 'B';
  }
  return 'U';
}

namespace {

std::string types(std::initializer_list<const Value*> vs) {
  std::string out = "(";
  for (const Value* v : vs) {
    if (out.size() > 1) out += ", ";
    out += type_letter(*v);
  }
  return out + ")";
}

[[noreturn]] void op_fault(OpStatus st, const char* op, std::initializer_list<const Value*> vs) {
  switch (st) {
    case OpStatus::DivideByZero:
      Vm::fault(std::string("divide by zero: ") + op + " " + types(vs), op);
    case OpStatus::Overflow:
      Vm::fault(std::string("overflow: ") + op + " " + types(vs), op);
    case OpStatus::TextTooLong:
      Vm::fault(std::string("'") + op + "': text longer than the limit of 1048576 bytes", op);
    default:
      Vm::fault(std::string("type mismatch: ") + op + " " + types(vs), op);
  }
}

// The result of a comparison operator: two numbers directly, anything
// else by the dialect's general rules; a pair it does not take is the
// operator's fault.
bool compared(Op op, const Value& a, const Value& b, const Settings& settings) {
  bool out = false;
  const OpStatus st = a.kind == K::Numeric && b.kind == K::Numeric
                          ? number_compare(op, a.num, b.num, out)
                          : compare(op, a, b, settings, out);
  if (st != OpStatus::Ok) op_fault(st, op_symbol(op), {&a, &b});
  return out;
}

[[noreturn, gnu::noinline]] void for_type_fault(const Value& i, const Value& limit,
                                                const Value& step) {
  Vm::fault("type mismatch: FOR " + types({&i, &limit, &step}), "FOR");
}

// Whether a FOR loop is done: its counter past the limit in the step's
// direction; counter, limit and step must all be numbers.
[[gnu::always_inline]] inline bool for_done(const Value& i, const Value& limit, const Value& step) {
  if (i.kind != K::Numeric || limit.kind != K::Numeric || step.kind != K::Numeric)
    for_type_fault(i, limit, step);
  return step.num >= 0 ? i.num > limit.num : i.num < limit.num;
}

// What a run makes counts against its step budget too, a step for every
// 4 KiB of texts and array elements, so that a budget bounds the memory a
// program can take as well as its time.
constexpr size_t kBytesPerStep = 4096;
void charge(Limits& limits, size_t bytes, std::string_view what = "memory") {
  if (limits.budget != 0 && bytes >= kBytesPerStep) limits.spend(bytes / kBytesPerStep, what);
}
void charge(Limits& limits, const Value& v) {
  if (limits.budget == 0) return;
  if (v.text)
    charge(limits, v.text->length());
  else if (v.array)
    charge(limits, v.array->size() * sizeof(Value));
}

// The value an assignment stores: a text of its own unless nothing else
// holds the one it is given (a fresh result), so that a native's writes
// through one variable's text never reach another.
void store(Limits& limits, Value& to, Value&& v) {
  if (v.text && v.text.use_count() > 1) {
    charge(limits, v.text->length());
    to = v.copy();
    return;
  }
  to = std::move(v);
}

bool truth(const Value& v, const char* what) {
  if (v.kind != K::Logical)
    Vm::fault(std::string("type mismatch: ") + what + " " + types({&v}), what);
  return v.log;
}

// A whole number for a message.
std::string whole_text(double t) {
  if (std::fabs(t) < 1e15) return std::to_string(static_cast<int64_t>(t));
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", t);
  return buf;
}

// The checks of a subscript, each with its error; the index when it passes.
[[gnu::noinline]] size_t checked_subscript(const Value& array, const Value& index) {
  if (array.kind != K::Array) Vm::fault("type mismatch: [] " + types({&array, &index}), "[]");
  if (index.kind != K::Numeric) Vm::fault("type mismatch: [] " + types({&array, &index}), "[]");
  const double t = std::trunc(index.num);
  if (!std::isfinite(t)) Vm::fault("number out of range: array index", "[]");
  const size_t n = array.array->size();
  if (t < 1 || t > static_cast<double>(n)) {
    Vm::fault("array index out of bounds: index " + whole_text(t) + ", length " + std::to_string(n),
              "[]");
  }
  return static_cast<size_t>(t) - 1;
}

// A whole-numbered array subscript within 1..length: the common case inline,
// anything else through the checks that name its error.
[[gnu::always_inline]] inline size_t subscript(const Value& array, const Value& index) {
  // x >= 1 and x < n + 1 is trunc(x) within 1..n, without the call of trunc.
  if (array.kind == K::Array && index.kind == K::Numeric) {
    const double x = index.num;
    if (x >= 1 && x < static_cast<double>(array.array->size()) + 1)
      return static_cast<size_t>(x) - 1;
  }
  return checked_subscript(array, index);
}

std::string upper_name(std::string_view text) {
  size_t a = 0, b = text.size();
  while (a < b && (text[a] == ' ' || text[a] == '\t')) ++a;
  while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\t')) --b;
  std::string out(text.substr(a, b - a));
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

bool is_name(std::string_view s) {
  if (s.empty()) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    const bool alpha = (c >= 'A' && c <= 'Z') || c == '_';
    if (!alpha && !(i > 0 && c >= '0' && c <= '9')) return false;
  }
  return true;
}

// RELEASE ALL LIKE/EXCEPT: * for any run of characters, ? for one.
bool wildcard_match(std::string_view pattern, std::string_view name) {
  size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// The bounded cache of compiled macro texts: at most so many, and so many
// bytes of text in all.
constexpr size_t kMaxMacros = 512;
constexpr size_t kMaxMacroBytes = 4 * 1048576;

}  // namespace

// --- Cells ------------------------------------------------------------------

Cell::Cell(CellRegistry* registry) : home(registry) {
  next = registry->live_;
  if (next != nullptr) next->prev = this;
  registry->live_ = this;
}

Cell::~Cell() {
  if (home == nullptr) return;
  if (prev != nullptr)
    prev->next = next;
  else
    home->live_ = next;
  if (next != nullptr) next->prev = prev;
}

CellRegistry::~CellRegistry() {
  clear_all();
  for (Cell* c = live_; c != nullptr;) {
    Cell* n = c->next;
    c->home = nullptr;
    c->prev = c->next = nullptr;
    c = n;
  }
}

std::shared_ptr<Cell> CellRegistry::make(Value v) {
  auto c = std::make_shared<Cell>(this);
  c->v = std::move(v);
  return c;
}

void CellRegistry::clear_all() {
  // Clearing a value can free other cells (unlinking them), so the values
  // are taken out first and dropped after the walk.
  std::vector<Value> dropped;
  for (Cell* c = live_; c != nullptr; c = c->next)
    if (c->v.kind != K::Undef) dropped.push_back(std::exchange(c->v, Value{}));
  dropped.clear();
}

// --- Symbols ----------------------------------------------------------------

Vm::Vm(library::Session& session, Limits& limits) : session_(session), limits_(limits) {
  stack_.reserve(256);
  frames_.reserve(64);
}

Vm::~Vm() {
  stack_.clear();
  frames_.clear();
  symbols_.clear();
  macros_.clear();
  error_block_ = Value{};
  cells_.clear_all();
}

uint32_t Vm::intern(std::string_view name) {
  auto it = ids_.find(std::string(name));
  if (it != ids_.end()) return it->second;
  const uint32_t id = static_cast<uint32_t>(symbols_.size());
  Symbol s;
  s.name = std::string(name);
  s.builtin = find_builtin(name);
  symbols_.push_back(std::move(s));
  ids_.emplace(std::string(name), id);
  return id;
}

const Symbol* Vm::find(std::string_view name) const {
  auto it = ids_.find(std::string(name));
  return it == ids_.end() ? nullptr : &symbols_[it->second];
}

void Vm::fault(std::string message, std::string operation) {
  throw Fault{std::move(message), std::move(operation)};
}

void Vm::reset() {
  for (Symbol& s : symbols_) s.vars.clear();
  private_log_.clear();
  settings_ = Settings{};
  console_.reset();
  error_block_ = Value{};
  file_error_ = 0;
  macros_.clear();
  macro_bytes_ = 0;
  cells_.clear_all();
}

// Names are case-insensitive: a directive may write one as the script's
// text has it.
host::Value* Vm::variable(std::string_view name) {
  const Symbol* s = find(upper_name(name));
  if (s == nullptr || s->vars.empty()) return nullptr;
  return &s->vars.back().cell->v;
}

void Vm::set_variable(std::string_view name, host::Value v) {
  const uint32_t id = intern(upper_name(name));
  Symbol& s = symbols_[id];
  if (s.vars.empty()) {
    s.vars.push_back({cells_.make(), 0, false});
    private_log_.push_back(id);
  }
  store(limits_, s.vars.back().cell->v, std::move(v));
}

// --- Frames -----------------------------------------------------------------

uint64_t Vm::current_level() const {
  for (size_t i = frames_.size(); i-- > 0;)
    if (!frames_[i].proto->macro) return frames_[i].level;
  return 0;
}

void Vm::push_frame(const std::shared_ptr<Proto>& proto, std::shared_ptr<const Closure> closure,
                    size_t argc, size_t ret) {
  if (frames_.size() >= kMaxFrames) throw RuntimeError("recursion too deep");
  const size_t base = stack_.size() - argc;
  const size_t np = proto->nparams;
  const size_t nl = proto->nlocals;
  size_t extra = 0;
  if (argc < np) {
    stack_.push_nils(np - argc);
  } else {
    extra = argc - np;
  }
  stack_.push_nils(nl - np);
  // Arguments past the formal list go after the locals (PARAMETERS reads
  // them there).
  if (extra > 0 && nl > np)
    std::rotate(stack_.begin() + static_cast<std::ptrdiff_t>(base + np),
                stack_.begin() + static_cast<std::ptrdiff_t>(base + np + extra), stack_.end());
  StaticStore& st = *proto->statics;
  if (st.cells.size() < st.names.size()) {
    while (st.cells.size() < st.names.size()) st.cells.push_back(cells_.make());
    st.ready.resize(st.names.size(), false);
  }
  uint64_t level = 0;
  if (proto->script)
    level = 0;
  else if (proto->macro)
    level = current_level();
  else
    level = ++serial_;
  // The frame is made in its place in the vector, without a move.
  frames_.emplace_back(proto, std::move(closure), base, ret,
                       static_cast<uint16_t>(std::min<size_t>(argc, UINT16_MAX)),
                       static_cast<uint16_t>(std::min<size_t>(extra, UINT16_MAX)),
                       private_log_.size(), handlers_.size(), level);
}

// A frame's privates go (a macro's and a script's stay with their caller),
// and so do its BEGIN SEQUENCE handlers.
void Vm::pop_frame_state(Frame& f) {
  if (!f.proto->macro && !f.proto->script) {
    while (private_log_.size() > f.privates) {
      Symbol& s = symbols_[private_log_.back()];
      private_log_.pop_back();
      if (!s.vars.empty()) s.vars.pop_back();
    }
  }
  if (handlers_.size() > f.handlers) handlers_.resize(f.handlers);
}

void Vm::unwind(size_t frames, size_t stack) {
  while (frames_.size() > frames) {
    pop_frame_state(frames_.back());
    frames_.pop_back();
  }
  if (stack_.size() > stack) stack_.resize(stack);
}

// One entry into the VM from native code: counted against kMaxNative, and
// the frames and stack slots above where it began unwound however it ends.
struct Vm::NativeEntry {
  Vm& vm;
  const size_t frames;
  const size_t stack;
  explicit NativeEntry(Vm& v) : vm(v), frames(v.frames_.size()), stack(v.stack_.size()) {
    if (vm.native_ >= kMaxNative) throw RuntimeError("recursion too deep");
    ++vm.native_;
  }
  ~NativeEntry() {
    --vm.native_;
    vm.unwind(frames, stack);
  }
  NativeEntry(const NativeEntry&) = delete;
  NativeEntry& operator=(const NativeEntry&) = delete;
};

host::Value Vm::run(const std::shared_ptr<Proto>& proto, std::span<Var> args,
                    std::shared_ptr<const Closure> closure) {
  const NativeEntry entry(*this);
  for (Var& a : args) stack_.push_back(a);
  push_frame(proto, std::move(closure), args.size(), entry.stack);
  frames_.back().boundary = true;
  return execute(entry.frames);
}

host::Value Vm::eval_block(const host::Value& block, std::span<Var> args) {
  if (block.kind != K::Block || !block.block) fault("argument error: EVAL", "EVAL");
  auto c = std::static_pointer_cast<const Closure>(block.block);
  return run(c->proto, args, c);
}

host::Value Vm::call_name(std::string_view name, std::span<Var> args) {
  const uint32_t sym = intern(name);
  Symbol& s = symbols_[sym];
  if (s.proc) return run(s.proc, args);
  if (const std::shared_ptr<Proto>* p = long_name_proc(s)) return run(*p, args);
  const NativeEntry entry(*this);
  for (Var& a : args) stack_.push_back(a);
  if (call_symbol(sym, args.size(), entry.stack)) {
    frames_.back().boundary = true;
    return execute(entry.frames);
  }
  Value v = stack_.back().get();
  return v;
}

// A call script uses names in full, a program file to ten characters: a
// longer name a script calls finds the procedure a program defined under its
// first ten.
const std::shared_ptr<Proto>* Vm::long_name_proc(const Symbol& s) const {
  if (s.name.size() <= kProgramNameLength) return nullptr;
  const Symbol* t = find(std::string_view(s.name).substr(0, kProgramNameLength));
  return t != nullptr && t->proc ? &t->proc : nullptr;
}

bool Vm::callable(std::string_view name) const {
  const Symbol* s = find(name);
  if (s != nullptr && (s->proc || s->builtin)) return true;
  if (s != nullptr && long_name_proc(*s) != nullptr) return true;
  if (find_builtin(name) != nullptr) return true;
  return session_.host.defined(name);
}

// --- Macros -----------------------------------------------------------------

std::shared_ptr<Proto> Vm::macro_proto(const host::Value& text) {
  if (!text.is_text()) fault("type mismatch: & " + types({&text}), "&");
  std::string s = text.str();
  auto it = macros_.find(s);
  if (it != macros_.end()) return it->second;
  charge(limits_, s.size(), "macros");  // a long text takes long to compile
  std::string message;
  std::optional<ExprPtr> e = parse_macro_expression(s, message);
  if (!e || !*e) fault("macro error: " + message + " in \"" + s + "\"", "&");
  std::shared_ptr<Proto> p = compile_macro(**e, *this, message);
  if (!p) fault("macro error: " + message + " in \"" + s + "\"", "&");
  if (macros_.size() >= kMaxMacros || macro_bytes_ + s.size() > kMaxMacroBytes) {
    macros_.clear();
    macro_bytes_ = 0;
  }
  macro_bytes_ += s.size();
  macros_.emplace(std::move(s), p);
  return p;
}

uint32_t Vm::macro_name(const host::Value& text) {
  if (!text.is_text()) fault("type mismatch: & " + types({&text}), "&");
  std::string name = upper_name(text.str());
  if (!is_name(name)) fault("macro error: \"" + text.str() + "\" is no name", "&");
  // A program file's names are significant to ten characters, as the
  // macro expressions it compiles are; a call script's are used in full.
  for (size_t i = frames_.size(); i-- > 0;) {
    const Proto& p = *frames_[i].proto;
    if (p.macro) continue;
    if (!p.file.empty() && name.size() > 10) name.resize(10);
    break;
  }
  return intern(name);
}

host::Value Vm::eval_text(std::string_view text) {
  std::shared_ptr<Proto> p = macro_proto(Value::character(text));
  return run(p, {});
}

// --- Memvars ----------------------------------------------------------------

void Vm::new_private(uint32_t sym) {
  symbols_[sym].vars.push_back({cells_.make(), current_level(), false});
  private_log_.push_back(sym);
}

// The variable an assignment to a memvar name writes: an undeclared name
// becomes a private of the running procedure (of the script at its top).
host::Value& Vm::memvar_for_set(uint32_t sym) {
  Symbol& s = symbols_[sym];
  if (s.vars.empty()) new_private(sym);
  return symbols_[sym].vars.back().cell->v;
}

// --- Built-in state ---------------------------------------------------------

uint32_t Vm::pcount() const {
  for (size_t i = frames_.size(); i-- > 0;) {
    const Proto& p = *frames_[i].proto;
    if (!p.macro && !p.block) return frames_[i].argc;
  }
  return 0;
}

namespace {
std::string frame_name(const Frame& f) {
  if (f.proto->block) return "(b)" + f.proto->name;
  return f.proto->name;
}
uint32_t frame_line(const Frame& f) {
  const Proto& p = *f.proto;
  if (p.lines.empty()) return 0;
  const size_t at = f.pc == 0 ? 0 : f.pc - 1;
  return p.lines[std::min(at, p.lines.size() - 1)];
}
}  // namespace

std::string Vm::procname(size_t up) const {
  for (size_t i = frames_.size(); i-- > 0;) {
    if (frames_[i].proto->macro) continue;
    if (up-- == 0) return frames_[i].proto->script ? std::string() : frame_name(frames_[i]);
  }
  return {};
}

uint32_t Vm::procline(size_t up) const {
  for (size_t i = frames_.size(); i-- > 0;) {
    if (frames_[i].proto->macro) continue;
    if (up-- == 0) return frame_line(frames_[i]);
  }
  return 0;
}

// " in F (f.prg:3), called from MAIN (f.prg:1)": the frames above a call
// script's own statement.
uint32_t Vm::script_line() const {
  for (size_t i = frames_.size(); i-- > 0;)
    if (frames_[i].proto->script) return frame_line(frames_[i]);
  return 0;
}

std::string Vm::where() const {
  std::vector<const Frame*> shown;
  for (size_t i = frames_.size(); i-- > 0;) {
    const Frame& f = frames_[i];
    if (f.proto->macro) continue;
    if (f.proto->script) break;
    shown.push_back(&f);
  }
  // A deep recursion shows its innermost calls and the outermost one.
  constexpr size_t kInner = 8;
  std::string out;
  for (size_t k = 0; k < shown.size(); ++k) {
    if (shown.size() > kInner + 2 && k == kInner) {
      out += ", ... " + std::to_string(shown.size() - kInner - 1) + " more";
      k = shown.size() - 1;
    }
    const Frame& f = *shown[k];
    out += k == 0 ? " in " : ", called from ";
    out += frame_name(f);
    const std::string line = std::to_string(frame_line(f));
    out += f.proto->file.empty() ? " (line " + line + ")" : " (" + f.proto->file + ":" + line + ")";
  }
  return out;
}

// The error value an ERRORBLOCK gets: an array {description, operation,
// procedure, line}; the description is the message without its place.
host::Value Vm::error_value(const Fault& f) const {
  host::ArrayStore a;
  a.push_back(Value::character(f.message));
  a.push_back(Value::character(f.operation));
  a.push_back(Value::character(procname(0)));
  a.push_back(Value::number(procline(0)));
  return Value::make_array(std::move(a));
}

void Vm::fail_with_stack(const std::string& message) {
  throw StackedError(message + where(), script_line());
}

// --- Output -----------------------------------------------------------------

void Vm::print(size_t items, bool newline) {
  std::string out;
  const size_t first = stack_.size() - items;
  for (size_t i = first; i < stack_.size(); ++i) {
    if (i > first) out += ' ';
    out += display(stack_[i].get(), settings_);
  }
  stack_.resize(first);
  charge(limits_, out.size(), "output");  // a long text takes long to write
  console_print(*this, out, newline);
}

void Vm::apply_set(SetCode code, int32_t word) {
  if (code == SetCode::Date) {
    static const char* const formats[] = {"AMERICAN", "ANSI",    "BRITISH", "FRENCH",
                                          "GERMAN",   "ITALIAN", "JAPAN",   "USA"};
    const std::string w = frames_.back().proto->consts[static_cast<size_t>(word)].str();
    for (size_t i = 0; i < 8; ++i)
      if (w == formats[i]) settings_.date = static_cast<DateFormat>(i);
    return;
  }
  Value v = stack_.back().get();
  stack_.pop_back();
  switch (code) {
    case SetCode::Exact:
      settings_.exact = truth(v, "SET EXACT");
      return;
    case SetCode::Fixed:
      settings_.fixed = truth(v, "SET FIXED");
      return;
    case SetCode::Century:
      settings_.century = truth(v, "SET CENTURY");
      return;
    case SetCode::Decimals:
      // The dialect shows at most 15 digits after the point.
      if (v.kind != K::Numeric || !(v.num >= 0 && v.num <= 15))
        fault("argument error: SET DECIMALS", "SET DECIMALS");
      settings_.decimals = static_cast<uint8_t>(v.num);
      return;
    case SetCode::Epoch:
      if (v.kind != K::Numeric || !(v.num >= 100 && v.num <= 9999))
        fault("argument error: SET EPOCH", "SET EPOCH");
      settings_.epoch = static_cast<int>(v.num);
      return;
    case SetCode::Date:
      return;
  }
}

// --- Calls ------------------------------------------------------------------

bool Vm::call_block(const host::Value& block, size_t argc, size_t ret) {
  auto c = std::static_pointer_cast<const Closure>(block.block);
  push_frame(c->proto, c, argc, ret);
  return true;
}

bool Vm::call_symbol(uint32_t sym, size_t argc, size_t ret) {
  limits_.check_interrupt();
  if (limits_.budget != 0) limits_.spend(1, "calls");
  Symbol& s = symbols_[sym];
  if (s.proc) {
    push_frame(s.proc, nullptr, argc, ret);
    return true;
  }
  if (const std::shared_ptr<Proto>* p = long_name_proc(s)) {
    push_frame(*p, nullptr, argc, ret);
    return true;
  }
  const size_t first = stack_.size() - argc;
  if (s.builtin != nullptr) {
    // EVAL of a block is a language call: no native recursion.
    if (s.builtin->fn == nullptr) {
      if (argc == 0 || stack_[first].get().kind != K::Block) fault("argument error: EVAL", "EVAL");
      Value b = stack_[first].get();
      stack_[first].ref.reset();
      stack_[first].v = Value{};
      return call_block(b, argc - 1, ret);
    }
    Value r = s.builtin->fn(*this, std::span<Var>(stack_.data() + first, argc));
    charge(limits_, r);
    stack_.resize(ret);
    push(std::move(r));
    return false;
  }
  call_args_.clear();
  call_byref_.clear();
  for (size_t i = first; i < stack_.size(); ++i) {
    Var& a = stack_[i];
    // A variable passed by reference hands its own text to the native code,
    // which may write into it; a text another variable shares is made its
    // own first.
    if (a.ref && a.ref->v.text && a.ref->v.text.use_count() > 1) a.ref->v = a.ref->v.copy();
    // A variable's text passed by value is shared with the call, as the
    // host hands a native function the value's own bytes (MNUSAVEWIN fills
    // the buffer variable it is given); a program's constant goes as a copy.
    if (!a.ref && a.v.text && a.v.text->literal) {
      charge(limits_, a.v.text->length());
      call_args_.push_back(a.v.copy());
    } else
      call_args_.push_back(a.get());
    call_byref_.push_back(a.ref != nullptr);
  }
  std::optional<Value> r = session_.host.call(s.name, call_args_, call_byref_);
  if (!r) fault("unknown function " + s.name, s.name);
  charge(limits_, *r);
  stack_.resize(ret);
  push(std::move(*r));
  return false;
}

// --- Errors and BREAK -------------------------------------------------------

bool Vm::recover(host::Value& value, size_t stop) {
  if (handlers_.empty()) return false;
  const Handler h = handlers_.back();
  if (h.frame < stop) return false;
  handlers_.pop_back();
  while (frames_.size() > h.frame + 1) {
    pop_frame_state(frames_.back());
    frames_.pop_back();
  }
  if (stack_.size() > h.stack) stack_.resize(h.stack);
  push(std::move(value));
  frames_.back().pc = h.recover;
  return true;
}

host::Value Vm::execute(size_t stop) {
  for (;;) {
    Value result;
    Fault fault_;
    Value broken;
    bool faulted = false, breaking = false;
    try {
      loop(result);
      return result;
    } catch (Fault& f) {
      fault_ = std::move(f);
      faulted = true;
    } catch (BreakSignal& b) {
      broken = std::move(b.value);
      breaking = true;
    } catch (const StackedError&) {
      throw;
    } catch (const RuntimeError& e) {
      // The step budget and the recursion limit: no handler may go on.
      fail_with_stack(e.what());
    }
    if (faulted) {
      const std::string full = fault_.message + where();
      if (error_block_.kind != K::Block || in_error_block_) throw StackedError(full, script_line());
      Var arg{error_value(fault_), nullptr};
      in_error_block_ = true;
      try {
        eval_block(error_block_, std::span<Var>(&arg, 1));
      } catch (BreakSignal& b) {
        broken = std::move(b.value);
        breaking = true;
      } catch (...) {
        in_error_block_ = false;
        throw;
      }
      in_error_block_ = false;
      // An error block that returns lets the error end the run.
      if (!breaking) throw StackedError(full, script_line());
    }
    if (breaking && !recover(broken, stop)) throw BreakSignal{std::move(broken)};
  }
}

// The dispatch loop; returns when a boundary frame (a native entry's first) returns.
void Vm::loop(host::Value& result) {
  Frame* fr = &frames_.back();
  const Instr* code = fr->proto->code.data();
  // The frame's pc in a register: stored back at each instruction (what the
  // instruction sees in the frame is as before), read again whenever the
  // frame changes.
  uint32_t pc = fr->pc;
  for (;;) {
    const Instr in = code[pc++];
    fr->pc = pc;
    switch (in.op) {
      case OpCode::Nop:
        break;
      case OpCode::Line:
        limits_.check_interrupt();
        if (limits_.budget != 0) limits_.spend(1, "lines");
        host::collect_cycles_if_grown();
        break;
      case OpCode::PushNil:
        stack_.emplace_back();
        break;
      case OpCode::PushTrue:
        push(Value::logical(true));
        break;
      case OpCode::PushFalse:
        push(Value::logical(false));
        break;
      case OpCode::PushConst:
        push(fr->proto->consts[static_cast<size_t>(in.b)]);
        break;
      case OpCode::Pop:
        stack_.pop_back();
        break;
      case OpCode::Dup:
        push_slot(stack_.size() - 1);
        break;
      case OpCode::GetLocal:
        push_slot(fr->base + static_cast<size_t>(in.b));
        break;
      case OpCode::SetLocal: {
        Value& to = stack_[fr->base + static_cast<size_t>(in.b)].get();
        if (plain(stack_.back().get()) && plain(to)) {
          copy_plain(to, stack_.back().get());
          stack_.pop_back();
          break;
        }
        Value v = std::move(stack_.back().get());
        stack_.pop_back();
        store(limits_, stack_[fr->base + static_cast<size_t>(in.b)].get(), std::move(v));
        break;
      }
      case OpCode::GetStatic:
        push(fr->proto->statics->cells[static_cast<size_t>(in.b)]->v);
        break;
      case OpCode::SetStatic: {
        Value v = std::move(stack_.back().get());
        stack_.pop_back();
        store(limits_, fr->proto->statics->cells[static_cast<size_t>(in.b)]->v, std::move(v));
        break;
      }
      case OpCode::GetUpval:
        push(fr->closure->cells[static_cast<size_t>(in.b)]->v);
        break;
      case OpCode::SetUpval: {
        Value v = std::move(stack_.back().get());
        stack_.pop_back();
        store(limits_, fr->closure->cells[static_cast<size_t>(in.b)]->v, std::move(v));
        break;
      }
      case OpCode::GetMemvar: {
        Symbol& s = symbols_[static_cast<size_t>(in.b)];
        if (s.vars.empty()) fault("unknown variable " + s.name, s.name);
        push(s.vars.back().cell->v);
        break;
      }
      case OpCode::SetMemvar: {
        Value v = std::move(stack_.back().get());
        stack_.pop_back();
        store(limits_, memvar_for_set(static_cast<uint32_t>(in.b)), std::move(v));
        break;
      }
      case OpCode::RefLocal: {
        Var& slot = stack_[fr->base + static_cast<size_t>(in.b)];
        if (!slot.ref) slot.ref = cells_.make(std::move(slot.v));
        std::shared_ptr<Cell> c = slot.ref;
        stack_.push_back(Var{Value{}, std::move(c)});
        break;
      }
      case OpCode::RefStatic:
        stack_.push_back(Var{Value{}, fr->proto->statics->cells[static_cast<size_t>(in.b)]});
        break;
      case OpCode::RefUpval:
        stack_.push_back(Var{Value{}, fr->closure->cells[static_cast<size_t>(in.b)]});
        break;
      case OpCode::RefMemvar:
      case OpCode::MacroRef: {
        uint32_t sym = static_cast<uint32_t>(in.b);
        if (in.op == OpCode::MacroRef) {
          sym = macro_name(stack_.back().get());
          stack_.pop_back();
        }
        Symbol& s = symbols_[sym];
        if (s.vars.empty()) fault("unknown variable " + s.name, s.name);
        stack_.push_back(Var{Value{}, s.vars.back().cell});
        break;
      }
      case OpCode::MacroGet: {
        std::shared_ptr<Proto> p = macro_proto(stack_.back().get());
        stack_.pop_back();
        push_frame(p, nullptr, 0, stack_.size());
        fr = &frames_.back();
        code = fr->proto->code.data();
        pc = fr->pc;
        break;
      }
      case OpCode::MacroSet: {
        const size_t top = stack_.size();
        Value& text = stack_[in.a == 1 ? top - 1 : top - 2].get();
        const uint32_t sym = macro_name(text);
        Value v = std::move(stack_[in.a == 1 ? top - 2 : top - 1].get());
        stack_.resize(top - 2);
        if (in.b == 1) push(v);
        store(limits_, memvar_for_set(sym), std::move(v));
        break;
      }
      case OpCode::Index:
      case OpCode::IndexKeep: {
        const size_t n = in.a;
        const size_t first = stack_.size() - n - 1;
        if (n == 1) {
          // One subscript of a number, logical, date or NIL: its fields
          // taken before the array's slot goes, without counting references.
          const Value& a = stack_[first].get();
          const size_t at = subscript(a, stack_[first + 1].get());
          const Value& e = (*a.array)[at];
          if (plain(e)) {
            Value v;
            copy_plain(v, e);
            if (in.op == OpCode::Index) stack_.resize(first);
            push(std::move(v));
            break;
          }
        }
        Value v = stack_[first].get();
        for (size_t i = 0; i < n; ++i) {
          const size_t at = subscript(v, stack_[first + 1 + i].get());
          Value e = (*v.array)[at];
          v = std::move(e);
        }
        if (in.op == OpCode::Index) stack_.resize(first);
        push(std::move(v));
        break;
      }
      case OpCode::IndexLocal: {
        // Index of one subscript with the array and the subscript read in
        // their slots; the element copied out before the push may move them.
        const Value& a = stack_[fr->base + in.c].get();
        const size_t at = subscript(a, stack_[fr->base + static_cast<size_t>(in.b)].get());
        const Value& e = (*a.array)[at];
        Value v;
        if (plain(e))
          copy_plain(v, e);
        else
          v = e;
        push(std::move(v));
        break;
      }
      case OpCode::SetIndex: {
        const size_t n = in.a;
        const bool keep = (in.b & 1) != 0;
        const bool below = (in.b & 2) != 0;
        const size_t top = stack_.size();
        const size_t first = below ? top - n - 1 : top - n - 2;
        Value& value = stack_[below ? first - 1 : top - 1].get();
        if (n == 1) {
          // One subscript, a number, logical, date or NIL into such an
          // element: its fields copied in place, no reference counted.
          const Value& a = stack_[first].get();
          const size_t at = subscript(a, stack_[first + 1].get());
          Value& e = (*a.array)[at];
          if (plain(value) && plain(e)) {
            copy_plain(e, value);
            Value kept;
            if (keep) copy_plain(kept, e);
            stack_.resize(below ? first - 1 : first);
            if (keep) push(std::move(kept));
            break;
          }
        }
        Value target = stack_[first].get();
        for (size_t i = 0; i + 1 < n; ++i) {
          const size_t at = subscript(target, stack_[first + 1 + i].get());
          Value e = (*target.array)[at];
          target = std::move(e);
        }
        const size_t at = subscript(target, stack_[first + n].get());
        Value v = std::move(value);
        store(limits_, (*target.array)[at], std::move(v));
        stack_.resize(below ? first - 1 : first);
        if (keep) push((*target.array)[at]);
        break;
      }
      case OpCode::Array: {
        const size_t n = static_cast<size_t>(in.b);
        const size_t first = stack_.size() - n;
        charge(limits_, n * sizeof(Value));
        host::ArrayStore items;
        items.reserve(n);
        for (size_t i = first; i < stack_.size(); ++i) {
          Value v = std::move(stack_[i].get());
          items.emplace_back();
          store(limits_, items.back(), std::move(v));
        }
        stack_.resize(first);
        push(Value::make_array(std::move(items)));
        break;
      }
      case OpCode::Dim: {
        const size_t n = in.a;
        const size_t first = stack_.size() - n;
        std::vector<size_t> dims;
        size_t total = 1;
        for (size_t i = first; i < stack_.size(); ++i) {
          const Value& d = stack_[i].get();
          if (d.kind != K::Numeric) fault("type mismatch: DIMENSION " + types({&d}), "DIMENSION");
          const double t = std::trunc(d.num);
          if (!(t >= 0 && t <= static_cast<double>(kMaxDimension)))
            fault("array dimension out of range: " + whole_text(t) + " (limit 4096)", "DIMENSION");
          dims.push_back(static_cast<size_t>(t));
          total *= std::max<size_t>(dims.back(), 1);
          if (total > kMaxElements)
            fault("array too large: more than 1048576 elements", "DIMENSION");
        }
        stack_.resize(first);
        charge(limits_, total * sizeof(Value));
        Value made = dimensioned_array(dims);
        push(std::move(made));
        break;
      }
      case OpCode::Block: {
        const std::shared_ptr<Proto>& bp = fr->proto->blocks[static_cast<size_t>(in.b)];
        auto c = std::make_shared<Closure>();
        c->proto = bp;
        c->cells.reserve(bp->upvals.size());
        for (const Proto::Upval& u : bp->upvals) {
          if (u.local) {
            Var& slot = stack_[fr->base + u.index];
            if (!slot.ref) slot.ref = cells_.make(std::move(slot.v));
            c->cells.push_back(slot.ref);
          } else {
            c->cells.push_back(fr->closure->cells[u.index]);
          }
        }
        Value v;
        v.kind = K::Block;
        v.block = std::move(c);
        push(std::move(v));
        break;
      }
      case OpCode::Neg: {
        Value& a = stack_.back().get();
        Value out;
        const OpStatus st = negate(a, out);
        if (st != OpStatus::Ok) op_fault(st, "-", {&a});
        set_top(std::move(out));
        break;
      }
      case OpCode::Plus: {
        const Value& a = stack_.back().get();
        if (a.kind != K::Numeric) op_fault(OpStatus::TypeMismatch, "+", {&a});
        break;
      }
      case OpCode::Not: {
        const bool b = truth(stack_.back().get(), ".NOT.");
        set_top(Value::logical(!b));
        break;
      }
      case OpCode::Arith: {
        const size_t top = stack_.size();
        Var& left = stack_[top - 2];
        const Value& a = left.get();
        const Value& b = stack_[top - 1].get();
        const Op op = static_cast<Op>(in.a);
        if (a.kind == K::Numeric && b.kind == K::Numeric && !left.ref && plain(left.v)) {
          // Two numbers: the result takes the left operand's slot in place.
          const OpStatus st =
              number_arithmetic(op, a.num, b.num, a.decimals, b.decimals, settings_, left.v);
          if (st != OpStatus::Ok) op_fault(st, op_symbol(op), {&a, &b});
          stack_.pop_back();
          break;
        }
        Value out;
        const OpStatus st = arithmetic(op, a, b, settings_, out);
        if (st != OpStatus::Ok) op_fault(st, op_symbol(op), {&a, &b});
        charge(limits_, out);
        stack_.pop_back();
        set_top(std::move(out));
        break;
      }
      case OpCode::Compare: {
        const size_t top = stack_.size();
        const bool out = compared(static_cast<Op>(in.a), stack_[top - 2].get(),
                                  stack_[top - 1].get(), settings_);
        stack_.pop_back();
        set_top(Value::logical(out));
        break;
      }
      case OpCode::ArithConst:
      case OpCode::ArithLocal: {
        // Arith with the right operand a constant or a local, the left one on
        // top.
        Var& left = stack_.back();
        const Value& a = left.get();
        const Value& b = in.op == OpCode::ArithConst
                             ? fr->proto->consts[static_cast<size_t>(in.b)]
                             : stack_[fr->base + static_cast<size_t>(in.b)].get();
        const Op op = static_cast<Op>(in.a);
        if (a.kind == K::Numeric && b.kind == K::Numeric && !left.ref && plain(left.v)) {
          const OpStatus st =
              number_arithmetic(op, a.num, b.num, a.decimals, b.decimals, settings_, left.v);
          if (st != OpStatus::Ok) op_fault(st, op_symbol(op), {&a, &b});
          break;
        }
        Value out;
        const OpStatus st = arithmetic(op, a, b, settings_, out);
        if (st != OpStatus::Ok) op_fault(st, op_symbol(op), {&a, &b});
        charge(limits_, out);
        set_top(std::move(out));
        break;
      }
      case OpCode::CmpConst:
      case OpCode::CmpLocal: {
        // Compare with the right operand a constant or a local, the left one on
        // top.
        const Value& b = in.op == OpCode::CmpConst
                             ? fr->proto->consts[static_cast<size_t>(in.b)]
                             : stack_[fr->base + static_cast<size_t>(in.b)].get();
        set_top(Value::logical(compared(static_cast<Op>(in.a), stack_.back().get(), b, settings_)));
        break;
      }
      case OpCode::And:
      case OpCode::Or: {
        const size_t top = stack_.size();
        const Value& a = stack_[top - 2].get();
        const Value& b = stack_[top - 1].get();
        const char* what = in.op == OpCode::And ? ".AND." : ".OR.";
        if (a.kind != K::Logical || b.kind != K::Logical)
          op_fault(OpStatus::TypeMismatch, what, {&a, &b});
        const bool r = in.op == OpCode::And ? (a.log && b.log) : (a.log || b.log);
        stack_.pop_back();
        set_top(Value::logical(r));
        break;
      }
      case OpCode::Jump:
        // A jump back closes a loop: a loop without a line of its own
        // (DO WHILE .T. ... ENDDO) is stopped here.
        if (static_cast<uint32_t>(in.b) < pc) limits_.check_interrupt();
        pc = static_cast<uint32_t>(in.b);
        break;
      case OpCode::JumpFalse:
      case OpCode::JumpTrue: {
        const bool b = truth(stack_.back().get(), "condition");
        stack_.pop_back();
        if (b == (in.op == OpCode::JumpTrue)) pc = static_cast<uint32_t>(in.b);
        break;
      }
      case OpCode::AndJump:
      case OpCode::OrJump: {
        const bool b = truth(stack_.back().get(), in.op == OpCode::AndJump ? ".AND." : ".OR.");
        if (b == (in.op == OpCode::OrJump))
          pc = static_cast<uint32_t>(in.b);
        else
          stack_.pop_back();
        break;
      }
      case OpCode::Call:
      case OpCode::CallMacro: {
        const size_t argc = in.a;
        size_t ret = stack_.size() - argc;
        uint32_t sym = static_cast<uint32_t>(in.b);
        if (in.op == OpCode::CallMacro) {
          --ret;
          sym = macro_name(stack_[ret].get());
        }
        // A built-in may have re-entered the VM: the frames may have moved.
        call_symbol(sym, argc, ret);
        fr = &frames_.back();
        code = fr->proto->code.data();
        pc = fr->pc;
        break;
      }
      case OpCode::Return: {
        Value r;
        if (Value& top = stack_.back().get(); plain(top))
          copy_plain(r, top);
        else
          r = std::move(top);
        Frame& f = frames_.back();
        const bool boundary = f.boundary;
        const size_t ret = f.ret;
        pop_frame_state(f);
        frames_.pop_back();
        stack_.resize(ret);
        if (boundary) {
          result = std::move(r);
          return;
        }
        push(std::move(r));
        fr = &frames_.back();
        code = fr->proto->code.data();
        pc = fr->pc;
        break;
      }
      case OpCode::ForCheck: {
        const size_t top = stack_.size();
        const Value& i = stack_[top - 3].get();
        const Value& limit = stack_[top - 2].get();
        const Value& step = stack_[top - 1].get();
        const bool done = for_done(i, limit, step);
        stack_.resize(top - 3);
        if (done) pc = static_cast<uint32_t>(in.b);
        break;
      }
      case OpCode::ForTest: {
        // ForCheck with the counter read in its slot.
        if (in.a != 0) {
          // The limit and step where the FORARGS after it says.
          const Instr& args = code[pc];
          const Value& i = stack_[fr->base + in.c].get();
          const Value& limit =
              (args.a & 1) != 0 ? stack_[fr->base + args.c].get() : fr->proto->consts[args.c];
          const Value& step = (args.a & 2) != 0
                                  ? stack_[fr->base + static_cast<size_t>(args.b)].get()
                                  : fr->proto->consts[static_cast<size_t>(args.b)];
          pc = for_done(i, limit, step) ? static_cast<uint32_t>(in.b) : pc + 1;
          break;
        }
        const size_t top = stack_.size();
        const Value& i = stack_[fr->base + in.c].get();
        const Value& limit = stack_[top - 2].get();
        const Value& step = stack_[top - 1].get();
        const bool done = for_done(i, limit, step);
        stack_.pop_back();
        stack_.pop_back();
        if (done) pc = static_cast<uint32_t>(in.b);
        break;
      }
      case OpCode::ForStep: {
        // counter := counter + step, then the jump back to the test: what
        // GetLocal, Arith +, SetLocal and Jump do, in the counter's slot.
        Value& i = stack_[fr->base + in.c].get();
        const Value* in_place = nullptr;
        if (in.a != 0) {
          // The step in the FORARGS two after the test it jumps to.
          const Instr& args = code[static_cast<size_t>(in.b) + 2];
          in_place = (args.a & 2) != 0 ? &stack_[fr->base + static_cast<size_t>(args.b)].get()
                                       : &fr->proto->consts[static_cast<size_t>(args.b)];
        }
        const Value& step = in_place != nullptr ? *in_place : stack_.back().get();
        if (i.kind == K::Numeric && step.kind == K::Numeric && plain(i)) {
          const OpStatus st =
              number_arithmetic(Op::Add, i.num, step.num, i.decimals, step.decimals, settings_, i);
          if (st != OpStatus::Ok) op_fault(st, op_symbol(Op::Add), {&i, &step});
        } else {
          const Value a = i;
          Value out;
          const OpStatus st = arithmetic(Op::Add, a, step, settings_, out);
          if (st != OpStatus::Ok) op_fault(st, op_symbol(Op::Add), {&a, &step});
          charge(limits_, out);
          store(limits_, i, std::move(out));
        }
        if (in.a == 0) stack_.pop_back();
        limits_.check_interrupt();
        pc = static_cast<uint32_t>(in.b);
        break;
      }
      case OpCode::ForArgs:
        break;
      case OpCode::SeqBegin:
        handlers_.push_back({frames_.size() - 1, stack_.size(), static_cast<uint32_t>(in.b)});
        break;
      case OpCode::SeqEnd:
        if (handlers_.size() > fr->handlers) handlers_.pop_back();
        break;
      case OpCode::Private: {
        const uint32_t sym = static_cast<uint32_t>(in.b);
        Symbol& s = symbols_[sym];
        const uint64_t level = current_level();
        if (!s.vars.empty() && s.vars.back().level == level && !s.vars.back().pub)
          s.vars.back().cell->v = Value{};
        else
          new_private(sym);
        break;
      }
      case OpCode::Public: {
        Symbol& s = symbols_[static_cast<size_t>(in.b)];
        // A new public is .F.; a name that has a variable already keeps it.
        if (s.vars.empty()) s.vars.push_back({cells_.make(Value::logical(false)), 0, true});
        break;
      }
      case OpCode::Param: {
        const uint32_t sym = static_cast<uint32_t>(in.b);
        const size_t i = in.a;
        const size_t np = fr->proto->nparams;
        Var* arg = nullptr;
        if (i < fr->argc) {
          arg = i < np ? &stack_[fr->base + i] : &stack_[fr->base + fr->proto->nlocals + (i - np)];
        }
        Binding b;
        b.level = current_level();
        if (arg != nullptr && arg->ref) {
          b.cell = arg->ref;  // passed by reference: the caller's variable itself
        } else {
          b.cell = cells_.make();
          if (arg != nullptr) store(limits_, b.cell->v, Value(arg->v));
        }
        // PARAMETERS run again (in a loop) rebinds the procedure's own private.
        Symbol& s = symbols_[sym];
        if (!s.vars.empty() && s.vars.back().level == b.level && !s.vars.back().pub) {
          s.vars.back().cell = std::move(b.cell);
        } else {
          s.vars.push_back(std::move(b));
          private_log_.push_back(sym);
        }
        break;
      }
      case OpCode::Release: {
        Symbol& s = symbols_[static_cast<size_t>(in.b)];
        if (!s.vars.empty()) s.vars.back().cell->v = Value{};
        break;
      }
      case OpCode::ReleaseAll: {
        const std::string pattern = fr->proto->consts[static_cast<size_t>(in.b)].str();
        const uint64_t level = current_level();
        for (uint32_t sym : private_log_) {
          Symbol& s = symbols_[sym];
          if (s.vars.empty() || s.vars.back().level != level || s.vars.back().pub) continue;
          bool match = true;
          if (in.a != 0) {
            match = wildcard_match(pattern, s.name);
            if (in.a == 2) match = !match;
          }
          if (match) s.vars.back().cell->v = Value{};
        }
        break;
      }
      case OpCode::StaticOnce: {
        StaticStore& st = *fr->proto->statics;
        if (st.ready[in.c]) {
          pc = static_cast<uint32_t>(in.b);
        } else {
          st.ready[in.c] = true;
        }
        break;
      }
      case OpCode::Print:
        print(in.a, in.b != 0);
        break;
      case OpCode::ShowValue: {
        Value v = std::move(stack_.back().get());
        stack_.pop_back();
        if (hooks_.print) hooks_.print(v);
        fr = &frames_.back();
        code = fr->proto->code.data();
        pc = fr->pc;
        break;
      }
      case OpCode::Directive:
        if (hooks_.directive) {
          const std::string text = fr->proto->consts[static_cast<size_t>(in.b)].str();
          hooks_.directive(text);
          fr = &frames_.back();
          code = fr->proto->code.data();
          pc = fr->pc;
        }
        break;
      case OpCode::Set:
        apply_set(static_cast<SetCode>(in.a), in.b);
        break;
      case OpCode::Quit: {
        platform::Regs r;
        r.ax = 0x4C00;
        session_.machine.interrupt(0x21, r);
        throw platform::ProgramEnd{0, false};
      }
    }
  }
}

// Each element NIL or an array of its own; the dimensions are at most 255,
// their elements bounded in all by the caller.
host::Value dimensioned_array(const std::vector<size_t>& dims, size_t from) {
  host::ArrayStore level;
  level.reserve(dims[from]);
  for (size_t j = 0; j < dims[from]; ++j)
    level.push_back(from + 1 < dims.size() ? dimensioned_array(dims, from + 1) : Value{});
  return Value::make_array(std::move(level));
}

}  // namespace kelter::language
