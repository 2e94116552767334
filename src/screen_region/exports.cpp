// Exported names of the screen region operations.
#include "screen_region/exports.hpp"

#include "screen_region/region.hpp"

namespace kelter::screen_region {

void register_exports(host::Host& h) {
  h.define("ATT", ATT);
  h.define("PRNT", PRNT);
  h.define("BXX", BXX);
  h.define("XBXX", XBXX);
  h.define("IMBOX", IMBOX);
}

}  // namespace kelter::screen_region
