// The resident mouse driver on interrupt 33h: its state (position, buttons,
// visibility counter, software text pointer, mickey ratio), the driver
// service itself, and the hardware side that moves the mouse and presses its
// buttons. A fresh machine has a working driver with the mouse at the centre.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "platform/memory.hpp"
#include "platform/regs.hpp"

namespace kelter::platform {

class Machine;

// What answers on interrupt 33h: nothing (vector null), a bare IRET that
// leaves every register as it was, or the working driver.
enum class MouseDriverKind { None, Silent, Working };

// The driver's virtual screen in the 80 x 25 text modes, one cell 8 x 8 pixels.
constexpr int kMouseScreenWidth = 640;
constexpr int kMouseScreenHeight = 200;
constexpr int16_t kMouseCentreX = 320;
constexpr int16_t kMouseCentreY = 100;
constexpr uint16_t kMouseButtonCount = 2;
// The text pointer a driver sets on reset: attribute colours inverted, the
// character kept.
constexpr uint16_t kMouseDefaultScreenMask = 0x77FF;
constexpr uint16_t kMouseDefaultCursorMask = 0x7700;
constexpr uint16_t kMouseDefaultMickeysX = 8;   // mickeys per 8 horizontal pixels
constexpr uint16_t kMouseDefaultMickeysY = 16;  // mickeys per 8 vertical pixels

// In batch use nothing can ever let go of a button that is held when the
// scripted button words run out, so a program that waits for the release
// (WAITMKEY) would wait for ever. The emulated hand therefore lets go after
// this many reads in a row that found the same held buttons with no new
// input between them. With an input source attached (the interactive
// front-end) the driver waits for that source instead, as a real one does.
constexpr uint32_t kMouseHeldReadLimit = 10000;

struct MouseDriver {
  MouseDriverKind kind = MouseDriverKind::Working;
  FarPtr entry{};         // the working driver's routine
  FarPtr silent_entry{};  // a bare IRET

  // Driver state.
  int16_t x = kMouseCentreX;  // position in virtual pixels
  int16_t y = kMouseCentreY;
  int visibility = -1;  // internal counter: the pointer shows while it is 0
  uint16_t screen_mask = kMouseDefaultScreenMask;
  uint16_t cursor_mask = kMouseDefaultCursorMask;
  uint16_t mickeys_x = kMouseDefaultMickeysX;
  uint16_t mickeys_y = kMouseDefaultMickeysY;

  // The software pointer as it stands in video memory: where it was drawn and
  // the cell it covers there.
  bool drawn = false;
  FarPtr drawn_at{};
  uint16_t saved_cell = 0;

  // The mouse itself.
  uint16_t buttons = 0;             // the button word: bit 0 left, 1 right, 2 middle
  std::deque<uint16_t> next_reads;  // button words the next reads of function 03h return
  uint32_t held_reads = 0;          // reads in a row that found the same held buttons

  // Called before every read of the buttons by an input source that feeds the
  // driver (the interactive front-end); kept over a reset.
  std::function<void()> input_poll;

  void reset() {
    std::function<void()> keep = std::move(input_poll);
    *this = MouseDriver{};
    input_poll = std::move(keep);
  }
};

// Places the driver's routines and points vector 33h at the working driver,
// in its state after loading: pointer hidden, mouse at the centre.
void install_mouse_driver(Machine& m);
// Puts in no driver, a silent one or a working one (loaded afresh). A pointer
// on the screen is taken off first.
void set_mouse_driver(Machine& m, MouseDriverKind kind);

// The driver's service: interrupt 33h, function in AX.
void mouse_driver_service(Machine& m, Regs& r);

// Hardware side: the mouse moved to pixel (x, y) (clamped to the virtual
// screen, as the driver clamps motion); the buttons now held; the words that
// the next reads of the buttons return, one each, the last one staying.
void mouse_move(Machine& m, int x, int y);
void mouse_set_buttons(Machine& m, uint16_t buttons);
void mouse_queue_buttons(Machine& m, const std::vector<uint16_t>& words);

}  // namespace kelter::platform
