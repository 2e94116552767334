// Exported names of the mouse services.
#include "mouse/exports.hpp"

#include "mouse/mouse.hpp"

namespace kelter::mouse {

// Each service is a plain void() function, as arguments and results pass through host calls.
void register_exports(host::Host& h) {
  // Sets driver_present, which the seven services below test before they call the driver.
  h.define("RESETMOUSE", RESETMOUSE);
  h.define("SHOWMOUSE", SHOWMOUSE);
  h.define("HIDEMOUSE", HIDEMOUSE);
  h.define("MOUSEKEY", MOUSEKEY);
  h.define("WAITMKEY", WAITMKEY);
  h.define("MOUSESPEED", MOUSESPEED);
  h.define("SETMOUSE", SETMOUSE);
  h.define("MOUSCURSOR", MOUSCURSOR);
}

}  // namespace kelter::mouse
