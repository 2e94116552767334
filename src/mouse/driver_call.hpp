// The one way the mouse services reach the mouse driver: interrupt 33h with
// the function number in AX.
#pragma once

#include <cstdint>

#include "mouse/state.hpp"
#include "platform/bus.hpp"
#include "platform/layout.hpp"
#include "platform/regs.hpp"

namespace kelter::mouse {

// Mouse driver functions.
constexpr uint16_t kMouseReset = 0x00;        // AX = FFFFh back when installed
constexpr uint16_t kMouseShow = 0x01;         // show the pointer
constexpr uint16_t kMouseHide = 0x02;         // hide the pointer
constexpr uint16_t kMouseRead = 0x03;         // BX buttons, CX horizontal, DX vertical pixel
constexpr uint16_t kMouseSetPosition = 0x04;  // CX horizontal, DX vertical pixel
constexpr uint16_t kMouseTextPointer = 0x0A;  // BX 0 software, CX screen mask, DX cursor mask
constexpr uint16_t kMouseSetMickeys = 0x0F;   // CX horizontal, DX vertical mickeys per 8 pixels

constexpr uint16_t kMouseInstalled = 0xFFFF;

inline platform::Regs mouse_driver(uint16_t function, uint16_t bx = 0, uint16_t cx = 0,
                                   uint16_t dx = 0) {
  platform::Regs r;
  r.ax = function;
  r.bx = bx;
  r.cx = cx;
  r.dx = dx;
  platform::int86(platform::kIntMouse, r);
  return r;
}

}  // namespace kelter::mouse
