// Plain state of the emulated devices, owned by the machine, each with reset().
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>

#include "platform/mouse_driver.hpp"

namespace kelter::platform {

// A 6845-type CRT controller: an index register and its data registers.
struct Crtc {
  bool present = false;
  uint8_t index = 0;
  std::array<uint8_t, 32> reg{};
  void reset() {
    bool keep = present;
    *this = Crtc{};
    present = keep;
  }
};

// The keyboard controller's output latch and the scan codes waiting behind it.
struct KeyboardController {
  uint8_t data = 0;
  bool full = false;
  std::deque<uint8_t> waiting;
  void reset() { *this = KeyboardController{}; }
};

enum class Adapter { None, Mda, Hercules, Cga, Ega, EgaMono, Mcga, Vga, VgaMono };

struct Video {
  Adapter adapter = Adapter::Vga;
  uint8_t status_toggle = 0;  // retrace bits flip on every status read
  void reset() { *this = Video{}; }
};

// A printer on a parallel port: its status byte in the BIOS form of int 17h
// (01h time-out, 08h I/O error, 10h selected, 20h out of paper, 40h
// acknowledge, 80h not busy) and every byte it has received.
struct PrinterPort {
  uint8_t status = 0x90;  // selected and not busy: ready
  std::string received;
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
