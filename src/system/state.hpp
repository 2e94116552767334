// The system queries' module-wide scratch: DRIVESTR's letters and the drive
// it found current, OSVERS's version text, and EXEFILE's empty answer.
#pragma once

#include <array>
#include <cstdint>

namespace kelter::system {

struct SystemState {
  std::array<uint8_t, 27> drive_letters{};  // 26 letters and the NUL
  uint8_t entry_drive = 0;                  // current drive on entry to DRIVESTR, 0 = A
  std::array<uint8_t, 6> version_text{};    // "MM.NN" and the NUL
  std::array<uint8_t, 1> empty_text{};      // "" for EXEFILE under DOS 2.x
};

// The running session's record; the session that owns it defines this.
SystemState& system_state();

}  // namespace kelter::system
