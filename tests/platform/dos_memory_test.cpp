// DOS's memory blocks on a bare machine: the chain of arena headers at start,
// allocation with first fit, freeing, growing and shrinking, the errors of
// each (no room with the largest size in BX, an invalid block, a damaged
// chain), and the program's end giving its blocks back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos.hpp"
#include "platform/layout.hpp"
#include "platform/machine.hpp"

namespace kelter::platform {
namespace {

struct Header {
  uint16_t seg;
  char sig;
  uint16_t owner;
  uint16_t size;
  bool operator==(const Header&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Header& h) {
  return o << std::hex << h.seg << ":" << h.sig << "/" << h.owner << "/" << h.size;
}

class DosMemory : public ::testing::Test {
 protected:
  Regs dos(uint16_t ax, uint16_t bx = 0, uint16_t es = 0) {
    Regs r;
    r.ax = ax;
    r.bx = bx;
    r.es = es;
    m.interrupt(kIntDos, r);
    return r;
  }
  // The chain as the headers say, from the first on.
  std::vector<Header> chain() {
    std::vector<Header> out;
    uint32_t seg = kArenaStart;
    while (seg <= 0xFFFF && out.size() < 100) {
      const auto s = static_cast<uint16_t>(seg);
      Header h{s, static_cast<char>(m.mem().read8(s, 0)), m.mem().read16(s, 1),
               m.mem().read16(s, 3)};
      out.push_back(h);
      if (h.sig != 'M') break;
      seg += 1u + h.size;
    }
    return out;
  }

  Machine m;
};

TEST_F(DosMemory, ChainAtStartFromTheEnvironmentToTheTopOfMemory) {
  EXPECT_EQ(chain(), (std::vector<Header>{{0x07BF, 'M', 0x0800, 0x003F},
                                          {0x07FF, 'M', 0x0800, 0x7800},
                                          {0x8000, 'Z', 0x0000, 0x1FFF}}));
  EXPECT_EQ(m.mem().read16(kPspSeg, kPspTopOfMemory), 0x8000);
  EXPECT_EQ(m.mem().read16(kPspSeg, kPspEnvironment), kEnvSeg);
  // A new version's environment stays within its block.
  m.dos().program_path = std::string(200, 'X');
  dos_set_version(m, 5, 0);
  EXPECT_EQ(chain().size(), 3u);
}

TEST_F(DosMemory, AllocateFreeAndReuseFirstFit) {
  const Regs a = dos(0x4800, 0x10);
  ASSERT_FALSE(a.cf());
  EXPECT_EQ(a.ax, 0x8001);
  const Regs b = dos(0x4800, 0x20);
  EXPECT_EQ(b.ax, 0x8012);
  EXPECT_FALSE(dos(0x4900, 0, a.ax).cf());
  EXPECT_EQ(dos(0x4800, 0x08).ax, 0x8001);  // the first hole that fits
  EXPECT_EQ(dos(0x4800, 0x10).ax, 0x8033);  // too big for the rest of it
  const auto c = chain();
  ASSERT_EQ(c.size(), 7u);
  EXPECT_EQ(c[2], (Header{0x8000, 'M', 0x0800, 0x08}));
  EXPECT_EQ(c[3], (Header{0x8009, 'M', 0x0000, 0x07}));
  EXPECT_EQ(c.back().sig, 'Z');
}

TEST_F(DosMemory, NoRoomAnswersTheLargestBlock) {
  Regs r = dos(0x4800, 0xFFFF);
  EXPECT_TRUE(r.cf());
  EXPECT_EQ(r.ax, 0x0008);
  EXPECT_EQ(r.bx, 0x1FFF);
  EXPECT_FALSE(dos(0x4800, 0x1FFF).cf());  // exactly that much fits
  r = dos(0x4800, 1);
  EXPECT_EQ(r.ax, 0x0008);
  EXPECT_EQ(r.bx, 0);
}

TEST_F(DosMemory, ResizeGrowsIntoFreeMemoryAndShrinks) {
  const uint16_t a = dos(0x4800, 0x10).ax;
  const uint16_t b = dos(0x4800, 0x10).ax;
  dos(0x4900, 0, b);
  // a grows over the freed b and into the rest, joined as one.
  EXPECT_FALSE(dos(0x4A00, 0x100, a).cf());
  Regs r = dos(0x4A00, 0xFFFF, a);
  EXPECT_TRUE(r.cf());
  EXPECT_EQ(r.ax, 0x0008);
  EXPECT_EQ(r.bx, 0x1FFF);  // all of the memory after its header
  EXPECT_FALSE(dos(0x4A00, r.bx, a).cf());
  EXPECT_EQ(chain().back(), (Header{0x8000, 'Z', 0x0800, 0x1FFF}));
  // Shrunk, the rest is free again and can be had.
  EXPECT_FALSE(dos(0x4A00, 0x04, a).cf());
  EXPECT_EQ(chain().back(), (Header{0x8005, 'Z', 0x0000, 0x1FFA}));
  EXPECT_EQ(dos(0x4800, 0x1FFA).ax, 0x8006);
}

TEST_F(DosMemory, InvalidBlocksAndADamagedChain) {
  const uint16_t a = dos(0x4800, 0x10).ax;
  struct Case {
    uint16_t ax, es;
    uint16_t error;
  };
  for (const Case c : {Case{0x4900, 0x1234, 9}, Case{0x4A00, 0x1234, 9},
                       Case{0x4900, static_cast<uint16_t>(a + 1), 9}}) {
    const Regs r = dos(c.ax, 1, c.es);
    EXPECT_TRUE(r.cf());
    EXPECT_EQ(r.ax, c.error);
  }
  EXPECT_FALSE(dos(0x4900, 0, a).cf());
  EXPECT_EQ(dos(0x4900, 0, a).ax, 9);  // freed twice
  // A header overwritten by the program: every function answers 7.
  m.mem().write8(0x8000, 0, 'X');
  for (const uint16_t ax : {uint16_t{0x4800}, uint16_t{0x4900}, uint16_t{0x4A00}}) {
    const Regs r = dos(ax, 1, a);
    EXPECT_TRUE(r.cf());
    EXPECT_EQ(r.ax, 7);
  }
  // A size that runs past the end of the address space is damage too.
  m.mem().write8(0x8000, 0, 'M');
  m.mem().write16(0x8000, 3, 0xFFF0);
  EXPECT_EQ(dos(0x4800, 1).ax, 7);
}

TEST_F(DosMemory, ASmallerMemoryEndsTheChainSooner) {
  m.mem().write16(kBiosDataSeg, kBdaMemorySize, 576);
  dos_build_arena(m);
  EXPECT_EQ(chain().back(), (Header{0x8000, 'Z', 0x0000, 0x0FFF}));
  m.mem().write16(kBiosDataSeg, kBdaMemorySize, 256);  // below the program's stack
  dos_build_arena(m);
  EXPECT_EQ(chain().back(), (Header{0x07FF, 'Z', 0x0800, 0x7800}));
  EXPECT_EQ(dos(0x4800, 1).ax, 8);
}

TEST_F(DosMemory, TheProgramsEndGivesItsBlocksBack) {
  const uint16_t a = dos(0x4800, 0x10).ax;
  dos(0x4800, 0x10);
  m.set_vector(kIntCriticalError, FarPtr{0x1234, 0x5678});
  try {
    dos(0x4C2A);
    FAIL() << "4Ch returned";
  } catch (const ProgramEnd& e) {
    EXPECT_EQ(e.code, 0x2A);
    EXPECT_FALSE(e.ctrl_c);
  }
  EXPECT_EQ(dos(0x4D00).ax, 0x002A);
  EXPECT_EQ(m.vector(kIntCriticalError), m.dos().own_critical_handler);
  EXPECT_EQ(m.cpu().depth, 0);
  EXPECT_EQ(dos(0x4800, 0x1FFF).ax, a);  // all free again, joined
}

}  // namespace
}  // namespace kelter::platform
