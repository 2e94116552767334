// SAVESCREEN: reading a screen rectangle out of text video memory.
#include "host/screen_image.hpp"

#include <algorithm>

namespace kelter::host {

using namespace platform;

std::string host_save_screen(Machine& m, int top, int left, int bottom, int right) {
  top = std::max(top, 0);
  left = std::max(left, 0);
  bottom = std::min(bottom, 24);
  right = std::min(right, 79);
  std::string out;
  if (top > bottom || left > right) return out;
  const uint16_t seg =
      m.mem().read8(kBiosDataSeg, kBdaVideoMode) == 7 ? kMonoTextSeg : kColourTextSeg;
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) {
      const auto off = static_cast<uint16_t>(r * 160 + c * 2);
      out += static_cast<char>(m.mem().read8(seg, off));
      out += static_cast<char>(m.mem().read8(seg, static_cast<uint16_t>(off + 1)));
    }
  return out;
}

}  // namespace kelter::host
