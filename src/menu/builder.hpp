// Menu descriptors on the application side: a menu described field by field
// becomes the descriptor bytes that the menu engine reads, and descriptor
// bytes are read back into that description (for tests and debugging).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelter::menu {

// Attribute slots, in descriptor order.
enum MenuSlot : size_t {
  kMenuFrame,
  kMenuTitle,
  kMenuNormal,
  kMenuSelected,
  kMenuHotkey,
  kMenuReserved,
  kMenuDisabled,
  kMenuShadow,
};
using MenuAttributes = std::array<uint8_t, 8>;

struct MenuItemDef {
  std::string text;      // 1..248 characters
  uint16_t key = 0;      // identifies the item to the application (bit 15 is ignored)
  uint8_t position = 1;  // line (vertical) or column (horizontal) in the interior, from 1
  uint8_t hotkey = 1;    // position of the hot-key character in the text, from 1
  uint8_t state = 1;     // 1 enabled, 2 disabled, 0 enabled but no hot-key match
  uint8_t submenu = 0;   // menu array index of the menu it opens; 0 none
  friend bool operator==(const MenuItemDef&, const MenuItemDef&) = default;
};

struct MenuDef {
  uint8_t left = 0, top = 0, right = 0, bottom = 0;  // window corners, 0-based
  uint8_t orientation = 0;                           // 0 vertical, 1 horizontal
  uint8_t frame_style = 0;                           // 0..9 a box, 10 no frame
  uint8_t shadow = 0;                                // 0 none, 1 shadow
  MenuAttributes colour{};
  MenuAttributes mono{};
  uint8_t parent = 0;   // menu array index of the parent; 0 for the root
  uint8_t current = 1;  // item under the bar, from 1
  std::vector<MenuItemDef> items;
  std::string title;
  friend bool operator==(const MenuDef&, const MenuDef&) = default;
};

// The descriptor bytes; throws std::invalid_argument for what the layout
// cannot hold (more than 255 items, an empty item text or one over 248
// characters, a title over 255 characters).
std::string build_menu(const MenuDef& m);

struct DecodedMenu {
  MenuDef menu;             // what could be read; items and title only when whole
  unsigned item_count = 0;  // as the header says
  std::string problem;      // empty when the bytes are a whole descriptor
  size_t trailing = 0;      // bytes after the title record
};
DecodedMenu decode_menu(std::string_view bytes);

// The decoded descriptor as lines of text, for people.
std::string describe_menu(std::string_view bytes);

}  // namespace kelter::menu
