// Reading the visible screen out of the emulated video memory.
#include "platform/monitor.hpp"

#include <algorithm>

#include "platform/cp437.hpp"

namespace kelter::platform {

namespace {
constexpr int kMaxRows = 50;
constexpr int kMaxCols = 80;
constexpr uint8_t kCursorOff = 0x20;  // bit 5 of the cursor start register
}  // namespace

Screen capture_screen(const Machine& m, std::optional<int> page) {
  const Memory& mem = m.mem();
  Screen s;
  const uint8_t mode = mem.read8(kBiosDataSeg, kBdaVideoMode);
  s.mono = mode == 7;
  // The EGA, VGA and MCGA take the switch from their attribute controller
  // (set with 10h AX=1003h); the earlier cards from bit 5 of the
  // mode-control register, as the BIOS keeps it in 0040:0065.
  const Adapter a = m.adapter();
  const bool attr_ctl = a == Adapter::Ega || a == Adapter::EgaMono || a == Adapter::Vga ||
                        a == Adapter::VgaMono || a == Adapter::Mcga;
  s.blink = attr_ctl ? m.dev().video.blink : (mem.read8(kBiosDataSeg, kBdaCrtModeReg) & 0x20) != 0;
  s.cols = std::clamp<int>(mem.read16(kBiosDataSeg, kBdaColumns), 1, kMaxCols);
  s.rows = std::clamp<int>(mem.read8(kBiosDataSeg, kBdaRows) + 1, 1, kMaxRows);
  const uint16_t seg = s.mono ? kMonoTextSeg : kColourTextSeg;
  const Crtc& crtc = mem.read16(kBiosDataSeg, kBdaCrtcBase) == kPortMonoCrtcIndex
                         ? m.dev().mono_crtc
                         : m.dev().colour_crtc;
  // The controller counts in cells (character and attribute words).
  uint32_t start_cell = static_cast<uint32_t>(crtc.reg[0x0C] << 8 | crtc.reg[0x0D]);
  if (page) {
    const uint32_t len = mem.read16(kBiosDataSeg, kBdaPageLength);
    start_cell = static_cast<uint32_t>(*page & 7) * len / 2;
  }
  s.cells.resize(static_cast<size_t>(s.rows * s.cols));
  for (int i = 0; i < s.rows * s.cols; ++i) {
    // The text memory wraps around at its end, as the controller's address does.
    const auto off =
        static_cast<uint16_t>(((start_cell + static_cast<uint32_t>(i)) * 2) % kTextMemorySize);
    s.cells[static_cast<size_t>(i)] = {mem.read8(seg, off),
                                       mem.read8(seg, static_cast<uint16_t>(off + 1))};
  }
  const uint32_t cursor = static_cast<uint32_t>(crtc.reg[0x0E] << 8 | crtc.reg[0x0F]);
  const uint8_t cstart = crtc.reg[0x0A], cend = crtc.reg[0x0B];
  const bool off_shape = (cstart & kCursorOff) != 0 || (cstart & 0x1F) > (cend & 0x1F);
  if (cursor >= start_cell && cursor < start_cell + static_cast<uint32_t>(s.rows * s.cols) &&
      !off_shape) {
    const auto rel = static_cast<int>(cursor - start_cell);
    s.cursor_shown = true;
    s.cursor_row = rel / s.cols;
    s.cursor_col = rel % s.cols;
  }
  // With its refresh switched off (12h BL=36h) the card shows a black screen.
  if (m.dev().video.refresh_off) {
    std::fill(s.cells.begin(), s.cells.end(), Cell{' ', 0x00});
    s.cursor_shown = false;
  }
  return s;
}

std::string screen_text(const Screen& s) {
  std::string out;
  for (int r = 0; r < s.rows; ++r) {
    for (int c = 0; c < s.cols; ++c) append_cp437_utf8(out, s.at(r, c).ch);
    out += '\n';
  }
  return out;
}

}  // namespace kelter::platform
