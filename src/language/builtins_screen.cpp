// The screen, colours and the printer.
#include "language/builtins_args.hpp"
#include "language/console.hpp"

namespace kelter::language {

BuiltinTable screen_builtins() {
  return {};
}

}  // namespace kelter::language
