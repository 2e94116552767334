// Drive queries: the drives DOS lets the program select, the diskette drives
// of the equipment word, free and total bytes, whether a drive can be read,
// and a drive's current directory.
#pragma once

#include <cstdint>

namespace kelter::system {

void DRIVESTR();
void NUMDRIVE();
void DRIVEFREE();
void DRIVETOTAL();
void DRIVEREADY();
void DIRNAME();

// Argument 1 of the running function as a DOS drive number (0 = current,
// 1 = A), or -1 when the argument is unusable.
int16_t drive_from_argument();
// Free (flag 1) or total (flag 0) bytes of the argument's drive; all bits
// set when DOS does not know the drive or cannot read it.
uint32_t disk_space_bytes(uint8_t free_space);
// 1 when one sector of the argument's drive can be read now, else 0.
int drive_ready_test();

}  // namespace kelter::system
