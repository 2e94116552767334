// BIOS video services for text on the screen: scrolling a window up or down
// (06h, 07h), teletype output (0Eh) and writing a string (13h). Every loop is
// bounded by the text memory, whatever the BIOS data area holds.
#include <algorithm>
#include <cstring>

#include "platform/bios_video_cards.hpp"
#include "platform/machine.hpp"

namespace kelter::platform {

using namespace video;

namespace {
constexpr uint8_t kBell = 0x07;
constexpr uint8_t kBackspace = 0x08;
constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kCarriageReturn = 0x0D;
constexpr uint8_t kBlankAttr = 0x07;  // what a cell outside the text memory lends a scroll

// Moves the rows of a page up by one and fills its last row with blanks of
// attribute attr, as the teletype does at the bottom of the screen. Only the
// part of the page that lies inside the text memory takes part, so a column
// word or row count of any size costs at most one pass over it.
void scroll_text_page(Memory& mem, uint16_t seg, const TextPage& p, uint8_t attr) {
  if (p.base >= kTextMemorySize) return;
  const uint64_t row_bytes = 2 * uint64_t{p.columns};
  const uint64_t page_bytes = row_bytes * (p.last_row + 1);
  // Whole cells only, so that the blanks fall on character bytes.
  const auto room = static_cast<uint32_t>(std::min<uint64_t>(page_bytes, kTextMemorySize - p.base) &
                                          ~uint64_t{1});
  if (room == 0) return;
  const auto shift = static_cast<uint32_t>(std::min<uint64_t>(row_bytes, room));
  uint8_t* page = mem.writable(linear(seg, static_cast<uint16_t>(p.base)), room);
  std::memmove(page, page + shift, room - shift);
  for (uint32_t o = room - shift; o < room; o += 2) {
    page[o] = ' ';
    page[o + 1] = attr;
  }
}

// A window of a page (rows top..bottom, columns left..right), moved by lines
// rows up or down; the rows it opens are filled with blanks of attribute
// attr. lines 0 or at least the window's height blanks the whole window.
struct Window {
  uint32_t top, left, bottom, right;
};

void scroll_window(Memory& mem, uint16_t seg, const TextPage& p, Window w, uint32_t lines,
                   uint8_t attr, bool up) {
  const uint32_t height = w.bottom - w.top + 1;
  if (lines == 0 || lines > height) lines = height;
  for (uint32_t i = 0; i < height; ++i) {
    // Up: rows from the top take the rows lines below; down: from the bottom.
    const uint32_t row = up ? w.top + i : w.bottom - i;
    const bool opened = i + lines >= height;
    const uint32_t from = up ? row + lines : row - lines;
    for (uint32_t col = w.left; col <= w.right; ++col) {
      const uint32_t to = text_cell(p, row, col);
      if (to == kNoCell) continue;
      uint16_t cell = word(attr, ' ');
      if (!opened) {
        const uint32_t src = text_cell(p, from, col);
        if (src == kNoCell) continue;
        cell = mem.read16(seg, static_cast<uint16_t>(src));
      }
      mem.write16(seg, static_cast<uint16_t>(to), cell);
    }
  }
}
}  // namespace

// Functions 06h and 07h: AL lines, BH the attribute of the opened rows, CH/CL
// the upper left corner, DH/DL the lower right, on the active page. The
// window is clipped to the screen; one whose corners cross after clipping
// (upper left below or right of lower right) moves nothing, as there are no
// cells between them.
void Machine::video_scroll(const Regs& r, bool up) {
  const TextPage p = text_page(mem_, dev_.video.adapter, mem_.read8(kBiosDataSeg, kBdaActivePage));
  if (p.columns == 0) return;
  const Window w{r.ch(), r.cl(), std::min<uint32_t>(r.dh(), p.last_row),
                 std::min<uint32_t>(r.dl(), p.columns - 1)};
  if (w.top > w.bottom || w.left > w.right) return;
  scroll_window(mem_, text_segment(mem_), p, w, r.al(), r.bh(), up);
}

// Teletype output of ch on a page, as the BIOS does it: 07h sounds the bell
// and writes nothing, 08h moves the cursor left without erasing and stops at
// column 0, 0Dh returns to column 0, 0Ah moves down a row; any other
// character is written at the cursor (with attribute attr when attr is 0 to
// FFh, keeping the cell's attribute otherwise) and the cursor moves on,
// wrapping at the last column. A cursor moved below the last row scrolls the
// page up once, the new row taking the attribute of the cell at the cursor,
// and rests on the last row.
void Machine::video_teletype(uint8_t page, uint8_t ch, int attr) {
  if (ch == kBell) {
    ++dev_.video.bells;
    return;
  }
  const uint16_t seg = text_segment(mem_);
  const TextPage tp = text_page(mem_, dev_.video.adapter, page);
  const uint16_t slot = static_cast<uint16_t>(kBdaCursorPos + 2 * (page & 7));
  const uint16_t pos = mem_.read16(kBiosDataSeg, slot);
  // Row and column in full width: a cursor a program stored on row FFh must
  // not wrap to row 0 on a line feed.
  uint32_t row = hi(pos), col = lo(pos);
  switch (ch) {
    case kCarriageReturn:
      col = 0;
      break;
    case kLineFeed:
      ++row;
      break;
    case kBackspace:
      if (col > 0) --col;
      break;
    default:
      if (const uint32_t off = text_cell(tp, row, col); off != kNoCell) {
        mem_.write8(seg, static_cast<uint16_t>(off), ch);
        if (attr >= 0) mem_.write8(seg, static_cast<uint16_t>(off + 1), static_cast<uint8_t>(attr));
      }
      if (++col >= tp.columns) {
        col = 0;
        ++row;
      }
      break;
  }
  // A cursor below the last row, however far, scrolls the page once and
  // comes to rest on the last row.
  if (row > tp.last_row) {
    row = tp.last_row;
    const uint32_t at = text_cell(tp, row, col);
    const uint8_t fill =
        at == kNoCell ? kBlankAttr : mem_.read8(seg, static_cast<uint16_t>(at + 1));
    scroll_text_page(mem_, seg, tp, fill);
  }
  // The cursor bytes keep the low eight bits: with more than 256 columns the
  // column wraps to 0 within the row.
  mem_.write16(kBiosDataSeg, slot, word(static_cast<uint8_t>(row), static_cast<uint8_t>(col)));
  if ((page & 7) == mem_.read8(kBiosDataSeg, kBdaActivePage)) video_sync_cursor();
}

// Function 13h: CX characters from ES:BP on page BH from row DH, column DL.
// AL bit 1 clear: characters only, each written with attribute BL; set:
// character and attribute pairs. AL bit 0 set leaves the cursor after the
// string, clear puts it back. Bell, backspace, line feed and carriage return
// act as in teletype output. AL above 3 is no mode of the function: nothing
// happens. The string's offset wraps within ES, as the BIOS's does.
void Machine::video_write_string(Regs& r) {
  if (r.al() > 3) return;
  const uint8_t page = r.bh();
  const uint16_t slot = static_cast<uint16_t>(kBdaCursorPos + 2 * (page & 7));
  const bool active = (page & 7) == mem_.read8(kBiosDataSeg, kBdaActivePage);
  const uint16_t saved = mem_.read16(kBiosDataSeg, slot);
  const bool pairs = (r.al() & 2) != 0;
  mem_.write16(kBiosDataSeg, slot, r.dx);
  uint16_t off = r.bp;
  for (uint32_t n = 0; n < r.cx; ++n) {
    const uint8_t ch = mem_.read8(r.es, off++);
    uint8_t attr = r.bl();
    if (pairs) attr = mem_.read8(r.es, off++);
    const bool control =
        ch == kBell || ch == kBackspace || ch == kLineFeed || ch == kCarriageReturn;
    video_teletype(page, ch, control ? -1 : attr);
  }
  if ((r.al() & 1) == 0) mem_.write16(kBiosDataSeg, slot, saved);
  if (active) video_sync_cursor();
}

}  // namespace kelter::platform
