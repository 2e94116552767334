// Keys and the keyboard buffer.
#include "language/builtins_args.hpp"
#include "language/console.hpp"

namespace kelter::language {

BuiltinTable key_builtins() {
  return {};
}

}  // namespace kelter::language
