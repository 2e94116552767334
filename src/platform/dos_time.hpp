// DOS's date, time and version services (int 21h 2Ah-2Dh, 30h, 3306h).
#pragma once

#include "platform/regs.hpp"

namespace kelter::platform {

class Machine;

void dos_get_date(Machine& m, Regs& r);
void dos_set_date(Machine& m, Regs& r);
void dos_get_time(Machine& m, Regs& r);
void dos_set_time(Machine& m, Regs& r);
void dos_get_version(Machine& m, Regs& r);
// Function 33h: Ctrl-Break checking (00h/01h), boot drive (05h), true
// version (06h); any other subfunction is refused.
void dos_break_and_version(Machine& m, Regs& r);

}  // namespace kelter::platform
