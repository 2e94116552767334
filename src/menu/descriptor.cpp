// Menu descriptors and the engine state: loading a descriptor as the current
// menu, walking its item records, finding items by key and by submenu, and
// MNUINIT, MNUCLOSE, MNUACTIVE and MNUASCPOS.
#include "menu/descriptor.hpp"

#include "host/extend.hpp"
#include "platform/bus.hpp"
#include "platform/layout.hpp"

namespace kelter::menu {

using namespace kelter::host;
using namespace kelter::platform;

Descriptor descriptor_of(const std::shared_ptr<TextStore>& store) {
  if (!store) return Descriptor{};
  return Descriptor{store->data(), static_cast<uint32_t>(store->length())};
}

Descriptor menu_array_element(int i) {
  return descriptor_of(host_arg_text_store(1, i));
}

Descriptor current_descriptor() {
  const MenuState& st = menu_state();
  return st.loaded ? descriptor_of(st.current) : Descriptor{};
}

uint32_t menu_item_at(const Descriptor& d, unsigned n) {
  if (n == 0) return 0;
  uint32_t off = kDescFirstItem;
  for (unsigned k = 1; k < n; ++k) {
    if (!whole_item_record(d, off)) return 0;
    off += d.byte(off);
  }
  return d.has(off) ? off : 0;
}

Item menu_item(const Descriptor& d, unsigned n) {
  Item it;
  item_record(d, menu_item_at(d, n), it);
  return it;
}

Title menu_title(const Descriptor& d, unsigned item_count) {
  const uint32_t off = menu_item_at(d, item_count + 1);
  if (off == 0) return Title{};
  const auto len = static_cast<uint8_t>(d.byte(off) - 1);  // 8-bit: a stored 0 reads as 255
  // A title whose text runs past the end of the descriptor counts as none.
  if (!d.has(off + 1, len)) return Title{};
  return Title{d.bytes + off + 1, len};
}

void menu_load(std::shared_ptr<TextStore> store) {
  MenuState& st = menu_state();
  st.current = std::move(store);
  const Descriptor d = descriptor_of(st.current);
  // A descriptor too short for its header (bytes 0..25) cannot be a menu:
  // nothing is loaded, and the engine has no current menu until the next load.
  if (!d.has(0, kDescFirstItem)) {
    st.loaded = 0;
    st.header = HeaderCopy{};
    st.attr.fill(0);
    st.item_count = 0;
    return;
  }
  st.loaded = 1;
  st.header.left = d.field(kDescLeft);
  st.header.top = d.field(kDescTop);
  st.header.right = d.field(kDescRight);
  st.header.bottom = d.field(kDescBottom);
  st.header.orientation = d.field(kDescOrientation);
  st.header.frame_style = d.field(kDescFrameStyle);
  st.header.shadow = d.field(kDescShadow);
  const uint32_t set = st.mono ? kDescMonoSet : kDescColourSet;
  for (uint32_t i = 0; i < st.attr.size(); ++i) st.attr[i] = d.field(set + i);
  st.item_count = d.field(kDescItemCount);
}

unsigned menu_find_item_by_key(const Descriptor& d, uint16_t key) {
  const uint8_t count = d.field(kDescItemCount);
  for (unsigned n = 1; n <= count; ++n) {
    const Item it = menu_item(d, n);
    if (!it.present()) return 0;  // no record after a missing one
    if (it.key == key) return n;
  }
  return 0;
}

unsigned menu_find_item_by_submenu(const Descriptor& d, uint8_t index) {
  const uint8_t count = d.field(kDescItemCount);
  for (unsigned n = 1; n <= count; ++n) {
    const Item it = menu_item(d, n);
    if (!it.present()) return 0;
    if (it.submenu == index) return n;
  }
  return 0;
}

Item current_item(unsigned n) {
  const MenuState& st = menu_state();
  // Only items 1..count are items: a current-item byte of 0 or past the
  // count names none (past the count lies the title record).
  if (!st.loaded || n == 0 || n > st.item_count) return Item{};
  return menu_item(current_descriptor(), n);
}

uint8_t menu_current_submenu() {
  const Item it = current_item(current_descriptor().byte(kDescCurrentItem));
  if (!it.present() || it.submenu == kNoSubmenu) return 0;
  return it.submenu;
}

void MNUINIT() {
  MenuState& st = menu_state();
  st.active = 1;
  st.depth = 0;
  st.last_horizontal = 0;
  st.esc_mode = 1;
  st.redraw_level = 1;
  st.exit_key_count = 0;
  st.mouse_mode = 1;
  // B000h in mode 7, else B800h; the active page starts at the byte offset
  // held in 0040:004E, a paragraph for every 16 bytes. A start that would
  // put part of the 4000-byte page past the 32 KiB of text memory names no
  // page of any card: the menus then go to the first page, and never into
  // the memory above the text memory.
  uint16_t seg = far_read8(kBiosDataSeg, kBdaVideoMode) == 7 ? kMonoTextSeg : kColourTextSeg;
  const uint16_t start = far_read16(kBiosDataSeg, kBdaPageStart);
  if (uint32_t{start} + kTextPageBytes <= kTextMemorySize)
    seg = static_cast<uint16_t>(seg + (start >> 4));
  st.video_seg = seg;
  st.mono = seg == kMonoTextSeg ? 1 : 0;
  st.header = HeaderCopy{};
  st.attr.fill(0);
  st.item_count = 0;
  st.loaded = 0;  // the header copy is gone: no current menu until the next push
  host_ret_none();
}

void MNUCLOSE() {
  menu_state().active = 0;
  host_ret_none();
}

void MNUACTIVE() {
  host_ret_logical(menu_state().active);
}

void MNUASCPOS() {
  if (host_arg_info(0) != 2) {
    host_ret_int(0);
    return;
  }
  const uint8_t* text = host_arg_string(1);
  const uint32_t len = host_arg_length(1);
  const auto pos = static_cast<uint16_t>(host_arg_int(2));
  host_ret_int(pos >= 1 && pos <= len ? text[pos - 1] : 0);
}

}  // namespace kelter::menu
