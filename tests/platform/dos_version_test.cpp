// DOS's version services for each version a machine can boot with (30h, the
// true version 3306h and the other subfunctions of 33h), and what DOS answers
// for a function or subfunction it does not provide.
#include <gtest/gtest.h>

#include "platform/dos.hpp"
#include "platform/layout.hpp"
#include "platform/machine.hpp"

namespace kelter::platform {
namespace {

Regs dos(Machine& m, uint16_t ax, uint16_t dx = 0) {
  Regs r;
  r.ax = ax;
  r.bx = 0x5A5A;
  r.cx = 0xA5A5;
  r.dx = dx;
  m.interrupt(kIntDos, r);
  return r;
}

TEST(DosVersion, VersionAndTrueVersionForEachBootedVersion) {
  struct Case {
    uint8_t major, minor;
  };
  const Case cases[] = {{2, 11}, {3, 30}, {4, 1}, {5, 0}, {6, 22}, {7, 10}, {99, 99}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor));
    Machine m;
    dos_set_version(m, c.major, c.minor);
    Regs r = dos(m, 0x3000);
    EXPECT_EQ(r.ax, word(c.minor, c.major));
    EXPECT_EQ(r.bx, 0xFF00);  // OEM Microsoft, serial number 0 in BL:CX
    EXPECT_EQ(r.cx, 0x0000);
    // AL = 01h asks for the version flags in BH from 5.0 on.
    r = dos(m, 0x3001);
    EXPECT_EQ(r.ax, word(c.minor, c.major));
    EXPECT_EQ(r.bh(), c.major >= 5 ? 0x00 : 0xFF);
    r = dos(m, 0x3306);
    if (c.major >= 5) {
      EXPECT_FALSE(r.cf());
      EXPECT_EQ(r.bx, word(c.minor, c.major));
      EXPECT_EQ(r.dx, 0x0000);
    } else {
      EXPECT_TRUE(r.cf());
      EXPECT_EQ(r.ax, 0x0001);
      EXPECT_EQ(r.bx, 0x5A5A);
    }
    // The boot drive from 4.0 on: C.
    r = dos(m, 0x3305);
    EXPECT_EQ(r.cf(), c.major < 4);
    EXPECT_EQ(r.ax, c.major < 4 ? 0x0001 : 0x3305);
    if (c.major >= 4) {
      EXPECT_EQ(r.dl(), 3);
    }
  }
}

TEST(DosVersion, CtrlBreakCheckingIsKept) {
  Machine m;
  EXPECT_EQ(dos(m, 0x3300, 0x00FF).dl(), 0);
  EXPECT_FALSE(dos(m, 0x3301, 0x0001).cf());
  EXPECT_EQ(dos(m, 0x3300).dl(), 1);
  dos(m, 0x3301, 0x0000);
  EXPECT_EQ(dos(m, 0x3300, 0x00FF).dl(), 0);
}

TEST(DosUnknown, UnknownFunctionsAnswerAlZeroAndUnknownSubfunctionsAnError) {
  Machine m;
  for (uint16_t ax : {uint16_t{0x7755}, uint16_t{0xFF55}, uint16_t{0x6455}}) {
    const Regs r = dos(m, ax);
    EXPECT_EQ(r.ax, ax & 0xFF00) << ax;
    EXPECT_EQ(r.bx, 0x5A5A);
    EXPECT_EQ(r.cx, 0xA5A5);
  }
  for (uint16_t ax : {uint16_t{0x3302}, uint16_t{0x3307}, uint16_t{0x33FF}}) {
    const Regs r = dos(m, ax);
    EXPECT_TRUE(r.cf()) << ax;
    EXPECT_EQ(r.ax, 0x0001);
  }
  // 62h came with 3.0: before, it is unknown.
  dos_set_version(m, 2, 11);
  EXPECT_EQ(dos(m, 0x6255).ax, 0x6200);
}

}  // namespace
}  // namespace kelter::platform
