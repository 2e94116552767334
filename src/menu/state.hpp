// The menu engine state: one record for the program, kept between calls.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "host/value.hpp"

namespace kelter::menu {

constexpr uint8_t kStackEntries = 8;  // menus open at once, root included
constexpr uint8_t kExitKeys = 32;     // entries of the exit-key table

// Descriptor bytes 0..6, each minus 1.
struct HeaderCopy {
  uint8_t left = 0;
  uint8_t top = 0;
  uint8_t right = 0;
  uint8_t bottom = 0;
  uint8_t orientation = 0;  // non-zero: horizontal
  uint8_t frame_style = 0;  // 0..9 a box, 10 and above no frame
  uint8_t shadow = 0;       // non-zero: shadow on
};

struct MenuState {
  uint8_t active = 0;           // the application has opened the engine
  uint16_t video_seg = 0;       // segment of the page the engine writes
  uint8_t mono = 0;             // 1: load the monochrome attribute set
  uint8_t esc_mode = 0;         // stored for the application
  uint8_t mouse_mode = 0;       // stored for the application
  uint8_t menu_mouse = 0;       // the engine uses the mouse
  uint8_t last_horizontal = 0;  // orientation of the menu the current one hangs from
  uint8_t redraw_level = 1;     // stored for the application
  uint8_t exit_key_count = 0;   // entries used in exit_keys
  std::array<uint16_t, kExitKeys> exit_keys{};
  uint8_t depth = 0;                           // menus on the stack, 0..8
  std::array<uint8_t, kStackEntries> stack{};  // menu array indexes, entry 1 first

  // The current menu's descriptor: shared ownership of the application's own
  // bytes, so the engine writes where the application reads and the bytes
  // cannot go away while the engine still refers to them.
  std::shared_ptr<host::TextStore> current;
  // Set by a load of a descriptor that holds a whole header, cleared by
  // MNUINIT together with the header copy: while clear there is no current
  // menu to draw, match or change.
  uint8_t loaded = 0;
  HeaderCopy header;
  std::array<uint8_t, 8> attr{};  // attribute slots, each minus 1
  uint8_t item_count = 0;

  // Screen output.
  uint8_t mouse_hidden_by_engine = 0;
  uint16_t saved_cursor = 0;

  // Selection and matching.
  uint16_t last_key = 0;
  uint16_t mouse_cell = 0;  // row << 8 | column
  uint16_t prev_mouse_cell = 0;
  uint16_t parent_mouse_cell = 0;
};

// The running session's record; the session that owns it defines this.
MenuState& menu_state();

}  // namespace kelter::menu
