// The module-wide state records of all library subsystems, owned together so
// that a fresh session starts every module from its values at program start.
#pragma once

namespace kelter::library {

struct LibraryState {
  // Each subsystem adds its record here, with a reset() of its own.
  void reset() { *this = LibraryState{}; }

  static LibraryState& current();
  void make_current();
};

}  // namespace kelter::library
