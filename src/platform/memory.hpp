// The 1 MiB real-mode address space and far (segment:offset) addressing.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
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
//
// Every write marks the 256-byte chunk it falls in, so that a checker can
// compare only the chunks written since it last looked (clear_dirty) instead
// of the whole megabyte. Marking is one byte store per write; the raw
// pointers that writers get (writable) mark their whole range when handed out.
class Memory {
 public:
  static constexpr uint32_t kChunkShift = 8;
  static constexpr uint32_t kChunkSize = 1u << kChunkShift;
  static constexpr uint32_t kChunks = kMemorySize >> kChunkShift;

  Memory() : bytes_(kMemorySize, 0), dirty_(kChunks, 1) {}

  void reset() {
    std::fill(bytes_.begin(), bytes_.end(), uint8_t{0});
    std::fill(dirty_.begin(), dirty_.end(), uint8_t{1});
  }

  uint8_t read8(uint16_t seg, uint16_t off) const { return bytes_.data()[linear(seg, off)]; }
  void write8(uint16_t seg, uint16_t off, uint8_t v) { store(linear(seg, off), v); }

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

  uint8_t read_linear(uint32_t a) const { return bytes_.data()[a & (kMemorySize - 1)]; }
  void write_linear(uint32_t a, uint8_t v) { store(a & (kMemorySize - 1), v); }

  // Read access to the whole address space (comparisons, the screen).
  const uint8_t* data() const { return bytes_.data(); }
  static constexpr size_t size() { return kMemorySize; }
  // The n bytes from linear address a on, to be written in place (block
  // moves, host blocks): marked written now. a + n must not pass the end.
  uint8_t* writable(uint32_t a, uint32_t n) {
    if (n != 0) mark(a, n);
    return bytes_.data() + a;
  }

  // count words of v from linear address a on (a + 2 * count within the
  // address space): one marking and block copies, not a store per byte.
  void fill16(uint32_t a, uint16_t v, uint32_t count) {
    if (count == 0) return;
    uint8_t* p = writable(a, 2 * count);
    p[0] = static_cast<uint8_t>(v & 0xFF);
    p[1] = static_cast<uint8_t>(v >> 8);
    for (uint32_t done = 1; done < count;) {  // doubling the filled part
      const uint32_t n = done < count - done ? done : count - done;
      std::memcpy(p + 2 * done, p, 2 * n);
      done += n;
    }
  }

  // Chunk c (address c << kChunkShift on) was written since clear_dirty().
  const uint8_t* dirty() const { return dirty_.data(); }
  void clear_dirty() { std::fill(dirty_.begin(), dirty_.end(), uint8_t{0}); }
  void clear_dirty(uint32_t chunk) { dirty_[chunk] = 0; }

  // True when [p, p + n) lies inside the address space.
  bool contains(const void* p, size_t n) const {
    auto* b = static_cast<const uint8_t*>(p);
    return b >= bytes_.data() && n <= kMemorySize && b <= bytes_.data() + kMemorySize - n;
  }

 private:
  // a is below kMemorySize (every caller masks or forms it so): no bounds
  // check, which the sanitizer build would otherwise pay on every byte.
  void store(uint32_t a, uint8_t v) {
    bytes_.data()[a] = v;
    dirty_.data()[a >> kChunkShift] = 1;
  }
  // Most ranges (a row of cells, a word) lie in one or two chunks: those
  // take two stores and no loop.
  void mark(uint32_t a, uint32_t n) {
    uint8_t* d = dirty_.data();
    // Kept inside the map even for a range past the end, which no caller
    // should ask for.
    const uint32_t first = (a >> kChunkShift) & (kChunks - 1);
    const uint32_t last = std::min((a + n - 1) >> kChunkShift, kChunks - 1);
    d[first] = 1;
    d[last] = 1;
    for (uint32_t c = first + 1; c < last; ++c) d[c] = 1;
  }

  std::vector<uint8_t> bytes_;
  std::vector<uint8_t> dirty_;  // a byte per chunk: 1 when written
};

}  // namespace kelter::platform
