// Terminal input decoded: the bytes a terminal sends for keys (control
// characters, CSI and SS3 sequences with modifiers, UTF-8 characters) turned
// into the PC keyboard's buffer words, and SGR mouse reports.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/keys.hpp"

namespace kelter::frontend {

struct MouseReport {
  int col = 0;  // cell, 0-based, on the terminal
  int row = 0;
  int button = 0;  // 0 left, 1 middle, 2 right, 3 none (motion)
  bool press = false;
  bool motion = false;
  bool wheel = false;
};

struct InputEvent {
  enum class Kind { Key, Mouse } kind = Kind::Key;
  host::PcKey key{};
  MouseReport mouse{};
};

// Time a lone Esc is waited on before it counts as the Esc key and not as
// the start of a sequence.
constexpr int kEscTimeoutMs = 40;

class InputDecoder {
 public:
  // Decodes what it can of the bytes; an incomplete sequence at the end is
  // kept for the next bytes.
  std::vector<InputEvent> feed(std::string_view bytes);
  // No more bytes came within the Esc timeout: what is pending counts as
  // typed (a lone Esc is the Esc key).
  std::vector<InputEvent> flush();
  bool pending() const { return !buf_.empty(); }

 private:
  std::vector<InputEvent> decode(bool final);
  std::string buf_;
};

// The button word of the mouse driver (bit 0 left, 1 right, 2 middle) after
// a report, given the buttons held before it.
uint16_t apply_mouse_buttons(uint16_t held, const MouseReport& m);

}  // namespace kelter::frontend
