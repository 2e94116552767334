// The emulated DOS's file services on int 21h: the disk transfer address,
// folders, handles (create, open, read, write, seek, close, duplicate),
// attributes, find first/next, rename, date and time, the extended error
// and commit, on the drives' file systems (dos_fs.hpp).
#pragma once

#include "platform/regs.hpp"

namespace kelter::platform {

class Machine;

// One int 21h file function, chosen by AH, on the registers.
void dos_file_function(Machine& m, Regs& r);
// Function 36h for a mounted folder sized as a diskette; false for any other
// drive, which keeps its own figures.
bool dos_diskette_free_space(Machine& m, Regs& r);
// Closes every handle of the program, as DOS does when the program ends:
// what was written is in the files, and the standard handles open again on
// their next use.
void dos_close_all_handles(Machine& m);

}  // namespace kelter::platform
