// Keyboard lock states and the host key assignments.
#pragma once

namespace kelter::keyboard_display {

void CAPS();
void NUM();
void ROLLEN();
void CLEARKEY();

}  // namespace kelter::keyboard_display
