// Menus and lists: MENU TO, ACHOICE, MEMOEDIT.
#include "language/builtins_args.hpp"
#include "language/console.hpp"

namespace kelter::language {

BuiltinTable menu_builtins() {
  return {};
}

}  // namespace kelter::language
