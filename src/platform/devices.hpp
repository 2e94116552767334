// Plain state of the emulated devices, owned by the machine, each with reset().
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "platform/mouse_driver.hpp"

namespace kelter::platform {

// The kinds of CRT controller the display cards carry. They differ in the
// registers that read back: a 6845 (MDA, Hercules, CGA) only the cursor
// location and the light pen (0Eh-11h), the EGA also the start address
// (0Ch-11h), the MCGA and VGA every register and the index register too.
enum class CrtcKind { Mc6845, Ega, Vga };

// A CRT controller: an index register and its data registers.
struct Crtc {
  bool present = false;
  CrtcKind kind = CrtcKind::Vga;
  uint8_t index = 0;
  std::array<uint8_t, 32> reg{};
  void reset() {
    bool keep = present;
    CrtcKind keep_kind = kind;
    *this = Crtc{};
    present = keep;
    kind = keep_kind;
  }
  // Registers 0 to count() - 1 exist: 18 on a 6845, 25 on the EGA and VGA.
  uint8_t count() const { return kind == CrtcKind::Mc6845 ? 18 : 25; }
  bool readable(uint8_t i) const {
    if (i >= count()) return false;
    if (kind == CrtcKind::Vga) return true;
    return i >= (kind == CrtcKind::Ega ? 0x0C : 0x0E) && i <= 0x11;
  }
  // Only the VGA-type controller lets its index register be read back.
  uint8_t read_index() const { return kind == CrtcKind::Vga ? index : 0xFF; }
  void write_index(uint8_t v) {
    index = kind == CrtcKind::Vga ? v : static_cast<uint8_t>(v & 0x1F);
  }
  // A register that cannot be read answers 0; one that does not exist, FFh.
  uint8_t read_data() const {
    if (index >= count()) return 0xFF;
    return readable(index) ? reg[index] : 0x00;
  }
  void write_data(uint8_t v) {
    if (index >= count()) return;
    // The 6845 keeps 14-bit addresses: the high halves of the start address
    // and the cursor location have six bits.
    if (kind == CrtcKind::Mc6845 && (index == 0x0C || index == 0x0E))
      v = static_cast<uint8_t>(v & 0x3F);
    reg[index] = v;
  }
};

// Keys a person has typed ahead that the BIOS buffer has no room for yet,
// at most this many; they enter it as the program takes keys out.
constexpr size_t kTypedAheadMax = 65536;

// The keyboard controller's output latch and the scan codes waiting behind
// it, and the keys typed ahead behind the BIOS buffer (scan code << 8 |
// character, the buffer's word).
struct KeyboardController {
  uint8_t data = 0;
  bool full = false;
  std::deque<uint8_t> waiting;
  std::deque<uint16_t> typed;
  // Called while a read of the BIOS keyboard waits for a key, by an input
  // source that can still type one (the interactive front-end): it feeds
  // what arrived and returns, false once no more input can come. Without
  // one, such a read ends the program with NoKeyComing. Kept over a reset.
  std::function<bool()> input_poll;
  // Called when a program looks whether a key is there (int 16h, 01h and
  // 11h) without waiting: the input source feeds what has arrived, so that
  // a program polling the keyboard in a loop gets the keys typed meanwhile.
  // Kept over a reset.
  std::function<void()> status_poll;
  void reset() {
    std::function<bool()> keep = std::move(input_poll);
    std::function<void()> keep_status = std::move(status_poll);
    *this = KeyboardController{};
    input_poll = std::move(keep);
    status_poll = std::move(keep_status);
  }
};

enum class Adapter { None, Mda, Hercules, Cga, Ega, EgaMono, Mcga, Vga, VgaMono };

// A Hercules card drops bit 7 of its status port during vertical retrace; the
// emulated frame lasts this many status reads, the retrace the first few.
constexpr uint32_t kHerculesFrameReads = 0x400;
constexpr uint32_t kHerculesRetraceReads = 0x40;

struct Video {
  Adapter adapter = Adapter::Vga;
  uint8_t status_toggle = 0;  // retrace bits flip on every status read
  uint32_t mono_status_reads = 0;
  // The display combination the VGA and MCGA BIOS report: alternate << 8 | active.
  uint16_t display_combination = 0;
  // The EGA and VGA attribute controller: sixteen palette registers, the
  // overscan (border) colour, and bit 3 of its mode control register: true
  // when attribute bit 7 blinks, false when it brightens the background.
  std::array<uint8_t, 16> palette{};
  uint8_t overscan = 0;
  bool blink = true;
  // The VGA and MCGA colour table (DAC): 256 entries of red, green, blue, six bits each.
  std::array<uint8_t, 256 * 3> dac{};
  bool refresh_off = false;     // the screen is blanked (function 12h BL=36h)
  bool addressing_off = false;  // the card ignores the processor (function 12h BL=32h)
  uint32_t bells = 0;           // beeps the teletype has sounded (character 07h)
  void reset() { *this = Video{}; }

  // The status port (3BAh on the monochrome side, 3DAh on the colour side).
  // Bits 0 and 3 (retrace, video) change from read to read on every card.
  // Bit 7 at 3BAh is the Hercules card's vertical sync; an MDA leaves it at 1.
  uint8_t read_status(bool mono_port) {
    status_toggle = static_cast<uint8_t>(status_toggle ^ 0x09);
    if (!mono_port) return status_toggle;
    const uint32_t n = mono_status_reads++;
    if (adapter == Adapter::Hercules)
      return static_cast<uint8_t>(
          status_toggle | ((n % kHerculesFrameReads) < kHerculesRetraceReads ? 0x00 : 0x80));
    if (adapter == Adapter::Mda) return static_cast<uint8_t>(status_toggle | 0xF0);
    return status_toggle;
  }
};

// A printer on a parallel port: its status byte in the BIOS form of int 17h
// (01h time-out, 08h I/O error, 10h selected, 20h out of paper, 40h
// acknowledge, 80h not busy) and every byte it has received.
struct PrinterPort {
  uint8_t status = 0x90;  // selected and not busy: ready
  std::string received;
  // Where the bytes go instead of received, when set (a host file): false
  // when it cannot take one, and the printer then reports an I/O error.
  std::function<bool(uint8_t)> sink;
  void reset() { *this = PrinterPort{}; }
};

struct Devices {
  Crtc mono_crtc;
  Crtc colour_crtc;
  KeyboardController kbd;
  Video video;
  std::array<PrinterPort, 3> printers;
  MouseDriver mouse;
  void reset() {
    mono_crtc.reset();
    colour_crtc.reset();
    kbd.reset();
    video.reset();
    for (PrinterPort& p : printers) p.reset();
    mouse.reset();
  }
};

}  // namespace kelter::platform
