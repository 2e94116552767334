// The core built-in functions of the procedure language, found by name.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/value.hpp"

namespace kelter::language {

class Vm;
struct Var;

// A core built-in: its arguments are slots of the VM's stack (a reference's
// value through Var::get). A built-in that re-enters the VM copies what it
// needs of them first: the stack may move. To add one, add its function and
// a line to the table in builtins.cpp.
using BuiltinFn = host::Value (*)(Vm& vm, std::span<Var> args);
struct Builtin {
  const char* name;
  BuiltinFn fn;  // null for EVAL, which the VM runs itself
};

// The built-ins of each family, each in a file of its own (builtins_*.cpp);
// a name belongs to one family.
using BuiltinTable = std::span<const Builtin>;
BuiltinTable core_builtins();    // the running program, code blocks, errors
BuiltinTable text_builtins();    // texts
BuiltinTable number_builtins();  // numbers, STR, VAL, TRANSFORM
BuiltinTable date_builtins();    // dates and times
BuiltinTable array_builtins();   // arrays
BuiltinTable env_builtins();     // types and the environment
BuiltinTable file_builtins();    // files through DOS
BuiltinTable screen_builtins();  // the screen, colours and the printer
BuiltinTable key_builtins();     // keys and the keyboard buffer
BuiltinTable get_builtins();     // data entry: GET and READ
BuiltinTable menu_builtins();    // MENU TO, ACHOICE, MEMOEDIT

const Builtin* find_builtin(std::string_view name);
// The names of the built-ins, sorted.
std::vector<std::string> builtin_list();
// Runs eval with the error block set aside, as TYPE's trial evaluation and
// MENU TO's look at a variable that may not exist do: an error of the
// program (or a BREAK) gives false with its message in *message (empty for a
// BREAK), while the step budget and the recursion limit still end the run.
bool evaluate_quietly(Vm& vm, const std::function<host::Value()>& eval, host::Value& out,
                      std::string* message = nullptr);
// The one-letter type of a value, as VALTYPE gives it: U C N L D M A B.
char type_letter(const host::Value& v);

}  // namespace kelter::language
