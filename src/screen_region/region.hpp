// Screen region operations: the exported ATT, PRNT, BXX, XBXX and IMBOX and
// the internal routines behind them. Each exported function's value is the
// video mode number that get_video_mode posts.
#pragma once

#include <array>
#include <cstdint>

namespace kelter::screen_region {

void ATT();
void PRNT();
void BXX();
void XBXX();
void IMBOX();

// The nine characters of a frame string, by position 1 to 9: corners 1, 3,
// 5, 7, top edge 2, right edge 4, bottom edge 6, left edge 8, fill 9.
struct Frame {
  std::array<uint8_t, 9> ch{};
  uint8_t at(int position) const { return ch[static_cast<size_t>(position - 1)]; }
  // The frame string of argument n; the single-line frame with a blank fill
  // when its length is 0. Positions past the end of a shorter text read as 0.
  static Frame from_argument(int n);
};

// Sets the attribute of every cell of the rectangle and, when fill is not 0,
// its low byte as the character.
void fill_region(uint16_t top, uint16_t left, uint16_t bottom, uint16_t right, uint8_t attribute,
                 uint16_t fill);
// Fills the box with the attribute and frame position 9 (0: attributes
// only), opening from its centre, with a pause after each growing step.
void explode_box(uint16_t top, uint16_t left, uint16_t bottom, uint16_t right, uint8_t attribute,
                 double speed, const Frame& frame);
// A counting pause of n steps; none for n of 0 or below.
void busy_delay(int16_t n);

}  // namespace kelter::screen_region
