// Session set-up: every subsystem's exported names go into the host's symbol
// table, and the library's interrupt-time routines are placed in memory.
#include "library/session.hpp"

#include <stdexcept>

#include "keyboard_display/clock.hpp"
#include "keyboard_display/exports.hpp"
#include "keyboard_display/translation.hpp"
#include "menu/exports.hpp"
#include "mouse/exports.hpp"
#include "screen_region/exports.hpp"
#include "strings/exports.hpp"
#include "system/exports.hpp"

namespace kelter::library {

void LibraryState::no_current() {
  throw std::logic_error("no current library state");
}

Session::Session() {
  machine.set_owner(this);
  const bool none_current = LibraryState::Current::get() == nullptr;
  {
    Scope bind(*this);
    install_library();
  }
  if (none_current) make_current();
}

Session::~Session() {
  machine.set_owner(nullptr);
  LibraryState::Current::forget(&lib);
  // The machine and the host forget themselves as they end, after this.
}

bool Session::is_current() const {
  return platform::Machine::Current::get() == &machine && host::Host::Current::get() == &host &&
         LibraryState::Current::get() == &lib;
}

void Session::run_as_current(platform::MachineEvent& event) {
  Scope bind(*this);
  event.run();
}

void Session::install_library() {
  keyboard_display::register_exports(host);
  system::register_exports(host);
  screen_region::register_exports(host);
  menu::register_exports(host);
  strings::register_exports(host);
  mouse::register_exports(host);
  // The interrupt-time routines get far addresses of their own in the
  // program's code, where DOS function 25h can point a vector at them.
  lib.code.tick_handler = machine.add_native(platform::kProgramCodeSeg, "library:tick_handler",
                                             keyboard_display::tick_handler);
  lib.code.printer_handler = machine.add_native(
      platform::kProgramCodeSeg, "library:printer_handler", keyboard_display::printer_handler);
}

void Session::reset() {
  Scope bind(*this);
  machine.reset();
  host.reset();
  lib.reset();
  install_library();
}

}  // namespace kelter::library
