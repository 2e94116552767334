// Plain state of the emulated DOS, owned by the machine: the version it booted
// as, the drives A-Z with their media and current directories, the current
// drive, the program's path, and the critical-error prompts DOS has shown.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/layout.hpp"
#include "platform/memory.hpp"

namespace kelter::platform {

constexpr int kDriveCount = 26;  // A to Z
constexpr int kDriveA = 0, kDriveB = 1, kDriveC = 2;
// A current directory holds at most 63 characters: with its NUL it fills the
// 64 bytes that function 47h may write.
constexpr size_t kMaxCurrentDirectory = 63;
// DOS's longest fully qualified path name, without its NUL.
constexpr size_t kMaxProgramPath = 79;

struct DriveState {
  bool present = false;
  bool ready = true;  // a readable medium is in the drive
  uint16_t sectors_per_cluster = 4;
  uint16_t bytes_per_sector = 512;
  uint16_t total_clusters = 16000;
  uint16_t free_clusters = 6000;
  std::string cwd;    // without drive and leading backslash, upper case; "" is the root
  std::string mount;  // absolute host folder the drive shows, "" when none
};

// Geometry of a drive as function 36h reports it.
struct DiskSpace {
  uint16_t sectors_per_cluster = 0;
  uint16_t free_clusters = 0;
  uint16_t bytes_per_sector = 0;
  uint16_t total_clusters = 0;
};

struct DosState {
  uint8_t major = 6;
  uint8_t minor = 22;
  bool break_check = false;  // Ctrl-Break checked on every call (33h), not only on console I/O
  uint8_t current_drive = kDriveC;  // 0 = A
  std::array<DriveState, kDriveCount> drives{};
  std::string program_path = "C:\\KELTER\\KELTER.EXE";
  FarPtr own_critical_handler;  // DOS's own int 24h handler, the prompt
  FarPtr own_ctrl_c_handler;    // DOS's own int 23h handler: it ends the program
  uint16_t psp = kPspSeg;       // the running program's PSP, owner of its blocks
  // The second byte of an extended key that 01h, 06h, 07h or 08h gave as 00h.
  uint8_t pending_scan = 0;
  // What 4Dh answers: AH 00h for a normal end, 01h for Ctrl-C; AL the code.
  uint16_t return_code = 0;
  // Each critical-error prompt DOS's own handler has shown, as its first line.
  std::vector<std::string> prompts;

  void reset() {
    *this = DosState{};
    // A 3.5-inch 1.44 MB diskette drive A with no diskette in it, the hard
    // disk C; B is DOS's phantom of A while the machine has one diskette drive.
    for (int d : {kDriveA, kDriveB}) {
      DriveState& a = drives[static_cast<size_t>(d)];
      a.present = true;
      a.ready = false;
      a.sectors_per_cluster = 1;
      a.total_clusters = 2847;
      a.free_clusters = 2847;
    }
    drives[kDriveC].present = true;
  }
};

}  // namespace kelter::platform
