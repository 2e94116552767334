// Keys, mouse events and timer ticks sent to a public session's machine.
#include <string>

#include "api/session_impl.hpp"
#include "host/keys.hpp"
#include "platform/mouse_driver.hpp"

namespace kelter {

namespace {

Result push(library::Session& s, host::PcKey k) {
  if (!s.machine.keyboard_push(k.scan, k.ascii))
    return Result::failure(ErrorKind::ScriptError, "keyboard buffer full");
  return Result::success();
}

}  // namespace

Result Session::key(int host_code) {
  const auto k = host::pc_key_for_host_code(host_code);
  if (!k)
    return Result::failure(ErrorKind::BadSetting,
                           "no key gives the code " + std::to_string(host_code));
  const auto scope = impl().bound();
  return push(impl().s, *k);
}

Result Session::key(std::string_view name) {
  const auto k = host::pc_key_by_name(name);
  if (!k) return Result::failure(ErrorKind::BadSetting, "unknown key " + std::string(name));
  const auto scope = impl().bound();
  return push(impl().s, *k);
}

Result Session::key(uint8_t scan, uint8_t ch) {
  const auto scope = impl().bound();
  return push(impl().s, host::PcKey{scan, ch});
}

Result Session::type(std::string_view text) {
  const auto scope = impl().bound();
  library::Session& s = impl().s;
  for (char ch : text) {
    Result r = push(s, host::char_key(static_cast<uint8_t>(ch)));
    if (!r) return r;
  }
  return Result::success();
}

void Session::scan_code(uint8_t code) {
  impl().event([&](platform::Machine& m) { m.keyboard_scancode(code); });
}

void Session::mouse(int x, int y, unsigned buttons) {
  impl().event([&](platform::Machine& m) {
    // Bits above the three buttons are no buttons of the mouse. The move
    // comes first, so that a press is counted where the pointer lands.
    platform::mouse_move(m, x, y);
    platform::mouse_set_buttons(m, static_cast<uint16_t>(buttons & 7u));
  });
}

void Session::tick(unsigned n) {
  impl().event([&](platform::Machine& m) {
    for (unsigned k = 0; k < n; ++k) m.timer_tick();
  });
}

}  // namespace kelter
