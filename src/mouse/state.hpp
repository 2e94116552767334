// The mouse module's flags, shared with the menu engine.
#pragma once

#include <cstdint>

namespace kelter::mouse {

struct MouseState {
  uint8_t driver_present = 0;   // a mouse driver answered the reset
  uint8_t pointer_visible = 0;  // the pointer has been shown and not hidden since
};

// The running session's record; the session that owns it defines this.
MouseState& mouse_state();

}  // namespace kelter::mouse
