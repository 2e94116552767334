// The BIOS video services with BIOS data area words a program may have set
// to anything: column words, page lengths, rows, cursors, pages and modes of
// any size. Each call returns, and writes nothing outside the text memory of
// its mode (and the cursor words of the BIOS data area).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ends_in_time.hpp"
#include "platform/layout.hpp"
#include "platform/machine.hpp"
#include "platform/mouse_driver.hpp"

namespace kelter::platform {
namespace {

using kelter::testing::expect_ends_in_time;

// Every byte outside [seg:0000, seg:8000), the BIOS data area and the top of
// the stack (where the interrupt's frame goes) that differs between two
// images of the memory.
std::vector<uint32_t> changed_outside(const std::vector<uint8_t>& before, const Memory& after,
                                      uint16_t seg) {
  std::vector<uint32_t> out;
  const uint32_t text = linear(seg, 0);
  const uint32_t bda = linear(kBiosDataSeg, 0);
  for (uint32_t a = 0; a < kMemorySize; ++a) {
    const bool in_text = a >= text && a < text + kTextMemorySize;
    const bool in_bda = a >= bda && a < bda + 0x100;
    const bool in_stack = a >= linear(kStackSeg, 0xFF00) && a <= linear(kStackSeg, 0xFFFF);
    if (!in_text && !in_bda && !in_stack && before[a] != after.data()[a]) out.push_back(a);
  }
  return out;
}

std::vector<uint8_t> image(const Memory& m) {
  return std::vector<uint8_t>(m.data(), m.data() + kMemorySize);
}

Regs video(Machine& m, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
  Regs r;
  r.ax = ax;
  r.bx = bx;
  r.cx = cx;
  r.dx = dx;
  m.interrupt(kIntVideo, r);
  return r;
}

TEST(VideoBounds, EveryCallEndsAndStaysInTheTextMemory) {
  const struct {
    const char* name;
    Adapter adapter;
    uint8_t mode;  // BIOS byte 0040:0049 as the program left it
    uint16_t columns, page_length;
    uint8_t rows, page;
    uint16_t cursor;      // row << 8 | column of the page
    uint16_t ax, bx, cx;  // the call
  } cases[] = {
      // The teletype's scroll with a column word its counter could not reach.
      {"scroll, 800h columns", Adapter::Vga, 3, 0x0800, 0x1000, 24, 0, 0x1800, 0x0E0A, 0, 0},
      {"scroll, 556h columns", Adapter::Cga, 3, 0x0556, 0x1000, 24, 0, 0x1800, 0x0E0A, 0, 0},
      {"scroll, FFFFh columns", Adapter::Mda, 7, 0xFFFF, 0x1000, 24, 0, 0x1800, 0x0E0A, 0, 0},
      {"character at the end of a FFFFh row", Adapter::Vga, 3, 0xFFFF, 0x1000, 24, 0, 0x18FF,
       0x0E41, 0, 0},
      {"no columns", Adapter::Vga, 3, 0, 0x1000, 24, 0, 0x1800, 0x0E41, 0, 0},
      {"page 7 of FFFFh bytes", Adapter::Vga, 3, 80, 0xFFFF, 24, 7, 0x1800, 0x0E0A, 0, 0},
      {"page 7 of an odd length", Adapter::Vga, 3, 80, 0x0FFF, 24, 7, 0x1800, 0x0E0A, 0, 0},
      {"256 rows", Adapter::Vga, 3, 80, 0x1000, 0xFF, 0, 0xFF00, 0x0E0A, 0, 0},
      {"cursor past the last row", Adapter::Ega, 3, 80, 0x1000, 24, 0, 0xFFFF, 0x0E41, 0, 0},
      {"not a mode", Adapter::Vga, 0xFF, 0x0800, 0x1000, 24, 0, 0x1800, 0x0E0A, 0, 0},
      // Write character and attribute: the count runs to the end of the memory.
      {"09h FFFFh times, page 7", Adapter::Vga, 3, 80, 0x1000, 24, 7, 0x184F, 0x0941, 0x0770,
       0xFFFF},
      {"09h, odd page start", Adapter::Vga, 3, 80, 0x0FFF, 24, 7, 0x184F, 0x0941, 0x0770, 0xFFFF},
      {"09h, mode 7, FFFFh columns", Adapter::VgaMono, 7, 0xFFFF, 0xFFFF, 24, 3, 0xFFFF, 0x0941,
       0x0370, 0xFFFF},
      {"0Ah FFFFh times", Adapter::Vga, 3, 0x0800, 0x1000, 24, 0, 0x0000, 0x0A41, 0, 0xFFFF},
      {"08h past the memory", Adapter::Vga, 3, 0xFFFF, 0xFFFF, 24, 7, 0xFFFF, 0x0800, 0x0700, 0},
      // Write string: FFFFh characters from 0000:0000 on, with the wraps and
      // scrolls they bring, on pages whose cells lie past the memory.
      {"13h FFFFh characters, FFFFh columns", Adapter::Vga, 3, 0xFFFF, 0x1000, 24, 0, 0x1800,
       0x1301, 0x0070, 0xFFFF},
      {"13h pairs on page 7 of FFFFh bytes", Adapter::Vga, 3, 80, 0xFFFF, 49, 7, 0x3100, 0x1303,
       0x0070, 0xFFFF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Machine m;
    m.set_adapter(c.adapter);
    Memory& mem = m.mem();
    mem.write8(kBiosDataSeg, kBdaVideoMode, c.mode);
    mem.write16(kBiosDataSeg, kBdaColumns, c.columns);
    mem.write16(kBiosDataSeg, kBdaPageLength, c.page_length);
    mem.write8(kBiosDataSeg, kBdaRows, c.rows);
    mem.write8(kBiosDataSeg, kBdaActivePage, c.page);
    mem.write16(kBiosDataSeg, static_cast<uint16_t>(kBdaCursorPos + 2 * c.page), c.cursor);
    // Something to notice beyond the text memory of both kinds of card.
    std::memset(mem.writable(linear(0xC000, 0), 0x8000), 0x5A, 0x8000);
    std::memset(mem.writable(linear(kMonoTextSeg, 0x8000), 0x8000), 0xA5, 0x8000);
    const uint16_t seg = c.mode == 7 ? kMonoTextSeg : kColourTextSeg;
    const std::vector<uint8_t> before = image(mem);
    Regs r;
    expect_ends_in_time(c.name, [&] { r = video(m, c.ax, word(c.page, lo(c.bx)), c.cx); });
    EXPECT_EQ(changed_outside(before, mem, seg), std::vector<uint32_t>{});
    if (c.ax == 0x0800) {
      EXPECT_EQ(r.ax, 0xFFFF);  // a cell that is not there floats high
    }
  }
}

TEST(VideoBounds, TeletypeScrollsAtTheRowsTheBiosKeeps) {
  // An EGA or later BIOS scrolls at the row in 0040:0084; the earlier cards'
  // BIOSes at row 24. The last row opens blank, its attributes kept.
  const struct {
    Adapter adapter;
    uint8_t rows;
    uint16_t cursor_after;  // after a line feed on row 24
  } cases[] = {
      {Adapter::Cga, 42, 0x1800},
      {Adapter::Ega, 42, 0x1900},
      {Adapter::Vga, 24, 0x1800},
      {Adapter::Vga, 49, 0x1900},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rows);
    Machine m;
    m.set_adapter(c.adapter);
    Memory& mem = m.mem();
    mem.write8(kBiosDataSeg, kBdaRows, c.rows);
    mem.write16(kColourTextSeg, 80 * 2, 0x1E31);    // '1' on row 1
    mem.write16(kColourTextSeg, 24 * 160, 0x4F32);  // '2' on row 24
    video(m, 0x0200, 0, 0, 0x1800);
    video(m, 0x0E0A);
    EXPECT_EQ(mem.read16(kBiosDataSeg, kBdaCursorPos), c.cursor_after);
    const bool scrolled = c.cursor_after == 0x1800;
    EXPECT_EQ(mem.read16(kColourTextSeg, 0), scrolled ? 0x1E31 : 0x0720);
    EXPECT_EQ(mem.read16(kColourTextSeg, 23 * 160), scrolled ? 0x4F32 : 0x0720);
    EXPECT_EQ(mem.read16(kColourTextSeg, 24 * 160), scrolled ? 0x4F20 : 0x4F32);
  }
}

TEST(VideoBounds, TheMousePointerIsNotDrawnPastTheTextMemory) {
  Machine m;
  Memory& mem = m.mem();
  mem.write16(kBiosDataSeg, kBdaColumns, 0xFFFF);
  std::memset(mem.writable(linear(0xC000, 0), 0x8000), 0x5A, 0x8000);
  const std::vector<uint8_t> before = image(mem);
  Regs r;
  r.ax = 0x0001;  // show the pointer
  m.interrupt(kIntMouse, r);
  mouse_move(m, kMouseScreenWidth - 1, kMouseScreenHeight - 1);
  mouse_move(m, 0, 0);
  mouse_move(m, 320, 100);
  EXPECT_EQ(changed_outside(before, mem, kColourTextSeg), std::vector<uint32_t>{});
  r.ax = 0x0002;  // hide it: the cells it covered come back
  m.interrupt(kIntMouse, r);
  EXPECT_EQ(0, std::memcmp(mem.data() + linear(kColourTextSeg, 0),
                           before.data() + linear(kColourTextSeg, 0), kTextMemorySize));
}

}  // namespace
}  // namespace kelter::platform
