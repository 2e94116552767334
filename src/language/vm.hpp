// The virtual machine of the procedure language: one value stack whose
// frames hold their locals in slots, a frame stack that language calls push
// without recursing natively, memvars as per-name stacks of bindings, and the
// error and BREAK unwinding of BEGIN SEQUENCE.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/value.hpp"
#include "language/builtins.hpp"
#include "language/bytecode.hpp"
#include "language/compiler.hpp"
#include "language/console.hpp"
#include "language/runtime.hpp"
#include "language/settings.hpp"
#include "language/vm_stack.hpp"
#include "library/session.hpp"

namespace kelter::language {

// A memvar's binding: its cell, the activation it belongs to (0 for publics
// and a call script's privates) and whether it is a public.
struct Binding {
  std::shared_ptr<Cell> cell;
  uint64_t level = 0;
  bool pub = false;
};

struct Symbol {
  std::string name;
  std::shared_ptr<Proto> proc;  // a loaded procedure of this name
  std::string proc_file;        // the file it came from
  const Builtin* builtin = nullptr;
  std::vector<Binding> vars;  // the visible binding last
};

struct Frame {
  Frame() = default;
  // Every field from its arguments, so that a call's frame is written once
  // rather than cleared first.
  Frame(const std::shared_ptr<Proto>& p, std::shared_ptr<const Closure>&& c, size_t b, size_t r,
        uint16_t n, uint16_t x, size_t priv, size_t hand, uint64_t lev)
      : proto(p),
        closure(std::move(c)),
        base(b),
        ret(r),
        argc(n),
        extra(x),
        privates(priv),
        handlers(hand),
        level(lev) {}
  std::shared_ptr<Proto> proto;
  std::shared_ptr<const Closure> closure;  // a code block's
  uint32_t pc = 0;                         // the next instruction
  size_t base = 0;                         // the first local on the stack
  size_t ret = 0;                          // where the result goes
  uint16_t argc = 0;
  uint16_t extra = 0;     // arguments past the formal ones, kept after the locals
  size_t privates = 0;    // the private log's size at entry
  size_t handlers = 0;    // BEGIN SEQUENCE handlers at entry
  uint64_t level = 0;     // the activation that privates created here belong to
  bool boundary = false;  // a native entry's first frame: its return leaves execute()
};

// A BEGIN SEQUENCE waiting for a BREAK.
struct Handler {
  size_t frame = 0;  // the index of the frame that opened it
  size_t stack = 0;
  uint32_t recover = 0;
};

// A runtime error inside the VM before its place is added: the message and
// the operation, for the error value an ERRORBLOCK gets.
struct Fault {
  std::string message;
  std::string operation;
};

// BREAK's unwinding to the innermost BEGIN SEQUENCE.
struct BreakSignal {
  host::Value value;
};

class Vm final : public Interner {
 public:
  Vm(library::Session& session, Limits& limits);
  ~Vm() override;
  Vm(const Vm&) = delete;
  Vm& operator=(const Vm&) = delete;

  uint32_t intern(std::string_view name) override;
  const std::string& name_of(uint32_t id) const override { return symbols_[id].name; }
  Symbol& symbol(uint32_t id) { return symbols_[id]; }
  const Symbol* find(std::string_view name) const;
  std::vector<Symbol>& symbols() { return symbols_; }

  library::Session& session() { return session_; }
  Limits& limits() { return limits_; }
  Settings& settings() { return settings_; }
  // The screen, key, printer, data-entry and menu state of the program.
  Console& console() { return console_; }
  CellRegistry& cells() { return cells_; }
  ScriptHooks& hooks() { return hooks_; }
  host::Value& error_block() { return error_block_; }
  // The DOS error code of the last file function, as FERROR gives it.
  uint16_t& file_error() { return file_error_; }

  // Runs a Proto to its return from native code, with arguments by value
  // (or by reference where a Var holds a reference): a procedure, a script's
  // statement, a code block (closure set) or a macro text.
  host::Value run(const std::shared_ptr<Proto>& proto, std::span<Var> args,
                  std::shared_ptr<const Closure> closure = nullptr);
  // Calls a code block value with arguments.
  host::Value eval_block(const host::Value& block, std::span<Var> args);
  // The value of a text compiled as a macro expression, in the current scope.
  host::Value eval_text(std::string_view text);
  // A name called as DO or a function call does, from native code.
  host::Value call_name(std::string_view name, std::span<Var> args);
  bool callable(std::string_view name) const;
  // The significant length of a name in a program file.
  static constexpr size_t kProgramNameLength = 10;

  // The script's variables (publics and the script's privates).
  host::Value* variable(std::string_view name);
  void set_variable(std::string_view name, host::Value v);

  // What the built-ins ask of the running program.
  uint32_t pcount() const;
  std::string procname(size_t up) const;
  uint32_t procline(size_t up) const;
  bool in_sequence() const { return !handlers_.empty(); }
  // While on, a runtime error skips the ERRORBLOCK (TYPE's trial
  // evaluation, the error block itself); returns what it was.
  bool suspend_error_block(bool on) { return std::exchange(in_error_block_, on); }

  // Forgets every variable, static, setting and the error block; unloads
  // nothing (the runtime does).
  void reset();
  // Leaves every frame above a native entry after an exception.
  void unwind(size_t frames, size_t stack);
  size_t frame_count() const { return frames_.size(); }
  size_t stack_size() const { return stack_.size(); }

  [[noreturn]] static void fault(std::string message, std::string operation = {});

  // The deepest language call nesting and native re-entry.
  static constexpr size_t kMaxFrames = 1000;
  static constexpr int kMaxNative = 64;
  // Array limits: elements of one dimension, and in all of DIM's array.
  static constexpr size_t kMaxDimension = 4096;
  static constexpr size_t kMaxElements = 1048576;

 private:
  struct NativeEntry;
  host::Value execute(size_t stop);
  void loop(host::Value& result);
  bool recover(host::Value& value, size_t stop);
  [[noreturn]] void fail_with_stack(const std::string& message);
  std::string where() const;
  // The line of the innermost call-script statement running, 0 for none.
  uint32_t script_line() const;
  host::Value error_value(const Fault& f) const;

  // Whether a value holds no shared store: a number, logical, date or NIL,
  // whose fields copy as plain data without touching reference counts.
  static bool plain(const host::Value& v) { return !v.text && !v.array && !v.block; }
  static void copy_plain(host::Value& to, const host::Value& from) {
    static_assert(sizeof(host::Value) == 72, "copy_plain copies each field of a value");
    to.kind = from.kind;
    to.log = from.log;
    to.num = from.num;
    to.date = from.date;
    to.decimals = from.decimals;
    to.width = from.width;
  }

  // The operand stack's top, without a temporary slot. v must not be on the
  // stack itself (push_slot is for that).
  [[gnu::always_inline]] void push(const host::Value& v) {
    Var& t = stack_.emplace_back();
    if (plain(v))
      copy_plain(t.v, v);
    else
      t.v = v;
  }
  [[gnu::always_inline]] void push(host::Value&& v) {
    Var& t = stack_.emplace_back();
    if (plain(v))
      copy_plain(t.v, v);
    else
      t.v = std::move(v);
  }
  // Pushes a copy of the value of the stack's slot at.
  [[gnu::always_inline]] void push_slot(size_t at) {
    // Room first, so that the slot stays where it is while it is copied.
    if (stack_.size() == stack_.capacity()) stack_.reserve(stack_.size() * 2 + 64);
    const host::Value& from = stack_[at].get();
    Var& t = stack_.emplace_back();
    if (plain(from))
      copy_plain(t.v, from);
    else
      t.v = from;
  }
  [[gnu::always_inline]] void set_top(host::Value&& v) {
    Var& t = stack_.back();
    if (!t.ref && plain(t.v) && plain(v)) {
      copy_plain(t.v, v);
      return;
    }
    if (t.ref) t.ref.reset();
    t.v = std::move(v);
  }

  void push_frame(const std::shared_ptr<Proto>& proto, std::shared_ptr<const Closure> closure,
                  size_t argc, size_t ret);
  void pop_frame_state(Frame& f);
  // A call of symbol sym with argc arguments on top of the stack; the
  // result at ret. True when a frame was pushed.
  bool call_symbol(uint32_t sym, size_t argc, size_t ret);
  bool call_block(const host::Value& block, size_t argc, size_t ret);
  const std::shared_ptr<Proto>* long_name_proc(const Symbol& s) const;
  uint64_t current_level() const;
  void new_private(uint32_t sym);
  host::Value& memvar_for_set(uint32_t sym);
  std::shared_ptr<Proto> macro_proto(const host::Value& text);
  uint32_t macro_name(const host::Value& text);
  void print(size_t items, bool newline);
  void apply_set(SetCode code, int32_t word);

  library::Session& session_;
  Limits& limits_;
  Settings settings_;
  Console console_;
  CellRegistry cells_;
  ScriptHooks hooks_;
  std::vector<Symbol> symbols_;
  std::unordered_map<std::string, uint32_t> ids_;
  VarStack stack_;
  std::vector<Frame> frames_;
  std::vector<Handler> handlers_;
  std::vector<uint32_t> private_log_;
  uint64_t serial_ = 0;
  int native_ = 0;
  bool in_error_block_ = false;
  host::Value error_block_;
  uint16_t file_error_ = 0;
  std::unordered_map<std::string, std::shared_ptr<Proto>> macros_;
  size_t macro_bytes_ = 0;
  std::vector<host::Value> call_args_;
  std::vector<bool> call_byref_;
};

// A new array of the given dimensions (DECLARE a[n, m], ARRAY(n, m)), from
// dimension `from` on.
host::Value dimensioned_array(const std::vector<size_t>& dims, size_t from = 0);

}  // namespace kelter::language
