// The emulated mouse driver on interrupt 33h and its text pointer. The
// software pointer works on video memory as a real driver's does: it saves
// the cell under the pointer, writes (cell AND screen mask) XOR cursor mask
// there, and puts the saved cell back when the pointer is hidden or moved.
// The hardware pointer takes over the CRT controller's cursor instead.
#include "platform/mouse_driver.hpp"

#include <algorithm>
#include <optional>

#include "platform/machine.hpp"

namespace kelter::platform {

namespace {

constexpr int kCellHeight = 8;         // pixels a text row is high on the virtual screen
constexpr int kMinTextRows = 25;       // the rows a text mode has at the least ...
constexpr int kMaxTextRows = 50;       // ... and at the most (VGA, 8-line font)
constexpr uint16_t kMaxRatio = 32767;  // mickeys per 8 pixels the driver accepts

// Division rounding down, so that a pixel left of or above the screen is in
// no cell of it.
constexpr int floor_div(int a, int b) {
  return a / b - (a % b < 0 ? 1 : 0);
}

constexpr bool is_text_mode(uint8_t mode) {
  return mode <= 3 || mode == 7;
}

uint8_t video_mode(const Machine& m) {
  return m.mem().read8(kBiosDataSeg, kBdaVideoMode);
}

bool in_text_mode(const Machine& m) {
  return is_text_mode(video_mode(m));
}

// Pixels a text cell is wide: 16 in the 40-column modes, 8 in the others.
int cell_width(const Machine& m) {
  return m.mem().read16(kBiosDataSeg, kBdaColumns) <= 40 ? 16 : 8;
}

// Lines of the virtual screen in the current mode: 8 a text row (the rows
// byte 84h of the BIOS data area; a value no text mode has counts as 25),
// 350 and 480 in the EGA and VGA graphics modes that have them, else 200.
int screen_height(const Machine& m) {
  const uint8_t mode = video_mode(m);
  if (is_text_mode(mode)) {
    const int rows = m.mem().read8(kBiosDataSeg, kBdaRows) + 1;
    return kCellHeight * (rows < kMinTextRows || rows > kMaxTextRows ? kMinTextRows : rows);
  }
  if (mode == 0x0F || mode == 0x10) return 350;
  if (mode == 0x11 || mode == 0x12) return 480;
  return kMouseScreenHeight;
}

// Where the pointer may be: the range set with functions 07h and 08h, and
// never off the virtual screen. Each limit is clamped on its own, so that a
// range wholly off the screen leaves the pointer on its nearest edge.
struct Bounds {
  int min_x, max_x, min_y, max_y;
};

Bounds bounds(const Machine& m, const MouseDriver& d) {
  const int w = kMouseScreenWidth - 1;
  const int h = screen_height(m) - 1;
  return Bounds{std::clamp<int>(d.min_x, 0, w), std::clamp<int>(d.max_x, 0, w),
                std::clamp<int>(d.min_y, 0, h), std::clamp<int>(d.max_y, 0, h)};
}

// A position as the driver reports it: in text modes the top left pixel of
// its cell, so that programs see whole cells.
int16_t report_x(const Machine& m, int16_t x) {
  if (!in_text_mode(m)) return x;
  return static_cast<int16_t>(x - x % cell_width(m));
}
int16_t report_y(const Machine& m, int16_t y) {
  if (!in_text_mode(m)) return y;
  return static_cast<int16_t>(y - y % kCellHeight);
}

// The cell under the pointer, in the segment of the current mode (B000h in
// mode 7, else B800h) on the driver's display page (function 1Dh), each page
// as long as the BIOS data area says. The column word and page length are
// whatever the BIOS data area holds: a cell they place past the 32 KiB text
// memory is none, and no pointer is drawn there.
std::optional<FarPtr> pointer_cell(const Machine& m, const MouseDriver& d) {
  const uint16_t seg = video_mode(m) == 7 ? kMonoTextSeg : kColourTextSeg;
  const uint64_t columns = m.mem().read16(kBiosDataSeg, kBdaColumns);
  const uint64_t start = uint64_t{d.page} * m.mem().read16(kBiosDataSeg, kBdaPageLength);
  const auto row = static_cast<uint64_t>(d.y / kCellHeight);
  const auto col = static_cast<uint64_t>(d.x / cell_width(m));
  const uint64_t off = start + 2 * (row * columns + col);
  if (off + 1 >= kTextMemorySize) return std::nullopt;
  return FarPtr{seg, static_cast<uint16_t>(off)};
}

// The controller whose cursor the BIOS programs (BIOS data area 63h).
Crtc& active_crtc(Machine& m, bool& mono) {
  mono = m.mem().read16(kBiosDataSeg, kBdaCrtcBase) == kPortMonoCrtcIndex;
  return mono ? m.dev().mono_crtc : m.dev().colour_crtc;
}

constexpr uint8_t kCrtcCursorRegs[4] = {0x0A, 0x0B, 0x0E, 0x0F};  // start, end, location

void erase_pointer(Machine& m, MouseDriver& d) {
  if (d.drawn) {
    m.mem().write16(d.drawn_at.seg, d.drawn_at.off, d.saved_cell);
    d.drawn = false;
  }
  if (d.drawn_hardware) {
    Crtc& c = d.hardware_on_mono ? m.dev().mono_crtc : m.dev().colour_crtc;
    for (size_t i = 0; i < 4; ++i) c.reg[kCrtcCursorRegs[i]] = d.saved_crtc[i];
    d.drawn_hardware = false;
  }
}

// Draws the pointer where the mouse is, when the counter says it shows. Only
// text pointers exist, so nothing is drawn in graphics modes.
void draw_pointer(Machine& m, MouseDriver& d) {
  if (d.drawn || d.drawn_hardware || d.visibility != 0 || !in_text_mode(m)) return;
  const std::optional<FarPtr> at = pointer_cell(m, d);
  if (!at) return;
  if (d.hardware_text) {
    // The hardware cursor with the scan lines of function 0Ah, on the
    // pointer's cell; the controller's own cursor comes back on a hide.
    Crtc& c = active_crtc(m, d.hardware_on_mono);
    for (size_t i = 0; i < 4; ++i) d.saved_crtc[i] = c.reg[kCrtcCursorRegs[i]];
    const auto cell = static_cast<uint16_t>(at->off / 2);
    c.reg[0x0A] = lo(d.scan_start);
    c.reg[0x0B] = lo(d.scan_end);
    c.reg[0x0E] = hi(cell);
    c.reg[0x0F] = lo(cell);
    d.drawn_at = *at;
    d.drawn_hardware = true;
    return;
  }
  d.drawn_at = *at;
  d.saved_cell = m.mem().read16(d.drawn_at.seg, d.drawn_at.off);
  m.mem().write16(d.drawn_at.seg, d.drawn_at.off,
                  static_cast<uint16_t>((d.saved_cell & d.screen_mask) ^ d.cursor_mask));
  d.drawn = true;
}

void redraw_pointer(Machine& m, MouseDriver& d) {
  erase_pointer(m, d);
  draw_pointer(m, d);
}

// The exclusion area of function 10h hides a shown pointer once it is in
// there, as a hide (02h) would: the counter goes down and the area is used
// up; a show (01h) brings the pointer back. In text modes the pointer is in
// the area when its cell holds a pixel of the area, since the program is
// about to write those cells.
void check_exclusion(Machine& m, MouseDriver& d) {
  const MouseExclusion& e = d.exclusion;
  if (!e.active || d.visibility != 0) return;
  bool inside;
  if (in_text_mode(m)) {
    const int w = cell_width(m);
    const int col = d.x / w, row = d.y / kCellHeight;
    inside = col >= floor_div(e.left, w) && col <= floor_div(e.right, w) &&
             row >= floor_div(e.top, kCellHeight) && row <= floor_div(e.bottom, kCellHeight);
  } else {
    inside = d.x >= e.left && d.x <= e.right && d.y >= e.top && d.y <= e.bottom;
  }
  if (!inside) return;
  d.exclusion.active = false;
  --d.visibility;
  erase_pointer(m, d);
}

// Puts the mouse at (x, y), clamped to the range and the virtual screen. A
// pointer on the screen follows it.
void place(Machine& m, MouseDriver& d, int x, int y) {
  const Bounds b = bounds(m, d);
  d.x = static_cast<int16_t>(std::clamp(x, b.min_x, b.max_x));
  d.y = static_cast<int16_t>(std::clamp(y, b.min_y, b.max_y));
  check_exclusion(m, d);
  if (d.visibility != 0) return;
  if ((d.drawn || d.drawn_hardware) && d.drawn_at == pointer_cell(m, d)) return;  // same cell
  redraw_pointer(m, d);
}

// Motion of the mouse itself, counted in mickeys at the current ratio
// (mickeys per 8 pixels); the eighths left over count towards the next move.
void count_motion(uint16_t& counter, int64_t& rest, int64_t pixels, uint16_t ratio) {
  rest += pixels * ratio;
  const int64_t whole = rest / 8;
  rest -= whole * 8;
  counter = static_cast<uint16_t>(counter + static_cast<uint16_t>(whole));
}

// The buttons now held: each press and release is counted for functions 05h
// and 06h with the position of the pointer at that moment.
void change_buttons(MouseDriver& d, uint16_t now) {
  for (int i = 0; i < kMouseTrackedButtons; ++i) {
    const auto bit = static_cast<uint16_t>(1u << i);
    const bool was = (d.buttons & bit) != 0, is = (now & bit) != 0;
    if (was == is) continue;
    MouseButtonEvents& e = is ? d.presses[i] : d.releases[i];
    ++e.count;
    e.x = d.x;
    e.y = d.y;
  }
  d.buttons = now;
}

// What the driver does on function 00h, 21h and on loading: pointer hidden
// and software again, mouse at the centre, the whole screen as the range,
// the default ratio and double-speed threshold, no exclusion area, no event
// handler, page 0, light pen emulation on, all counts cleared. Sensitivity
// (1Ah) is the user's setting: only loading the driver puts it back. The
// mouse's buttons are hardware and stay as they are.
void reset_driver(Machine& m, MouseDriver& d, bool loading) {
  erase_pointer(m, d);
  d.visibility = -1;
  d.hardware_text = false;
  d.screen_mask = kMouseDefaultScreenMask;
  d.cursor_mask = kMouseDefaultCursorMask;
  d.hot_x = d.hot_y = 0;
  d.mickeys_x = kMouseDefaultMickeysX;
  d.mickeys_y = kMouseDefaultMickeysY;
  d.motion_x = d.motion_y = 0;
  d.motion_rest_x = d.motion_rest_y = 0;
  for (int i = 0; i < kMouseTrackedButtons; ++i) d.presses[i] = d.releases[i] = {};
  d.exclusion = {};
  d.event_mask = 0;
  d.event_handler = {};
  d.light_pen = true;
  d.double_speed = kMouseDefaultDoubleSpeed;
  d.page = 0;
  if (loading) {
    d.sensitivity_x = d.sensitivity_y = d.sensitivity_threshold = kMouseDefaultSensitivity;
  }
  const int height = screen_height(m);
  d.min_x = 0;
  d.max_x = kMouseScreenWidth - 1;
  d.min_y = 0;
  d.max_y = static_cast<int16_t>(height - 1);
  place(m, d, kMouseScreenWidth / 2, height / 2);
}

// The button word a read finds: the next scripted word while there is one
// (it then stays as the buttons held), else the buttons held; see
// kMouseHeldReadLimit for a hold that nothing would ever end.
uint16_t read_buttons(MouseDriver& d) {
  if (d.input_poll) d.input_poll();
  if (!d.next_reads.empty()) {
    change_buttons(d, d.next_reads.front());
    d.next_reads.pop_front();
    d.held_reads = 0;
    return d.buttons;
  }
  if (d.buttons != 0 && !d.input_poll && ++d.held_reads > kMouseHeldReadLimit) {
    change_buttons(d, 0);  // the emulated hand lets go
    d.held_reads = 0;
  }
  return d.buttons;
}

// Functions 05h and 06h: AX the buttons now, BX the count for button BX
// since the last call (then cleared), CX and DX where the last one was. A
// button the mouse does not have counts nothing, at the pointer's position.
void button_events(Machine& m, MouseDriver& d, Regs& r, MouseButtonEvents* events) {
  const uint16_t button = r.bx;
  r.ax = read_buttons(d);
  MouseButtonEvents e{0, d.x, d.y};
  if (button < kMouseTrackedButtons) {
    e = events[button];
    events[button].count = 0;
  }
  r.bx = e.count;
  r.cx = static_cast<uint16_t>(report_x(m, e.x));
  r.dx = static_cast<uint16_t>(report_y(m, e.y));
}

// Functions 07h and 08h: the limits in CX and DX (signed), the smaller one
// the minimum whichever way round they come.
void set_range(int16_t& low, int16_t& high, uint16_t a, uint16_t b) {
  low = static_cast<int16_t>(a);
  high = static_cast<int16_t>(b);
  if (low > high) std::swap(low, high);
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
      reset_driver(m, d, true);
      m.set_vector(kIntMouse, d.entry);
      break;
  }
}

void mouse_driver_service(Machine& m, Regs& r) {
  MouseDriver& d = m.dev().mouse;
  switch (r.ax) {
    case 0x0000:  // reset driver and read status: AX = FFFFh installed, BX buttons
    case 0x0021:  // software reset: the same answer, the hardware left alone
      reset_driver(m, d, false);
      r.ax = 0xFFFF;
      r.bx = kMouseButtonCount;
      break;
    case 0x0001:                   // show pointer: the counter goes up, never above 0
      d.exclusion.active = false;  // a show ends the exclusion area of 10h
      if (d.visibility < 0) ++d.visibility;
      draw_pointer(m, d);
      break;
    case 0x0002:  // hide pointer: the counter goes down; every hide needs a show
      if (d.visibility > -32768) --d.visibility;
      erase_pointer(m, d);
      break;
    case 0x0003:  // position and buttons: BX buttons, CX horizontal, DX vertical
      r.bx = read_buttons(d);
      r.cx = static_cast<uint16_t>(report_x(m, d.x));
      r.dx = static_cast<uint16_t>(report_y(m, d.y));
      break;
    case 0x0004: {  // set pointer position: CX horizontal, DX vertical (signed)
      // Clamped to the range; in text mode then rounded down to the top left
      // pixel of the cell, so that the pointer sits on whole cells.
      const Bounds b = bounds(m, d);
      int x = std::clamp<int>(static_cast<int16_t>(r.cx), b.min_x, b.max_x);
      int y = std::clamp<int>(static_cast<int16_t>(r.dx), b.min_y, b.max_y);
      if (in_text_mode(m)) {
        x -= x % cell_width(m);
        y -= y % kCellHeight;
      }
      place(m, d, x, y);
      break;
    }
    case 0x0005:  // button press information: BX button
      button_events(m, d, r, d.presses);
      break;
    case 0x0006:  // button release information: BX button
      button_events(m, d, r, d.releases);
      break;
    case 0x0007:  // horizontal range: CX minimum, DX maximum
      set_range(d.min_x, d.max_x, r.cx, r.dx);
      place(m, d, d.x, d.y);
      break;
    case 0x0008:  // vertical range: CX minimum, DX maximum
      set_range(d.min_y, d.max_y, r.cx, r.dx);
      place(m, d, d.x, d.y);
      break;
    case 0x0009:  // graphics pointer: BX, CX hot spot, ES:DX masks
      // Kept for a graphics mode; no graphics pointer is drawn, so the masks
      // are not read and text modes see no change.
      d.hot_x = static_cast<int16_t>(r.bx);
      d.hot_y = static_cast<int16_t>(r.cx);
      break;
    case 0x000A:  // text pointer: BX 0 software (CX screen, DX cursor mask), 1 hardware
      // (CX start, DX end scan line); any other BX leaves the pointer as it is.
      if (r.bx > 1) break;
      erase_pointer(m, d);
      d.hardware_text = r.bx == 1;
      if (d.hardware_text) {
        d.scan_start = r.cx;
        d.scan_end = r.dx;
      } else {
        d.screen_mask = r.cx;
        d.cursor_mask = r.dx;
      }
      draw_pointer(m, d);
      break;
    case 0x000B:  // motion counters: CX horizontal, DX vertical mickeys since the last call
      r.cx = d.motion_x;
      r.dx = d.motion_y;
      d.motion_x = d.motion_y = 0;
      break;
    case 0x000C:  // event handler: CX event mask, ES:DX the routine
      // Kept, and never called: the mouse's events reach the driver from
      // outside the program (the script, the terminal), not in the middle
      // of one of its instructions, so a program here polls (03h, 05h, 06h,
      // 0Bh) as the library does.
      d.event_mask = r.cx;
      d.event_handler = FarPtr{r.es, r.dx};
      break;
    case 0x000D:  // light pen emulation on
      d.light_pen = true;
      break;
    case 0x000E:  // light pen emulation off
      d.light_pen = false;
      break;
    case 0x000F:  // mickeys per 8 pixels: CX horizontal, DX vertical, each 1 to 32767
      // A ratio of 0 or above 32767 would stop the pointer or turn it round:
      // such a call is refused and the ratio stays.
      if (r.cx >= 1 && r.cx <= kMaxRatio && r.dx >= 1 && r.dx <= kMaxRatio) {
        d.mickeys_x = r.cx;
        d.mickeys_y = r.dx;
      }
      break;
    case 0x0010:  // conditional off: CX, DX top left, SI, DI bottom right
      d.exclusion.active = true;
      set_range(d.exclusion.left, d.exclusion.right, r.cx, r.si);
      set_range(d.exclusion.top, d.exclusion.bottom, r.dx, r.di);
      check_exclusion(m, d);
      break;
    case 0x0013:  // double-speed threshold: DX mickeys per second, 0 the default
      d.double_speed = r.dx == 0 ? kMouseDefaultDoubleSpeed : r.dx;
      break;
    case 0x001A:  // sensitivity: BX horizontal, CX vertical, DX threshold, 0 to 100
      d.sensitivity_x = std::min(r.bx, kMouseMaxSensitivity);
      d.sensitivity_y = std::min(r.cx, kMouseMaxSensitivity);
      d.sensitivity_threshold = std::min(r.dx, kMouseMaxSensitivity);
      break;
    case 0x001B:  // get sensitivity: BX, CX, DX as set with 1Ah
      r.bx = d.sensitivity_x;
      r.cx = d.sensitivity_y;
      r.dx = d.sensitivity_threshold;
      break;
    case 0x001D:  // display page of the pointer: BX
      erase_pointer(m, d);
      d.page = r.bx;
      draw_pointer(m, d);
      break;
    case 0x001E:  // get display page: BX
      r.bx = d.page;
      break;
    case 0x0024:  // version: BX version, CH mouse type, CL IRQ
      r.bx = kMouseDriverVersion;
      r.cx = word(kMouseTypePs2, kMouseIrqPs2);
      break;
    default:  // unknown function: a driver ignores it, registers unchanged
      break;
  }
}

void mouse_move(Machine& m, int x, int y) {
  MouseDriver& d = m.dev().mouse;
  d.held_reads = 0;
  // The hand moved the mouse this far, even where the pointer stops at the
  // edge of its range.
  count_motion(d.motion_x, d.motion_rest_x, int64_t{x} - d.x, d.mickeys_x);
  count_motion(d.motion_y, d.motion_rest_y, int64_t{y} - d.y, d.mickeys_y);
  place(m, d, x, y);
}

void mouse_set_buttons(Machine& m, uint16_t buttons) {
  MouseDriver& d = m.dev().mouse;
  change_buttons(d, buttons);
  d.next_reads.clear();
  d.held_reads = 0;
}

void mouse_queue_buttons(Machine& m, const std::vector<uint16_t>& words) {
  MouseDriver& d = m.dev().mouse;
  d.next_reads.assign(words.begin(), words.end());
  d.held_reads = 0;
}

}  // namespace kelter::platform
