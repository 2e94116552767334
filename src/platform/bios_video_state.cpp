// BIOS video services for the card's state: the palette and the
// blink/intensity switch (10h), font information (11h AL=30h), the alternate
// select functions (12h) and the functionality and state table (1Bh). Each
// answers only on the cards whose BIOS has it; elsewhere the registers stay
// as they were, as a BIOS leaves them for a function it does not know.
#include <algorithm>

#include "platform/bios_video_cards.hpp"
#include "platform/machine.hpp"

namespace kelter::platform {

using namespace video;

namespace {
constexpr uint8_t kSupported12h = 0x12;  // AL of an alternate select function that was done

// The attribute controller's palette at a mode set: the colour text modes
// give the sixteen colours of the EGA's 64 (colour 6 brown, 8-15 the bright
// ones), mode 7 the monochrome display's black, normal and bright.
constexpr uint8_t kColourPalette[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                        0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
constexpr uint8_t kMonoPalette[16] = {0x00, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08,
                                      0x10, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18};

// The DAC's first 64 entries at a mode set hold the EGA's 64 colours: bits
// 2/1/0 give two thirds of red/green/blue, bits 5/4/3 the other third. The
// other entries start black.
void load_ega_colours(std::array<uint8_t, 256 * 3>& dac) {
  dac.fill(0);
  for (uint32_t i = 0; i < 64; ++i) {
    const auto level = [i](uint32_t strong, uint32_t weak) {
      return static_cast<uint8_t>(((i >> strong) & 1) * 0x2A + ((i >> weak) & 1) * 0x15);
    };
    dac[3 * i] = level(2, 5);
    dac[3 * i + 1] = level(1, 4);
    dac[3 * i + 2] = level(0, 3);
  }
}

}  // namespace

// The static functionality tables a VGA or MCGA BIOS points at in function
// 1Bh, one for each card, both in the video ROM so that the ROM reads the
// same whichever card is put in: the modes it sets (bit n of bytes 0-2: mode
// n), the scan lines of its text modes (bit 0 200, bit 1 350, bit 2 400), its
// character blocks, and the functions it has (byte 0Ah bit 0: all modes on
// all displays, 1 grey-scale summing, 2 character font loading, 3 default
// palette loading, 4 cursor emulation, 5 EGA palette, 6 colour registers
// (DAC), 7 colour paging; byte 0Bh bit 3 display combination code).
void video::write_static_tables(Memory& mem) {
  constexpr uint8_t vga[16] = {0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x07,
                               0x08, 0x02, 0xFF, 0x08, 0x00, 0x00, 0x3F, 0x00};
  constexpr uint8_t mcga[16] = {0x7F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04,
                                0x04, 0x02, 0xE2, 0x08, 0x00, 0x00, 0x00, 0x00};
  for (uint16_t i = 0; i < 16; ++i) {
    mem.write8(kVideoRomSeg, static_cast<uint16_t>(kRomStaticTableVga + i), vga[i]);
    mem.write8(kVideoRomSeg, static_cast<uint16_t>(kRomStaticTableMcga + i), mcga[i]);
  }
}

// The palette registers, border and colour table as a mode set leaves them.
void Machine::video_load_default_palette() {
  Video& v = dev_.video;
  const bool mono = is_mono_mode(mem_.read8(kBiosDataSeg, kBdaVideoMode));
  for (size_t i = 0; i < 16; ++i) v.palette[i] = mono ? kMonoPalette[i] : kColourPalette[i];
  v.overscan = 0;
  if (has_display_combination(v.adapter)) load_ega_colours(v.dac);
}

// Function 10h. The EGA and VGA: AL=00h palette register BL (00h-0Fh) to BH,
// 01h the border to BH, 02h all sixteen and the border from the 17 bytes at
// ES:DX, 03h BL=0 attribute bit 7 brightens the background, BL=1 it blinks.
// The VGA also reads them back: 07h register BL in BH, 08h the border in BH,
// 09h all 17 to ES:DX. The VGA and MCGA: 10h colour register BX from DH red,
// CH green, CL blue; 12h CX registers from BX on from ES:DX; 15h and 17h read
// them back. The MCGA has the blink switch too. Colour registers past FFh in
// a block are not there: the block stops at the last one.
void Machine::video_palette(Regs& r) {
  Video& v = dev_.video;
  const Adapter a = v.adapter;
  const bool attr_ctl = has_ega_bios(a);
  const bool vga = is_vga(a);
  const bool dac = has_display_combination(a);
  const uint16_t seg = r.es;
  switch (r.al()) {
    case 0x00:
      if (!attr_ctl) break;
      if (r.bl() < 16) v.palette[r.bl()] = static_cast<uint8_t>(r.bh() & 0x3F);
      if (r.bl() == 0x11) v.overscan = r.bh();
      break;
    case 0x01:
      if (attr_ctl) v.overscan = r.bh();
      break;
    case 0x02:
      if (!attr_ctl) break;
      for (uint16_t i = 0; i < 16; ++i)
        v.palette[i] =
            static_cast<uint8_t>(mem_.read8(seg, static_cast<uint16_t>(r.dx + i)) & 0x3F);
      v.overscan = mem_.read8(seg, static_cast<uint16_t>(r.dx + 16));
      break;
    case 0x03: {
      if (!attr_ctl && a != Adapter::Mcga) break;
      if (r.bl() > 1) break;
      v.blink = r.bl() == 1;
      // The BIOS keeps the mode-control register's blink bit (5) in step.
      const uint8_t mc = mem_.read8(kBiosDataSeg, kBdaCrtModeReg);
      mem_.write8(kBiosDataSeg, kBdaCrtModeReg,
                  static_cast<uint8_t>(v.blink ? mc | 0x20 : mc & ~0x20));
      break;
    }
    case 0x07:
      if (!vga) break;
      if (r.bl() < 16) r.set_bh(v.palette[r.bl()]);
      if (r.bl() == 0x11) r.set_bh(v.overscan);
      break;
    case 0x08:
      if (vga) r.set_bh(v.overscan);
      break;
    case 0x09:
      if (!vga) break;
      for (uint16_t i = 0; i < 16; ++i)
        mem_.write8(seg, static_cast<uint16_t>(r.dx + i), v.palette[i]);
      mem_.write8(seg, static_cast<uint16_t>(r.dx + 16), v.overscan);
      break;
    case 0x10:
      if (!dac) break;
      v.dac[3 * size_t{r.bl()}] = r.dh() & 0x3F;
      v.dac[3 * size_t{r.bl()} + 1] = r.ch() & 0x3F;
      v.dac[3 * size_t{r.bl()} + 2] = r.cl() & 0x3F;
      break;
    case 0x12:
    case 0x17: {
      if (!dac) break;
      const uint32_t first = r.bx & 0xFF;
      const uint32_t count = std::min<uint32_t>(r.cx, 256 - first);
      for (uint32_t i = 0; i < 3 * count; ++i) {
        const auto at = static_cast<uint16_t>(r.dx + i);
        uint8_t& reg = v.dac[3 * first + i];
        if (r.al() == 0x12)
          reg = mem_.read8(seg, at) & 0x3F;
        else
          mem_.write8(seg, at, reg);
      }
      break;
    }
    case 0x15:
      if (!dac) break;
      r.set_dh(v.dac[3 * size_t{r.bl()}]);
      r.set_ch(v.dac[3 * size_t{r.bl()} + 1]);
      r.set_cl(v.dac[3 * size_t{r.bl()} + 2]);
      break;
    default:  // a subfunction the card lacks: registers unchanged
      break;
  }
}

// Function 0Bh, kept in 0040:0066 as the CGA's colour-select register: BH=0
// BL bits 0-3 the border of the text modes (the background of modes 4 and
// 5), bit 4 the intensity of modes 4 and 5; BH=1 BL bit 0 the palette of
// modes 4 and 5 (0 green/red/brown, 1 cyan/magenta/white). The EGA and VGA
// take the border into their overscan register in the text modes. Any other
// BH is no choice of the function: nothing changes. The MDA and the
// Hercules card have no colour-select register: nothing changes there either.
void Machine::video_colour_select(const Regs& r) {
  if (dev_.video.adapter == Adapter::Mda || dev_.video.adapter == Adapter::Hercules) return;
  const uint8_t select = mem_.read8(kBiosDataSeg, kBdaCrtPalette);
  if (r.bh() == 0) {
    mem_.write8(kBiosDataSeg, kBdaCrtPalette,
                static_cast<uint8_t>((select & 0xE0) | (r.bl() & 0x1F)));
    if (has_ega_bios(dev_.video.adapter) && is_text_mode(mem_.read8(kBiosDataSeg, kBdaVideoMode)))
      dev_.video.overscan = static_cast<uint8_t>((r.bl() & 0x07) | ((r.bl() & 0x08) << 1));
  } else if (r.bh() == 1) {
    mem_.write8(kBiosDataSeg, kBdaCrtPalette,
                static_cast<uint8_t>((select & ~0x20) | ((r.bl() & 1) << 5)));
  }
}

// Function 11h AL=30h (EGA, VGA, MCGA): CX the scan lines per character, DL
// the rows on screen less one, ES:BP the character set BH names: 0 the
// vector 1Fh (upper half of the graphics characters), 1 the vector 43h, 2 the
// 8 x 14 set, 3 the 8 x 8 set, 4 its upper half, 5 the 9-dot replacements of
// the 8 x 14 set, 6 the 8 x 16 set, 7 the 9-dot replacements of the 8 x 16
// set; the MCGA has no 9-dot sets, the EGA no 16-line ones. The loading functions (AL=00h-24h)
// change fonts the text front-ends do not draw and are left unanswered, as is a BH the card lacks.
void Machine::video_font(Regs& r) {
  const Adapter a = dev_.video.adapter;
  if (!keeps_rows(a) || r.al() != 0x30) return;
  const bool vga = is_vga(a);
  FarPtr font{};
  switch (r.bh()) {
    case 0:
      font = vector(0x1F);
      break;
    case 1:
      font = vector(0x43);
      break;
    case 2:
      font = {kVideoRomSeg, kRomFont8x14};
      break;
    case 3:
      font = {kVideoRomSeg, kRomFont8x8};
      break;
    case 4:
      font = {kVideoRomSeg, kRomFont8x8Top};
      break;
    case 5:
      if (a == Adapter::Mcga) return;
      font = {kVideoRomSeg, kRomFont9x14};
      break;
    case 6:
      if (!vga && a != Adapter::Mcga) return;
      font = {kVideoRomSeg, kRomFont8x16};
      break;
    case 7:
      if (!vga) return;
      font = {kVideoRomSeg, kRomFont9x16};
      break;
    default:
      return;
  }
  r.es = font.seg;
  r.bp = font.off;
  r.cx = mem_.read16(kBiosDataSeg, kBdaCharHeight);
  r.set_dl(mem_.read8(kBiosDataSeg, kBdaRows));
}

// Function 12h, the EGA and VGA BIOS: BL=10h the card's information (BH 1
// at 3Bxh, BL the memory, CH the feature bits and CL the switches from
// 0040:0088). The VGA also: BL=30h the scan lines of the next text mode set
// (AL 0 200, 1 350, 2 400), 31h default palette loading (AL 0 on, 1 off),
// 32h the card answering the processor, 33h grey-scale summing, 34h cursor
// emulation (0040:0087 bit 0 set when off), 35h display switching, 36h the
// screen refreshed (AL 0) or blanked (AL 1); each answers AL=12h when done.
// The MCGA has 31h-33h and 35h. With one card in the machine display
// switching has nothing to switch: it answers done and saves no state.
void Machine::video_alternate_select(Regs& r) {
  const Adapter a = dev_.video.adapter;
  const bool vga = is_vga(a);
  const bool mcga = a == Adapter::Mcga;
  const uint8_t bl = r.bl(), al = r.al();
  if (bl == 0x10) {
    if (!has_ega_bios(a)) return;
    const uint8_t switches = mem_.read8(kBiosDataSeg, kBdaEgaSwitches);
    r.set_bh(mem_.read16(kBiosDataSeg, kBdaCrtcBase) == kPortMonoCrtcIndex ? 1 : 0);
    r.set_bl(0x03);  // 256 KiB
    r.set_ch(static_cast<uint8_t>(switches >> 4));
    r.set_cl(static_cast<uint8_t>(switches & 0x0F));
    return;
  }
  const bool has = vga || (mcga && (bl == 0x31 || bl == 0x32 || bl == 0x33 || bl == 0x35));
  if (!has) return;
  // Sets or clears bit `bit` of a BIOS byte for AL 0 or 1; other AL values
  // are no choice of the function and change nothing.
  const auto flag = [&](uint16_t off, uint8_t bit, bool set_when_one) {
    if (al > 1) return false;
    const uint8_t b = mem_.read8(kBiosDataSeg, off);
    const bool set = (al == 1) == set_when_one;
    mem_.write8(kBiosDataSeg, off, static_cast<uint8_t>(set ? b | bit : b & ~bit));
    return true;
  };
  bool done = false;
  switch (bl) {
    case 0x30: {
      if (al > 2) break;
      constexpr uint8_t lines[3] = {0x80, 0x00, 0x10};
      const uint8_t f = mem_.read8(kBiosDataSeg, kBdaVgaFlags);
      mem_.write8(kBiosDataSeg, kBdaVgaFlags, static_cast<uint8_t>((f & ~0x90) | lines[al]));
      done = true;
      break;
    }
    case 0x31:
      done = flag(kBdaVgaFlags, 0x08, true);
      break;
    case 0x32:
      if (al > 1) break;
      dev_.video.addressing_off = al == 1;
      done = true;
      break;
    case 0x33:
      done = flag(kBdaVgaFlags, 0x02, false);
      break;
    case 0x34:
      done = flag(kBdaEgaInfo, 0x01, true);
      break;
    case 0x35:
      done = al <= 3;
      break;
    case 0x36:
      if (al > 1) break;
      dev_.video.refresh_off = al == 1;
      done = true;
      break;
    default:
      break;
  }
  if (done) r.set_al(kSupported12h);
}

// Function 1Bh BX=0 (VGA, MCGA): the 64-byte state table at ES:DI, AL=1Bh.
void Machine::video_state_info(Regs& r) {
  const Adapter a = dev_.video.adapter;
  if (!has_display_combination(a) || r.bx != 0) return;
  const uint16_t seg = r.es;
  uint8_t t[64] = {};
  const auto put16 = [&t](size_t at, uint16_t v) {
    t[at] = lo(v);
    t[at + 1] = hi(v);
  };
  const auto bda8 = [this](uint16_t off) { return mem_.read8(kBiosDataSeg, off); };
  const auto bda16 = [this](uint16_t off) { return mem_.read16(kBiosDataSeg, off); };
  const uint8_t mode = bda8(kBdaVideoMode);
  const uint8_t flags = bda8(kBdaVgaFlags);
  put16(0, is_vga(a) ? kRomStaticTableVga : kRomStaticTableMcga);
  put16(2, kVideoRomSeg);
  t[0x04] = mode;
  put16(0x05, bda16(kBdaColumns));
  put16(0x07, bda16(kBdaPageLength));
  put16(0x09, bda16(kBdaPageStart));
  for (uint16_t i = 0; i < 16; ++i) t[0x0B + i] = bda8(static_cast<uint16_t>(kBdaCursorPos + i));
  put16(0x1B, bda16(kBdaCursorType));  // end line, then start line
  t[0x1D] = bda8(kBdaActivePage);
  put16(0x1E, bda16(kBdaCrtcBase));
  t[0x20] = bda8(kBdaCrtModeReg);
  t[0x21] = bda8(kBdaCrtPalette);
  t[0x22] = static_cast<uint8_t>(bda8(kBdaRows) + 1);
  put16(0x23, bda16(kBdaCharHeight));
  t[0x25] = lo(dev_.video.display_combination);
  t[0x26] = hi(dev_.video.display_combination);
  const bool mono = is_mono_mode(mode);
  put16(0x27, mono ? 0 : (mode == 4 || mode == 5) ? 4 : mode == 6 ? 2 : 16);
  t[0x29] = page_count(a, mode);
  // Scan lines: 0 200, 1 350, 2 400; the MCGA shows 400 in its text modes.
  uint8_t lines = 2;
  if (is_vga(a) && is_text_mode(mode)) lines = (flags & 0x80) ? 0 : (flags & 0x10) ? 2 : 1;
  if (!is_text_mode(mode)) lines = 0;
  t[0x2A] = lines;
  const bool emulation = is_vga(a) && (bda8(kBdaEgaInfo) & 0x01) == 0;
  t[0x2D] = static_cast<uint8_t>((is_vga(a) ? 0x01 : 0) | (flags & 0x02) |
                                 (drives_mono_display(a) ? 0x04 : 0) | (flags & 0x08) |
                                 (emulation ? 0x10 : 0) | (dev_.video.blink ? 0x20 : 0));
  t[0x31] = is_vga(a) ? 0x03 : 0x00;  // 256 KiB; the MCGA's 64 KiB
  for (uint16_t i = 0; i < 64; ++i) mem_.write8(seg, static_cast<uint16_t>(r.di + i), t[i]);
  r.set_al(0x1B);
}

}  // namespace kelter::platform
