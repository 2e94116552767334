// Exported names of the keyboard and display utilities.
#include "keyboard_display/exports.hpp"

#include "keyboard_display/clock.hpp"
#include "keyboard_display/display.hpp"
#include "keyboard_display/keyboard_state.hpp"
#include "keyboard_display/translation.hpp"

namespace kelter::keyboard_display {

void register_exports(host::Host& h) {
  h.define("CAPS", CAPS);
  h.define("NUM", NUM);
  h.define("ROLLEN", ROLLEN);
  h.define("CLEARKEY", CLEARKEY);
  h.define("FLIP", FLIP);
  h.define("ISCGA", ISCGA);
  h.define("CENTER", CENTER);
  h.define("CLOCK", CLOCK);
  h.define("XLATE", XLATE);
  h.define("ISXLATE", ISXLATE);
}

}  // namespace kelter::keyboard_display
