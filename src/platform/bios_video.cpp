// BIOS video services (interrupt 10h) for the text modes: mode set, cursor
// shape and position per page, display pages, character output, mode query.
#include "platform/machine.hpp"

namespace kelter::platform {

namespace {
constexpr bool is_mono_mode(uint8_t mode) {
  return mode == 7;
}
constexpr bool is_text_mode(uint8_t mode) {
  return mode <= 3 || mode == 7;
}
}  // namespace

void Machine::video_set_mode(uint8_t mode, bool clear) {
  const bool mono = is_mono_mode(mode);
  const uint16_t columns = (mode <= 1) ? 40 : 80;
  mem_.write8(kBiosDataSeg, kBdaVideoMode, mode);
  mem_.write16(kBiosDataSeg, kBdaColumns, columns);
  mem_.write16(kBiosDataSeg, kBdaPageLength, columns == 40 ? 0x0800 : 0x1000);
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
    for (uint32_t off = 0; off < kTextMemorySize; off += 2)
      mem_.write16(seg, static_cast<uint16_t>(off), fill);
  }
  Crtc& c = mono ? dev_.mono_crtc : dev_.colour_crtc;
  c.reg[0x0A] = mono ? 0x0B : 0x06;
  c.reg[0x0B] = mono ? 0x0C : 0x07;
  c.reg[0x0C] = 0;
  c.reg[0x0D] = 0;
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

void Machine::bios_video(Regs& r) {
  const uint8_t mode = mem_.read8(kBiosDataSeg, kBdaVideoMode);
  const uint16_t seg = is_mono_mode(mode) ? kMonoTextSeg : kColourTextSeg;
  const uint16_t columns = mem_.read16(kBiosDataSeg, kBdaColumns);
  const uint16_t page_len = mem_.read16(kBiosDataSeg, kBdaPageLength);
  auto cursor_slot = [](uint8_t page) {
    return static_cast<uint16_t>(kBdaCursorPos + 2 * (page & 7));
  };
  auto cell_offset = [&](uint8_t page, uint16_t pos) {
    return static_cast<uint16_t>((page & 7) * page_len + 2 * (hi(pos) * columns + lo(pos)));
  };

  switch (r.ah()) {
    case 0x00:  // set video mode (bit 7 of AL: keep video memory)
      video_set_mode(r.al() & 0x7F, (r.al() & 0x80) == 0);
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
    case 0x05: {  // select active display page AL
      const uint8_t page = r.al() & 7;
      mem_.write8(kBiosDataSeg, kBdaActivePage, page);
      mem_.write16(kBiosDataSeg, kBdaPageStart, static_cast<uint16_t>(page * page_len));
      video_sync_cursor();
      break;
    }
    case 0x08: {  // read character and attribute at the cursor of page BH
      const uint16_t pos = mem_.read16(kBiosDataSeg, cursor_slot(r.bh()));
      r.ax = mem_.read16(seg, cell_offset(r.bh(), pos));
      break;
    }
    case 0x09:    // write character AL and attribute BL, CX times, at the cursor of page BH
    case 0x0A: {  // write character AL only
      const uint16_t pos = mem_.read16(kBiosDataSeg, cursor_slot(r.bh()));
      uint16_t off = cell_offset(r.bh(), pos);
      // The cells run on past the row; they stop at the end of the text memory.
      for (uint16_t n = 0; n < r.cx && off < kTextMemorySize;
           ++n, off = static_cast<uint16_t>(off + 2)) {
        mem_.write8(seg, off, r.al());
        if (r.ah() == 0x09) mem_.write8(seg, static_cast<uint16_t>(off + 1), r.bl());
      }
      break;
    }
    case 0x0E: {  // teletype output of AL on the active page
      const uint8_t page = mem_.read8(kBiosDataSeg, kBdaActivePage);
      uint16_t pos = mem_.read16(kBiosDataSeg, cursor_slot(page));
      uint8_t row = hi(pos), col = lo(pos);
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
          mem_.write8(seg, cell_offset(page, pos), r.al());
          if (++col >= columns) {
            col = 0;
            ++row;
          }
          break;
      }
      if (row > 24) {  // scroll the page up one line
        const uint16_t base = static_cast<uint16_t>(page * page_len);
        for (uint16_t o = 0; o < 24 * columns * 2; ++o)
          mem_.write8(seg, static_cast<uint16_t>(base + o),
                      mem_.read8(seg, static_cast<uint16_t>(base + o + columns * 2)));
        for (uint16_t c = 0; c < columns; ++c)
          mem_.write8(seg, static_cast<uint16_t>(base + (24 * columns + c) * 2), ' ');
        row = 24;
      }
      mem_.write16(kBiosDataSeg, cursor_slot(page), word(row, col));
      video_sync_cursor();
      break;
    }
    case 0x0F:  // get video mode: AL mode, AH columns, BH active page
      r.set_al(mode);
      r.set_ah(lo(columns));
      r.set_bh(mem_.read8(kBiosDataSeg, kBdaActivePage));
      break;
    default:  // unknown function: registers unchanged
      break;
  }
}

}  // namespace kelter::platform
