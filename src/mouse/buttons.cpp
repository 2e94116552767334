// MOUSEKEY and WAITMKEY: the button word now, and the largest button word
// seen until every button is released.
#include "host/extend.hpp"
#include "mouse/driver_call.hpp"
#include "mouse/mouse.hpp"

namespace kelter::mouse {

using namespace kelter::host;

namespace {

bool pointer_active() {
  const MouseState& st = mouse_state();
  return st.driver_present && st.pointer_visible;
}

}  // namespace

void MOUSEKEY() {
  if (!pointer_active()) {
    host_ret_int(0);
    return;
  }
  host_ret_int(static_cast<int16_t>(mouse_driver(kMouseRead).bx));
}

// Waits for the release, not for a press: no button down at the first read
// gives 0 at once. The result is the numeric maximum, not the union of the
// bits: left, then left and right, then right alone gives 3.
void WAITMKEY() {
  if (!pointer_active()) {
    host_ret_int(0);
    return;
  }
  uint16_t largest = 0;
  for (;;) {
    const uint16_t buttons = mouse_driver(kMouseRead).bx;
    if (buttons > largest) largest = buttons;
    if (buttons == 0) break;
  }
  host_ret_int(static_cast<int16_t>(largest));
}

}  // namespace kelter::mouse
