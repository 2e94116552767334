// What the BIOS video services need to know of each display card and of the
// text pages it keeps: the card's BIOS and its modes and pages, the fixed
// places in its ROM, and the bounded view of a text page in video memory.
#pragma once

#include <cstdint>

#include "platform/devices.hpp"
#include "platform/layout.hpp"
#include "platform/memory.hpp"

namespace kelter::platform::video {

constexpr bool is_mono_mode(uint8_t mode) {
  return mode == 7;
}
constexpr bool is_text_mode(uint8_t mode) {
  return mode <= 3 || mode == 7;
}

constexpr bool drives_mono_display(Adapter a) {
  return a == Adapter::Mda || a == Adapter::Hercules || a == Adapter::EgaMono ||
         a == Adapter::VgaMono;
}
constexpr bool has_ega_bios(Adapter a) {
  return a == Adapter::Ega || a == Adapter::EgaMono || a == Adapter::Vga || a == Adapter::VgaMono;
}
constexpr bool is_vga(Adapter a) {
  return a == Adapter::Vga || a == Adapter::VgaMono;
}
constexpr bool has_display_combination(Adapter a) {
  return a == Adapter::Mcga || is_vga(a);
}
// The cards with a light pen input (function 04h); the VGA and MCGA have none.
constexpr bool has_light_pen(Adapter a) {
  return a == Adapter::Mda || a == Adapter::Hercules || a == Adapter::Cga || a == Adapter::Ega ||
         a == Adapter::EgaMono;
}
// The cards whose BIOS keeps the rows on screen (0040:0084) and the
// character height (0040:0085).
constexpr bool keeps_rows(Adapter a) {
  return has_ega_bios(a) || a == Adapter::Mcga;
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

// Places in the video ROM at C000h: the static functionality tables function
// 1Bh points at, and the character sets function 11h AL=30h reports.
constexpr uint16_t kRomStaticTableVga = 0x0100;
constexpr uint16_t kRomStaticTableMcga = 0x0110;
constexpr uint16_t kRomFont8x14 = 0x1000;
constexpr uint16_t kRomFont8x8 = 0x2000;
constexpr uint16_t kRomFont8x8Top = 0x2400;  // characters 80h-FFh of the 8 x 8 set
constexpr uint16_t kRomFont9x14 = 0x2C00;
constexpr uint16_t kRomFont8x16 = 0x3000;
constexpr uint16_t kRomFont9x16 = 0x4000;

// The text page the BIOS data area describes, in 32-bit figures: the words
// and bytes there may hold anything a program stored, and a product of them
// must neither wrap nor bound a loop that cannot end. Every cell at or past
// the end of the 32 KiB text memory is left alone: a write there is dropped
// and a read answers FFFFh, as memory that is not there floats high.
struct TextPage {
  uint32_t columns = 0;   // the column word, as the BIOS multiplies by it
  uint32_t last_row = 0;  // the last row on screen: teletype and scrolling stop there
  uint32_t base = 0;      // the page's first byte in the text memory
};

constexpr uint32_t kNoCell = 0xFFFFFFFF;

// Byte offset of the cell (row, col) of a page, or kNoCell when the cell's
// two bytes are not both inside the text memory.
constexpr uint32_t text_cell(const TextPage& p, uint32_t row, uint32_t col) {
  const uint64_t off = p.base + 2 * (uint64_t{row} * p.columns + col);
  return off + 1 < kTextMemorySize ? static_cast<uint32_t>(off) : kNoCell;
}

// Writes the static functionality tables of the VGA and the MCGA into the ROM.
void write_static_tables(Memory& mem);

// The text page `page` of the current mode as the BIOS data area describes
// it. The EGA and later BIOSes keep the rows on screen less one in
// 0040:0084; the earlier cards' BIOSes know 25 rows only.
inline TextPage text_page(const Memory& mem, Adapter a, uint8_t page) {
  return TextPage{mem.read16(kBiosDataSeg, kBdaColumns),
                  keeps_rows(a) ? mem.read8(kBiosDataSeg, kBdaRows) : 24u,
                  uint32_t{page & 7u} * mem.read16(kBiosDataSeg, kBdaPageLength)};
}

// The segment of the text memory the current mode uses.
inline uint16_t text_segment(const Memory& mem) {
  return is_mono_mode(mem.read8(kBiosDataSeg, kBdaVideoMode)) ? kMonoTextSeg : kColourTextSeg;
}

}  // namespace kelter::platform::video
