// The host language's SAVESCREEN(): the cells of a screen rectangle as a
// text, two bytes a cell (character, attribute), row by row, the form that
// IMBOX puts back.
#pragma once

#include <string>

#include "platform/machine.hpp"

namespace kelter::host {

// Rows top..bottom and columns left..right of display page 0 of the current
// mode's text memory (B000h in mode 7, else B800h), cut to the 80 x 25
// screen; empty when the rectangle holds no cell of it.
std::string host_save_screen(platform::Machine& m, int top, int left, int bottom, int right);

}  // namespace kelter::host
