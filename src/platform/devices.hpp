// Plain state of the emulated devices, owned by the machine, each with reset().
#pragma once

#include <array>
#include <cstdint>
#include <deque>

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

struct Devices {
  Crtc mono_crtc;
  Crtc colour_crtc;
  KeyboardController kbd;
  Video video;
  MouseDriver mouse;
  void reset() {
    mono_crtc.reset();
    colour_crtc.reset();
    kbd.reset();
    video.reset();
    mouse.reset();
  }
};

}  // namespace kelter::platform
