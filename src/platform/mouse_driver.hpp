// The resident mouse driver on interrupt 33h: its state (position, ranges,
// buttons and their press and release counts, visibility counter, text
// pointer, mickey counters and ratio, sensitivity, display page), the driver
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

// The driver's virtual screen in the 80 x 25 text modes, one cell 8 x 8 pixels
// (16 x 8 in the 40-column modes). Text modes of more rows and the EGA and
// VGA graphics modes of 350 and 480 lines have a taller one.
constexpr int kMouseScreenWidth = 640;
constexpr int kMouseScreenHeight = 200;
constexpr int16_t kMouseCentreX = 320;
constexpr int16_t kMouseCentreY = 100;
constexpr uint16_t kMouseButtonCount = 2;  // what function 00h reports in BX
// Buttons whose presses and releases the driver counts: left, right and the
// middle one the button word can report.
constexpr int kMouseTrackedButtons = 3;
// The text pointer a driver sets on reset: attribute colours inverted, the
// character kept.
constexpr uint16_t kMouseDefaultScreenMask = 0x77FF;
constexpr uint16_t kMouseDefaultCursorMask = 0x7700;
constexpr uint16_t kMouseDefaultMickeysX = 8;      // mickeys per 8 horizontal pixels
constexpr uint16_t kMouseDefaultMickeysY = 16;     // mickeys per 8 vertical pixels
constexpr uint16_t kMouseDefaultDoubleSpeed = 64;  // mickeys per second
constexpr uint16_t kMouseDefaultSensitivity = 50;  // of 0 to 100
constexpr uint16_t kMouseMaxSensitivity = 100;
// What function 24h reports: driver version 6.26 (BH major, BL minor in
// BCD) for a PS/2 mouse (CH 4), which has no IRQ of the PC's interrupt
// controllers to name (CL 0).
constexpr uint16_t kMouseDriverVersion = 0x0626;
constexpr uint8_t kMouseTypePs2 = 4;
constexpr uint8_t kMouseIrqPs2 = 0;

// In batch use nothing can ever let go of a button that is held when the
// scripted button words run out, so a program that waits for the release
// (WAITMKEY) would wait for ever. The emulated hand therefore lets go after
// this many reads in a row that found the same held buttons with no new
// input between them. With an input source attached (the interactive
// front-end) the driver waits for that source instead, as a real one does.
constexpr uint32_t kMouseHeldReadLimit = 10000;

// What the driver counts for one button between two calls of function 05h
// (presses) or 06h (releases), and where the pointer was at the last one.
struct MouseButtonEvents {
  uint16_t count = 0;
  int16_t x = 0;
  int16_t y = 0;
};

// An area the pointer is hidden in (function 10h), in virtual pixels.
struct MouseExclusion {
  bool active = false;
  int16_t left = 0, top = 0, right = 0, bottom = 0;
};

struct MouseDriver {
  MouseDriverKind kind = MouseDriverKind::Working;
  FarPtr entry{};         // the working driver's routine
  FarPtr silent_entry{};  // a bare IRET

  // Driver state.
  int16_t x = kMouseCentreX;  // position in virtual pixels
  int16_t y = kMouseCentreY;
  int visibility = -1;  // internal counter: the pointer shows while it is 0
  // The range the pointer moves in (functions 07h and 08h), inclusive; it
  // is always kept within the virtual screen as well.
  int16_t min_x = 0, max_x = kMouseScreenWidth - 1;
  int16_t min_y = 0, max_y = kMouseScreenHeight - 1;
  // Text pointer (function 0Ah): software (the masks) or the hardware cursor
  // (its start and end scan lines).
  bool hardware_text = false;
  uint16_t screen_mask = kMouseDefaultScreenMask;
  uint16_t cursor_mask = kMouseDefaultCursorMask;
  uint16_t scan_start = 0, scan_end = 0;
  int16_t hot_x = 0, hot_y = 0;  // the graphics pointer's hot spot (function 09h)
  uint16_t mickeys_x = kMouseDefaultMickeysX;
  uint16_t mickeys_y = kMouseDefaultMickeysY;
  // Motion since the last call of function 0Bh, in mickeys (16-bit
  // counters, as the driver's), and the eighths of a mickey left over.
  uint16_t motion_x = 0, motion_y = 0;
  int64_t motion_rest_x = 0, motion_rest_y = 0;
  MouseButtonEvents presses[kMouseTrackedButtons]{};
  MouseButtonEvents releases[kMouseTrackedButtons]{};
  MouseExclusion exclusion{};
  uint16_t event_mask = 0;  // function 0Ch: kept, never called (see the service)
  FarPtr event_handler{};
  bool light_pen = true;  // light pen emulation (0Dh on, 0Eh off)
  uint16_t double_speed = kMouseDefaultDoubleSpeed;
  uint16_t sensitivity_x = kMouseDefaultSensitivity;
  uint16_t sensitivity_y = kMouseDefaultSensitivity;
  uint16_t sensitivity_threshold = kMouseDefaultSensitivity;
  uint16_t page = 0;  // the display page the pointer is drawn on (1Dh)

  // The pointer as it stands on the screen: the cell it covers in video
  // memory and that cell's saved contents, or for the hardware cursor the
  // controller's cursor registers it took over (0Ah, 0Bh, 0Eh, 0Fh).
  bool drawn = false;
  FarPtr drawn_at{};
  uint16_t saved_cell = 0;
  bool drawn_hardware = false;
  bool hardware_on_mono = false;  // which controller: 3B4h or 3D4h
  uint8_t saved_crtc[4]{};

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

// The driver's service: interrupt 33h, function in AX (00h-10h, 13h, 1Ah,
// 1Bh, 1Dh, 1Eh, 21h, 24h; any other leaves every register as it was).
void mouse_driver_service(Machine& m, Regs& r);

// Hardware side: the mouse moved to pixel (x, y) (clamped to the virtual
// screen, as the driver clamps motion); the buttons now held; the words that
// the next reads of the buttons return, one each, the last one staying.
void mouse_move(Machine& m, int x, int y);
void mouse_set_buttons(Machine& m, uint16_t buttons);
void mouse_queue_buttons(Machine& m, const std::vector<uint16_t>& words);

}  // namespace kelter::platform
