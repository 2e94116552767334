// BIOS video services for the CGA graphics modes 4-6: write and read a pixel
// (0Ch, 0Dh) in the interleaved memory at B800h, two bits a pixel in modes 4
// and 5, one in mode 6. The text modes have no pixels: there both functions
// leave memory and registers alone, as does a pixel off the screen.
#include "platform/bios_video_cards.hpp"
#include "platform/machine.hpp"

namespace kelter::platform {

using namespace video;

namespace {
struct PixelAt {
  uint16_t off = 0;   // byte in B800h
  uint8_t shift = 0;  // of the pixel's bits within it
  uint8_t mask = 0;   // the pixel's bits, unshifted
};

// Where pixel (x, y) lies; false off the screen or in a mode without pixels.
bool pixel_at(uint8_t mode, uint16_t x, uint16_t y, PixelAt& p) {
  if (mode < 4 || mode > 6 || y >= 200) return false;
  const bool wide = mode == 6;
  if (x >= (wide ? 640 : 320)) return false;
  // Even rows in the first 8 KiB, odd rows in the second, 80 bytes a row.
  const auto row = static_cast<uint16_t>((y & 1) * 0x2000 + (y / 2) * 80);
  if (wide) {
    p = {static_cast<uint16_t>(row + x / 8), static_cast<uint8_t>(7 - x % 8), 0x01};
  } else {
    p = {static_cast<uint16_t>(row + x / 4), static_cast<uint8_t>(2 * (3 - x % 4)), 0x03};
  }
  return true;
}
}  // namespace

// Function 0Ch: pixel (CX, DX) in colour AL; AL bit 7 XORs the colour in.
// Function 0Dh: AL the colour of pixel (CX, DX).
void Machine::video_pixel(Regs& r, bool write) {
  PixelAt p;
  if (!pixel_at(mem_.read8(kBiosDataSeg, kBdaVideoMode), r.cx, r.dx, p)) return;
  const uint8_t b = mem_.read8(kColourTextSeg, p.off);
  if (!write) {
    r.set_al(static_cast<uint8_t>((b >> p.shift) & p.mask));
    return;
  }
  const auto bits = static_cast<uint8_t>((r.al() & p.mask) << p.shift);
  const uint8_t v = (r.al() & 0x80) != 0 ? static_cast<uint8_t>(b ^ bits)
                                         : static_cast<uint8_t>((b & ~(p.mask << p.shift)) | bits);
  mem_.write8(kColourTextSeg, p.off, v);
}

}  // namespace kelter::platform
