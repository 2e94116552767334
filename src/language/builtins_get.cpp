// Data entry: GET and READ.
#include "language/builtins_args.hpp"
#include "language/console.hpp"

namespace kelter::language {

BuiltinTable get_builtins() {
  return {};
}

}  // namespace kelter::language
