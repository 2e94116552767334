// Menu descriptors: their byte layout, a bounds-checked view of their bytes,
// the operations that load and walk them, and the engine's opening entry
// points (MNUINIT, MNUCLOSE, MNUACTIVE, MNUASCPOS).
#pragma once

#include <cstdint>
#include <memory>

#include "host/value.hpp"
#include "menu/state.hpp"

namespace kelter::menu {

// Header: bytes 0..24 hold their value + 1, byte 25 as it is.
constexpr uint32_t kDescLeft = 0;
constexpr uint32_t kDescTop = 1;
constexpr uint32_t kDescRight = 2;
constexpr uint32_t kDescBottom = 3;
constexpr uint32_t kDescOrientation = 4;
constexpr uint32_t kDescFrameStyle = 5;
constexpr uint32_t kDescShadow = 6;
constexpr uint32_t kDescColourSet = 7;  // 8 attribute slots
constexpr uint32_t kDescMonoSet = 15;   // 8 attribute slots
constexpr uint32_t kDescParent = 23;
constexpr uint32_t kDescItemCount = 24;
constexpr uint32_t kDescCurrentItem = 25;
constexpr uint32_t kDescFirstItem = 26;  // item records, then the title record

// Item record: the values as they are.
constexpr uint32_t kItemLength = 0;  // the whole record, this byte included
constexpr uint32_t kItemSubmenu = 1;
constexpr uint32_t kItemPosition = 2;
constexpr uint32_t kItemHotkey = 3;
constexpr uint32_t kItemState = 4;
constexpr uint32_t kItemKey = 5;  // word, low byte first, bit 15 ignored
constexpr uint32_t kItemText = 7;

constexpr uint8_t kStateSkipHotkey = 0;  // enabled, passed over by hot-key matching
constexpr uint8_t kStateDisabled = 2;
constexpr uint8_t kNoSubmenu = 254;  // like 0: the item opens no submenu
constexpr uint16_t kItemKeyMask = 0x7FFF;

// Attribute slots.
constexpr int kSlotFrame = 0;
constexpr int kSlotTitle = 1;
constexpr int kSlotNormal = 2;
constexpr int kSlotSelected = 3;
constexpr int kSlotHotkey = 4;
constexpr int kSlotDisabled = 6;
constexpr int kSlotShadow = 7;

constexpr uint8_t kNoFrame = 10;  // frame styles from 10 up draw no frame

// A descriptor's bytes seen through bounds checks: a byte past the end reads
// as absent (0) and a write past the end is dropped, so a short or malformed
// descriptor never makes the engine touch memory outside it.
struct Descriptor {
  uint8_t* bytes = nullptr;
  uint32_t length = 0;

  bool has(uint32_t off, uint32_t n = 1) const {
    return bytes != nullptr && n <= length && off <= length - n;
  }
  uint8_t byte(uint32_t off) const { return has(off) ? bytes[off] : 0; }
  void set_byte(uint32_t off, uint8_t v) {
    if (has(off)) bytes[off] = v;
  }
  // A header field: the stored byte minus 1; an absent field reads as 0.
  uint8_t field(uint32_t off) const { return has(off) ? static_cast<uint8_t>(bytes[off] - 1) : 0; }
};

Descriptor descriptor_of(const std::shared_ptr<host::TextStore>& store);
// Element i of the menu array passed as argument 1 (empty when not a text).
Descriptor menu_array_element(int i);
// The current menu's descriptor; empty while no menu is loaded.
Descriptor current_descriptor();

// One item record, decoded. An item is absent (off 0) when its record, or a
// record before it, does not lie whole inside the descriptor or is too short
// to hold its fields.
struct Item {
  uint32_t off = 0;
  uint8_t length = 0;
  uint8_t submenu = 0;
  uint8_t position = 0;
  uint8_t hotkey = 0;
  uint8_t state = 0;
  uint16_t key = 0;  // bit 15 masked off
  const uint8_t* text = nullptr;
  uint8_t text_length = 0;

  bool present() const { return off != 0; }
  bool disabled() const { return state == kStateDisabled; }
  // Index of the hot-key character in the text, or -1 when the hot-key
  // position lies outside the text (such an item has no hot key).
  int hotkey_index() const { return hotkey >= 1 && hotkey <= text_length ? hotkey - 1 : -1; }
};

// A record that can be stepped over as an item: its length byte covers at
// least the seven field bytes and the whole record lies in the descriptor.
// A shorter length would step back into the fields or not move at all.
inline bool whole_item_record(const Descriptor& d, uint32_t off) {
  if (!d.has(off)) return false;
  const uint8_t len = d.bytes[off];
  return len >= kItemText && d.has(off, len);
}

// Decodes the record at off into it; absent when the record is not whole.
// Inline, so that a walk over the items reads only the fields it uses.
inline void item_record(const Descriptor& d, uint32_t off, Item& it) {
  if (off == 0 || !whole_item_record(d, off)) {
    it = Item{};
    return;
  }
  const uint8_t* r = d.bytes + off;  // the whole record lies in the bytes
  it.off = off;
  it.length = r[kItemLength];
  it.submenu = r[kItemSubmenu];
  it.position = r[kItemPosition];
  it.hotkey = r[kItemHotkey];
  it.state = r[kItemState];
  it.key = static_cast<uint16_t>((r[kItemKey] | (r[kItemKey + 1] << 8)) & kItemKeyMask);
  it.text = r + kItemText;
  it.text_length = static_cast<uint8_t>(it.length - kItemText);
}

// Offset of record n (1-based) after stepping over n - 1 item records; n =
// item count + 1 gives the title record. 0 when it is not inside the bytes.
uint32_t menu_item_at(const Descriptor& d, unsigned n);
// Item n (1..count) decoded; absent when n is 0 or its record is not whole.
Item menu_item(const Descriptor& d, unsigned n);
// Steps a present item on to the next record, as menu_item(d, n + 1) gives
// it, without walking the records from the first again; decoded in place, so
// a walk over the items copies no records. False, the item left absent, when
// there is no whole record after it.
inline bool menu_item_next(const Descriptor& d, Item& it) {
  // A present item's record is whole, so the next one starts right after it.
  const uint32_t next = it.off + it.length;
  item_record(d, d.has(next) ? next : 0, it);
  return it.present();
}
// The title text after item count items: length 0 for none, also when the
// title record does not lie whole inside the descriptor.
struct Title {
  const uint8_t* text = nullptr;
  uint8_t length = 0;
};
Title menu_title(const Descriptor& d, unsigned item_count);

void menu_load(std::shared_ptr<host::TextStore> store);
unsigned menu_find_item_by_key(const Descriptor& d, uint16_t key);
unsigned menu_find_item_by_submenu(const Descriptor& d, uint8_t index);
uint8_t menu_current_submenu();
// Item n of the current menu if it is one of its items (1..item count).
Item current_item(unsigned n);

void MNUINIT();
void MNUCLOSE();
void MNUACTIVE();
void MNUASCPOS();

}  // namespace kelter::menu
