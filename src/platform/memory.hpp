// The 1 MiB real-mode address space and far (segment:offset) addressing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kelter::platform {

constexpr uint32_t kMemorySize = 0x100000;  // 1 MiB; addresses wrap as with A20 off

// A real-mode far address.
struct FarPtr {
  uint16_t seg = 0;
  uint16_t off = 0;

  constexpr uint32_t linear() const {
    return ((static_cast<uint32_t>(seg) << 4) + off) & (kMemorySize - 1);
  }
  constexpr bool is_null() const { return seg == 0 && off == 0; }
  // Folds the address so that the offset is below 16: the form DOS uses for
  // buffers that may grow up to 64 KiB - 16 from their start.
  static constexpr FarPtr normalized(uint32_t linear_address) {
    return FarPtr{static_cast<uint16_t>((linear_address >> 4) & 0xFFFF),
                  static_cast<uint16_t>(linear_address & 0xF)};
  }
  friend constexpr bool operator==(FarPtr, FarPtr) = default;
};

constexpr uint32_t linear(uint16_t seg, uint16_t off) {
  return FarPtr{seg, off}.linear();
}

// Byte, word and far-pointer access by segment and offset. A word at offset
// FFFFh takes its high byte from offset 0000h of the same segment, as on an 8086.
class Memory {
 public:
  Memory() : bytes_(kMemorySize, 0) {}

  void reset() { std::fill(bytes_.begin(), bytes_.end(), uint8_t{0}); }

  uint8_t read8(uint16_t seg, uint16_t off) const { return bytes_[linear(seg, off)]; }
  void write8(uint16_t seg, uint16_t off, uint8_t v) { bytes_[linear(seg, off)] = v; }

  uint16_t read16(uint16_t seg, uint16_t off) const {
    return static_cast<uint16_t>(read8(seg, off) |
                                 (read8(seg, static_cast<uint16_t>(off + 1)) << 8));
  }
  void write16(uint16_t seg, uint16_t off, uint16_t v) {
    write8(seg, off, static_cast<uint8_t>(v & 0xFF));
    write8(seg, static_cast<uint16_t>(off + 1), static_cast<uint8_t>(v >> 8));
  }
  uint32_t read32(uint16_t seg, uint16_t off) const {
    return read16(seg, off) |
           (static_cast<uint32_t>(read16(seg, static_cast<uint16_t>(off + 2))) << 16);
  }
  void write32(uint16_t seg, uint16_t off, uint32_t v) {
    write16(seg, off, static_cast<uint16_t>(v & 0xFFFF));
    write16(seg, static_cast<uint16_t>(off + 2), static_cast<uint16_t>(v >> 16));
  }
  // A far pointer stored as offset word, then segment word (vectors, packets).
  FarPtr read_far(uint16_t seg, uint16_t off) const {
    return FarPtr{read16(seg, static_cast<uint16_t>(off + 2)), read16(seg, off)};
  }
  void write_far(uint16_t seg, uint16_t off, FarPtr p) {
    write16(seg, off, p.off);
    write16(seg, static_cast<uint16_t>(off + 2), p.seg);
  }

  uint8_t read_linear(uint32_t a) const { return bytes_[a & (kMemorySize - 1)]; }
  void write_linear(uint32_t a, uint8_t v) { bytes_[a & (kMemorySize - 1)] = v; }

  // Direct access for whole-memory comparisons (tests, the fuzz harness) and
  // for host blocks, which live inside the address space.
  uint8_t* data() { return bytes_.data(); }
  const uint8_t* data() const { return bytes_.data(); }
  static constexpr size_t size() { return kMemorySize; }

  // True when [p, p + n) lies inside the address space.
  bool contains(const void* p, size_t n) const {
    auto* b = static_cast<const uint8_t*>(p);
    return b >= bytes_.data() && n <= kMemorySize && b <= bytes_.data() + kMemorySize - n;
  }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace kelter::platform
