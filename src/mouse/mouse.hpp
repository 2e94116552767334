// The mouse services: driver reset, pointer visibility, buttons, speed,
// position and the look of the text pointer.
#pragma once

namespace kelter::mouse {

void RESETMOUSE();
void SHOWMOUSE();
void HIDEMOUSE();
void MOUSEKEY();
void WAITMKEY();
void MOUSESPEED();
void SETMOUSE();
void MOUSCURSOR();

}  // namespace kelter::mouse
