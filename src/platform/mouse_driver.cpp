// The emulated mouse driver (interrupt 33h: functions 00h, 01h, 02h, 03h,
// 04h, 0Ah, 0Fh) and its software text pointer, which works on video memory
// as a real driver's does: it saves the cell under the pointer, writes
// (cell AND screen mask) XOR cursor mask there, and puts the saved cell back
// when the pointer is hidden or moved.
#include "platform/mouse_driver.hpp"

#include <algorithm>
#include <optional>

#include "platform/machine.hpp"

namespace kelter::platform {

namespace {

constexpr bool is_text_mode(uint8_t mode) {
  return mode <= 3 || mode == 7;
}

uint8_t video_mode(const Machine& m) {
  return m.mem().read8(kBiosDataSeg, kBdaVideoMode);
}

// Pixels a text cell is wide: 16 in the 40-column modes, 8 in the others.
int cell_width(const Machine& m) {
  return m.mem().read16(kBiosDataSeg, kBdaColumns) <= 40 ? 16 : 8;
}

// The cell under the pointer, in the segment of the current mode (B000h in
// mode 7, else B800h) plus the active page's start, as the BIOS shows it.
// The column word and page start are whatever the BIOS data area holds: a
// cell they place past the 32 KiB text memory is none, and no pointer is
// drawn there.
std::optional<FarPtr> pointer_cell(const Machine& m, const MouseDriver& d) {
  const uint16_t seg = video_mode(m) == 7 ? kMonoTextSeg : kColourTextSeg;
  const uint32_t columns = m.mem().read16(kBiosDataSeg, kBdaColumns);
  const uint32_t start = m.mem().read16(kBiosDataSeg, kBdaPageStart);
  const auto row = static_cast<uint32_t>(d.y / 8);
  const auto col = static_cast<uint32_t>(d.x / cell_width(m));
  const uint64_t off = start + 2 * (uint64_t{row} * columns + col);
  if (off + 1 >= kTextMemorySize) return std::nullopt;
  return FarPtr{seg, static_cast<uint16_t>(off)};
}

void erase_pointer(Machine& m, MouseDriver& d) {
  if (!d.drawn) return;
  m.mem().write16(d.drawn_at.seg, d.drawn_at.off, d.saved_cell);
  d.drawn = false;
}

// Draws the pointer where the mouse is, when the counter says it shows. Only
// the software text pointer exists, so nothing is drawn in graphics modes.
void draw_pointer(Machine& m, MouseDriver& d) {
  if (d.drawn || d.visibility != 0 || !is_text_mode(video_mode(m))) return;
  const std::optional<FarPtr> at = pointer_cell(m, d);
  if (!at) return;
  d.drawn_at = *at;
  d.saved_cell = m.mem().read16(d.drawn_at.seg, d.drawn_at.off);
  m.mem().write16(d.drawn_at.seg, d.drawn_at.off,
                  static_cast<uint16_t>((d.saved_cell & d.screen_mask) ^ d.cursor_mask));
  d.drawn = true;
}

// Puts the mouse at (x, y), clamped to the virtual screen. A pointer on the
// screen follows it.
void place(Machine& m, MouseDriver& d, int x, int y) {
  x = std::clamp(x, 0, kMouseScreenWidth - 1);
  y = std::clamp(y, 0, kMouseScreenHeight - 1);
  d.x = static_cast<int16_t>(x);
  d.y = static_cast<int16_t>(y);
  if (d.drawn && d.drawn_at == pointer_cell(m, d)) return;  // still on the same cell
  erase_pointer(m, d);
  draw_pointer(m, d);
}

// What the driver does on function 00h and on loading: pointer hidden, mouse
// at the centre, the default ratio and text pointer. The mouse's buttons are
// hardware and stay as they are.
void reset_driver(Machine& m, MouseDriver& d) {
  erase_pointer(m, d);
  d.visibility = -1;
  d.screen_mask = kMouseDefaultScreenMask;
  d.cursor_mask = kMouseDefaultCursorMask;
  d.mickeys_x = kMouseDefaultMickeysX;
  d.mickeys_y = kMouseDefaultMickeysY;
  place(m, d, kMouseCentreX, kMouseCentreY);
}

// The button word a read finds: the next scripted word while there is one
// (it then stays as the buttons held), else the buttons held; see
// kMouseHeldReadLimit for a hold that nothing would ever end.
uint16_t read_buttons(MouseDriver& d) {
  if (d.input_poll) d.input_poll();
  if (!d.next_reads.empty()) {
    d.buttons = d.next_reads.front();
    d.next_reads.pop_front();
    d.held_reads = 0;
    return d.buttons;
  }
  if (d.buttons != 0 && !d.input_poll && ++d.held_reads > kMouseHeldReadLimit) {
    d.buttons = 0;  // the emulated hand lets go
    d.held_reads = 0;
  }
  return d.buttons;
}

}  // namespace

void install_mouse_driver(Machine& m) {
  MouseDriver& d = m.dev().mouse;
  d.entry = m.add_native(kDriverSeg, "mouse:driver", [&m](Regs& r) { mouse_driver_service(m, r); });
  d.silent_entry = m.add_native(kDriverSeg, "mouse:silent", [](Regs&) {});
  set_mouse_driver(m, d.kind);
}

void set_mouse_driver(Machine& m, MouseDriverKind kind) {
  MouseDriver& d = m.dev().mouse;
  erase_pointer(m, d);
  d.visibility = -1;
  d.kind = kind;
  switch (kind) {
    case MouseDriverKind::None:
      m.set_vector(kIntMouse, FarPtr{});
      break;
    case MouseDriverKind::Silent:
      m.set_vector(kIntMouse, d.silent_entry);
      break;
    case MouseDriverKind::Working:
      reset_driver(m, d);
      m.set_vector(kIntMouse, d.entry);
      break;
  }
}

void mouse_driver_service(Machine& m, Regs& r) {
  MouseDriver& d = m.dev().mouse;
  switch (r.ax) {
    case 0x0000:  // reset driver and read status: AX = FFFFh installed, BX buttons
      reset_driver(m, d);
      r.ax = 0xFFFF;
      r.bx = kMouseButtonCount;
      break;
    case 0x0001:  // show pointer: the counter goes up, never above 0
      if (d.visibility < 0) ++d.visibility;
      draw_pointer(m, d);
      break;
    case 0x0002:  // hide pointer: the counter goes down; every hide needs a show
      if (d.visibility > -32768) --d.visibility;
      erase_pointer(m, d);
      break;
    case 0x0003:  // position and buttons: BX buttons, CX horizontal, DX vertical
      r.bx = read_buttons(d);
      r.cx = static_cast<uint16_t>(d.x);
      r.dx = static_cast<uint16_t>(d.y);
      break;
    case 0x0004: {  // set pointer position: CX horizontal, DX vertical (signed)
      // Clamped to the screen; in text mode rounded down to the top left
      // pixel of the cell, so that the pointer sits on whole cells.
      int x = std::clamp(static_cast<int>(static_cast<int16_t>(r.cx)), 0, kMouseScreenWidth - 1);
      int y = std::clamp(static_cast<int>(static_cast<int16_t>(r.dx)), 0, kMouseScreenHeight - 1);
      if (is_text_mode(video_mode(m))) {
        x -= x % cell_width(m);
        y -= y % 8;
      }
      place(m, d, x, y);
      break;
    }
    case 0x000A:  // set text pointer: BX 0 software (CX screen mask, DX cursor mask)
      // Only the software pointer is modelled; a request for the hardware
      // cursor (BX 1) leaves the pointer as it is.
      if (r.bx == 0) {
        const bool was_drawn = d.drawn;
        erase_pointer(m, d);
        d.screen_mask = r.cx;
        d.cursor_mask = r.dx;
        if (was_drawn) draw_pointer(m, d);
      }
      break;
    case 0x000F:  // set mickeys per 8 pixels: CX horizontal, DX vertical
      d.mickeys_x = r.cx;
      d.mickeys_y = r.dx;
      break;
    default:  // unknown function: a driver ignores it, registers unchanged
      break;
  }
}

void mouse_move(Machine& m, int x, int y) {
  MouseDriver& d = m.dev().mouse;
  d.held_reads = 0;
  place(m, d, x, y);
}

void mouse_set_buttons(Machine& m, uint16_t buttons) {
  MouseDriver& d = m.dev().mouse;
  d.buttons = buttons;
  d.next_reads.clear();
  d.held_reads = 0;
}

void mouse_queue_buttons(Machine& m, const std::vector<uint16_t>& words) {
  MouseDriver& d = m.dev().mouse;
  d.next_reads.assign(words.begin(), words.end());
  d.held_reads = 0;
}

}  // namespace kelter::platform
