// The module-wide state records of all library subsystems, owned together so
// that a fresh session starts every module from its values at program start.
#pragma once

#include "menu/state.hpp"
#include "mouse/state.hpp"
#include "system/state.hpp"

namespace kelter::library {

struct LibraryState {
  // One record a subsystem; all start from their values at program start.
  mouse::MouseState mouse;
  system::SystemState system;
  menu::MenuState menu;

  void reset() { *this = LibraryState{}; }

  static LibraryState& current();
  void make_current();
};

}  // namespace kelter::library
