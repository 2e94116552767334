// The core built-in functions, in one table by name: texts (CHR, ASC, LEN,
// SPACE, REPLICATE, SUBSTR, MEMO), the screen (SAVESCREEN), the running
// program (PCOUNT, PROCNAME, PROCLINE), code blocks and errors (EVAL,
// ERRORBLOCK, BREAK), types (VALTYPE, TYPE, EMPTY) and DATE.
// A missing argument is NIL; one of the wrong type is "argument error: NAME".
#include "language/builtins.hpp"

#include <algorithm>
#include <cmath>

#include "host/screen_image.hpp"
#include "language/builtins_args.hpp"
#include "language/compiler.hpp"
#include "language/parser.hpp"
#include "language/values.hpp"
#include "language/vm.hpp"
#include "platform/clock.hpp"
#include "platform/layout.hpp"

namespace kelter::language {

namespace {

using namespace bi;

Value f_chr(Vm&, Args a) {
  // The low byte of the number: CHR(256) is CHR(0).
  double b = std::fmod(whole(arg(a, 0), "CHR"), 256.0);
  if (b < 0) b += 256;
  return Value::character(std::string(1, static_cast<char>(static_cast<uint8_t>(b))));
}

Value f_asc(Vm&, Args a) {
  const Value& s = text_arg(a, 0, "ASC");
  return Value::number(s.text->length() == 0 ? 0 : s.text->data()[0]);
}

Value f_len(Vm&, Args a) {
  const Value& v = arg(a, 0);
  if (v.kind == K::Array) return Value::number(static_cast<double>(v.array->size()));
  if (!v.is_text()) argument_error("LEN");
  return Value::number(static_cast<double>(v.text->length()));
}

Value f_space(Vm&, Args a) {
  return Value::character(std::string(count(whole(arg(a, 0), "SPACE"), "SPACE"), ' '));
}

Value f_replicate(Vm&, Args a) {
  const Value& s = text_arg(a, 0, "REPLICATE");
  const size_t n = count(whole(arg(a, 1), "REPLICATE"), "REPLICATE");
  const size_t len = s.text->length();
  if (len != 0) check_length(static_cast<double>(len) * static_cast<double>(n), "REPLICATE");
  std::string out;
  out.reserve(len * n);
  const std::string piece = s.str();
  for (size_t i = 0; i < n; ++i) out += piece;
  return Value::character(out);
}

Value f_substr(Vm&, Args a) {
  const Value& s = text_arg(a, 0, "SUBSTR");
  const double len = static_cast<double>(s.text->length());
  double start = whole(arg(a, 1), "SUBSTR");
  if (start < 0) start = len + start + 1;  // counted from the end
  if (start < 1) start = 1;
  if (start > len) return Value::character("");
  double n = len - start + 1;
  if (a.size() > 2 && arg(a, 2).kind != K::Undef) n = std::min(n, whole(arg(a, 2), "SUBSTR"));
  if (n <= 0) return Value::character("");
  const auto* p = reinterpret_cast<const char*>(s.text->data());
  return Value::character(
      std::string_view(p + static_cast<size_t>(start) - 1, static_cast<size_t>(n)));
}

Value f_memo(Vm&, Args a) {
  return Value::memo(text_arg(a, 0, "MEMO").str());
}

Value f_savescreen(Vm& vm, Args a) {
  // The cells of a rectangle, as IMBOX takes them; the whole screen by default.
  const int defaults[4] = {0, 0, 24, 79};
  int v[4];
  for (size_t i = 0; i < 4; ++i) {
    if (arg(a, i).kind == K::Undef) {
      v[i] = defaults[i];
      continue;
    }
    const double t = whole(arg(a, i), "SAVESCREEN");
    if (t < -1000 || t > 1000) Vm::fault("SAVESCREEN: number out of range", "SAVESCREEN");
    v[i] = static_cast<int>(t);
  }
  return Value::character(host::host_save_screen(vm.session().machine, v[0], v[1], v[2], v[3]));
}

Value f_pcount(Vm& vm, Args) {
  return Value::number(vm.pcount());
}

size_t level_arg(Args a, const char* name) {
  if (arg(a, 0).kind == K::Undef) return 0;
  const double t = whole(arg(a, 0), name);
  return t < 0 ? 0 : static_cast<size_t>(std::min(t, 1e9));
}

// The caller's frame is 0 for the function that asks: PROCNAME() names it.
Value f_procname(Vm& vm, Args a) {
  return Value::character(vm.procname(level_arg(a, "PROCNAME")));
}
Value f_procline(Vm& vm, Args a) {
  return Value::number(vm.procline(level_arg(a, "PROCLINE")));
}

// IIF called by a name the compiler did not see (a macro): both arguments
// are evaluated already.
Value f_iif(Vm&, Args a) {
  const Value& c = arg(a, 0);
  if (c.kind != K::Logical) argument_error("IIF");
  return c.log ? arg(a, 1) : arg(a, 2);
}

// ERRORBLOCK([block]): the block a runtime error calls, with an error value
// {description, operation, procedure, line}; returns the one before. A
// block that returns lets the error end the run; one that BREAKs hands the
// error to the innermost BEGIN SEQUENCE.
Value f_errorblock(Vm& vm, Args a) {
  Value old = vm.error_block();
  const Value& b = arg(a, 0);
  if (b.kind == K::Block)
    vm.error_block() = b;
  else if (b.kind != K::Undef)
    argument_error("ERRORBLOCK");
  else if (!a.empty())
    vm.error_block() = Value{};  // NIL given: errors are reported again, as at start
  return old;
}

// BREAK([value]) outside every BEGIN SEQUENCE is a runtime error: nothing
// could receive the value.
Value f_break(Vm& vm, Args a) {
  if (!vm.in_sequence()) Vm::fault("BREAK outside any BEGIN SEQUENCE", "BREAK");
  throw BreakSignal{arg(a, 0)};
}

Value f_valtype(Vm&, Args a) {
  return Value::character(std::string(1, type_letter(arg(a, 0))));
}

// True when the compiled expression calls a function that is no built-in
// (a procedure of the program), or one named by a macro: TYPE runs neither.
// The code blocks the expression makes are not looked into: they do not run.
bool calls_procedure(const Proto& p, const Interner& names) {
  for (const Instr& i : p.code) {
    if (i.op == OpCode::CallMacro) return true;
    if (i.op == OpCode::Call && !find_builtin(names.name_of(static_cast<uint32_t>(i.b))))
      return true;
  }
  return false;
}

// TYPE(text): the type letter of the expression the text holds, evaluated
// as a macro; "U" when it names a variable that does not exist (a local or
// static of the caller among them: a macro does not see those), "UE" when
// it does not compile or fails as it runs, "UI" when it calls a procedure
// of the program, which TYPE does not run.
Value f_type(Vm& vm, Args a) {
  const std::string text = text_arg(a, 0, "TYPE").str();
  std::string message;
  std::optional<ExprPtr> e = parse_macro_expression(text, message);
  if (!e || !*e) return Value::character("UE");
  std::shared_ptr<Proto> p = compile_macro(**e, vm, message);
  if (!p) return Value::character("UE");
  if (calls_procedure(*p, vm)) return Value::character("UI");
  Value v;
  std::string failure;
  if (evaluate_quietly(
          vm, [&] { return vm.eval_text(text); }, v, &failure))
    return Value::character(std::string(1, type_letter(v)));
  return Value::character(failure.find("unknown variable") != std::string::npos ? "U" : "UE");
}

}  // namespace

bool evaluate_quietly(Vm& vm, const std::function<host::Value()>& eval, host::Value& out,
                      std::string* message) {
  const bool was = vm.suspend_error_block(true);
  auto failed = [&](std::string m) {
    if (message != nullptr) *message = std::move(m);
    vm.suspend_error_block(was);
    return false;
  };
  try {
    out = eval();
  } catch (const Fault& f) {
    return failed(f.message);
  } catch (const BreakSignal&) {
    return failed({});
  } catch (const RuntimeError& err) {
    const std::string m = err.what();
    if (m.starts_with("step budget") || m.starts_with("recursion too deep")) {
      vm.suspend_error_block(was);
      throw;
    }
    return failed(m);
  }
  vm.suspend_error_block(was);
  return true;
}

namespace {

Value f_empty(Vm&, Args a) {
  const Value& v = arg(a, 0);
  switch (v.kind) {
    case K::Undef:
      return Value::logical(true);
    case K::Character:
    case K::Memo: {
      const uint8_t* p = v.text->data();
      for (size_t i = 0; i < v.text->length(); ++i)
        if (p[i] != ' ' && p[i] != '\t' && p[i] != '\r' && p[i] != '\n')
          return Value::logical(false);
      return Value::logical(true);
    }
    case K::Numeric:
      return Value::logical(v.num == 0);
    case K::Logical:
      return Value::logical(!v.log);
    case K::Date:
      return Value::logical(v.date == 0);
    case K::Array:
      return Value::logical(v.array->empty());
    case K::Block:
      return Value::logical(false);
  }
  return Value::logical(true);
}

// DATE(): the system date as DOS keeps it.
Value f_date(Vm& vm, Args) {
  platform::Regs r;
  r.ax = 0x2A00;
  vm.session().machine.interrupt(platform::kIntDos, r);
  return Value::make_date(date_from_ymd(r.cx, r.dx >> 8, r.dx & 0xFF));
}

// Sorted by name. EVAL has no function: the VM calls the block itself.
const Builtin kBuiltins[] = {
    {"ASC", f_asc},
    {"BREAK", f_break},
    {"CHR", f_chr},
    {"DATE", f_date},
    {"EMPTY", f_empty},
    {"ERRORBLOCK", f_errorblock},
    {"EVAL", nullptr},
    {"IIF", f_iif},
    {"LEN", f_len},
    {"MEMO", f_memo},
    {"PCOUNT", f_pcount},
    {"PROCLINE", f_procline},
    {"PROCNAME", f_procname},
    {"REPLICATE", f_replicate},
    {"SAVESCREEN", f_savescreen},
    {"SPACE", f_space},
    {"SUBSTR", f_substr},
    {"TYPE", f_type},
    {"VALTYPE", f_valtype},
};

}  // namespace

BuiltinTable core_builtins() {
  return kBuiltins;
}

namespace {

// Every family's built-ins in one table sorted by name, made once.
const std::vector<Builtin>& all_builtins() {
  static const std::vector<Builtin> all = [] {
    std::vector<Builtin> v;
    for (BuiltinTable t : {core_builtins(), text_builtins(), number_builtins(), date_builtins(),
                           array_builtins(), env_builtins(), file_builtins(), screen_builtins(),
                           key_builtins(), get_builtins(), menu_builtins()})
      v.insert(v.end(), t.begin(), t.end());
    std::sort(v.begin(), v.end(), [](const Builtin& a, const Builtin& b) {
      return std::string_view(a.name) < std::string_view(b.name);
    });
    return v;
  }();
  return all;
}

}  // namespace

const Builtin* find_builtin(std::string_view name) {
  const std::vector<Builtin>& all = all_builtins();
  auto it = std::lower_bound(
      all.begin(), all.end(), name,
      [](const Builtin& b, std::string_view n) { return std::string_view(b.name) < n; });
  if (it == all.end() || it->name != name) return nullptr;
  return &*it;
}

std::vector<std::string> builtin_list() {
  std::vector<std::string> out;
  for (const Builtin& b : all_builtins()) out.emplace_back(b.name);
  return out;
}

}  // namespace kelter::language
