// Far addressing of the 1 MiB address space.
#include "platform/memory.hpp"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace kelter::platform
