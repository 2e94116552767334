// What the region tests share: a copy of both text memories to compare a
// whole screen against (so that a stray write anywhere shows), cell access
// by row and column, and a recorder of the screen at every pause.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fixture.hpp"
#include "platform/layout.hpp"
#include "platform/machine.hpp"

namespace kelter::testing {

// Both text memories, B000:0000 to B800:7FFF, as one block of bytes.
struct TextMemory {
  static constexpr uint32_t kBase = 0xB0000, kSize = 0x10000;
  std::vector<uint8_t> bytes;

  static TextMemory of(const platform::Memory& m) {
    return {std::vector<uint8_t>(m.data() + kBase, m.data() + kBase + kSize)};
  }
  static uint32_t at(uint16_t seg, int row, int col) {
    return (uint32_t{seg} << 4) - kBase + static_cast<uint32_t>(160 * row + 2 * col);
  }
  uint8_t& ch(int row, int col, uint16_t seg = platform::kColourTextSeg) {
    return bytes[at(seg, row, col)];
  }
  uint8_t& attr(int row, int col, uint16_t seg = platform::kColourTextSeg) {
    return bytes[at(seg, row, col) + 1];
  }
  // Characters and attributes of the cells of a rectangle.
  void fill(int top, int left, int bottom, int right, int ch_or_keep, uint8_t a,
            uint16_t seg = platform::kColourTextSeg) {
    for (int r = top; r <= bottom; ++r)
      for (int c = left; c <= right; ++c) {
        if (ch_or_keep >= 0) ch(r, c, seg) = static_cast<uint8_t>(ch_or_keep);
        attr(r, c, seg) = a;
      }
  }
  // n characters of row `row` from column `col` on.
  std::string chars(int row, int col, int n, uint16_t seg = platform::kColourTextSeg) const {
    std::string s;
    for (int i = 0; i < n; ++i) s.push_back(static_cast<char>(bytes[at(seg, row, col + i)]));
    return s;
  }
  bool operator==(const TextMemory&) const = default;
};

// Tells where two copies of text memory differ first (for failure messages).
inline std::string first_difference(const TextMemory& a, const TextMemory& b) {
  for (uint32_t i = 0; i < TextMemory::kSize; ++i)
    if (a.bytes[i] != b.bytes[i]) {
      const uint32_t linear = TextMemory::kBase + i;
      const uint32_t off = linear & 0x7FFF;
      return std::string(linear >= 0xB8000 ? "B800" : "B000") + " offset " + std::to_string(off) +
             " (row " + std::to_string(off / 160) + ", column " + std::to_string(off % 160 / 2) +
             (off % 2 ? ", attribute" : ", character") + "): " + std::to_string(a.bytes[i]) +
             " where " + std::to_string(b.bytes[i]) + " was expected";
    }
  return "no difference";
}

class ScreenTest : public SessionTest {
 protected:
  TextMemory screen() { return TextMemory::of(mem()); }
  void expect_screen(const TextMemory& expected, const std::string& what = {}) {
    const TextMemory now = screen();
    EXPECT_TRUE(now == expected) << what << ": " << first_difference(now, expected);
  }
  // From now on, a copy of the text memories and the length of the pause at
  // every pause the machine makes.
  void record_pauses() {
    s.machine.set_pause_listener([this](uint64_t us) {
      pauses.push_back(screen());
      pause_us.push_back(us);
    });
  }
  std::vector<TextMemory> pauses;
  std::vector<uint64_t> pause_us;
};

}  // namespace kelter::testing
