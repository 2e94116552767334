// The compiler: procedures, statements and expressions of the syntax tree to
// stack bytecode. Locals are frame slots, statics belong to their procedure,
// a code block captures the locals it names as upvalues, and every other
// name is a memvar resolved at run time.
#include "language/compiler.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "language/lexer.hpp"
#include "language/values.hpp"

namespace kelter::language {

namespace {

// Deeper syntax trees than the parser makes are refused, not recursed into.
constexpr int kMaxCompileDepth = 1024;

struct CompileError {
  Pos pos;
  std::string message;
};

struct Loop {
  std::vector<size_t> exits;
  std::vector<size_t> loops;  // LOOP jumps, patched to continue_at
  size_t continue_at = 0;
  bool continue_known = false;
  int sequences = 0;  // BEGIN SEQUENCE blocks open where the loop starts
};

struct FuncState {
  std::shared_ptr<Proto> proto;
  FuncState* parent = nullptr;  // for a code block: the Proto it is written in
  std::map<std::string, uint16_t> locals;
  std::map<std::string, uint16_t> statics;  // a procedure's own
  std::vector<Loop> loops;
  int sequences = 0;
  uint32_t line = 0;
};

class Compiler {
 public:
  Compiler(const CompileFlags& flags, Interner& names, std::vector<std::string>* called)
      : flags_(flags), names_(names), called_(called) {}

  // Statement errors go to diagnostics rather than ending the compilation.
  void report_to(Diagnostics* d, std::string_view file) {
    diags_ = d;
    file_ = std::string(file);
  }
  bool failed() const { return failed_; }

  std::shared_ptr<Proto> procedure(const Procedure& p, std::string_view file) {
    FuncState fs;
    fs.proto = std::make_shared<Proto>();
    Proto& pr = *fs.proto;
    pr.name = p.name;
    pr.file = std::string(file);
    pr.line = p.pos.line;
    pr.function = p.function;
    pr.statics = std::make_shared<StaticStore>();
    fs_ = &fs;
    fs.line = p.pos.line;
    for (const std::string& n : p.params) {
      if (fs.locals.count(n)) fail(p.pos, "parameter " + n + " named twice");
      declare_local(n);
    }
    pr.nparams = static_cast<uint16_t>(p.params.size());
    body(p.body);
    emit(OpCode::PushNil);
    emit(OpCode::Return);
    fs_ = nullptr;
    return fs.proto;
  }

  std::shared_ptr<Proto> script(const Body& b) {
    FuncState fs;
    fs.proto = std::make_shared<Proto>();
    fs.proto->name = "";
    fs.proto->script = true;
    fs.proto->statics = std::make_shared<StaticStore>();
    fs_ = &fs;
    body(b);
    emit(OpCode::PushNil);
    emit(OpCode::Return);
    fs_ = nullptr;
    return fs.proto;
  }

  std::shared_ptr<Proto> macro(const Expr& e) {
    FuncState fs;
    fs.proto = std::make_shared<Proto>();
    fs.proto->name = "";
    fs.proto->macro = true;
    fs.proto->statics = std::make_shared<StaticStore>();
    fs_ = &fs;
    fs.line = e.pos.line;
    expr(e, true, 0);
    emit(OpCode::Return);
    fs_ = nullptr;
    return fs.proto;
  }

  [[noreturn]] void fail(Pos pos, std::string message) {
    throw CompileError{pos, std::move(message)};
  }

 private:
  Proto& pr() { return *fs_->proto; }

  size_t emit(OpCode op, uint8_t a = 0, int32_t b = 0) {
    Instr in;
    in.op = op;
    in.a = a;
    in.b = b;
    pr().code.push_back(in);
    pr().lines.push_back(fs_->line);
    return pr().code.size() - 1;
  }
  size_t here() const { return fs_->proto->code.size(); }
  void patch(size_t at, size_t target) { pr().code[at].b = static_cast<int32_t>(target); }

  int32_t constant(host::Value v) {
    if (v.text) v.text->literal = true;
    pr().consts.push_back(std::move(v));
    return static_cast<int32_t>(pr().consts.size() - 1);
  }
  int32_t symbol(std::string_view name) { return static_cast<int32_t>(names_.intern(name)); }
  void note_call(const std::string& name) {
    if (called_ == nullptr || !seen_calls_.insert(name).second) return;
    called_->push_back(name);
  }

  uint16_t declare_local(const std::string& name) {
    auto it = fs_->locals.find(name);
    if (it != fs_->locals.end()) return it->second;
    if (pr().nlocals == UINT16_MAX) fail({}, "too many locals");
    const uint16_t slot = pr().nlocals++;
    fs_->locals[name] = slot;
    pr().local_names.push_back(name);
    return slot;
  }

  FuncState* procedure_state() {
    FuncState* f = fs_;
    while (f->parent != nullptr) f = f->parent;
    return f;
  }

  // Where a name lives, seen from the Proto being compiled.
  enum class Where { Local, Upval, Static, Memvar };
  struct Place {
    Where where = Where::Memvar;
    int32_t index = 0;
  };

  int find_upval(FuncState* f, const std::string& name) {
    if (f->parent == nullptr) return -1;
    Proto& p = *f->proto;
    for (size_t i = 0; i < p.upvals.size(); ++i)
      if (p.upvals[i].name == name) return static_cast<int>(i);
    Proto::Upval u;
    u.name = name;
    auto it = f->parent->locals.find(name);
    if (it != f->parent->locals.end()) {
      u.local = true;
      u.index = it->second;
    } else {
      const int outer = find_upval(f->parent, name);
      if (outer < 0) return -1;
      u.local = false;
      u.index = static_cast<uint16_t>(outer);
    }
    p.upvals.push_back(u);
    return static_cast<int>(p.upvals.size() - 1);
  }

  Place place(const std::string& name, bool memvar) {
    if (memvar || pr().macro) return {Where::Memvar, symbol(name)};
    auto it = fs_->locals.find(name);
    if (it != fs_->locals.end()) return {Where::Local, it->second};
    const int u = find_upval(fs_, name);
    if (u >= 0) return {Where::Upval, u};
    FuncState* root = procedure_state();
    auto st = root->statics.find(name);
    if (st != root->statics.end()) return {Where::Static, st->second};
    return {Where::Memvar, symbol(name)};
  }

  void get(const Place& p) {
    static constexpr OpCode ops[] = {OpCode::GetLocal, OpCode::GetUpval, OpCode::GetStatic,
                                     OpCode::GetMemvar};
    emit(ops[static_cast<int>(p.where)], 0, p.index);
  }
  void set(const Place& p) {
    static constexpr OpCode ops[] = {OpCode::SetLocal, OpCode::SetUpval, OpCode::SetStatic,
                                     OpCode::SetMemvar};
    emit(ops[static_cast<int>(p.where)], 0, p.index);
  }
  void ref(const Place& p) {
    static constexpr OpCode ops[] = {OpCode::RefLocal, OpCode::RefUpval, OpCode::RefStatic,
                                     OpCode::RefMemvar};
    emit(ops[static_cast<int>(p.where)], 0, p.index);
  }

  // --- Statements -----------------------------------------------------------

  // Each statement's error is reported and the next one compiled, so that a
  // file shows all of its errors.
  void body(const Body& b) {
    for (const StmtPtr& s : b) {
      try {
        statement(*s);
      } catch (const CompileError& e) {
        if (diags_ == nullptr) throw;
        diags_->push_back({file_, e.pos.line, e.pos.column, e.message, false});
        failed_ = true;
      }
    }
  }

  void statement(const Stmt& s) {
    fs_->line = s.pos.line;
    if (s.kind != StmtKind::Nop) emit(OpCode::Line);
    switch (s.kind) {
      case StmtKind::Expr:
        expression_statement(s, *s.exprs.at(0));
        break;
      case StmtKind::Command:
        for (const ExprPtr& e : s.exprs) expr(*e, false, 0);
        break;
      case StmtKind::Print:
        for (const ExprPtr& e : s.exprs) expr(*e, true, 0);
        if (s.exprs.size() > 255) fail(s.pos, "too many items to print");
        emit(OpCode::Print, static_cast<uint8_t>(s.exprs.size()), s.newline ? 1 : 0);
        break;
      case StmtKind::Local:
      case StmtKind::Static:
        if (flags_.script) {
          memvar_decls(s, OpCode::Private);
        } else if (s.kind == StmtKind::Local) {
          local_decls(s);
        } else {
          static_decls(s);
        }
        break;
      case StmtKind::Private:
        memvar_decls(s, OpCode::Private);
        break;
      case StmtKind::Public:
        memvar_decls(s, OpCode::Public);
        break;
      case StmtKind::Parameters:
        for (size_t i = 0; i < s.decls.size(); ++i) {
          if (i > 255) fail(s.pos, "too many parameters");
          emit(OpCode::Param, static_cast<uint8_t>(i), symbol(s.decls[i].name));
        }
        break;
      case StmtKind::Release:
        if (s.all) {
          const uint8_t mode = s.text.empty() ? 0 : (s.except ? 2 : 1);
          emit(OpCode::ReleaseAll, mode, constant(host::Value::character(s.text)));
        } else {
          for (const Decl& d : s.decls) emit(OpCode::Release, 0, symbol(d.name));
        }
        break;
      case StmtKind::Store: {
        expr(*s.exprs.at(0), true, 0);
        for (size_t i = 1; i < s.exprs.size(); ++i) {
          if (i + 1 < s.exprs.size()) emit(OpCode::Dup);
          assign_top(*s.exprs[i], 0);
        }
        if (s.exprs.size() < 2) emit(OpCode::Pop);
        break;
      }
      case StmtKind::If:
      case StmtKind::Case: {
        std::vector<size_t> ends;
        for (const Branch& br : s.branches) {
          fs_->line = br.cond ? br.cond->pos.line : s.pos.line;
          condition(*br.cond);
          const size_t skip = emit(OpCode::JumpFalse);
          body(br.body);
          ends.push_back(emit(OpCode::Jump));
          patch(skip, here());
        }
        body(s.else_body);
        for (size_t e : ends) patch(e, here());
        break;
      }
      case StmtKind::While: {
        // Each test of the condition counts a step: the Line just emitted.
        const size_t top = here() - 1;
        condition(*s.exprs.at(0));
        const size_t exit = emit(OpCode::JumpFalse);
        open_loop(top);
        body(s.body);
        fs_->line = s.pos.line;
        emit(OpCode::Jump, 0, static_cast<int32_t>(top));
        close_loop(here());
        patch(exit, here());
        break;
      }
      case StmtKind::For:
        for_loop(s);
        break;
      case StmtKind::Exit:
      case StmtKind::Loop: {
        if (fs_->loops.empty())
          fail(s.pos, std::string(s.kind == StmtKind::Exit ? "EXIT" : "LOOP") + " outside a loop");
        Loop& l = fs_->loops.back();
        for (int i = l.sequences; i < fs_->sequences; ++i) emit(OpCode::SeqEnd);
        const size_t j = emit(OpCode::Jump);
        if (s.kind == StmtKind::Exit) {
          l.exits.push_back(j);
        } else if (l.continue_known) {
          patch(j, l.continue_at);
        } else {
          l.loops.push_back(j);
        }
        break;
      }
      case StmtKind::Return:
        if (pr().script) fail(s.pos, "RETURN outside a procedure");
        if (s.exprs.empty())
          emit(OpCode::PushNil);
        else
          expr(*s.exprs[0], true, 0);
        emit(OpCode::Return);
        break;
      case StmtKind::Do:
        do_statement(s);
        break;
      case StmtKind::Sequence: {
        const size_t begin = emit(OpCode::SeqBegin);
        ++fs_->sequences;
        body(s.body);
        --fs_->sequences;
        emit(OpCode::SeqEnd);
        const size_t end = emit(OpCode::Jump);
        patch(begin, here());
        if (!s.recover_var.empty())
          set(place(s.recover_var, false));
        else
          emit(OpCode::Pop);
        body(s.else_body);
        patch(end, here());
        break;
      }
      case StmtKind::Quit:
      case StmtKind::Cancel:
        emit(OpCode::Quit);
        break;
      case StmtKind::Set:
        set_statement(s);
        break;
      case StmtKind::Directive:
        emit(OpCode::Directive, 0, constant(host::Value::character(s.text)));
        break;
      case StmtKind::Nop:
        break;
    }
  }

  void expression_statement(const Stmt& s, const Expr& e) {
    // A bare expression of a script is shown; an assignment on its own is not.
    if (flags_.script && pr().script && !s.quiet) {
      expr(e, true, 0);
      emit(OpCode::ShowValue);
      return;
    }
    expr(e, false, 0);
  }

  void local_decls(const Stmt& s) {
    for (const Decl& d : s.decls) {
      if (!d.dims.empty()) {
        dims(d);
      } else if (d.init) {
        expr(*d.init, true, 0);
      } else {
        emit(OpCode::PushNil);
      }
      // Declared after its initialiser, which still sees an outer name.
      emit(OpCode::SetLocal, 0, declare_local(d.name));
    }
  }

  void static_decls(const Stmt& s) {
    FuncState* root = procedure_state();
    StaticStore& store = *root->proto->statics;
    for (const Decl& d : s.decls) {
      uint16_t index = 0;
      auto it = root->statics.find(d.name);
      if (it != root->statics.end()) {
        index = it->second;
      } else {
        if (store.names.size() == UINT16_MAX) fail(d.pos, "too many statics");
        index = static_cast<uint16_t>(store.names.size());
        store.names.push_back(d.name);
        root->statics[d.name] = index;
      }
      // A local of the same name declared earlier is hidden from here on.
      fs_->locals.erase(d.name);
      if (d.dims.empty() && !d.init) continue;
      const size_t once = emit(OpCode::StaticOnce);
      pr().code[once].c = index;
      if (!d.dims.empty())
        dims(d);
      else
        expr(*d.init, true, 0);
      emit(OpCode::SetStatic, 0, index);
      patch(once, here());
    }
  }

  void memvar_decls(const Stmt& s, OpCode op) {
    for (const Decl& d : s.decls) {
      const int32_t sym = symbol(d.name);
      emit(op, 0, sym);
      if (!d.dims.empty()) {
        dims(d);
        emit(OpCode::SetMemvar, 0, sym);
      } else if (d.init) {
        expr(*d.init, true, 0);
        emit(OpCode::SetMemvar, 0, sym);
      }
    }
  }

  void dims(const Decl& d) {
    if (d.dims.size() > 255) fail(d.pos, "too many dimensions");
    for (const ExprPtr& e : d.dims) expr(*e, true, 0);
    emit(OpCode::Dim, static_cast<uint8_t>(d.dims.size()));
  }

  void open_loop(size_t continue_at) {
    Loop l;
    l.continue_at = continue_at;
    l.continue_known = true;
    l.sequences = fs_->sequences;
    fs_->loops.push_back(std::move(l));
  }
  void open_loop_unknown() {
    Loop l;
    l.sequences = fs_->sequences;
    fs_->loops.push_back(std::move(l));
  }
  void close_loop(size_t exit_at) {
    Loop l = std::move(fs_->loops.back());
    fs_->loops.pop_back();
    for (size_t j : l.exits) patch(j, exit_at);
    for (size_t j : l.loops) patch(j, l.continue_at);
  }

  // FOR counter := start TO limit [STEP step]: limit and step are evaluated
  // at each test, as the loop's condition is.
  void for_loop(const Stmt& s) {
    const Place counter = place(s.decls.at(0).name, false);
    expr(*s.exprs.at(0), true, 0);
    set(counter);
    if (counter.where == Where::Local && reads_only(*s.exprs.at(1)) &&
        (s.exprs.size() < 3 || !s.exprs[2] || reads_only(*s.exprs[2]))) {
      local_for_loop(s, counter);
      return;
    }
    const size_t top = here();
    emit(OpCode::Line);  // each test counts a step, whatever the body holds
    get(counter);
    expr(*s.exprs.at(1), true, 0);
    step(s);
    const size_t exit = emit(OpCode::ForCheck);
    open_loop_unknown();
    body(s.body);
    fs_->line = s.pos.line;
    fs_->loops.back().continue_at = here();
    get(counter);
    step(s);
    emit(OpCode::Arith, static_cast<uint8_t>(Op::Add));
    set(counter);
    emit(OpCode::Jump, 0, static_cast<int32_t>(top));
    close_loop(here());
    patch(exit, here());
  }
  // A FOR loop over a local whose limit and step only read values: the test
  // and the step read and write the counter in its slot (FORTEST, FORSTEP).
  // Reading the counter after the limit and step instead of before them
  // gives the same value, as nothing they do can change it.
  void local_for_loop(const Stmt& s, const Place& counter) {
    const Expr* step_expr = s.exprs.size() > 2 ? s.exprs[2].get() : nullptr;
    if (in_place_operand(s.exprs.at(1).get()) && in_place_operand(step_expr) &&
        operands_for_loop(s, counter, step_expr))
      return;
    const size_t top = here();
    emit(OpCode::Line);  // each test counts a step, whatever the body holds
    expr(*s.exprs.at(1), true, 0);
    step(s);
    const size_t exit = emit(OpCode::ForTest);
    pr().code[exit].c = static_cast<uint16_t>(counter.index);
    local_for_body(s, counter, top, exit, false);
  }
  // The body of a FORTEST loop and its FORSTEP back to the test at top;
  // exit is the FORTEST to patch. With in_args the step is in the FORARGS,
  // else it is pushed before the FORSTEP.
  void local_for_body(const Stmt& s, const Place& counter, size_t top, size_t exit, bool in_args) {
    open_loop_unknown();
    body(s.body);
    fs_->line = s.pos.line;
    fs_->loops.back().continue_at = here();
    if (!in_args) step(s);
    const size_t next =
        emit(OpCode::ForStep, static_cast<uint8_t>(in_args ? 1 : 0), static_cast<int32_t>(top));
    pr().code[next].c = static_cast<uint16_t>(counter.index);
    close_loop(here());
    patch(exit, here());
  }
  // A FOR limit or step that FORTEST and FORSTEP take where it is, without
  // a push: a number written (a negative one too), or a local; no step is
  // the number 1.
  bool in_place_operand(const Expr* e) const {
    if (e == nullptr || e->kind == ExprKind::Number) return true;
    if (e->kind == ExprKind::Unary && e->op == Op::Neg && e->kids.size() == 1 && e->kids[0])
      return e->kids[0]->kind == ExprKind::Number;
    return local_var(e);
  }
  // The FORARGS operand of an in-place limit or step: sets local and index.
  void in_place_index(const Expr* e, bool& local, int32_t& index) {
    local = false;
    if (e == nullptr) {
      index = constant(host::Value::number(1));
    } else if (e->kind == ExprKind::Number) {
      index = constant(number_literal(e->number, e->decimals, e->digits));
    } else if (e->kind == ExprKind::Unary) {
      // What NEG makes of the number at run time.
      const Expr& k = *e->kids[0];
      host::Value v;
      negate(number_literal(k.number, k.decimals, k.digits), v);
      index = constant(std::move(v));
    } else {
      local = true;
      index = fs_->locals.at(e->text);
    }
  }
  // The loop of local_for_loop with its limit and step in a FORARGS after
  // the FORTEST: Line, FORTEST, FORARGS, the body, FORSTEP (which finds the
  // step in the FORARGS two after the Line it jumps to). False when a
  // limit's index does not fit the operand; nothing is emitted then.
  bool operands_for_loop(const Stmt& s, const Place& counter, const Expr* step_expr) {
    bool limit_local = false, step_local = false;
    int32_t limit = 0, step_index = 0;
    in_place_index(s.exprs.at(1).get(), limit_local, limit);
    in_place_index(step_expr, step_local, step_index);
    if (limit < 0 || limit > UINT16_MAX) return false;
    const size_t top = here();
    emit(OpCode::Line);  // each test counts a step, whatever the body holds
    const size_t exit = emit(OpCode::ForTest, 1);
    pr().code[exit].c = static_cast<uint16_t>(counter.index);
    const size_t args =
        emit(OpCode::ForArgs, static_cast<uint8_t>((limit_local ? 1 : 0) | (step_local ? 2 : 0)),
             step_index);
    pr().code[args].c = static_cast<uint16_t>(limit);
    local_for_body(s, counter, top, exit, true);
    return true;
  }
  // Whether an expression reads values without calling, assigning or
  // compiling anything (and so cannot change a local).
  static bool reads_only(const Expr& e) {
    switch (e.kind) {
      case ExprKind::Number:
      case ExprKind::String:
      case ExprKind::Logical:
      case ExprKind::Nil:
      case ExprKind::Var:
        return true;
      case ExprKind::Index:
      case ExprKind::Unary:
      case ExprKind::Binary:
      case ExprKind::Array:
        return std::all_of(e.kids.begin(), e.kids.end(),
                           [](const ExprPtr& k) { return k && reads_only(*k); });
      default:
        return false;
    }
  }
  void step(const Stmt& s) {
    if (s.exprs.size() > 2 && s.exprs[2])
      expr(*s.exprs[2], true, 0);
    else
      emit(OpCode::PushConst, 0, constant(host::Value::number(1)));
  }

  void do_statement(const Stmt& s) {
    const bool macro = s.exprs.size() == 1 && s.exprs[0] && s.exprs[0]->kind == ExprKind::Macro;
    if (macro) macro_text(*s.exprs[0], 0);
    if (s.args.size() > 255) fail(s.pos, "too many arguments");
    for (const ExprPtr& a : s.args) {
      if (a->kind == ExprKind::Var && !a->parens)
        ref(place(a->text, a->memvar));  // DO ... WITH var passes the variable itself
      else
        expr(*a, true, 0);
    }
    const uint8_t argc = static_cast<uint8_t>(s.args.size());
    if (macro) {
      emit(OpCode::CallMacro, argc);
    } else {
      note_call(s.text);
      emit(OpCode::Call, argc, symbol(s.text));
    }
    emit(OpCode::Pop);
  }

  void set_statement(const Stmt& s) {
    auto is = [&](std::string_view keyword) { return keyword_matches(s.text, keyword); };
    auto flag = [&](SetCode code) {
      if (s.word == "ON" || s.word == "OFF") {
        emit(s.word == "ON" ? OpCode::PushTrue : OpCode::PushFalse);
      } else if (!s.exprs.empty() && s.exprs[0]) {
        expr(*s.exprs[0], true, 0);
      } else {
        fail(s.pos, "SET " + s.text + " needs ON or OFF");
      }
      emit(OpCode::Set, static_cast<uint8_t>(code), -1);
    };
    auto number = [&](SetCode code) {
      if (s.exprs.empty() || !s.exprs[0]) fail(s.pos, "SET " + s.text + " needs TO and a number");
      expr(*s.exprs[0], true, 0);
      emit(OpCode::Set, static_cast<uint8_t>(code), -1);
    };
    if (is("EXACT")) return flag(SetCode::Exact);
    if (is("FIXED")) return flag(SetCode::Fixed);
    if (is("CENTURY")) return flag(SetCode::Century);
    if (is("DECIMALS")) return number(SetCode::Decimals);
    if (is("EPOCH")) return number(SetCode::Epoch);
    if (is("DATE")) {
      static const char* const formats[] = {"AMERICAN", "ANSI",    "BRITISH", "FRENCH",
                                            "GERMAN",   "ITALIAN", "JAPAN",   "USA"};
      for (const char* f : formats)
        if (!s.word.empty() && keyword_matches(s.word, f)) {
          emit(OpCode::Set, static_cast<uint8_t>(SetCode::Date),
               constant(host::Value::character(f)));
          return;
        }
      // The format is a word of the command, not a value: SET DATE TO
      // "GERMAN" has none, and the message lists the words.
      fail(s.pos, (s.word.empty() ? std::string("SET DATE needs a format")
                                  : std::string("unknown date format ") + s.word) +
                      ": AMERICAN, ANSI, BRITISH, FRENCH, GERMAN, ITALIAN, JAPAN or USA");
    }
    fail(s.pos, "unknown setting " + s.text);
  }

  // --- Expressions ----------------------------------------------------------

  void guard(int depth, const Expr& e) {
    if (depth > kMaxCompileDepth) fail(e.pos, "expression nested too deeply");
  }

  void condition(const Expr& e) { expr(e, true, 0); }

  // Compiles e; with want false the value is not left on the stack.
  void expr(const Expr& e, bool want, int depth) {
    guard(depth, e);
    switch (e.kind) {
      case ExprKind::Assign:
        assignment(e, want, depth);
        return;
      case ExprKind::IncDec:
        incdec(e, want, depth);
        return;
      default:
        break;
    }
    value(e, depth);
    if (!want) emit(OpCode::Pop);
  }

  void value(const Expr& e, int depth) {
    switch (e.kind) {
      case ExprKind::Number:
        emit(OpCode::PushConst, 0, constant(number_literal(e.number, e.decimals, e.digits)));
        return;
      case ExprKind::String:
        emit(OpCode::PushConst, 0, constant(host::Value::character(e.text)));
        return;
      case ExprKind::Logical:
        emit(e.logical ? OpCode::PushTrue : OpCode::PushFalse);
        return;
      case ExprKind::Nil:
        emit(OpCode::PushNil);
        return;
      case ExprKind::Var:
        get(place(e.text, e.memvar));
        return;
      case ExprKind::Macro:
        macro_text(e, depth + 1);
        emit(OpCode::MacroGet);
        return;
      case ExprKind::Index: {
        if (e.kids.size() == 2 && local_var(e.kids[0].get()) && local_var(e.kids[1].get())) {
          // a[i] of two locals: read in their slots (INDEXLOCAL), without pushes.
          guard(depth + 1, *e.kids[0]);
          guard(depth + 1, *e.kids[1]);
          const size_t at = emit(OpCode::IndexLocal, 0, fs_->locals.at(e.kids[1]->text));
          pr().code[at].c = fs_->locals.at(e.kids[0]->text);
          return;
        }
        for (const ExprPtr& k : e.kids) expr(*k, true, depth + 1);
        emit(OpCode::Index, subscripts(e));
        return;
      }
      case ExprKind::Call:
        call(e, depth);
        return;
      case ExprKind::Unary:
        expr(*e.kids.at(0), true, depth + 1);
        emit(e.op == Op::Neg ? OpCode::Neg : e.op == Op::Not ? OpCode::Not : OpCode::Plus);
        return;
      case ExprKind::Binary:
        binary(e, depth);
        return;
      case ExprKind::Array:
        for (const ExprPtr& k : e.kids) expr(*k, true, depth + 1);
        emit(OpCode::Array, 0, static_cast<int32_t>(e.kids.size()));
        return;
      case ExprKind::Block:
        block(e, depth);
        return;
      case ExprKind::Assign:
      case ExprKind::IncDec:
        expr(e, true, depth);
        return;
    }
  }

  uint8_t subscripts(const Expr& e) {
    if (e.kids.size() < 2 || e.kids.size() > 256) fail(e.pos, "bad subscripts");
    return static_cast<uint8_t>(e.kids.size() - 1);
  }

  // The text a macro compiles: the value of &name's variable, or &(expr).
  void macro_text(const Expr& e, int depth) {
    if (!e.kids.empty())
      expr(*e.kids[0], true, depth + 1);
    else
      get(place(e.text, false));
  }

  void binary(const Expr& e, int depth) {
    const Expr& l = *e.kids.at(0);
    const Expr& r = *e.kids.at(1);
    if ((e.op == Op::And || e.op == Op::Or) && !flags_.full_evaluation) {
      expr(l, true, depth + 1);
      const size_t j = emit(e.op == Op::And ? OpCode::AndJump : OpCode::OrJump);
      expr(r, true, depth + 1);
      // The right side must be logical too: Not twice checks it cheaply; a
      // comparison, .NOT., .AND. and .OR. give a logical or an error
      // already.
      if (!gives_logical(r)) {
        emit(OpCode::Not);
        emit(OpCode::Not);
      }
      patch(j, here());
      return;
    }
    expr(l, true, depth + 1);
    const bool arith = e.op == Op::Power || e.op == Op::Mul || e.op == Op::Div || e.op == Op::Mod ||
                       e.op == Op::Add || e.op == Op::Sub;
    if (local_var(&r) && e.op != Op::And && e.op != Op::Or) {
      // A local on the right is read in its slot by the operator itself
      // (ARITHLOCAL, CMPLOCAL), without a push.
      emit(arith ? OpCode::ArithLocal : OpCode::CmpLocal, static_cast<uint8_t>(e.op),
           fs_->locals.at(r.text));
      return;
    }
    if (r.kind == ExprKind::Number && e.op != Op::And && e.op != Op::Or) {
      // A number written on the right is taken from the constants by the
      // operator itself (ARITHCONST, CMPCONST), without a push.
      emit(arith ? OpCode::ArithConst : OpCode::CmpConst, static_cast<uint8_t>(e.op),
           constant(number_literal(r.number, r.decimals, r.digits)));
      return;
    }
    expr(r, true, depth + 1);
    switch (e.op) {
      case Op::And:
        emit(OpCode::And);
        return;
      case Op::Or:
        emit(OpCode::Or);
        return;
      case Op::Power:
      case Op::Mul:
      case Op::Div:
      case Op::Mod:
      case Op::Add:
      case Op::Sub:
        emit(OpCode::Arith, static_cast<uint8_t>(e.op));
        return;
      default:
        emit(OpCode::Compare, static_cast<uint8_t>(e.op));
        return;
    }
  }

  // Whether an expression is a local of the Proto being compiled (read as
  // GETLOCAL would).
  bool local_var(const Expr* e) const {
    return e != nullptr && e->kind == ExprKind::Var && !e->memvar && !fs_->proto->macro &&
           fs_->locals.count(e->text) != 0;
  }

  // Whether an expression's value is a logical whenever it has one: a
  // comparison, .NOT., .AND., .OR. or a logical written.
  static bool gives_logical(const Expr& e) {
    if (e.kind == ExprKind::Logical) return true;
    if (e.kind == ExprKind::Unary) return e.op == Op::Not;
    if (e.kind != ExprKind::Binary) return false;
    switch (e.op) {
      case Op::Eq:
      case Op::ExactEq:
      case Op::Ne:
      case Op::Lt:
      case Op::Le:
      case Op::Gt:
      case Op::Ge:
      case Op::Contains:
      case Op::And:
      case Op::Or:
        return true;
      default:
        return false;
    }
  }

  void call(const Expr& e, int depth) {
    size_t first = 0;
    if (e.macro_call) {
      macro_text(*e.kids.at(0), depth);
      first = 1;
    } else if ((e.text == "IIF" || e.text == "IF") && e.kids.size() == 3) {
      // IIF is lazy: only the chosen branch is evaluated.
      expr(*e.kids[0], true, depth + 1);
      const size_t other = emit(OpCode::JumpFalse);
      expr(*e.kids[1], true, depth + 1);
      const size_t end = emit(OpCode::Jump);
      patch(other, here());
      expr(*e.kids[2], true, depth + 1);
      patch(end, here());
      return;
    }
    const size_t argc = e.kids.size() - first;
    if (argc > 255) fail(e.pos, "too many arguments");
    for (size_t i = first; i < e.kids.size(); ++i) {
      const Expr& a = *e.kids[i];
      const bool byref = i < e.byref.size() && e.byref[i];
      if (byref) {
        reference(a);
      } else {
        expr(a, true, depth + 1);
      }
    }
    if (e.macro_call) {
      emit(OpCode::CallMacro, static_cast<uint8_t>(argc));
    } else {
      note_call(e.text);
      emit(OpCode::Call, static_cast<uint8_t>(argc), symbol(e.text));
    }
  }

  void reference(const Expr& a) {
    if (a.kind == ExprKind::Var) {
      ref(place(a.text, a.memvar));
    } else if (a.kind == ExprKind::Macro) {
      macro_text(a, 0);
      emit(OpCode::MacroRef);
    } else {
      fail(a.pos, "@ needs a variable");
    }
  }

  void block(const Expr& e, int depth) {
    FuncState inner;
    inner.proto = std::make_shared<Proto>();
    inner.proto->name = pr().name;
    inner.proto->file = pr().file;
    inner.proto->line = e.pos.line;
    inner.proto->block = true;
    inner.proto->statics = procedure_state()->proto->statics;
    inner.parent = fs_;
    inner.line = fs_->line;
    FuncState* outer = fs_;
    fs_ = &inner;
    struct Restore {
      FuncState*& fs;
      FuncState* outer;
      ~Restore() { fs = outer; }
    } restore{fs_, outer};
    for (const std::string& p : e.params) {
      if (inner.locals.count(p)) fail(e.pos, "parameter " + p + " named twice");
      declare_local(p);
    }
    inner.proto->nparams = static_cast<uint16_t>(e.params.size());
    if (e.kids.empty()) emit(OpCode::PushNil);
    for (size_t i = 0; i < e.kids.size(); ++i) expr(*e.kids[i], i + 1 == e.kids.size(), depth + 1);
    emit(OpCode::Return);
    fs_ = outer;
    pr().blocks.push_back(inner.proto);
    emit(OpCode::Block, 0, static_cast<int32_t>(pr().blocks.size() - 1));
  }

  // target := value (on the stack); the value stays when want.
  void assign_top(const Expr& target, int depth, bool want = false) {
    switch (target.kind) {
      case ExprKind::Var:
        if (want) emit(OpCode::Dup);
        set(place(target.text, target.memvar));
        return;
      case ExprKind::Macro:
        // The text goes below the value.
        macro_text(target, depth);
        emit(OpCode::MacroSet, 1, want ? 1 : 0);  // a = 1: the text is above the value
        return;
      case ExprKind::Index:
        for (const ExprPtr& k : target.kids) expr(*k, true, depth + 1);
        // The value was pushed first: bit 1 of b says it is below the array.
        emit(OpCode::SetIndex, subscripts(target), want ? 3 : 2);
        return;
      default:
        fail(target.pos, "cannot assign to this expression");
    }
  }

  void assignment(const Expr& e, bool want, int depth) {
    const Expr& target = *e.kids.at(0);
    const Expr& rhs = *e.kids.at(1);
    if (e.op == Op::Assign) {
      if (target.kind == ExprKind::Index) {
        for (const ExprPtr& k : target.kids) expr(*k, true, depth + 1);
        expr(rhs, true, depth + 1);
        emit(OpCode::SetIndex, subscripts(target), want ? 1 : 0);
        return;
      }
      if (target.kind == ExprKind::Macro) {
        macro_text(target, depth);
        expr(rhs, true, depth + 1);
        emit(OpCode::MacroSet, 0, want ? 1 : 0);
        return;
      }
      expr(rhs, true, depth + 1);
      assign_top(target, depth, want);
      return;
    }
    Op op = Op::Add;
    switch (e.op) {
      case Op::SubAssign:
        op = Op::Sub;
        break;
      case Op::MulAssign:
        op = Op::Mul;
        break;
      case Op::DivAssign:
        op = Op::Div;
        break;
      default:
        break;
    }
    update(
        target, [&] { expr(rhs, true, depth + 1); }, op, want, depth);
  }

  // target := target op (operand), the value left when want.
  template <class Operand>
  void update(const Expr& target, Operand operand, Op op, bool want, int depth) {
    switch (target.kind) {
      case ExprKind::Var: {
        const Place p = place(target.text, target.memvar);
        get(p);
        operand();
        emit(OpCode::Arith, static_cast<uint8_t>(op));
        if (want) emit(OpCode::Dup);
        set(p);
        return;
      }
      case ExprKind::Index:
        for (const ExprPtr& k : target.kids) expr(*k, true, depth + 1);
        emit(OpCode::IndexKeep, subscripts(target));
        operand();
        emit(OpCode::Arith, static_cast<uint8_t>(op));
        emit(OpCode::SetIndex, subscripts(target), want ? 1 : 0);
        return;
      case ExprKind::Macro:
        macro_text(target, depth);
        emit(OpCode::Dup);
        emit(OpCode::MacroGet);
        operand();
        emit(OpCode::Arith, static_cast<uint8_t>(op));
        emit(OpCode::MacroSet, 0, want ? 1 : 0);
        return;
      default:
        fail(target.pos, "cannot assign to this expression");
    }
  }

  void incdec(const Expr& e, bool want, int depth) {
    const Expr& target = *e.kids.at(0);
    const bool inc = e.op == Op::PreInc || e.op == Op::PostInc;
    const bool post = e.op == Op::PostInc || e.op == Op::PostDec;
    const int32_t one = constant(host::Value::number(1));
    if (post && want && target.kind == ExprKind::Var) {
      const Place p = place(target.text, target.memvar);
      get(p);
      emit(OpCode::Dup);
      emit(OpCode::PushConst, 0, one);
      emit(OpCode::Arith, static_cast<uint8_t>(inc ? Op::Add : Op::Sub));
      set(p);
      return;
    }
    update(
        target, [&] { emit(OpCode::PushConst, 0, one); }, inc ? Op::Add : Op::Sub, want, depth);
    if (post && want) {
      // The value before: the new one stepped back.
      emit(OpCode::PushConst, 0, one);
      emit(OpCode::Arith, static_cast<uint8_t>(inc ? Op::Sub : Op::Add));
    }
  }

  const CompileFlags flags_;
  Interner& names_;
  std::vector<std::string>* called_;
  std::set<std::string> seen_calls_;
  FuncState* fs_ = nullptr;
  Diagnostics* diags_ = nullptr;
  std::string file_;
  bool failed_ = false;
};

}  // namespace

std::shared_ptr<Proto> compile_procedure(const Procedure& proc, std::string_view file,
                                         const CompileFlags& flags, Interner& names,
                                         Diagnostics& diagnostics,
                                         std::vector<std::string>* called) {
  CompileFlags f = flags;
  f.script = false;
  Compiler c(f, names, called);
  c.report_to(&diagnostics, file);
  try {
    std::shared_ptr<Proto> p = c.procedure(proc, file);
    return c.failed() ? nullptr : p;
  } catch (const CompileError& e) {
    diagnostics.push_back({std::string(file), e.pos.line, e.pos.column, e.message, false});
    return nullptr;
  }
}

CompiledFile compile_program(const Program& program, const CompileFlags& flags, Interner& names,
                             Diagnostics& diagnostics) {
  CompiledFile out;
  std::map<std::string, uint32_t> defined;
  for (const Procedure& p : program.procedures) {
    auto [it, fresh] = defined.emplace(p.name, p.pos.line);
    if (!fresh) {
      diagnostics.push_back(
          {program.file, p.pos.line, p.pos.column,
           p.name + " is defined twice (first in line " + std::to_string(it->second) + ")", false});
      continue;
    }
    std::shared_ptr<Proto> proto =
        compile_procedure(p, program.file, flags, names, diagnostics, &out.called);
    if (proto) out.procedures.push_back(std::move(proto));
  }
  return out;
}

std::shared_ptr<Proto> compile_script(const Body& statements, const CompileFlags& flags,
                                      Interner& names, Diagnostics& diagnostics) {
  CompileFlags f = flags;
  f.script = true;
  Compiler c(f, names, nullptr);
  c.report_to(&diagnostics, "");
  try {
    std::shared_ptr<Proto> p = c.script(statements);
    return c.failed() ? nullptr : p;
  } catch (const CompileError& e) {
    diagnostics.push_back({"", e.pos.line, e.pos.column, e.message, false});
    return nullptr;
  }
}

std::shared_ptr<Proto> compile_macro(const Expr& e, Interner& names, std::string& error) {
  Compiler c(CompileFlags{}, names, nullptr);
  try {
    return c.macro(e);
  } catch (const CompileError& ce) {
    error = ce.message;
    return nullptr;
  }
}

}  // namespace kelter::language
