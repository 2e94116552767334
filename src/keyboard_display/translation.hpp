// Printer character translation: XLATE hooks printer_handler on the BIOS
// printer interrupt with a 256-byte table, ISXLATE reads the state back.
#pragma once

#include "platform/regs.hpp"

namespace kelter::keyboard_display {

void XLATE();
void ISXLATE();
// Entered only through vector 17h with the printer service registers.
void printer_handler(platform::Regs& r);

}  // namespace kelter::keyboard_display
