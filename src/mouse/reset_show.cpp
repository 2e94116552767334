// RESETMOUSE, SHOWMOUSE and HIDEMOUSE: finding and resetting the driver, and
// showing and hiding the pointer through the module's flags, so that the
// driver's visibility counter only ever moves between shown and hidden.
#include "host/extend.hpp"
#include "mouse/driver_call.hpp"
#include "mouse/mouse.hpp"

namespace kelter::mouse {

using namespace kelter::host;
using namespace kelter::platform;

namespace {

constexpr uint16_t kDefaultScreenMask = 0x0000;  // every cell under the pointer replaced
constexpr uint16_t kDefaultCursorMask = 0x4F04;  // by a diamond (04h), bright white on red

// The entry of interrupt 33h in the vector table, as DOS hands it back.
FarPtr mouse_vector() {
  Regs r;
  r.ax = word(0x35, kIntMouse);  // get interrupt vector: ES:BX
  int86(kIntDos, r);
  return FarPtr{r.es, r.bx};
}

}  // namespace

void RESETMOUSE() {
  MouseState& st = mouse_state();
  st.driver_present = 0;
  st.pointer_visible = 0;
  if (mouse_vector().is_null()) {  // no driver loaded: calling it would jump to 0000:0000
    host_ret_logical(0);
    return;
  }
  if (mouse_driver(kMouseReset).ax != kMouseInstalled) {
    host_ret_logical(0);
    return;
  }
  st.driver_present = 1;
  mouse_driver(kMouseTextPointer, 0, kDefaultScreenMask, kDefaultCursorMask);
  host_ret_logical(1);  // the driver's reset has hidden the pointer
}

void SHOWMOUSE() {
  MouseState& st = mouse_state();
  if (st.driver_present && !st.pointer_visible) {
    st.pointer_visible = 1;
    mouse_driver(kMouseShow);
  }
  host_ret_none();
}

void HIDEMOUSE() {
  MouseState& st = mouse_state();
  if (st.driver_present && st.pointer_visible) {
    st.pointer_visible = 0;
    mouse_driver(kMouseHide);
  }
  host_ret_none();
}

}  // namespace kelter::mouse
