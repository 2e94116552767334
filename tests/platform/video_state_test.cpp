// BIOS video state on each card: the cursor shape and the VGA's cursor
// emulation, the BIOS data area after a mode set, the alternate select
// functions (12h), the palette and the blink/intensity switch (10h), font
// information (11h AL=30h) and the state table (1Bh).
#include <gtest/gtest.h>

#include "platform/layout.hpp"
#include "platform/machine.hpp"
#include "platform/monitor.hpp"

namespace kelter::platform {
namespace {

Regs video(Machine& m, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
  Regs r;
  r.ax = ax;
  r.bx = bx;
  r.cx = cx;
  r.dx = dx;
  r.es = 0x2000;
  m.interrupt(kIntVideo, r);
  return r;
}

uint16_t cursor_lines(const Machine& m) {
  const Crtc& c = m.dev().colour_crtc.present ? m.dev().colour_crtc : m.dev().mono_crtc;
  return word(c.reg[0x0A], c.reg[0x0B]);
}

TEST(VideoCursorShape, TheVgaEmulatesCgaLinesAndTheOtherCardsTakeThemAsGiven) {
  const struct {
    const char* name;
    Adapter adapter;
    bool emulation_off;  // 12h BL=34h AL=1 first
    uint16_t cx, lines;  // the shape asked, the controller's start and end lines
  } cases[] = {
      {"VGA underline", Adapter::Vga, false, 0x0607, 0x0D0E},
      {"VGA full block", Adapter::Vga, false, 0x0007, 0x000E},
      {"VGA upper half", Adapter::Vga, false, 0x0003, 0x0006},
      {"VGA hidden", Adapter::Vga, false, 0x2000, 0x2000},
      {"VGA lines past 7", Adapter::Vga, false, 0x0B0C, 0x0B0C},
      {"VGA emulation off", Adapter::Vga, true, 0x0607, 0x0607},
      {"EGA", Adapter::Ega, false, 0x0607, 0x0607},
      {"CGA", Adapter::Cga, false, 0x0607, 0x0607},
      {"MDA", Adapter::Mda, false, 0x0B0C, 0x0B0C},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Machine m;
    m.set_adapter(c.adapter);
    if (c.emulation_off) {
      EXPECT_EQ(video(m, 0x1201, 0x0034).al(), 0x12);
      EXPECT_EQ(m.mem().read8(kBiosDataSeg, kBdaEgaInfo) & 1, 1);
    }
    video(m, 0x0100, 0, c.cx);
    EXPECT_EQ(cursor_lines(m), c.lines);
    EXPECT_EQ(m.mem().read16(kBiosDataSeg, kBdaCursorType), c.cx);  // the BIOS keeps it as given
    EXPECT_EQ(video(m, 0x0300).cx, c.cx);
  }
  Machine m;
  EXPECT_EQ(cursor_lines(m), 0x0D0E);              // mode 3 on the VGA at power-on
  EXPECT_EQ(video(m, 0x1200, 0x0034).al(), 0x12);  // emulation back on
  EXPECT_EQ(m.mem().read8(kBiosDataSeg, kBdaEgaInfo) & 1, 0);
}

TEST(VideoModeSet, BiosDataAreaPerCard) {
  const struct {
    Adapter adapter;
    uint8_t mode;
    uint8_t palette;     // 0040:0066
    uint16_t height;     // 0040:0085
    uint8_t switches;    // 0040:0088
    uint8_t vga_flags;   // 0040:0089
    uint8_t mode_query;  // AL of 0Fh after setting mode | 80h
  } cases[] = {
      {Adapter::Vga, 3, 0x30, 16, 0x09, 0x11, 0x83},
      {Adapter::VgaMono, 7, 0x30, 16, 0x0B, 0x15, 0x87},
      {Adapter::Vga, 4, 0x30, 8, 0x09, 0x11, 0x84},
      {Adapter::Ega, 3, 0x30, 14, 0x09, 0x00, 0x83},
      {Adapter::Ega, 6, 0x3F, 8, 0x09, 0x00, 0x86},
      {Adapter::Mcga, 3, 0x30, 16, 0x00, 0x00, 0x03},
      {Adapter::Cga, 3, 0x30, 0, 0x00, 0x00, 0x03},
      {Adapter::Mda, 7, 0x30, 0, 0x00, 0x00, 0x07},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.adapter) * 100 + c.mode);
    Machine m;
    m.set_adapter(c.adapter);
    m.mem().write16(kBiosDataSeg, kBdaCharHeight, 0);
    video(m, c.mode);
    const Memory& mem = m.mem();
    EXPECT_EQ(mem.read8(kBiosDataSeg, kBdaCrtPalette), c.palette);
    EXPECT_EQ(mem.read8(kBiosDataSeg, kBdaRows), 24);
    EXPECT_EQ(mem.read16(kBiosDataSeg, kBdaCharHeight), c.height);
    EXPECT_EQ(mem.read8(kBiosDataSeg, kBdaEgaSwitches), c.switches);
    EXPECT_EQ(mem.read8(kBiosDataSeg, kBdaVgaFlags), c.vga_flags);
    EXPECT_EQ(video(m, 0x0F00).al(), c.mode);
    video(m, static_cast<uint16_t>(0x80 | c.mode));
    EXPECT_EQ(video(m, 0x0F00).al(), c.mode_query);
    EXPECT_EQ(mem.read8(kBiosDataSeg, kBdaVideoMode), c.mode);
  }
}

TEST(VideoAlternateSelect, VgaFunctionsAnswerTwelveHexAndOthersLeaveTheRegisters) {
  const struct {
    const char* name;
    Adapter adapter;
    uint8_t bl, al;
    bool done;  // AL=12h afterwards
  } cases[] = {
      {"scan lines 350", Adapter::Vga, 0x30, 1, true},
      {"scan lines: no such count", Adapter::Vga, 0x30, 3, false},
      {"palette loading off", Adapter::Vga, 0x31, 1, true},
      {"video addressing off", Adapter::Vga, 0x32, 1, true},
      {"summing on", Adapter::Vga, 0x33, 0, true},
      {"summing: no such choice", Adapter::Vga, 0x33, 2, false},
      {"cursor emulation off", Adapter::Vga, 0x34, 1, true},
      {"display switch", Adapter::Vga, 0x35, 0, true},
      {"display switch: no such choice", Adapter::Vga, 0x35, 4, false},
      {"refresh off", Adapter::Vga, 0x36, 1, true},
      {"unknown", Adapter::Vga, 0x37, 0, false},
      {"EGA has no 30h", Adapter::Ega, 0x30, 1, false},
      {"MCGA palette loading", Adapter::Mcga, 0x31, 0, true},
      {"MCGA has no cursor emulation", Adapter::Mcga, 0x34, 1, false},
      {"CGA has no 12h", Adapter::Cga, 0x10, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Machine m;
    m.set_adapter(c.adapter);
    const Regs r = video(m, static_cast<uint16_t>(0x1200 | c.al), c.bl, 0x1234, 0x5678);
    EXPECT_EQ(r.ax, c.done ? 0x1212 : 0x1200 | c.al);
    EXPECT_EQ(r.bx, c.bl);
    EXPECT_EQ(r.cx, 0x1234);
  }
  // What they set.
  Machine m;
  video(m, 0x1201, 0x0030);  // 350 lines for the next text mode
  video(m, 0x0003);
  EXPECT_EQ(m.mem().read16(kBiosDataSeg, kBdaCharHeight), 14);
  EXPECT_EQ(m.mem().read8(kBiosDataSeg, kBdaVgaFlags) & 0x90, 0x00);
  video(m, 0x1200, 0x0030);  // 200 lines
  video(m, 0x0003);
  EXPECT_EQ(m.mem().read16(kBiosDataSeg, kBdaCharHeight), 8);
  video(m, 0x1200, 0x0033);
  EXPECT_EQ(m.mem().read8(kBiosDataSeg, kBdaVgaFlags) & 0x02, 0x02);
  video(m, 0x1000, 0x3F01);  // palette register 1 to 3Fh
  video(m, 0x1201, 0x0031);  // palette loading off: a mode set keeps it
  video(m, 0x0003);
  EXPECT_EQ(video(m, 0x1007, 0x0001).bh(), 0x3F);
  video(m, 0x1200, 0x0031);
  video(m, 0x0003);
  EXPECT_EQ(video(m, 0x1007, 0x0001).bh(), 0x01);
  // Refresh off shows a black screen until it is on again or a mode is set.
  m.mem().write16(kColourTextSeg, 0, 0x1F41);
  video(m, 0x1201, 0x0036);
  EXPECT_EQ(capture_screen(m).at(0, 0), (Cell{' ', 0x00}));
  EXPECT_FALSE(capture_screen(m).cursor_shown);
  video(m, 0x1200, 0x0036);
  EXPECT_EQ(capture_screen(m).at(0, 0), (Cell{'A', 0x1F}));
  video(m, 0x1201, 0x0036);
  video(m, 0x0003);
  EXPECT_TRUE(capture_screen(m).cursor_shown);
}

TEST(VideoPalette, TheBlinkSwitchReachesTheScreenOnEveryCard) {
  const struct {
    Adapter adapter;
    bool has_switch;
  } cases[] = {
      {Adapter::Vga, true},
      {Adapter::Ega, true},
      {Adapter::Mcga, true},
      {Adapter::Cga, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.adapter));
    Machine m;
    m.set_adapter(c.adapter);
    EXPECT_TRUE(capture_screen(m).blink);
    const Regs r = video(m, 0x1003, 0x0000);
    EXPECT_EQ(r.ax, 0x1003);
    EXPECT_EQ(capture_screen(m).blink, !c.has_switch);
    EXPECT_EQ(m.mem().read8(kBiosDataSeg, kBdaCrtModeReg) & 0x20, c.has_switch ? 0 : 0x20);
    video(m, 0x1003, 0x0002);  // no such setting
    EXPECT_EQ(capture_screen(m).blink, !c.has_switch);
    video(m, 0x1003, 0x0001);
    EXPECT_TRUE(capture_screen(m).blink);
    video(m, 0x1003, 0x0000);
    video(m, 0x0003);  // a mode set blinks again
    EXPECT_TRUE(capture_screen(m).blink);
  }
  // A CGA program switches blinking off through the mode-control register.
  Machine m;
  m.set_adapter(Adapter::Cga);
  m.mem().write8(kBiosDataSeg, kBdaCrtModeReg, 0x09);
  EXPECT_FALSE(capture_screen(m).blink);
}

TEST(VideoPalette, RegistersAndColourTablesReadBackWhereTheCardHasThem) {
  Machine m;
  Memory& mem = m.mem();
  video(m, 0x1000, 0x2A05);  // register 5 to 2Ah
  video(m, 0x1001, 0x0900);  // border 09h
  EXPECT_EQ(video(m, 0x1007, 0x0005).bh(), 0x2A);
  EXPECT_EQ(video(m, 0x1008).bh(), 0x09);
  video(m, 0x1009, 0, 0, 0x0100);  // all 17 to 2000:0100
  EXPECT_EQ(mem.read8(0x2000, 0x0105), 0x2A);
  EXPECT_EQ(mem.read8(0x2000, 0x0106), 0x14);  // brown
  EXPECT_EQ(mem.read8(0x2000, 0x0110), 0x09);
  EXPECT_EQ(mem.read8(0x2000, 0x0111), 0x00);  // nothing past the 17 bytes
  for (uint16_t i = 0; i < 17; ++i) mem.write8(0x2000, static_cast<uint16_t>(0x200 + i), 0x30);
  video(m, 0x1002, 0, 0, 0x0200);
  EXPECT_EQ(video(m, 0x1007, 0x000F).bh(), 0x30);
  EXPECT_EQ(video(m, 0x1008).bh(), 0x30);

  // Colour registers: one, then a block that would run past register FFh.
  EXPECT_EQ(video(m, 0x1015, 0x0007).dx >> 8, 0x2A);  // EGA colour 7: light grey
  video(m, 0x1010, 0x0010, 0x2233, 0x1100);
  const Regs one = video(m, 0x1015, 0x0010);
  EXPECT_EQ(one.dh(), 0x11);
  EXPECT_EQ(one.cx, 0x2233);
  for (uint16_t i = 0; i < 16; ++i) mem.write8(0x2000, static_cast<uint16_t>(0x300 + i), 0x3F);
  mem.write8(0x2000, 0x0406, 0x77);
  video(m, 0x1012, 0x00FE, 5, 0x0300);  // only FEh and FFh exist
  video(m, 0x1017, 0x00FE, 5, 0x0400);
  EXPECT_EQ(mem.read8(0x2000, 0x0405), 0x3F);
  EXPECT_EQ(mem.read8(0x2000, 0x0406), 0x77);

  // The EGA cannot read its registers back; the CGA has neither.
  m.set_adapter(Adapter::Ega);
  EXPECT_EQ(video(m, 0x1007, 0x5505).bh(), 0x55);
  EXPECT_EQ(video(m, 0x1015, 0x0007).dx, 0);
  m.set_adapter(Adapter::Cga);
  video(m, 0x1000, 0x2A05);
  EXPECT_EQ(m.dev().video.palette[5], 0x05);
}

TEST(VideoFont, InformationPerCharacterSet) {
  const struct {
    Adapter adapter;
    uint8_t bh;
    bool answers;
    uint16_t off;  // in segment C000h
  } cases[] = {
      {Adapter::Vga, 2, true, 0x1000}, {Adapter::Vga, 3, true, 0x2000},
      {Adapter::Vga, 6, true, 0x3000}, {Adapter::Vga, 7, true, 0x4000},
      {Adapter::Vga, 8, false, 0},     {Adapter::Ega, 6, false, 0},
      {Adapter::Ega, 5, true, 0x2C00}, {Adapter::Cga, 2, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.adapter) * 100 + c.bh);
    Machine m;
    m.set_adapter(c.adapter);
    Regs r;
    r.ax = 0x1130;
    r.bx = word(c.bh, 0);
    r.cx = 0x1111;
    r.dx = 0x2222;
    m.interrupt(kIntVideo, r);
    EXPECT_EQ(r.es, c.answers ? kVideoRomSeg : 0);
    EXPECT_EQ(r.bp, c.off);
    EXPECT_EQ(r.cx, c.answers ? (c.adapter == Adapter::Ega ? 14 : 16) : 0x1111);
    EXPECT_EQ(r.dx, c.answers ? 0x2218 : 0x2222);
  }
  Machine m;
  m.set_vector(0x43, FarPtr{0x1234, 0x5678});
  Regs r;
  r.ax = 0x1130;
  r.bx = 0x0100;
  m.interrupt(kIntVideo, r);
  EXPECT_EQ(r.es, 0x1234);
  EXPECT_EQ(r.bp, 0x5678);
}

TEST(VideoStateInfo, TheTableDescribesTheCurrentMode) {
  Machine m;
  Memory& mem = m.mem();
  video(m, 0x0200, 0, 0, 0x0C22);
  video(m, 0x1003, 0x0000);  // bright backgrounds
  mem.write8(0x2000, 0x0140, 0xA5);
  Regs r;
  r.ax = 0x1B00;
  r.es = 0x2000;
  r.di = 0x0100;
  m.interrupt(kIntVideo, r);
  EXPECT_EQ(r.al(), 0x1B);
  const auto at = [&](uint16_t off) {
    return mem.read8(0x2000, static_cast<uint16_t>(0x100 + off));
  };
  const auto at16 = [&](uint16_t off) {
    return mem.read16(0x2000, static_cast<uint16_t>(0x100 + off));
  };
  const FarPtr table{at16(2), at16(0)};
  EXPECT_EQ(table.seg, kVideoRomSeg);
  EXPECT_EQ(mem.read8(table.seg, table.off), 0xFF);  // modes 0-7
  EXPECT_EQ(at(0x04), 3);
  EXPECT_EQ(at16(0x05), 80);
  EXPECT_EQ(at16(0x07), 0x1000);
  EXPECT_EQ(at16(0x0B), 0x0C22);
  EXPECT_EQ(at16(0x1B), 0x0607);
  EXPECT_EQ(at16(0x1E), kPortColourCrtcIndex);
  EXPECT_EQ(at(0x22), 25);
  EXPECT_EQ(at16(0x23), 16);
  EXPECT_EQ(at(0x25), 0x08);
  EXPECT_EQ(at16(0x27), 16);
  EXPECT_EQ(at(0x29), 8);
  EXPECT_EQ(at(0x2A), 2);     // 400 lines
  EXPECT_EQ(at(0x2D), 0x11);  // all modes, cursor emulation, no blinking
  EXPECT_EQ(at(0x31), 3);
  EXPECT_EQ(mem.read8(0x2000, 0x0140), 0xA5);  // 64 bytes only

  // BX other than 0, and a card without the function: nothing written.
  for (Adapter a : {Adapter::Vga, Adapter::Ega}) {
    m.set_adapter(a);
    mem.write8(0x2000, 0x0100, 0xA5);
    r.ax = 0x1B00;
    r.bx = a == Adapter::Vga ? 1 : 0;
    m.interrupt(kIntVideo, r);
    EXPECT_EQ(r.ax, 0x1B00);
    EXPECT_EQ(mem.read8(0x2000, 0x0100), 0xA5);
  }
}

TEST(VideoGraphics, PixelsInTheInterleavedMemory) {
  const struct {
    uint8_t mode;
    uint16_t x, y;
    uint8_t colour;
    uint16_t off;  // in B800h
    uint8_t byte;  // after the write into a zero byte
  } cases[] = {
      {4, 0, 0, 3, 0x0000, 0xC0},     {4, 3, 0, 2, 0x0000, 0x02}, {4, 5, 1, 1, 0x2001, 0x10},
      {5, 319, 199, 3, 0x3F3F, 0x03}, {6, 0, 2, 1, 0x0050, 0x80}, {6, 639, 1, 1, 0x204F, 0x01},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode * 1000 + c.x);
    Machine m;
    video(m, c.mode);
    video(m, static_cast<uint16_t>(0x0C00 | c.colour), 0, c.x, c.y);
    EXPECT_EQ(m.mem().read8(kColourTextSeg, c.off), c.byte);
    EXPECT_EQ(video(m, 0x0D00, 0, c.x, c.y).al(), c.colour);
    video(m, static_cast<uint16_t>(0x0C80 | c.colour), 0, c.x, c.y);  // XOR: back to 0
    EXPECT_EQ(m.mem().read8(kColourTextSeg, c.off), 0);
  }
  // Off the screen, and in a text mode: nothing written, AL as it was.
  Machine m;
  video(m, 0x0004);
  EXPECT_EQ(video(m, 0x0D55, 0, 320, 0).al(), 0x55);
  video(m, 0x0C03, 0, 0, 200);
  video(m, 0x0003);
  video(m, 0x0C03, 0, 0, 0);
  EXPECT_EQ(m.mem().read16(kColourTextSeg, 0), 0x0720);
  EXPECT_EQ(video(m, 0x0D55).al(), 0x55);
}

TEST(VideoGraphics, ColourSelectAndLightPen) {
  Machine m;
  video(m, 0x0B00, 0x0019);  // border 9 and intensity
  EXPECT_EQ(m.mem().read8(kBiosDataSeg, kBdaCrtPalette), 0x39);
  EXPECT_EQ(m.dev().video.overscan, 0x11);  // light blue as an EGA colour
  video(m, 0x0B00, 0x0100);                 // palette 0
  EXPECT_EQ(m.mem().read8(kBiosDataSeg, kBdaCrtPalette), 0x19);
  video(m, 0x0B00, 0x0207);  // no such choice
  EXPECT_EQ(m.mem().read8(kBiosDataSeg, kBdaCrtPalette), 0x19);
  EXPECT_EQ(video(m, 0x0455).ax, 0x0455);  // the VGA has no light pen
  m.set_adapter(Adapter::Cga);
  EXPECT_EQ(video(m, 0x0455).ax, 0x0055);  // not triggered
  m.set_adapter(Adapter::Mda);
  video(m, 0x0B00, 0x0001);
  EXPECT_EQ(m.mem().read8(kBiosDataSeg, kBdaCrtPalette), 0x30);
}

}  // namespace
}  // namespace kelter::platform
