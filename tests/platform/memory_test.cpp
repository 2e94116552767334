// Far addressing of the 1 MiB address space.
#include "platform/memory.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/machine.hpp"

namespace kelter::platform {
namespace {

TEST(Memory, SegmentOffsetAliasesAndWrapsAtOneMegabyte) {
  Memory m;
  m.write8(0x0040, 0x0017, 0x5A);
  EXPECT_EQ(m.read8(0x0041, 0x0007), 0x5A);  // same linear address 00417h
  m.write8(0xFFFF, 0x0010, 0x11);            // 100000h wraps to 00000h with A20 off
  EXPECT_EQ(m.read8(0x0000, 0x0000), 0x11);
}

TEST(Memory, WordAtSegmentEndTakesHighByteFromOffsetZero) {
  Memory m;
  m.write16(0x2000, 0xFFFF, 0xBEEF);
  EXPECT_EQ(m.read8(0x2000, 0xFFFF), 0xEF);
  EXPECT_EQ(m.read8(0x2000, 0x0000), 0xBE);
  EXPECT_EQ(m.read8(0x3000, 0x0000), 0x00);  // not the next linear byte
  EXPECT_EQ(m.read16(0x2000, 0xFFFF), 0xBEEF);
}

TEST(Memory, FarPointersAreOffsetThenSegment) {
  Memory m;
  m.write_far(0, 0x20, FarPtr{0x1234, 0x5678});
  EXPECT_EQ(m.read16(0, 0x20), 0x5678);
  EXPECT_EQ(m.read16(0, 0x22), 0x1234);
  EXPECT_EQ(m.read_far(0, 0x20), (FarPtr{0x1234, 0x5678}));
  EXPECT_EQ(FarPtr::normalized(0x12345), (FarPtr{0x1234, 0x0005}));
}

// The block operations take fast paths inside a segment and byte-wise paths
// across its end; both must do exactly what single byte and word writes do,
// and touch no byte outside the run.
TEST(Memory, BlockFillsAndCopiesMatchSingleWrites) {
  const uint16_t offsets[] = {0x0000, 0x0001, 0x0F9F, 0xFFE0, 0xFFF1, 0xFFFF};
  for (uint16_t off : offsets) {
    for (uint32_t count = 0; count <= 40; ++count) {
      for (uint16_t step : {uint16_t{1}, uint16_t{2}, uint16_t{3}}) {
        Machine m, ref;
        for (uint32_t i = 0; i < 0x10000; ++i) {  // a pattern to see untouched bytes by
          const auto b = static_cast<uint8_t>(i * 7 + 3);
          m.mem().write8(0x5000, static_cast<uint16_t>(i), b);
          ref.mem().write8(0x5000, static_cast<uint16_t>(i), b);
        }
        m.cpu_fill_stride(0x5000, off, 0xA5, count, step);
        for (uint32_t i = 0; i < count; ++i)
          ref.mem().write8(0x5000, static_cast<uint16_t>(off + i * step), 0xA5);
        ASSERT_EQ(0, std::memcmp(m.mem().data(), ref.mem().data(), kMemorySize))
            << off << " " << count << " " << step;
      }
      Machine m, ref;
      m.cpu_fill16(0x5000, off, 0x1F41, count);
      for (uint32_t i = 0; i < count; ++i)
        ref.mem().write16(0x5000, static_cast<uint16_t>(off + 2 * i), 0x1F41);
      ASSERT_EQ(0, std::memcmp(m.mem().data(), ref.mem().data(), kMemorySize))
          << off << " " << count;
      std::vector<uint8_t> src(count), back(count);
      for (uint32_t i = 0; i < count; ++i) src[i] = static_cast<uint8_t>(i + 1);
      m.cpu_write_block(0x5000, off, src.data(), count);
      for (uint32_t i = 0; i < count; ++i)
        ref.mem().write8(0x5000, static_cast<uint16_t>(off + i), src[i]);
      ASSERT_EQ(0, std::memcmp(m.mem().data(), ref.mem().data(), kMemorySize))
          << off << " " << count;
      m.cpu_read_block(0x5000, off, back.data(), count);
      EXPECT_EQ(back, src);
    }
  }
}

TEST(Memory, AFillWhoseSpanPassesFourGigabytesStaysInTheSegment) {
  // 20001h bytes 8000h apart span 2^32 + 1 bytes: a span taken in 32 bits
  // wraps to 1 and looks like a fill that fits.
  Machine m, ref;
  m.cpu_fill_stride(0x5000, 0x0010, 0xA5, 0x20001, 0x8000);
  ref.mem().write8(0x5000, 0x0010, 0xA5);
  ref.mem().write8(0x5000, 0x8010, 0xA5);
  EXPECT_EQ(0, std::memcmp(m.mem().data(), ref.mem().data(), kMemorySize));
  EXPECT_EQ(m.cpu_span(0x5000, 0x0010, 0xFFFFFFF8u), nullptr);
}

}  // namespace
}  // namespace kelter::platform
