// A stand-in for the int 33h mouse driver, for the menu engine's tests: it
// records every call and, as a real driver does, keeps a software text
// pointer in video memory (it saves the cell under the pointer, writes
// (cell AND screen mask) XOR cursor mask, and puts the saved cell back when
// the pointer is hidden or moved).
#pragma once

#include <vector>

#include "library/state.hpp"
#include "platform/layout.hpp"
#include "platform/machine.hpp"

namespace kelter::testing {

class FakeMouseDriver {
 public:
  struct Call {
    uint16_t ax, bx, cx, dx;
  };

  explicit FakeMouseDriver(platform::Machine& m) : m_(m) {
    const platform::FarPtr p = m_.add_native(platform::kDriverSeg, "test mouse driver",
                                             [this](platform::Regs& r) { service(r); });
    m_.set_vector(platform::kIntMouse, p);
  }
  FakeMouseDriver(const FakeMouseDriver&) = delete;
  FakeMouseDriver& operator=(const FakeMouseDriver&) = delete;

  // Shows the pointer and sets the shared flags as the mouse services do
  // after a reset and a show.
  void show(mouse::MouseState& flags) {
    platform::Regs r;
    r.ax = 0x01;
    m_.interrupt(platform::kIntMouse, r);
    flags.driver_present = 1;
    flags.pointer_visible = 1;
    calls.clear();
  }
  // Takes the pointer off the screen (function 02h) without recording it.
  void hide_now() {
    if (counter_ == 0) erase();
    --counter_;
  }
  // Moves the pointer to a text cell, as a user would.
  void move_to_cell(int row, int col) {
    erase();
    x = static_cast<uint16_t>(col * 8);
    y = static_cast<uint16_t>(row * 8);
    if (counter_ == 0) draw();
  }
  bool shown() const { return counter_ == 0; }
  std::vector<uint16_t> functions() const {
    std::vector<uint16_t> f;
    for (const Call& c : calls) f.push_back(c.ax);
    return f;
  }

  std::vector<Call> calls;
  uint16_t x = 320, y = 100, buttons = 0;
  uint16_t screen_mask = 0x0000, cursor_mask = 0x4F04;

 private:
  void service(platform::Regs& r) {
    calls.push_back({r.ax, r.bx, r.cx, r.dx});
    switch (r.ax) {
      case 0x00:  // reset: pointer hidden, two buttons
        erase();
        counter_ = -1;
        r.ax = 0xFFFF;
        r.bx = 2;
        break;
      case 0x01:  // show pointer
        if (counter_ < 0 && ++counter_ == 0) draw();
        break;
      case 0x02:  // hide pointer
        hide_now();
        break;
      case 0x03:  // position and buttons
        r.bx = buttons;
        r.cx = x;
        r.dx = y;
        break;
      case 0x04:  // set position
        erase();
        x = r.cx;
        y = r.dx;
        if (counter_ == 0) draw();
        break;
      case 0x0A:  // text pointer
        erase();
        screen_mask = r.cx;
        cursor_mask = r.dx;
        if (counter_ == 0) draw();
        break;
      default:  // unknown function: registers unchanged
        break;
    }
  }
  uint16_t seg() const {
    return m_.mem().read8(platform::kBiosDataSeg, platform::kBdaVideoMode) == 7
               ? platform::kMonoTextSeg
               : platform::kColourTextSeg;
  }
  void draw() {
    at_ = static_cast<uint16_t>((y / 8) * 160 + (x / 8) * 2);
    saved_ = m_.mem().read16(seg(), at_);
    m_.mem().write16(seg(), at_, static_cast<uint16_t>((saved_ & screen_mask) ^ cursor_mask));
    drawn_ = true;
  }
  void erase() {
    if (!drawn_) return;
    m_.mem().write16(seg(), at_, saved_);
    drawn_ = false;
  }

  platform::Machine& m_;
  int counter_ = -1;  // the driver's visibility counter: shown at 0
  bool drawn_ = false;
  uint16_t at_ = 0;
  uint16_t saved_ = 0;
};

}  // namespace kelter::testing
