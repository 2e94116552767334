// The emulated display cards: what each answers to the BIOS video services
// and at the CRT controller and status ports, its BIOS bytes, video modes and
// display pages.
#include <gtest/gtest.h>

#include "platform/layout.hpp"
#include "platform/machine.hpp"

namespace kelter::platform {
namespace {

Regs video(Machine& m, uint16_t ax, uint16_t bx = 0) {
  Regs r;
  r.ax = ax;
  r.bx = bx;
  m.interrupt(kIntVideo, r);
  return r;
}

// Writes v to register 0Fh (cursor location low) at an index port and reads it back.
uint8_t write_and_read_cursor_low(Machine& m, uint16_t index_port, uint8_t v) {
  m.out8(index_port, 0x0F);
  m.out8(static_cast<uint16_t>(index_port + 1), v);
  return m.in8(static_cast<uint16_t>(index_port + 1));
}

TEST(Video, EachCardAnswersAsItsBiosAndPortsDo) {
  const struct {
    Adapter adapter;
    uint8_t mode;  // default mode at power-on
    bool mono_crtc, colour_crtc;
    uint16_t combination;  // AX=1A00h: AL, BL after the call (AL 00h: not supported)
    uint16_t ega_bx;       // AH=12h BL=10h: BX after the call (0010h: not an EGA BIOS)
    uint8_t ega_cl;
    uint8_t ega_info;      // 0040:0087
    uint16_t equip_video;  // equipment word bits 4-5
  } cases[] = {
      {Adapter::None, 3, false, false, 0x0000, 0x0010, 0x00, 0x00, 0x20},
      {Adapter::Mda, 7, true, false, 0x0000, 0x0010, 0x00, 0x00, 0x30},
      {Adapter::Hercules, 7, true, false, 0x0000, 0x0010, 0x00, 0x00, 0x30},
      {Adapter::Cga, 3, false, true, 0x0000, 0x0010, 0x00, 0x00, 0x20},
      {Adapter::Ega, 3, false, true, 0x0000, 0x0003, 0x09, 0x60, 0x20},
      {Adapter::EgaMono, 7, true, false, 0x0000, 0x0103, 0x0B, 0x62, 0x30},
      {Adapter::Mcga, 3, false, true, 0x1A0C, 0x0010, 0x00, 0x00, 0x20},
      {Adapter::Vga, 3, false, true, 0x1A08, 0x0003, 0x09, 0x60, 0x20},
      {Adapter::VgaMono, 7, true, false, 0x1A07, 0x0103, 0x0B, 0x62, 0x30},
  };
  Machine m;
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.adapter));
    m.set_adapter(c.adapter);
    EXPECT_EQ(m.mem().read8(kBiosDataSeg, kBdaVideoMode), c.mode);
    EXPECT_EQ(video(m, 0x0F00).al(), c.mode);
    const Regs dcc = video(m, 0x1A00);
    EXPECT_EQ(dcc.al(), hi(c.combination));
    EXPECT_EQ(dcc.bl(), c.combination == 0 ? 0 : lo(c.combination));
    const Regs ega = video(m, 0x1200, 0x0010);
    EXPECT_EQ(ega.bx, c.ega_bx);
    EXPECT_EQ(ega.cl(), c.ega_cl);
    EXPECT_EQ(m.mem().read8(kBiosDataSeg, kBdaEgaInfo), c.ega_info);
    EXPECT_EQ(m.mem().read16(kBiosDataSeg, kBdaEquipment) & 0x30, c.equip_video);
    EXPECT_EQ(m.mem().read16(kBiosDataSeg, kBdaCrtcBase),
              c.mode == 7 ? kPortMonoCrtcIndex : kPortColourCrtcIndex);
    // A controller keeps what is written to its cursor location low register;
    // where there is none, the bus floats high.
    EXPECT_EQ(write_and_read_cursor_low(m, kPortMonoCrtcIndex, 0x50), c.mono_crtc ? 0x50 : 0xFF);
    EXPECT_EQ(write_and_read_cursor_low(m, kPortColourCrtcIndex, 0x50),
              c.colour_crtc ? 0x50 : 0xFF);
    EXPECT_EQ(m.in8(kPortMonoStatus) == 0xFF, !c.mono_crtc);
    EXPECT_EQ(m.in8(kPortColourStatus) == 0xFF, !c.colour_crtc);
  }
}

TEST(Video, ResetGivesTheVgaInColourModeThreeWithBlankTextMemory) {
  Machine m;
  m.set_adapter(Adapter::Hercules);
  m.mem().write16(kColourTextSeg, 0x10, 0x1F41);
  m.reset();
  EXPECT_EQ(m.adapter(), Adapter::Vga);
  EXPECT_EQ(video(m, 0x0F00).al(), 3);
  EXPECT_EQ(video(m, 0x1A00).bl(), 0x08);
  EXPECT_FALSE(m.dev().mono_crtc.present);
  EXPECT_TRUE(m.dev().colour_crtc.present);
  for (uint32_t off = 0; off < kTextMemorySize; off += 2) {
    ASSERT_EQ(m.mem().read16(kMonoTextSeg, static_cast<uint16_t>(off)), 0x0720) << off;
    ASSERT_EQ(m.mem().read16(kColourTextSeg, static_cast<uint16_t>(off)), 0x0720) << off;
  }
}

TEST(Video, ControllerRegistersReadBackAsOnEachKindOfCard) {
  Machine m;
  const struct {
    Adapter adapter;
    uint16_t port;
    uint8_t index_read;   // the index register read back after selecting 0Eh
    uint8_t start_high;   // register 0Ch after writing FFh
    uint8_t cursor_high;  // register 0Eh after writing FFh
    uint8_t horizontal;   // register 00h after writing 61h
  } cases[] = {
      {Adapter::Mda, kPortMonoCrtcIndex, 0xFF, 0x00, 0x3F, 0x00},
      {Adapter::Cga, kPortColourCrtcIndex, 0xFF, 0x00, 0x3F, 0x00},
      {Adapter::Ega, kPortColourCrtcIndex, 0xFF, 0xFF, 0xFF, 0x00},
      {Adapter::Vga, kPortColourCrtcIndex, 0x0E, 0xFF, 0xFF, 0x61},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.adapter));
    m.set_adapter(c.adapter);
    const auto data = static_cast<uint16_t>(c.port + 1);
    auto write_read = [&](uint8_t index, uint8_t v) {
      m.out8(c.port, index);
      m.out8(data, v);
      return m.in8(data);
    };
    EXPECT_EQ(write_read(0x0C, 0xFF), c.start_high);
    EXPECT_EQ(write_read(0x00, 0x61), c.horizontal);
    EXPECT_EQ(write_read(0x0E, 0xFF), c.cursor_high);
    EXPECT_EQ(m.in8(c.port), c.index_read);
    EXPECT_EQ(write_read(0x1F, 0x12), 0xFF);  // no such register
  }
}

TEST(Video, TheBiosKeepsTheCursorLocationRegistersCurrent) {
  Machine m;
  Regs r;
  r.ax = 0x0200;  // set cursor position: row 2, column 5 of page 0
  r.dx = 0x0205;
  m.interrupt(kIntVideo, r);
  m.out8(kPortColourCrtcIndex, 0x0F);
  EXPECT_EQ(m.in8(kPortColourCrtcData), 2 * 80 + 5);
  m.out8(kPortColourCrtcIndex, 0x0E);
  EXPECT_EQ(m.in8(kPortColourCrtcData), 0);
}

TEST(Video, HerculesStatusBitSevenMovesAndAnMdaOneStays) {
  Machine m;
  for (Adapter a : {Adapter::Hercules, Adapter::Mda}) {
    m.set_adapter(a);
    const uint8_t first = m.in8(kPortMonoStatus);
    bool bit7_changed = false, retrace_changed = false;
    for (int n = 0; n < 0x8000; ++n) {
      const uint8_t s = m.in8(kPortMonoStatus);
      bit7_changed |= ((s ^ first) & 0x80) != 0;
      retrace_changed |= ((s ^ first) & 0x01) != 0;
    }
    EXPECT_EQ(bit7_changed, a == Adapter::Hercules);
    EXPECT_TRUE(retrace_changed);
  }
}

TEST(Video, ModesEachCardLacksAreIgnored) {
  const struct {
    Adapter adapter;
    uint8_t mode;
    bool available;
  } cases[] = {
      {Adapter::Mda, 3, false},     {Adapter::Mda, 7, true},   {Adapter::Hercules, 1, false},
      {Adapter::Cga, 7, false},     {Adapter::Cga, 4, true},   {Adapter::Ega, 7, false},
      {Adapter::EgaMono, 3, false}, {Adapter::Mcga, 7, false}, {Adapter::Vga, 7, true},
      {Adapter::VgaMono, 3, true},  {Adapter::None, 7, true},  {Adapter::Vga, 0x13, false},
  };
  Machine m;
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.adapter));
    m.set_adapter(c.adapter);
    const uint8_t before = m.mem().read8(kBiosDataSeg, kBdaVideoMode);
    video(m, c.mode);  // AH = 00h: set video mode
    EXPECT_EQ(m.mem().read8(kBiosDataSeg, kBdaVideoMode), c.available ? c.mode : before)
        << int{c.mode};
    EXPECT_EQ(m.set_video_mode(c.mode), c.available);
  }
}

TEST(Video, VgaMovesItsControllerWithTheModeAndKeepsMemoryOnRequest) {
  Machine m;
  m.mem().write16(kMonoTextSeg, 0, 0x1F41);
  video(m, 0x0007);
  EXPECT_TRUE(m.dev().mono_crtc.present);
  EXPECT_FALSE(m.dev().colour_crtc.present);
  EXPECT_EQ(m.mem().read16(kMonoTextSeg, 0), 0x0720);  // cleared by the mode set
  EXPECT_EQ(m.mem().read8(kBiosDataSeg, kBdaEgaInfo) & 0x80, 0);
  EXPECT_EQ(video(m, 0x1200, 0x0010).bh(), 1);  // working at 3Bxh now
  m.mem().write16(kColourTextSeg, 0, 0x1F41);
  video(m, 0x0083);  // mode 3, bit 7: keep video memory
  EXPECT_TRUE(m.dev().colour_crtc.present);
  EXPECT_EQ(m.mem().read16(kColourTextSeg, 0), 0x1F41);
  EXPECT_EQ(m.mem().read8(kBiosDataSeg, kBdaEgaInfo) & 0x80, 0x80);
}

TEST(Video, DisplayPagesPerCardAndMode) {
  const struct {
    Adapter adapter;
    uint8_t mode;
    uint8_t pages;
    uint16_t page_length;
  } cases[] = {
      {Adapter::Mda, 7, 1, 0x1000}, {Adapter::Cga, 3, 4, 0x1000}, {Adapter::Cga, 1, 8, 0x0800},
      {Adapter::Cga, 4, 1, 0x4000}, {Adapter::Ega, 3, 8, 0x1000}, {Adapter::Vga, 7, 8, 0x1000},
  };
  Machine m;
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.adapter));
    m.set_adapter(c.adapter);
    ASSERT_TRUE(m.set_video_mode(c.mode));
    EXPECT_EQ(m.mem().read16(kBiosDataSeg, kBdaPageLength), c.page_length);
    const uint8_t last = static_cast<uint8_t>(c.pages - 1);
    video(m, static_cast<uint16_t>(0x0500 | last));  // select display page
    EXPECT_EQ(m.mem().read8(kBiosDataSeg, kBdaActivePage), last);
    EXPECT_EQ(m.mem().read16(kBiosDataSeg, kBdaPageStart), last * c.page_length);
    video(m, static_cast<uint16_t>(0x0500 | c.pages));  // one page too far: ignored
    EXPECT_EQ(m.mem().read8(kBiosDataSeg, kBdaActivePage), last);
    EXPECT_EQ(video(m, 0x0F00).bh(), last);
  }
}

}  // namespace
}  // namespace kelter::platform
