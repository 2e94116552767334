// BIOS video services (interrupt 10h) for the text modes: mode set, cursor
// shape and position per page, display pages, character output, mode query,
// and what each display card answers: EGA information (12h BL=10h) and the
// display combination (1Ah). Also the cards themselves: which controllers
// answer at 3B4h and 3D4h, and the BIOS bytes that describe the card.
#include <algorithm>

#include "platform/machine.hpp"

namespace kelter::platform {

namespace {
constexpr bool is_mono_mode(uint8_t mode) {
  return mode == 7;
}
constexpr bool is_text_mode(uint8_t mode) {
  return mode <= 3 || mode == 7;
}

// Display combination codes (function 1Ah): the display a card drives.
constexpr uint8_t kDisplayNone = 0x00;
constexpr uint8_t kDisplayVgaMono = 0x07;
constexpr uint8_t kDisplayVgaColour = 0x08;
constexpr uint8_t kDisplayMcgaColour = 0x0C;

// BIOS byte 0040:0087 (EGA information): bit 1 a monochrome display, bit 3
// set when the EGA is not the active card, bits 5-6 the memory (11b: 256 KiB),
// bit 7 video memory kept at the last mode set.
constexpr uint8_t kEgaInfoMono = 0x02;
constexpr uint8_t kEgaInfo256K = 0x60;
constexpr uint8_t kEgaInfoKeepMemory = 0x80;
constexpr uint8_t kEgaMemory256K = 0x03;      // BL of function 12h BL=10h
constexpr uint8_t kEgaSwitchesColour = 0x09;  // enhanced colour display
constexpr uint8_t kEgaSwitchesMono = 0x0B;    // monochrome display

// Equipment word bits 4-5: the display at power-on (10b 80 x 25 colour, 11b mono).
constexpr uint16_t kEquipVideoMask = 0x0030;
constexpr uint16_t kEquipVideoColour80 = 0x0020;
constexpr uint16_t kEquipVideoMono = 0x0030;

// Mode-control register value the BIOS keeps in 0040:0065, modes 0 to 7.
constexpr uint8_t kModeControl[8] = {0x2C, 0x28, 0x2D, 0x29, 0x2A, 0x2E, 0x1E, 0x29};

constexpr bool drives_mono_display(Adapter a) {
  return a == Adapter::Mda || a == Adapter::Hercules || a == Adapter::EgaMono ||
         a == Adapter::VgaMono;
}
constexpr bool has_ega_bios(Adapter a) {
  return a == Adapter::Ega || a == Adapter::EgaMono || a == Adapter::Vga || a == Adapter::VgaMono;
}
constexpr bool has_display_combination(Adapter a) {
  return a == Adapter::Mcga || a == Adapter::Vga || a == Adapter::VgaMono;
}

// The modes each card's BIOS sets: text modes 0-3 and 7, CGA graphics 4-6.
// Without a card the system board BIOS still keeps the books for modes 0-7.
constexpr bool has_mode(Adapter a, uint8_t mode) {
  switch (a) {
    case Adapter::None:
    case Adapter::Vga:
    case Adapter::VgaMono:
      return mode <= 7;
    case Adapter::Mda:
    case Adapter::Hercules:
    case Adapter::EgaMono:
      return mode == 7;
    case Adapter::Cga:
    case Adapter::Ega:
    case Adapter::Mcga:
      return mode <= 6;
  }
  return false;
}

// Display pages of a mode: 16 KiB of CGA memory hold four 80-column pages,
// an MDA's 4 KiB one; the later cards have eight text pages.
constexpr uint8_t page_count(Adapter a, uint8_t mode) {
  if (mode >= 4 && mode <= 6) return 1;
  if (mode == 7) return (a == Adapter::Mda || a == Adapter::Hercules || a == Adapter::None) ? 1 : 8;
  if (mode <= 1) return 8;
  return (a == Adapter::Cga || a == Adapter::None) ? 4 : 8;
}

constexpr uint16_t page_length(uint8_t mode) {
  if (mode <= 1) return 0x0800;
  if (mode <= 3 || mode == 7) return 0x1000;
  return 0x4000;
}
}  // namespace

// The card at power-on: controllers of its kind, the BIOS bytes that describe
// it, every text page blank, and its default mode.
void Machine::video_power_on() {
  const Adapter a = dev_.video.adapter;
  const bool mono = drives_mono_display(a);
  const CrtcKind kind = (a == Adapter::Ega || a == Adapter::EgaMono) ? CrtcKind::Ega
                        : (a == Adapter::Mcga || a == Adapter::Vga || a == Adapter::VgaMono)
                            ? CrtcKind::Vga
                            : CrtcKind::Mc6845;
  dev_.mono_crtc.kind = kind;
  dev_.colour_crtc.kind = kind;
  uint8_t display = kDisplayNone;
  if (a == Adapter::Vga) display = kDisplayVgaColour;
  if (a == Adapter::VgaMono) display = kDisplayVgaMono;
  if (a == Adapter::Mcga) display = kDisplayMcgaColour;
  dev_.video.display_combination = display;
  mem_.write8(kBiosDataSeg, kBdaEgaInfo,
              has_ega_bios(a) ? static_cast<uint8_t>(kEgaInfo256K | (mono ? kEgaInfoMono : 0))
                              : uint8_t{0});
  const uint16_t equip = mem_.read16(kBiosDataSeg, kBdaEquipment);
  mem_.write16(kBiosDataSeg, kBdaEquipment,
               static_cast<uint16_t>((equip & ~kEquipVideoMask) |
                                     (mono ? kEquipVideoMono : kEquipVideoColour80)));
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
  const bool mono = is_mono_mode(mode);
  const uint16_t columns = (mode <= 1 || mode == 4 || mode == 5) ? 40 : 80;
  video_map_crtc(mode);
  mem_.write8(kBiosDataSeg, kBdaVideoMode, mode);
  mem_.write16(kBiosDataSeg, kBdaColumns, columns);
  mem_.write16(kBiosDataSeg, kBdaPageLength, page_length(mode));
  if (mode < 8) mem_.write8(kBiosDataSeg, kBdaCrtModeReg, kModeControl[mode]);
  if (has_ega_bios(dev_.video.adapter)) {
    const uint8_t info = mem_.read8(kBiosDataSeg, kBdaEgaInfo);
    mem_.write8(
        kBiosDataSeg, kBdaEgaInfo,
        static_cast<uint8_t>(clear ? info & ~kEgaInfoKeepMemory : info | kEgaInfoKeepMemory));
  }
  mem_.write16(kBiosDataSeg, kBdaPageStart, 0);
  for (uint16_t p = 0; p < 8; ++p)
    mem_.write16(kBiosDataSeg, static_cast<uint16_t>(kBdaCursorPos + 2 * p), 0);
  mem_.write16(kBiosDataSeg, kBdaCursorType, mono ? 0x0B0C : 0x0607);
  mem_.write8(kBiosDataSeg, kBdaActivePage, 0);
  mem_.write16(kBiosDataSeg, kBdaCrtcBase, mono ? kPortMonoCrtcIndex : kPortColourCrtcIndex);
  mem_.write8(kBiosDataSeg, kBdaRows, 24);
  if (clear) {
    const uint16_t seg = mono ? kMonoTextSeg : kColourTextSeg;
    const uint16_t fill = is_text_mode(mode) ? 0x0720 : 0x0000;
    mem_.fill16(linear(seg, 0), fill, kTextMemorySize / 2);
  }
  // The cursor shape and the start address of the card's controller. Each
  // controller is named on its own: GCC 12 with the sanitizers at -O2 takes
  // stores through the reference a conditional expression would give for
  // stores past the member before the registers (-Wstringop-overflow).
  const auto set_registers = [mono](Crtc& c) {
    c.reg[0x0A] = mono ? 0x0B : 0x06;
    c.reg[0x0B] = mono ? 0x0C : 0x07;
    c.reg[0x0C] = 0;
    c.reg[0x0D] = 0;
  };
  if (mono)
    set_registers(dev_.mono_crtc);
  else
    set_registers(dev_.colour_crtc);
  video_sync_cursor();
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

namespace {
// The text page the BIOS data area describes, in 32-bit figures: the words
// and bytes there may hold anything a program stored, and a product of them
// must neither wrap nor bound a loop that cannot end. Every cell at or past
// the end of the 32 KiB text memory is left alone: a write there is dropped
// and a read answers FFFFh, as memory that is not there floats high.
struct TextPage {
  uint32_t columns = 0;   // the column word, as the BIOS multiplies by it
  uint32_t last_row = 0;  // the row teletype output scrolls at
  uint32_t base = 0;      // the page's first byte in the text memory
};

constexpr uint32_t kNoCell = 0xFFFFFFFF;

// Byte offset of the cell (row, col) of a page, or kNoCell when the cell's
// two bytes are not both inside the text memory.
uint32_t text_cell(const TextPage& p, uint32_t row, uint32_t col) {
  const uint64_t off = p.base + 2 * (uint64_t{row} * p.columns + col);
  return off + 1 < kTextMemorySize ? static_cast<uint32_t>(off) : kNoCell;
}

// Moves the rows of a page up by one and blanks the characters of its last
// row (attributes stay, as the BIOS keeps the colours of the line it opens).
// Only the part of the page that lies inside the text memory takes part, so
// a column word or row count of any size costs at most one pass over it.
void scroll_text_page(Memory& mem, uint16_t seg, const TextPage& p) {
  if (p.base >= kTextMemorySize) return;
  const uint64_t row_bytes = 2 * uint64_t{p.columns};
  const uint64_t page_bytes = row_bytes * (p.last_row + 1);
  // Whole cells only, so that the blanks fall on character bytes.
  const auto room = static_cast<uint32_t>(std::min<uint64_t>(page_bytes, kTextMemorySize - p.base) &
                                          ~uint64_t{1});
  const uint32_t end = p.base + room;
  const auto shift = static_cast<uint32_t>(std::min<uint64_t>(row_bytes, room));
  for (uint32_t o = p.base; o + shift < end; ++o)
    mem.write8(seg, static_cast<uint16_t>(o), mem.read8(seg, static_cast<uint16_t>(o + shift)));
  for (uint32_t o = end - shift; o < end; o += 2) mem.write8(seg, static_cast<uint16_t>(o), ' ');
}
}  // namespace

void Machine::bios_video(Regs& r) {
  const uint8_t mode = mem_.read8(kBiosDataSeg, kBdaVideoMode);
  const uint16_t seg = is_mono_mode(mode) ? kMonoTextSeg : kColourTextSeg;
  const uint16_t columns = mem_.read16(kBiosDataSeg, kBdaColumns);
  const uint16_t page_len = mem_.read16(kBiosDataSeg, kBdaPageLength);
  // The EGA and later BIOSes keep the rows on screen less one in 0040:0084
  // and scroll at that row; the earlier cards' BIOSes know 25 rows only.
  const bool rows_byte =
      has_ega_bios(dev_.video.adapter) || has_display_combination(dev_.video.adapter);
  auto cursor_slot = [](uint8_t page) {
    return static_cast<uint16_t>(kBdaCursorPos + 2 * (page & 7));
  };
  auto text_page = [&](uint8_t page) {
    return TextPage{columns, rows_byte ? mem_.read8(kBiosDataSeg, kBdaRows) : 24u,
                    uint32_t{page & 7u} * page_len};
  };

  switch (r.ah()) {
    case 0x00:  // set video mode (bit 7 of AL: keep video memory); a mode the card lacks is ignored
      set_video_mode(r.al() & 0x7F, (r.al() & 0x80) == 0);
      break;
    case 0x01: {  // set cursor shape: CH start line (bit 5 hides), CL end line
      mem_.write16(kBiosDataSeg, kBdaCursorType, r.cx);
      const uint16_t base = mem_.read16(kBiosDataSeg, kBdaCrtcBase);
      Crtc& c = base == kPortMonoCrtcIndex ? dev_.mono_crtc : dev_.colour_crtc;
      c.reg[0x0A] = r.ch();
      c.reg[0x0B] = r.cl();
      break;
    }
    case 0x02:  // set cursor position: BH page, DH row, DL column
      mem_.write16(kBiosDataSeg, cursor_slot(r.bh()), r.dx);
      if ((r.bh() & 7) == mem_.read8(kBiosDataSeg, kBdaActivePage)) video_sync_cursor();
      break;
    case 0x03:  // get cursor position and shape of page BH
      r.dx = mem_.read16(kBiosDataSeg, cursor_slot(r.bh()));
      r.cx = mem_.read16(kBiosDataSeg, kBdaCursorType);
      break;
    case 0x05:  // select active display page AL; a page the mode lacks is ignored
      set_display_page(r.al());
      break;
    case 0x08: {  // read character and attribute at the cursor of page BH
      const uint16_t pos = mem_.read16(kBiosDataSeg, cursor_slot(r.bh()));
      const uint32_t off = text_cell(text_page(r.bh()), hi(pos), lo(pos));
      r.ax = off == kNoCell ? 0xFFFF : mem_.read16(seg, static_cast<uint16_t>(off));
      break;
    }
    case 0x09:    // write character AL and attribute BL, CX times, at the cursor of page BH
    case 0x0A: {  // write character AL only
      const uint16_t pos = mem_.read16(kBiosDataSeg, cursor_slot(r.bh()));
      uint32_t off = text_cell(text_page(r.bh()), hi(pos), lo(pos));
      // The cells run on past the row and the page, as the BIOS writes them;
      // they stop at the end of the text memory.
      if (off == kNoCell) break;
      for (uint32_t n = 0; n < r.cx && off + 1 < kTextMemorySize; ++n, off += 2) {
        mem_.write8(seg, static_cast<uint16_t>(off), r.al());
        if (r.ah() == 0x09) mem_.write8(seg, static_cast<uint16_t>(off + 1), r.bl());
      }
      break;
    }
    case 0x0E: {  // teletype output of AL on the active page
      const uint8_t page = mem_.read8(kBiosDataSeg, kBdaActivePage);
      const TextPage tp = text_page(page);
      const uint16_t pos = mem_.read16(kBiosDataSeg, cursor_slot(page));
      // Row and column in full width: a cursor a program stored on row FFh
      // must not wrap to row 0 on a line feed.
      uint32_t row = hi(pos), col = lo(pos);
      switch (r.al()) {
        case 0x0D:
          col = 0;
          break;
        case 0x0A:
          ++row;
          break;
        case 0x08:
          if (col > 0) --col;
          break;
        case 0x07:
          break;
        default:
          if (const uint32_t off = text_cell(tp, row, col); off != kNoCell)
            mem_.write8(seg, static_cast<uint16_t>(off), r.al());
          if (++col >= tp.columns) {
            col = 0;
            ++row;
          }
          break;
      }
      // A cursor below the last row, however far, scrolls the page once and
      // comes to rest on the last row.
      if (row > tp.last_row) {
        scroll_text_page(mem_, seg, tp);
        row = tp.last_row;
      }
      // The cursor bytes keep the low eight bits: with more than 256
      // columns the column wraps to 0 within the row.
      mem_.write16(kBiosDataSeg, cursor_slot(page),
                   word(static_cast<uint8_t>(row), static_cast<uint8_t>(col)));
      video_sync_cursor();
      break;
    }
    case 0x0F:  // get video mode: AL mode, AH columns, BH active page
      r.set_al(mode);
      r.set_ah(lo(columns));
      r.set_bh(mem_.read8(kBiosDataSeg, kBdaActivePage));
      break;
    case 0x12:  // alternate select: only an EGA or VGA BIOS has it, others leave BL as it was
      if (!has_ega_bios(dev_.video.adapter)) break;
      if (r.bl() == 0x10) {  // get EGA information
        const bool mono_io = mem_.read16(kBiosDataSeg, kBdaCrtcBase) == kPortMonoCrtcIndex;
        r.set_bh(mono_io ? 1 : 0);  // 1: the card works at 3Bxh
        r.set_bl(kEgaMemory256K);
        r.set_ch(0);  // feature connector bits
        r.set_cl(drives_mono_display(dev_.video.adapter) ? kEgaSwitchesMono : kEgaSwitchesColour);
      }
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
    default:  // unknown function: registers unchanged
      break;
  }
}

}  // namespace kelter::platform
