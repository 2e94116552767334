// The chain of open menus (pushing the submenu of the current item, popping
// back), the exit keys the application registers and tests, and the modes
// and flags it sets and reads back through the engine.
#include "menu/stack.hpp"

#include "host/extend.hpp"
#include "menu/descriptor.hpp"
#include "mouse/state.hpp"
#include "platform/bus.hpp"
#include "platform/layout.hpp"

namespace kelter::menu {

using namespace kelter::host;
using namespace kelter::platform;

namespace {

constexpr uint16_t kMouseSetTextPointer = 0x0A;  // int 33h: BX type, CX screen mask, DX cursor mask
constexpr uint16_t kMonoCursorMask = 0x7004;     // character 04h in attribute 70h
constexpr uint16_t kColourCursorMask = 0x4F04;   // character 04h in attribute 4Fh

uint8_t low8(int16_t v) {
  return static_cast<uint8_t>(static_cast<uint16_t>(v) & 0xFF);
}

}  // namespace

void MNUPUSH() {
  MenuState& st = menu_state();
  if (st.depth >= kStackEntries) {
    host_ret_logical(0);
    return;
  }
  uint8_t index = 1;
  if (st.depth == 0) {
    st.last_horizontal = 0;
  } else {
    index = menu_current_submenu();
    if (index == 0) {
      host_ret_logical(0);
      return;
    }
    st.last_horizontal = st.header.orientation;
  }
  ++st.depth;
  st.stack[st.depth - 1] = index;
  // An index that names no text element loads no menu: the entry stays on
  // the stack so that pops keep their pairing, but nothing is current.
  menu_load(host_arg_text_store(1, index));
  host_ret_logical(1);
}

void MNUPOP() {
  MenuState& st = menu_state();
  if (st.depth == 0) {
    host_ret_none();
    return;
  }
  if (st.depth == 1) {
    st.depth = 0;  // the root stays loaded
    st.last_horizontal = 0;
    host_ret_none();
    return;
  }
  --st.depth;
  menu_load(host_arg_text_store(1, st.stack[st.depth - 1]));
  if (st.depth == 1)
    st.last_horizontal = 0;
  else
    st.last_horizontal = menu_array_element(st.stack[st.depth - 2]).field(kDescOrientation);
  host_ret_none();
}

void MNUSTACKP() {
  host_ret_int(menu_state().depth);
}

void MNULASTHOR() {
  host_ret_logical(menu_state().last_horizontal);
}

void MNUADDKEY() {
  MenuState& st = menu_state();
  if (st.exit_key_count >= kExitKeys || host_arg_info(0) != 1) {
    host_ret_logical(0);
    return;
  }
  st.exit_keys[st.exit_key_count++] = static_cast<uint16_t>(host_arg_int(1));
  host_ret_logical(1);
}

void MNUCLRKEY() {
  MenuState& st = menu_state();
  if (st.exit_key_count == 0 || host_arg_info(0) != 1) {
    host_ret_none();
    return;
  }
  const auto key = static_cast<uint16_t>(host_arg_int(1));
  if (key == 0) {
    st.exit_key_count = 0;
  } else {
    for (uint8_t i = 0; i < st.exit_key_count; ++i) {
      if (st.exit_keys[i] != key) continue;
      for (uint8_t j = i; j + 1 < st.exit_key_count; ++j) st.exit_keys[j] = st.exit_keys[j + 1];
      --st.exit_key_count;
      break;
    }
  }
  host_ret_none();
}

void MNUEXITKEY() {
  const MenuState& st = menu_state();
  if (st.exit_key_count == 0 || host_arg_info(0) != 1) {
    host_ret_logical(0);
    return;
  }
  const auto key = static_cast<uint16_t>(host_arg_int(1));
  bool found = false;
  for (uint8_t i = 0; i < st.exit_key_count && !found; ++i) found = st.exit_keys[i] == key;
  host_ret_logical(found);
}

void MNUSETESC() {
  if (host_arg_info(0) == 1) menu_state().esc_mode = low8(host_arg_int(1)) != 0 ? 1 : 0;
  host_ret_none();
}

void MNUGETESC() {
  host_ret_logical(menu_state().esc_mode);
}

void MNUSETMMOD() {
  menu_state().mouse_mode = low8(host_arg_int(1));
  host_ret_none();
}

void MNUMOUSMOD() {
  host_ret_logical(menu_state().mouse_mode);
}

void MNUCHKMOUS() {
  menu_state().menu_mouse = mouse::mouse_state().pointer_visible ? 1 : 0;
  host_ret_none();
}

void MNUSETMONO() {
  if (host_arg_info(0) != 1) {
    host_ret_none();
    return;
  }
  MenuState& st = menu_state();
  const bool mono = host_arg_int(1) != 0;
  st.mono = mono ? 1 : 0;
  if (mouse::mouse_state().driver_present == 1) {
    Regs r;
    r.ax = kMouseSetTextPointer;
    r.bx = 0;  // the software text cursor
    r.cx = 0x0000;
    r.dx = mono ? kMonoCursorMask : kColourCursorMask;
    int86(kIntMouse, r);
  }
  host_ret_none();
}

void MNUSETREDR() {
  menu_state().redraw_level = low8(host_arg_int(1));
  host_ret_none();
}

void MNUREDRAW() {
  host_ret_int(menu_state().redraw_level);
}

}  // namespace kelter::menu
