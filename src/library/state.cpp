// The subsystems' ways to their records in the running session's library
// state: each subsystem declares its accessor in its own state header, so
// that none of them has to know the record that holds them all.
#include "library/state.hpp"

namespace kelter {

keyboard_display::ClockState& keyboard_display::clock_state() {
  return library::LibraryState::current().clock;
}
keyboard_display::TranslationState& keyboard_display::translation_state() {
  return library::LibraryState::current().translation;
}
platform::FarPtr keyboard_display::tick_handler_address() {
  return library::LibraryState::current().code.tick_handler;
}
platform::FarPtr keyboard_display::printer_handler_address() {
  return library::LibraryState::current().code.printer_handler;
}
menu::MenuState& menu::menu_state() {
  return library::LibraryState::current().menu;
}
mouse::MouseState& mouse::mouse_state() {
  return library::LibraryState::current().mouse;
}
system::SystemState& system::system_state() {
  return library::LibraryState::current().system;
}

}  // namespace kelter
