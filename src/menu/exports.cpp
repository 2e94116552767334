// Exported names of the menu engine.
#include "menu/exports.hpp"

#include "menu/descriptor.hpp"

namespace kelter::menu {

void register_exports(host::Host& h) {
  h.define("MNUINIT", MNUINIT);
  h.define("MNUCLOSE", MNUCLOSE);
  h.define("MNUACTIVE", MNUACTIVE);
  h.define("MNUASCPOS", MNUASCPOS);
}

}  // namespace kelter::menu
