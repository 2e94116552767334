// BIOS video services (interrupt 10h): the display cards at power-on and the
// controllers that answer for them, mode set, cursor shape and position per
// page, display pages and the mode query, and the dispatch of every function
// to its family (text output and scrolling in bios_video_text.cpp, palette,
// fonts and state in bios_video_state.cpp).
#include "platform/bios_video_cards.hpp"
#include "platform/machine.hpp"

namespace kelter::platform {

using namespace video;

namespace {
// Display combination codes (function 1Ah): the display a card drives.
constexpr uint8_t kDisplayNone = 0x00;
constexpr uint8_t kDisplayVgaMono = 0x07;
constexpr uint8_t kDisplayVgaColour = 0x08;
constexpr uint8_t kDisplayMcgaColour = 0x0C;

// BIOS byte 0040:0087 (EGA information): bit 0 set when the VGA's cursor
// emulation is off, bit 1 a monochrome display, bit 3 set when the EGA is not
// the active card, bits 5-6 the memory (11b: 256 KiB), bit 7 video memory
// kept at the last mode set.
constexpr uint8_t kEgaInfoNoEmulation = 0x01;
constexpr uint8_t kEgaInfoMono = 0x02;
constexpr uint8_t kEgaInfo256K = 0x60;
constexpr uint8_t kEgaInfoKeepMemory = 0x80;
// BIOS byte 0040:0088: the card's switches (low nibble, what 12h BL=10h
// reports in CL) and feature connector bits (high nibble, in CH).
constexpr uint8_t kEgaSwitchesColour = 0x09;  // enhanced colour display
constexpr uint8_t kEgaSwitchesMono = 0x0B;    // monochrome display
// BIOS byte 0040:0089 (VGA flags): bit 0 the VGA active, bit 1 grey-scale
// summing, bit 2 a monochrome display, bit 3 default palette loading off,
// bits 7 and 4 the scan lines of the text modes (00 350, 01 400, 10 200).
constexpr uint8_t kVgaActive = 0x01;
constexpr uint8_t kVgaMonoDisplay = 0x04;
constexpr uint8_t kVga400Lines = 0x10;
constexpr uint8_t kVga200Lines = 0x80;
constexpr uint8_t kVgaLinesMask = 0x90;

// Equipment word bits 4-5: the display at power-on (10b 80 x 25 colour, 11b mono).
constexpr uint16_t kEquipVideoMask = 0x0030;
constexpr uint16_t kEquipVideoColour80 = 0x0020;
constexpr uint16_t kEquipVideoMono = 0x0030;

// Mode-control register value the BIOS keeps in 0040:0065, modes 0 to 7
// (bit 5: attribute bit 7 blinks).
constexpr uint8_t kModeControl[8] = {0x2C, 0x28, 0x2D, 0x29, 0x2A, 0x2E, 0x1E, 0x29};
// Colour-select register value the BIOS keeps in 0040:0066: palette 1 with a
// black border, mode 6 a white foreground.
constexpr uint8_t kColourSelect = 0x30;
constexpr uint8_t kColourSelectMode6 = 0x3F;

constexpr uint16_t page_length(uint8_t mode) {
  if (mode <= 1) return 0x0800;
  if (mode <= 3 || mode == 7) return 0x1000;
  return 0x4000;
}

// Scan lines per character of a mode on each card: the VGA's text modes
// follow the scan lines chosen with 12h BL=30h, the EGA draws 14, the MCGA 16;
// the graphics modes draw 8. 0 for the cards whose BIOS keeps no such byte.
uint8_t char_height(Adapter a, uint8_t mode, uint8_t vga_flags) {
  if (!keeps_rows(a)) return 0;
  if (!is_text_mode(mode)) return 8;
  if (a == Adapter::Mcga) return 16;
  if (!is_vga(a)) return 14;
  switch (vga_flags & kVgaLinesMask) {
    case kVga400Lines:
      return 16;
    case kVga200Lines:
      return 8;
    default:
      return 14;
  }
}

// The cursor lines the CRT controller gets for a cursor shape given in the
// eight lines of a CGA character, as the VGA's cursor emulation scales them
// to a taller character: a line in the lower half keeps its distance from the
// bottom (an underline stays an underline: 06h/07h become 0Dh/0Eh in 16
// lines), a line in the upper half keeps its distance from the top scaled by
// the height. Lines past 7 and a hidden cursor (bit 5 of the start line)
// are taken as meant for the character already and pass unchanged.
uint8_t emulated_line(uint8_t line, uint8_t height) {
  if (line < 4) return static_cast<uint8_t>(line * height / 8);
  return static_cast<uint8_t>(line + height - 9);
}
uint16_t emulated_cursor(uint16_t shape, uint8_t height) {
  const uint8_t start = hi(shape), end = lo(shape);
  if (height <= 8 || (start & 0x20) != 0 || (start & 0x1F) > 7 || (end & 0x1F) > 7) return shape;
  return word(emulated_line(start & 0x1F, height), emulated_line(end & 0x1F, height));
}
}  // namespace

// The card at power-on: controllers of its kind, the BIOS bytes that describe
// it, every text page blank, and its default mode.
void Machine::video_power_on() {
  const Adapter a = dev_.video.adapter;
  const bool mono = drives_mono_display(a);
  const CrtcKind kind = (a == Adapter::Ega || a == Adapter::EgaMono) ? CrtcKind::Ega
                        : (a == Adapter::Mcga || is_vga(a))          ? CrtcKind::Vga
                                                                     : CrtcKind::Mc6845;
  dev_.mono_crtc.kind = kind;
  dev_.colour_crtc.kind = kind;
  uint8_t display = kDisplayNone;
  if (a == Adapter::Vga) display = kDisplayVgaColour;
  if (a == Adapter::VgaMono) display = kDisplayVgaMono;
  if (a == Adapter::Mcga) display = kDisplayMcgaColour;
  dev_.video.display_combination = display;
  const bool ega = has_ega_bios(a);
  mem_.write8(kBiosDataSeg, kBdaEgaInfo,
              ega ? static_cast<uint8_t>(kEgaInfo256K | (mono ? kEgaInfoMono : 0)) : uint8_t{0});
  mem_.write8(kBiosDataSeg, kBdaEgaSwitches,
              ega ? (mono ? kEgaSwitchesMono : kEgaSwitchesColour) : uint8_t{0});
  mem_.write8(kBiosDataSeg, kBdaVgaFlags,
              is_vga(a)
                  ? static_cast<uint8_t>(kVgaActive | kVga400Lines | (mono ? kVgaMonoDisplay : 0))
                  : uint8_t{0});
  const uint16_t equip = mem_.read16(kBiosDataSeg, kBdaEquipment);
  mem_.write16(kBiosDataSeg, kBdaEquipment,
               static_cast<uint16_t>((equip & ~kEquipVideoMask) |
                                     (mono ? kEquipVideoMono : kEquipVideoColour80)));
  write_static_tables(mem_);
  mem_.fill16(linear(kMonoTextSeg, 0), 0x0720, kTextMemorySize / 2);
  mem_.fill16(linear(kColourTextSeg, 0), 0x0720, kTextMemorySize / 2);
  video_set_mode(mono ? 7 : 3, true);
}

void Machine::set_adapter(Adapter a) {
  dev_.video.reset();
  dev_.video.adapter = a;
  dev_.mono_crtc = Crtc{};
  dev_.colour_crtc = Crtc{};
  video_power_on();
}

// Which controller answers: a card of the first PC generation has its one
// controller where its display is; the EGA and VGA move theirs with the
// mode, to 3B4h in mode 7 and to 3D4h otherwise.
void Machine::video_map_crtc(uint8_t mode) {
  bool mono = false, colour = false;
  switch (dev_.video.adapter) {
    case Adapter::None:
      break;
    case Adapter::Mda:
    case Adapter::Hercules:
    case Adapter::EgaMono:
      mono = true;
      break;
    case Adapter::Cga:
    case Adapter::Ega:
    case Adapter::Mcga:
      colour = true;
      break;
    case Adapter::Vga:
    case Adapter::VgaMono:
      mono = is_mono_mode(mode);
      colour = !mono;
      break;
  }
  dev_.mono_crtc.present = mono;
  dev_.colour_crtc.present = colour;
}

bool Machine::set_video_mode(uint8_t mode, bool clear) {
  if (!has_mode(dev_.video.adapter, mode)) return false;
  video_set_mode(mode, clear);
  return true;
}

bool Machine::set_display_page(uint8_t page) {
  const uint8_t mode = mem_.read8(kBiosDataSeg, kBdaVideoMode);
  if (page >= page_count(dev_.video.adapter, mode)) return false;
  mem_.write8(kBiosDataSeg, kBdaActivePage, page);
  mem_.write16(kBiosDataSeg, kBdaPageStart,
               static_cast<uint16_t>(page * mem_.read16(kBiosDataSeg, kBdaPageLength)));
  video_sync_cursor();
  return true;
}

void Machine::video_set_mode(uint8_t mode, bool clear) {
  const Adapter a = dev_.video.adapter;
  const bool mono = is_mono_mode(mode);
  const uint16_t columns = (mode <= 1 || mode == 4 || mode == 5) ? 40 : 80;
  video_map_crtc(mode);
  mem_.write8(kBiosDataSeg, kBdaVideoMode, mode);
  mem_.write16(kBiosDataSeg, kBdaColumns, columns);
  mem_.write16(kBiosDataSeg, kBdaPageLength, page_length(mode));
  if (mode < 8) mem_.write8(kBiosDataSeg, kBdaCrtModeReg, kModeControl[mode]);
  mem_.write8(kBiosDataSeg, kBdaCrtPalette, mode == 6 ? kColourSelectMode6 : kColourSelect);
  if (has_ega_bios(a)) {
    const uint8_t info = mem_.read8(kBiosDataSeg, kBdaEgaInfo);
    mem_.write8(
        kBiosDataSeg, kBdaEgaInfo,
        static_cast<uint8_t>(clear ? info & ~kEgaInfoKeepMemory : info | kEgaInfoKeepMemory));
  }
  const uint8_t flags = mem_.read8(kBiosDataSeg, kBdaVgaFlags);
  if (is_vga(a))
    mem_.write8(kBiosDataSeg, kBdaVgaFlags,
                static_cast<uint8_t>((flags & ~kVgaMonoDisplay) | kVgaActive |
                                     (drives_mono_display(a) ? kVgaMonoDisplay : 0)));
  mem_.write16(kBiosDataSeg, kBdaPageStart, 0);
  for (uint16_t p = 0; p < 8; ++p)
    mem_.write16(kBiosDataSeg, static_cast<uint16_t>(kBdaCursorPos + 2 * p), 0);
  const uint16_t shape = mono ? 0x0B0C : 0x0607;
  mem_.write16(kBiosDataSeg, kBdaCursorType, shape);
  mem_.write8(kBiosDataSeg, kBdaActivePage, 0);
  mem_.write16(kBiosDataSeg, kBdaCrtcBase, mono ? kPortMonoCrtcIndex : kPortColourCrtcIndex);
  mem_.write8(kBiosDataSeg, kBdaRows, 24);
  const uint8_t height = char_height(a, mode, flags);
  if (height != 0) mem_.write16(kBiosDataSeg, kBdaCharHeight, height);
  // The attribute controller starts each mode blinking, with its palette
  // unless a program turned the default palette loading off (12h BL=31h);
  // the screen is refreshed again.
  dev_.video.blink = true;
  dev_.video.refresh_off = false;
  if ((flags & 0x08) == 0 || !is_vga(a)) video_load_default_palette();
  if (clear) {
    const uint16_t seg = mono ? kMonoTextSeg : kColourTextSeg;
    const uint16_t fill = is_text_mode(mode) ? 0x0720 : 0x0000;
    mem_.fill16(linear(seg, 0), fill, kTextMemorySize / 2);
  }
  // The cursor shape and the start address of the card's controller. Each
  // controller is named on its own: GCC 12 with the sanitizers at -O2 takes
  // stores through the reference a conditional expression would give for
  // stores past the member before the registers (-Wstringop-overflow). The
  // VGA's mode tables hold the cursor for its own character height.
  const uint16_t lines = is_vga(a) ? emulated_cursor(shape, height) : shape;
  const auto set_registers = [lines](Crtc& c) {
    c.reg[0x0A] = hi(lines);
    c.reg[0x0B] = lo(lines);
    c.reg[0x0C] = 0;
    c.reg[0x0D] = 0;
  };
  if (mono)
    set_registers(dev_.mono_crtc);
  else
    set_registers(dev_.colour_crtc);
  video_sync_cursor();
}

// Function 01h: the BIOS keeps the shape as given; the VGA with its cursor
// emulation on (0040:0087 bit 0 clear) programs the lines scaled to its
// character height, the other cards the lines as given.
void Machine::video_set_cursor_shape(uint16_t shape) {
  mem_.write16(kBiosDataSeg, kBdaCursorType, shape);
  const bool emulate = is_vga(dev_.video.adapter) &&
                       (mem_.read8(kBiosDataSeg, kBdaEgaInfo) & kEgaInfoNoEmulation) == 0;
  const uint8_t height = static_cast<uint8_t>(mem_.read16(kBiosDataSeg, kBdaCharHeight));
  const uint16_t lines = emulate ? emulated_cursor(shape, height) : shape;
  const uint16_t base = mem_.read16(kBiosDataSeg, kBdaCrtcBase);
  Crtc& c = base == kPortMonoCrtcIndex ? dev_.mono_crtc : dev_.colour_crtc;
  c.reg[0x0A] = hi(lines);
  c.reg[0x0B] = lo(lines);
}

// Programs the CRT controller's cursor location from the active page's
// cursor, as the BIOS does after every cursor move or page change.
void Machine::video_sync_cursor() {
  const uint8_t page = mem_.read8(kBiosDataSeg, kBdaActivePage);
  const uint16_t pos =
      mem_.read16(kBiosDataSeg, static_cast<uint16_t>(kBdaCursorPos + 2 * (page & 7)));
  const uint16_t columns = mem_.read16(kBiosDataSeg, kBdaColumns);
  const uint16_t start = mem_.read16(kBiosDataSeg, kBdaPageStart);
  const uint16_t cell = static_cast<uint16_t>(start / 2 + hi(pos) * columns + lo(pos));
  const uint16_t base = mem_.read16(kBiosDataSeg, kBdaCrtcBase);
  Crtc& c = base == kPortMonoCrtcIndex ? dev_.mono_crtc : dev_.colour_crtc;
  c.reg[0x0C] = hi(static_cast<uint16_t>(start / 2));
  c.reg[0x0D] = lo(static_cast<uint16_t>(start / 2));
  c.reg[0x0E] = hi(cell);
  c.reg[0x0F] = lo(cell);
}

void Machine::bios_video(Regs& r) {
  const uint8_t mode = mem_.read8(kBiosDataSeg, kBdaVideoMode);
  const uint16_t seg = text_segment(mem_);
  auto cursor_slot = [](uint8_t page) {
    return static_cast<uint16_t>(kBdaCursorPos + 2 * (page & 7));
  };

  switch (r.ah()) {
    case 0x00:  // set video mode (bit 7 of AL: keep video memory); a mode the card lacks is ignored
      set_video_mode(r.al() & 0x7F, (r.al() & 0x80) == 0);
      break;
    case 0x01:  // set cursor shape: CH start line (bit 5 hides), CL end line
      video_set_cursor_shape(r.cx);
      break;
    case 0x02:  // set cursor position: BH page, DH row, DL column
      mem_.write16(kBiosDataSeg, cursor_slot(r.bh()), r.dx);
      if ((r.bh() & 7) == mem_.read8(kBiosDataSeg, kBdaActivePage)) video_sync_cursor();
      break;
    case 0x03:  // get cursor position and shape of page BH
      r.dx = mem_.read16(kBiosDataSeg, cursor_slot(r.bh()));
      r.cx = mem_.read16(kBiosDataSeg, kBdaCursorType);
      break;
    case 0x04:  // light pen: the cards with a light pen input answer AH=0, not triggered
      if (has_light_pen(dev_.video.adapter)) r.set_ah(0);
      break;
    case 0x05:  // select active display page AL; a page the mode lacks is ignored
      set_display_page(r.al());
      break;
    case 0x06:  // scroll a window up
    case 0x07:  // scroll a window down
      video_scroll(r, r.ah() == 0x06);
      break;
    case 0x08: {  // read character and attribute at the cursor of page BH
      const uint16_t pos = mem_.read16(kBiosDataSeg, cursor_slot(r.bh()));
      const uint32_t off = text_cell(text_page(mem_, dev_.video.adapter, r.bh()), hi(pos), lo(pos));
      r.ax = off == kNoCell ? 0xFFFF : mem_.read16(seg, static_cast<uint16_t>(off));
      break;
    }
    case 0x09:    // write character AL and attribute BL, CX times, at the cursor of page BH
    case 0x0A: {  // write character AL only
      const uint16_t pos = mem_.read16(kBiosDataSeg, cursor_slot(r.bh()));
      uint32_t off = text_cell(text_page(mem_, dev_.video.adapter, r.bh()), hi(pos), lo(pos));
      // The cells run on past the row and the page, as the BIOS writes them;
      // they stop at the end of the text memory.
      if (off == kNoCell) break;
      for (uint32_t n = 0; n < r.cx && off + 1 < kTextMemorySize; ++n, off += 2) {
        mem_.write8(seg, static_cast<uint16_t>(off), r.al());
        if (r.ah() == 0x09) mem_.write8(seg, static_cast<uint16_t>(off + 1), r.bl());
      }
      break;
    }
    case 0x0B:  // colour select: BH=0 border (text) or background, BH=1 palette of modes 4 and 5
      video_colour_select(r);
      break;
    case 0x0C:  // write pixel
    case 0x0D:  // read pixel
      video_pixel(r, r.ah() == 0x0C);
      break;
    case 0x0E:  // teletype output of AL on the active page, the cells keep their attributes
      video_teletype(mem_.read8(kBiosDataSeg, kBdaActivePage), r.al(), -1);
      break;
    case 0x0F:  // get video mode: AL mode (bit 7: memory kept at the mode set), AH columns, BH page
      r.set_al(static_cast<uint8_t>(
          mode |
          (has_ega_bios(dev_.video.adapter) ? mem_.read8(kBiosDataSeg, kBdaEgaInfo) & 0x80 : 0)));
      r.set_ah(lo(mem_.read16(kBiosDataSeg, kBdaColumns)));
      r.set_bh(mem_.read8(kBiosDataSeg, kBdaActivePage));
      break;
    case 0x10:
      video_palette(r);
      break;
    case 0x11:
      video_font(r);
      break;
    case 0x12:
      video_alternate_select(r);
      break;
    case 0x13:
      video_write_string(r);
      break;
    case 0x1A:  // display combination: only a VGA or MCGA BIOS has it, others leave AL as it was
      if (!has_display_combination(dev_.video.adapter)) break;
      if (r.al() == 0x00) {  // read: BL active display, BH alternate display
        r.bx = dev_.video.display_combination;
        r.set_al(0x1A);
      } else if (r.al() == 0x01) {  // write: the BIOS takes BL and BH as the displays
        dev_.video.display_combination = r.bx;
        r.set_al(0x1A);
      }
      break;
    case 0x1B:
      video_state_info(r);
      break;
    default:  // unknown function: registers unchanged
      break;
  }
}

}  // namespace kelter::platform
