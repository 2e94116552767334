// Data entry: @ ... GET (__GET), READ (__READ), CLEAR GETS (__KILLREAD),
// and what a program asks of the READ: READVAR(), UPDATED(), READKEY().
#include <algorithm>
#include <array>

#include "language/builtins_args.hpp"
#include "language/console.hpp"
#include "language/get_reader.hpp"

namespace kelter::language {

namespace {

using namespace bi;

// The GETs one READ takes at most: a loop that keeps giving GETs without a
// READ meets an error instead of taking memory without end.
constexpr size_t kMaxGets = 4096;

int position(const Value& v, const char* name) {
  return static_cast<int>(std::clamp(whole(v, name), -32768.0, 32767.0));
}

// __GET(row, col, block, name, picture, valid, when, has_range, lo, hi, colour)
Value f_get(Vm& vm, Args a) {
  const char* name = "GET";
  GetEntry g;
  g.row = position(arg(a, 0), name);
  g.col = position(arg(a, 1), name);
  g.block = arg(a, 2);
  if (g.block.kind != K::Block) argument_error(name);
  g.name = text_arg(a, 3, name).str();
  g.picture = arg(a, 4);
  g.valid = arg(a, 5);
  g.when = arg(a, 6);
  g.has_range = arg(a, 7).kind == K::Logical && arg(a, 7).log;
  g.range_lo = arg(a, 8);
  g.range_hi = arg(a, 9);
  g.colour = arg(a, 10);
  if (g.picture.kind != K::Undef && !g.picture.is_text()) argument_error(name);
  if (g.valid.kind != K::Undef && g.valid.kind != K::Block) argument_error(name);
  if (g.when.kind != K::Undef && g.when.kind != K::Block) argument_error(name);
  if (g.colour.kind != K::Undef && !g.colour.is_text()) argument_error(name);
  Console& c = vm.console();
  if (c.gets.size() >= kMaxGets) Vm::fault("GET: more than 4096 GETs wait for a READ", name);
  // The variable is read (and shown) here: one that does not exist, or a
  // value no GET edits, is an error at the GET.
  const Value block = g.block;
  std::array<Var, 2> read{Var(Value{}), Var(Value::logical(false))};
  const Value v = vm.eval_block(block, read);
  if (!v.is_text() && v.kind != K::Numeric && v.kind != K::Date && v.kind != K::Logical)
    Vm::fault("GET: " + g.name + " holds no text, number, date or logical", name);
  // An empty text gives a field with no place to type in: the dialect
  // refuses it as it refuses an array.
  if (v.is_text() && v.str().empty()) Vm::fault("GET: " + g.name + " holds an empty text", name);
  draw_get(vm, g);
  c.gets.push_back(std::move(g));
  return Value{};
}

// __READ([save])
Value f_read(Vm& vm, Args a) {
  const Value& save = arg(a, 0);
  run_read(vm, save.kind == K::Logical && save.log);
  return Value{};
}

// __KILLREAD(): the pending GETs forgotten; inside a READ it ends.
Value f_killread(Vm& vm, Args) {
  Console& c = vm.console();
  c.gets.clear();
  if (c.read_depth > 0) c.kill_read = true;
  return Value{};
}

Value f_readkey(Vm& vm, Args) {
  return Value::number(vm.console().read_exit);
}

Value f_readvar(Vm& vm, Args) {
  return Value::character(vm.console().readvar);
}

Value f_updated(Vm& vm, Args) {
  return Value::logical(vm.console().updated);
}

const Builtin kTable[] = {
    {"READKEY", f_readkey}, {"READVAR", f_readvar},     {"UPDATED", f_updated},
    {"__GET", f_get},       {"__KILLREAD", f_killread}, {"__READ", f_read},
};

}  // namespace

BuiltinTable get_builtins() {
  return kTable;
}

}  // namespace kelter::language
