// Display utilities: the exported FLIP, ISCGA and CENTER, and the internal
// routines that the clock and the screen region functions share.
#pragma once

#include <cstdint>

namespace kelter::keyboard_display {

void FLIP();
void ISCGA();
void CENTER();

// The current BIOS video mode; also posted as the call's numeric result.
uint8_t get_video_mode();
// Low byte: 0 none, 1 Hercules type, 2 MDA type, 3 CGA, 4 EGA, 5 MCGA, 6 VGA;
// high byte: 1 when the card drives a monochrome display (EGA, MCGA, VGA).
uint16_t detect_display_adapter();
// 1 when a CRT controller answers at the index port (and port + 1), else 0.
uint16_t probe_crtc(uint16_t port);
// The attribute byte of a colour code such as W/B or GR+/N. Lower
// case letters among the first seven characters are made upper case in place.
uint8_t parse_colour_spec(uint8_t* text, uint32_t length);

}  // namespace kelter::keyboard_display
