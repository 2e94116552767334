// The video mode and the display card: get_video_mode, probe_crtc,
// detect_display_adapter and ISCGA.
#include "host/extend.hpp"
#include "keyboard_display/display.hpp"
#include "platform/bus.hpp"
#include "platform/layout.hpp"
#include "platform/regs.hpp"

namespace kelter::keyboard_display {

using namespace kelter::host;
using namespace kelter::platform;

namespace {

constexpr uint8_t kCrtcCursorLow = 0x0F;  // cursor location low: read and write on every card
constexpr uint8_t kProbeValue = 0x50;
// The probe waits 100 loop iterations before it reads the register back; at
// a few microseconds an iteration on a PC of the time.
constexpr uint32_t kProbeSettleUs = 100 * 4;
constexpr uint16_t kStatusSamples = 0x8000;
constexpr uint8_t kEgaInactive = 0x08;  // 0040:0087 bit 3: the EGA is not the active card

constexpr uint16_t adapter_code(uint8_t adapter, uint8_t mono_flag) {
  return word(mono_flag, adapter);
}

}  // namespace

uint8_t get_video_mode() {
  Regs r;
  r.set_ah(0x0F);  // get video mode
  int86(kIntVideo, r);
  host_ret_int(r.al());
  return r.al();
}

uint16_t probe_crtc(uint16_t port) {
  const uint16_t data = static_cast<uint16_t>(port + 1);
  port_out8(port, kCrtcCursorLow);
  const uint8_t kept = port_in8(data);
  port_out8(data, kProbeValue);
  cpu_delay(kProbeSettleUs);
  const uint8_t back = port_in8(data);
  port_out8(data, kept);
  return back == kProbeValue ? 1 : 0;
}

uint16_t detect_display_adapter() {
  // Read display combination (VGA and MCGA BIOS): BL the active display.
  Regs r;
  r.ax = 0x1A00;
  int86(kIntVideo, r);
  if (r.al() == 0x1A) {
    if (r.bl() == 7 || r.bl() == 8) return adapter_code(6, r.bl() & 1);
    if (r.bl() > 8) return adapter_code(5, static_cast<uint8_t>(r.bl() - 0x0A) & 1);
  }
  // EGA information: an EGA BIOS changes BL; 0040:0087 tells whether it is active.
  r = Regs{};
  r.set_ah(0x12);
  r.set_bl(0x10);
  int86(kIntVideo, r);
  if (r.bl() != 0x10 && (far_read8(kBiosDataSeg, kBdaEgaInfo) & kEgaInactive) == 0)
    return adapter_code(4, r.bh());
  if (probe_crtc(kPortColourCrtcIndex) != 0) {
    r = Regs{};
    r.set_ah(0x0F);  // get video mode
    int86(kIntVideo, r);
    if (r.al() != 7) return adapter_code(3, 0);
  }
  if (probe_crtc(kPortMonoCrtcIndex) == 0) return adapter_code(0, 0);
  // A Hercules card's vertical sync shows in bit 7 of the status port; on an
  // MDA that bit never moves.
  const uint8_t first = port_in8(kPortMonoStatus) & 0x80;
  for (uint16_t n = 0; n < kStatusSamples; ++n)
    if ((port_in8(kPortMonoStatus) & 0x80) != first) return adapter_code(1, 0);
  return adapter_code(2, 0);
}

void ISCGA() {
  host_ret_logical(lo(detect_display_adapter()) == 3);
}

}  // namespace kelter::keyboard_display
