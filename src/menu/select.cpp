// Selection and matching. Nothing here redraws except a hot-key match: each
// entry point changes only a current-item byte (descriptor byte 25) or an
// item state byte, and the change shows at the next MNUDRAWMNU.
#include "menu/select.hpp"

#include "host/extend.hpp"
#include "menu/descriptor.hpp"
#include "menu/screen.hpp"
#include "mouse/state.hpp"
#include "platform/bus.hpp"
#include "platform/layout.hpp"

namespace kelter::menu {

using namespace kelter::host;
using namespace kelter::platform;

namespace {

constexpr uint16_t kMouseRead = 0x03;     // int 33h: BX buttons, CX horizontal, DX vertical pixel
constexpr int16_t kKeyMatched = 13;       // what MNUKEYMTCH gives for a hot-key match
constexpr uint8_t kHighestSubmenu = 253;  // submenu bytes 1..253 name a menu

// The cell under the mouse: column in the low byte, row in the high byte,
// one text cell being 8 x 8 of the driver's pixels.
uint16_t mouse_cell_now() {
  Regs r;
  r.ax = kMouseRead;
  int86(kIntMouse, r);
  const auto col = static_cast<uint8_t>(r.cx / 8);
  const auto row = static_cast<uint8_t>(r.dx / 8);
  return static_cast<uint16_t>(row << 8 | col);
}
uint8_t cell_row(uint16_t cell) {
  return static_cast<uint8_t>(cell >> 8);
}
uint8_t cell_col(uint16_t cell) {
  return static_cast<uint8_t>(cell & 0xFF);
}

// The engine takes mouse input only while its mouse use is on and the
// pointer is on the screen.
bool mouse_usable() {
  return menu_state().menu_mouse != 0 && mouse::mouse_state().pointer_visible != 0;
}

// Item n of the current menu can take the bar: it is one of the menu's
// items, its record is whole, and it is not disabled.
bool can_take_bar(unsigned n) {
  const Item it = current_item(n);
  return it.present() && !it.disabled();
}

// The bar walks one item at a time, wrapping, until it finds an item that
// can take it. A menu with no such item (none at all, or all disabled) keeps
// its current item: the walk ends after it has passed every number a
// current-item byte can hold (0..255) and then every item once, so it also
// ends when byte 25 starts outside 1..count.
void move_bar(int step) {
  const MenuState& st = menu_state();
  Descriptor d = current_descriptor();
  const int count = st.item_count;
  if (count == 0) return;
  int cur = d.byte(kDescCurrentItem);
  for (int tries = 0; tries < 2 * 256; ++tries) {
    cur += step;
    if (step > 0 && cur > count) cur = 1;
    if (step < 0 && cur < 1) cur = count;
    if (can_take_bar(static_cast<unsigned>(cur))) {
      d.set_byte(kDescCurrentItem, static_cast<uint8_t>(cur));
      return;
    }
  }
}

// First enabled item of a horizontal row of items whose text covers the
// column: item n spans ox + position - 1 .. that + text length - 1.
unsigned horizontal_hit(const Descriptor& d, unsigned count, int ox, int col) {
  for (unsigned n = 1; n <= count; ++n) {
    const Item it = menu_item(d, n);
    if (!it.present()) return 0;  // no record after a missing one
    if (it.disabled()) continue;
    const int start = ox + it.position - 1;
    const int end = start + it.text_length - 1;
    if (start <= col && col <= end) return n;
  }
  return 0;
}

}  // namespace

uint8_t hotkey_upcase(uint8_t c) {
  if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(c & ~0x20);
  switch (c) {
    case 0x84:  // ä
      return 0x8E;
    case 0x94:  // ö
      return 0x99;
    case 0x81:  // ü
      return 0x9A;
    default:
      return c;
  }
}

void MNUINCBAR() {
  move_bar(+1);
  host_ret_none();
}

void MNUDECBAR() {
  move_bar(-1);
  host_ret_none();
}

void MNUGETKEY() {
  // No item under the bar (no menu, no items, a current-item byte outside
  // the items): key 0, which no item can be selected by.
  const Item it = current_item(current_descriptor().byte(kDescCurrentItem));
  host_ret_int(static_cast<int16_t>(it.present() ? it.key : 0));
}

void MNUISHORIZ() {
  host_ret_logical(menu_state().header.orientation != 0);
}

void MNUKEYMTCH() {
  MenuState& st = menu_state();
  if (host_arg_info(0) != 1) {
    host_ret_int(static_cast<int16_t>(st.last_key));
    return;
  }
  const int16_t key = host_arg_int(1);
  st.last_key = static_cast<uint16_t>(key);
  const auto code = static_cast<uint16_t>(key);
  if (code > 0xFF || st.item_count == 0) {  // no character, or no items to match
    host_ret_int(key);
    return;
  }
  const uint8_t k = hotkey_upcase(static_cast<uint8_t>(code));
  Descriptor d = current_descriptor();
  for (unsigned n = 1; n <= st.item_count; ++n) {
    const Item it = menu_item(d, n);
    if (!it.present()) break;
    if (it.state == kStateSkipHotkey || it.disabled()) continue;
    // A hot-key position outside the text gives the item no hot key.
    const int at = it.hotkey_index();
    if (at < 0 || hotkey_upcase(it.text[at]) != k) continue;
    d.set_byte(kDescCurrentItem, static_cast<uint8_t>(n));
    engine_mouse_hide();
    draw_menu_items();
    engine_mouse_show();
    host_ret_int(kKeyMatched);
    return;
  }
  host_ret_int(key);
}

void MNUMSMATCH() {
  MenuState& st = menu_state();
  if (!mouse_usable()) {
    host_ret_logical(0);
    return;
  }
  st.prev_mouse_cell = st.mouse_cell;
  st.mouse_cell = mouse_cell_now();
  const int row = cell_row(st.mouse_cell);
  const int col = cell_col(st.mouse_cell);
  const HeaderCopy& hc = st.header;
  const bool framed = hc.frame_style < kNoFrame;
  const int ox = framed ? hc.left + 1 : hc.left;
  const int oy = framed ? hc.top + 1 : hc.top;
  if (st.item_count == 0) {  // also while no menu is loaded
    host_ret_logical(0);
    return;
  }
  Descriptor d = current_descriptor();
  unsigned found = 0;
  if (hc.orientation != 0) {
    if (row == oy) found = horizontal_hit(d, st.item_count, ox, col);
  } else if (col >= ox && col <= (framed ? hc.right - 1 : hc.right)) {
    for (unsigned n = 1; n <= st.item_count && found == 0; ++n) {
      const Item it = menu_item(d, n);
      if (!it.present()) break;
      if (!it.disabled() && oy + it.position - 1 == row) found = n;
    }
  }
  if (found != 0) d.set_byte(kDescCurrentItem, static_cast<uint8_t>(found));
  host_ret_logical(found != 0);
}

void MNUDIFFPOS() {
  const MenuState& st = menu_state();
  host_ret_logical(st.mouse_cell != st.prev_mouse_cell);
}

void MNUMSPMTCH() {
  MenuState& st = menu_state();
  if (!mouse_usable() || st.last_horizontal != 1) {
    host_ret_logical(0);
    return;
  }
  st.parent_mouse_cell = mouse_cell_now();
  // The flag is set only from depth 2 on, so the entry below the current
  // menu exists; a parent too short for its header is no menu to match.
  Descriptor parent = st.depth >= 2 ? menu_array_element(st.stack[st.depth - 2]) : Descriptor{};
  if (!parent.has(0, kDescFirstItem)) {
    host_ret_logical(0);
    return;
  }
  const uint8_t style = parent.field(kDescFrameStyle);
  const uint8_t count = parent.field(kDescItemCount);
  const bool framed = style < kNoFrame;
  const int ox = parent.field(kDescLeft) + (framed ? 1 : 0);
  const int oy = parent.field(kDescTop) + (framed ? 1 : 0);
  unsigned found = 0;
  if (cell_row(st.parent_mouse_cell) == oy && count != 0)
    found = horizontal_hit(parent, count, ox, cell_col(st.parent_mouse_cell));
  if (found != 0) parent.set_byte(kDescCurrentItem, static_cast<uint8_t>(found));
  host_ret_logical(found != 0);
}

void MNUSELECT() {
  MenuState& st = menu_state();
  st.redraw_level = 1;
  const uint16_t argc = host_arg_info(0);
  const auto key = static_cast<uint16_t>(argc == 2 ? host_arg_int(2) : 0);
  const unsigned m = key != 0 ? host_arg_array_info(1, 0) : 0;
  unsigned child = 0, n = 0;
  Descriptor d;
  for (unsigned i = 1; i <= m && n == 0; ++i) {
    d = menu_array_element(static_cast<int>(i));
    n = menu_find_item_by_key(d, key);
    child = i;
  }
  if (n == 0) {
    host_ret_none();
    return;
  }
  d.set_byte(kDescCurrentItem, static_cast<uint8_t>(n));
  // Up the parent chain to the root, making each parent's item that opens
  // the child current. 254 levels end a chain that runs in a circle.
  for (unsigned levels = 1;; ++levels) {
    const uint8_t p = d.field(kDescParent);
    if (p == 0) {
      st.redraw_level = static_cast<uint8_t>(levels);
      break;
    }
    // Only elements 1..253 can be named by a submenu byte: a menu further on
    // in the array hangs from no item (254 is the no-submenu mark).
    if (child > kHighestSubmenu) break;
    d = menu_array_element(p);
    n = menu_find_item_by_submenu(d, static_cast<uint8_t>(child));
    if (n == 0) break;
    d.set_byte(kDescCurrentItem, static_cast<uint8_t>(n));
    if (levels == 254) break;
    child = p;
  }
  host_ret_none();
}

void MNUDISABLE() {
  if (host_arg_info(0) != 3) {
    host_ret_none();
    return;
  }
  const auto key = static_cast<uint16_t>(host_arg_int(2));
  const auto flag = static_cast<uint8_t>(host_arg_int(3) + 1);
  const unsigned m = key != 0 ? host_arg_array_info(1, 0) : 0;
  for (unsigned i = 1; i <= m; ++i) {
    Descriptor d = menu_array_element(static_cast<int>(i));
    const unsigned n = menu_find_item_by_key(d, key);
    if (n == 0) continue;
    // The item under the bar keeps its state: the bar must stay on an item
    // it may rest on.
    if (n != d.byte(kDescCurrentItem)) d.set_byte(menu_item(d, n).off + kItemState, flag);
    break;
  }
  host_ret_none();
}

}  // namespace kelter::menu
