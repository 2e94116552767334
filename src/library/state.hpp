// The module-wide state records of all library subsystems, owned together so
// that a fresh session starts every module from its values at program start.
#pragma once

#include "keyboard_display/state.hpp"
#include "menu/state.hpp"
#include "mouse/state.hpp"
#include "platform/current.hpp"
#include "platform/memory.hpp"
#include "system/state.hpp"

namespace kelter::library {

// Far addresses of the library's interrupt-time routines in the program's
// code, placed when the session installs the library.
struct LibraryCode {
  platform::FarPtr tick_handler{};
  platform::FarPtr printer_handler{};
};

struct LibraryState {
  // One record a subsystem; all start from their values at program start.
  mouse::MouseState mouse;
  system::SystemState system;
  menu::MenuState menu;
  keyboard_display::ClockState clock;
  keyboard_display::TranslationState translation;
  LibraryCode code;

  void reset() { *this = LibraryState{}; }

  // The state the library's functions work on, per thread: its session's,
  // made current with the session's machine and host (see Session::Scope).
  using Current = platform::ThreadCurrent<LibraryState>;
  static LibraryState& current() {
    LibraryState* l = Current::get();
    if (l == nullptr) [[unlikely]]
      no_current();
    return *l;
  }
  void make_current() { Current::set(this); }

 private:
  [[noreturn]] static void no_current();
};

}  // namespace kelter::library
