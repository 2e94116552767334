// Menu screen output. Every cell is addressed as row x 160 + column x 2 in
// the engine's video segment, with no BIOS call; every write is checked
// against the 80 x 25 page, so no window, shadow, title or item text can
// reach memory outside it, whatever the descriptor says.
#include "menu/screen.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

#include "host/extend.hpp"
#include "menu/descriptor.hpp"
#include "mouse/state.hpp"
#include "platform/bus.hpp"
#include "platform/layout.hpp"

namespace kelter::menu {

using namespace kelter::host;
using namespace kelter::platform;

const uint8_t kBoxStyles[10][6] = {
    {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3},  // single line
    {0xC2, 0xC2, 0xC0, 0xD9, 0xC4, 0xB3},  // single, top corners as T-pieces
    {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA},  // double line
    {0xCB, 0xCB, 0xC8, 0xBC, 0xCD, 0xBA},  // double, top corners as T-pieces
    {0xD5, 0xB8, 0xD4, 0xBE, 0xCD, 0xB3},  // double horizontal, single vertical
    {0xD1, 0xD1, 0xD4, 0xBE, 0xCD, 0xB3},  // as 4, top corners as T-pieces
    {0xB0, 0xB0, 0xB0, 0xB0, 0xB0, 0xB0},  // light shade
    {0xB1, 0xB1, 0xB1, 0xB1, 0xB1, 0xB1},  // medium shade
    {0xB2, 0xB2, 0xB2, 0xB2, 0xB2, 0xB2},  // dark shade
    {0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB},  // full block
};

namespace {

constexpr int kTopLeft = 0, kTopRight = 1, kBottomLeft = 2, kBottomRight = 3;
constexpr int kHorizontal = 4, kVertical = 5;
constexpr uint8_t kSpace = 0x20;

constexpr uint16_t kMouseShow = 0x01;  // int 33h: show pointer
constexpr uint16_t kMouseHide = 0x02;  // int 33h: hide pointer

constexpr uint32_t kSaveHeader = 4;  // offset word, W, H

// The engine's video segment is known from its first MNUINIT on. Before
// that it is 0, the interrupt vector table: output is then dropped.
uint16_t video_seg() {
  return menu_state().video_seg;
}

// One byte at a page offset; offsets past the page are dropped.
void page_write(uint32_t off, uint8_t v) {
  const uint16_t seg = video_seg();
  if (seg == 0 || off >= kPageBytes) return;
  far_write8(seg, static_cast<uint16_t>(off), v);
}

// Bytes from a page offset on, cut at the page's end, in one block move.
void page_write_block(uint32_t off, const uint8_t* src, uint32_t n) {
  const uint16_t seg = video_seg();
  if (seg == 0 || off >= kPageBytes) return;
  if (n > kPageBytes - off) n = kPageBytes - off;
  far_write_block(seg, static_cast<uint16_t>(off), src, n);
}

bool on_screen(int row, int col) {
  return row >= 0 && row < kScreenRows && col >= 0 && col < kScreenCols;
}

// Page offset of the first cell of a text run that starts at (row, col) and
// goes on in memory order; -1 when the run starts off the screen.
int64_t run_start(int row, int col) {
  if (!on_screen(row, col)) return -1;
  return static_cast<int64_t>(row) * kRowBytes + col * 2;
}

// count cells of one row from col on, each (ch, attr), or the attribute alone
// when ch is 0; the cells off the screen are dropped, as screen_put_cell
// drops them one by one.
void row_fill(int row, int col, int count, uint8_t ch, uint8_t attr) {
  const uint16_t seg = video_seg();
  if (seg == 0 || row < 0 || row >= kScreenRows) return;
  const int from = col < 0 ? 0 : col;
  const int to = col + count > kScreenCols ? kScreenCols : col + count;
  if (from >= to) return;
  const auto off = static_cast<uint16_t>(static_cast<uint32_t>(row) * kRowBytes +
                                         static_cast<uint32_t>(from) * 2);
  const auto cells = static_cast<uint32_t>(to - from);
  if (ch != 0)
    far_fill16(seg, off, static_cast<uint16_t>(attr << 8 | ch), cells);
  else
    far_fill_stride(seg, static_cast<uint16_t>(off + 1), attr, cells, 2);
}

// Sixteen bytes as one value of the compiler's vector extension: its
// elements lie in memory in index order on any host.
using Bytes16 = uint8_t __attribute__((vector_size(16)));
using Words16 = uint64_t __attribute__((vector_size(16)));

// Eight text characters from text on, each followed by the attribute of
// attrs, as the sixteen bytes of eight cells.
Bytes16 eight_text_cells(const uint8_t* text, Bytes16 attrs) {
  uint64_t eight;
  std::memcpy(&eight, text, 8);
  const Words16 w = {eight, 0};  // a register load, not a store read back wider
  return __builtin_shufflevector(std::bit_cast<Bytes16>(w), attrs, 0, 16, 1, 17, 2, 18, 3, 19, 4,
                                 20, 5, 21, 6, 22, 7, 23);
}

// n cells of one character and attribute into a buffer, eight at a time;
// from eight cells on, the last eight are stored again over the ones before
// (the same bytes) instead of cell by cell.
void fill_cells(uint8_t* dst, uint16_t cell, uint32_t n) {
  if (n < 8) {
    for (uint32_t i = 0; i < n; ++i) std::memcpy(dst + 2 * i, &cell, 2);
    return;
  }
  const uint64_t four = 0x0001000100010001ull * cell;
  const Words16 eight = {four, four};
  uint32_t i = 0;
  for (; i + 8 <= n; i += 8) std::memcpy(dst + 2 * i, &eight, 16);
  if (i < n) std::memcpy(dst + 2 * (n - 8), &eight, 16);
}

// Sixteen text characters from text on, each followed by the attribute of
// attrs, as the thirty-two bytes of sixteen cells at dst.
void sixteen_text_cells(uint8_t* dst, const uint8_t* text, Bytes16 attrs) {
  Bytes16 t;
  std::memcpy(&t, text, 16);
  const Bytes16 lo =
      __builtin_shufflevector(t, attrs, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
  const Bytes16 hi = __builtin_shufflevector(t, attrs, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29,
                                             14, 30, 15, 31);
  std::memcpy(dst, &lo, 16);
  std::memcpy(dst + 16, &hi, 16);
}

// n characters of a text, each with the attribute, into a buffer: sixteen
// (or eight) characters at a time interleaved with as many attribute bytes;
// the last sixteen (or eight) are done again over the ones before, which
// gives them the same bytes, instead of cell by cell.
void text_cells(uint8_t* dst, const uint8_t* text, uint8_t attr, uint32_t n) {
  if (n < 8) {
    for (uint32_t i = 0; i < n; ++i) {
      dst[2 * i] = text[i];
      dst[2 * i + 1] = attr;
    }
    return;
  }
  Bytes16 attrs;
  std::memset(&attrs, attr, sizeof attrs);
  if (n < 16) {
    const Bytes16 first = eight_text_cells(text, attrs);
    const Bytes16 last = eight_text_cells(text + n - 8, attrs);
    std::memcpy(dst, &first, 16);
    std::memcpy(dst + 2 * (n - 8), &last, 16);
    return;
  }
  uint32_t i = 0;
  for (; i + 16 <= n; i += 16) sixteen_text_cells(dst + 2 * i, text + i, attrs);
  if (i < n) sixteen_text_cells(dst + 2 * (n - 16), text + n - 16, attrs);
}

// A text run: the text in attribute attr, padded with spaces to width
// cells, in memory order from (row, col) on, written in place. The run goes
// on past column 79; a run that starts off the screen writes nothing, cells
// past the page's end are dropped. A mark_index of 0 or more gives that cell
// of the text attribute mark_attr, as a write after the run would. With
// lead_space the run is one space cell in attr at (row, col) followed by the
// text run from the next cell on.
void put_run(int row, int col, const uint8_t* text, unsigned length, uint8_t attr, unsigned width,
             int mark_index, uint8_t mark_attr, bool lead_space = false) {
  const unsigned cells = (width > length ? width : length) + (lead_space ? 1u : 0u);
  const int64_t start = run_start(row, col);
  const uint16_t seg = video_seg();
  if (seg == 0 || start < 0 || start >= kPageBytes || cells == 0) return;
  const auto n = static_cast<uint32_t>(
      std::min<int64_t>(cells, (kPageBytes - start) / 2));  // the cells inside the page
  // Built in place in video memory when the run lies in one piece there.
  uint8_t local[kPageBytes];
  uint8_t* in_place = far_span(seg, static_cast<uint16_t>(start), 2 * n);
  uint8_t* run = in_place != nullptr ? in_place : local;
  uint8_t* cell = run;
  uint32_t left = n;
  if (lead_space) {
    cell[0] = kSpace;
    cell[1] = attr;
    cell += 2;
    --left;
  }
  const uint32_t chars = std::min<uint32_t>(left, length);
  text_cells(cell, text, attr, chars);
  fill_cells(cell + 2 * chars, static_cast<uint16_t>(attr << 8 | kSpace), left - chars);
  if (mark_index >= 0 && static_cast<uint32_t>(mark_index) < left)
    cell[2 * mark_index + 1] = mark_attr;
  if (in_place == nullptr) page_write_block(static_cast<uint32_t>(start), run, 2 * n);
}

// One row of a framed window: the edge cell at left, w inner cells from
// left + 1 on, the edge cell at right, in that order, then, when shadow_attr
// is 0 or more, the attribute bytes of the two cells right of the window (the
// shadow beside it). When the cells lie side by side inside the row they are
// built in place as one run; otherwise (a window turned inside out, or one
// reaching past the screen) cell by cell, each cell off the screen dropped.
void frame_row(int row, int left, int right, uint8_t w, uint8_t left_ch, uint8_t inner_ch,
               uint8_t right_ch, uint8_t edge_attr, uint8_t inner_attr, int shadow_attr = -1) {
  const uint16_t seg = video_seg();
  if (seg == 0) return;
  if (right == left + w + 1 && right < kScreenCols && row >= 0 && row < kScreenRows) {
    const bool shadow_fits = shadow_attr >= 0 && right + 2 < kScreenCols;
    const uint32_t cells = w + 2u + (shadow_fits ? 2u : 0u);
    const auto off = static_cast<uint32_t>(row) * kRowBytes + static_cast<uint32_t>(left) * 2;
    // In place when the run lies in one piece of memory; else through a copy
    // that keeps the characters under the shadow.
    uint8_t local[2 * kScreenCols];
    uint8_t* in_place = far_span(seg, static_cast<uint16_t>(off), 2 * cells);
    uint8_t* run = in_place != nullptr ? in_place : local;
    if (in_place == nullptr) far_read_block(seg, static_cast<uint16_t>(off), local, 2 * cells);
    run[0] = left_ch;
    run[1] = edge_attr;
    fill_cells(run + 2, static_cast<uint16_t>(inner_attr << 8 | inner_ch), w);
    run[2 * (w + 1)] = right_ch;
    run[2 * (w + 1) + 1] = edge_attr;
    if (shadow_fits) {  // attributes only: the characters under the shadow stay
      run[2 * (w + 2) + 1] = static_cast<uint8_t>(shadow_attr);
      run[2 * (w + 3) + 1] = static_cast<uint8_t>(shadow_attr);
    }
    if (in_place == nullptr) page_write_block(off, run, 2 * cells);
    if (shadow_attr >= 0 && !shadow_fits)
      row_fill(row, right + 1, 2, 0, static_cast<uint8_t>(shadow_attr));
    return;
  }
  screen_put_cell(row, left, left_ch, edge_attr);
  row_fill(row, left + 1, w, inner_ch, inner_attr);
  screen_put_cell(row, right, right_ch, edge_attr);
  if (shadow_attr >= 0) row_fill(row, right + 1, 2, 0, static_cast<uint8_t>(shadow_attr));
}

// The cells of one row from column from up to column to - 1 (0 <= from <
// to <= 80) as one block of memory: in place after one bus step, as a
// string instruction stores them, or, should the page wrap at the end of the
// address space, in a copy read first (so that the cells whose attribute
// alone is set keep their characters) and moved back by row_block_end.
struct RowBlock {
  uint16_t seg = 0;
  uint16_t off = 0;
  uint32_t bytes = 0;
  uint8_t* cells = nullptr;  // the cell at column from
  bool copied = false;
  uint8_t local[kRowBytes];
};

void row_block_begin(RowBlock& b, uint16_t seg, int row, int from, int to) {
  b.seg = seg;
  b.off = static_cast<uint16_t>(static_cast<uint32_t>(row) * kRowBytes +
                                static_cast<uint32_t>(from) * 2);
  b.bytes = static_cast<uint32_t>(to - from) * 2;
  b.cells = far_span(seg, b.off, b.bytes);
  b.copied = b.cells == nullptr;
  if (b.copied) {
    b.cells = b.local;
    far_read_block(seg, b.off, b.local, b.bytes);
  }
}

void row_block_end(const RowBlock& b) {
  if (b.copied) far_write_block(b.seg, b.off, b.local, b.bytes);
}

// Sets the attribute bytes of n cells from cells on, the characters kept:
// eight cells at a time, and from eight cells on the last eight again over
// the ones before (which gives them the same bytes).
void shade_cells(uint8_t* cells, uint8_t attr, int n) {
  if (n < 8) {
    for (int k = 0; k < n; ++k) cells[2 * k + 1] = attr;
    return;
  }
  const uint8_t a = attr;
  const Bytes16 keep = {0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0};
  const Bytes16 set = {0, a, 0, a, 0, a, 0, a, 0, a, 0, a, 0, a, 0, a};
  auto shade8 = [&](uint8_t* p) {
    Bytes16 v;
    std::memcpy(&v, p, 16);
    v = (v & keep) | set;
    std::memcpy(p, &v, 16);
  };
  int k = 0;
  for (; k + 8 <= n; k += 8) shade8(cells + 2 * k);
  if (k < n) shade8(cells + 2 * (n - 8));
}

// A window's look: its attributes and the title on its top frame row.
struct WindowLook {
  uint8_t frame_attr = 0;
  uint8_t fill_attr = 0;
  uint8_t shadow_attr = 0;
  uint8_t title_attr = 0;
  const uint8_t* title = nullptr;
  uint8_t title_length = 0;  // 0: no title
  uint8_t title_col = 0;
};

// The window drawn a row at a time, each row's cells (the frame, the fill,
// the title on the top row, the shadow beside and below) composed into one
// block: the page ends up as when the frame, the fill, the shadow and then
// the title are written cell by cell, for those cells are disjoint but for
// the title, which goes over the frame. Only for a window that is not
// turned inside out and lies inside the screen (false, nothing written, for
// any other): the shadow's cells right of it or below it are dropped, as
// cell by cell. A title that does not lie inside the top row of
// the window is written after the window, as a text run of its own.
bool compose_window(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t style,
                    uint8_t shadow, const WindowLook& look) {
  const uint16_t seg = video_seg();
  if (seg == 0) return true;
  if (style > kNoFrame) style = kNoFrame;
  const bool framed = style < kNoFrame;
  if (right >= kScreenCols || bottom >= kScreenRows) return false;
  if (framed ? (right <= left || bottom <= top) : (right < left || bottom < top)) return false;
  const int inner = framed ? right - left - 1 : right - left + 1;  // cells between the edges
  const uint8_t* box = kBoxStyles[framed ? style : 0];
  const bool title_inside = look.title_length > 0 && look.title_col >= left &&
                            look.title_col + look.title_length <= right + 1;
  const int last_row = shadow ? bottom + 1 : bottom;
  // The window's part of a row is one of three images (the top frame row
  // with the title, an inner row, the bottom frame row), each built once.
  const auto window_bytes = static_cast<uint32_t>(right - left + 1) * 2;
  uint8_t images[3][kRowBytes];
  auto build = [&](uint8_t* c, uint8_t lch, uint16_t fill, uint8_t rch) {
    if (!framed) return fill_cells(c, fill, static_cast<uint32_t>(inner));
    c[0] = lch;
    c[1] = look.frame_attr;
    fill_cells(c + 2, fill, static_cast<uint32_t>(inner));
    c[2 * (inner + 1)] = rch;
    c[2 * (inner + 1) + 1] = look.frame_attr;
  };
  const auto line = static_cast<uint16_t>(look.frame_attr << 8 | box[kHorizontal]);
  const auto blank = static_cast<uint16_t>(look.fill_attr << 8 | kSpace);
  build(images[0], box[kTopLeft], framed ? line : blank, box[kTopRight]);
  if (title_inside)
    text_cells(images[0] + 2 * (look.title_col - left), look.title, look.title_attr,
               look.title_length);
  build(images[1], box[kVertical], blank, box[kVertical]);
  build(images[2], box[kBottomLeft], framed ? line : blank, box[kBottomRight]);
  RowBlock b;
  for (int row = top; row <= last_row && row < kScreenRows; ++row) {
    if (row == bottom + 1) {  // the shadow below: attribute bytes only
      const int to = std::min(right + 3, kScreenCols);
      if (left + 2 >= to) continue;
      row_block_begin(b, seg, row, left + 2, to);
      shade_cells(b.cells, look.shadow_attr, to - left - 2);
      row_block_end(b);
      continue;
    }
    const bool beside = shadow && row > top;
    const int to = std::min(beside ? right + 3 : right + 1, kScreenCols);
    row_block_begin(b, seg, row, left, to);
    const int image = !framed         ? (row == top && title_inside ? 0 : 1)
                      : row == top    ? 0
                      : row == bottom ? 2
                                      : 1;
    std::memcpy(b.cells, images[image], window_bytes);
    if (beside) shade_cells(b.cells + 2 * (right + 1 - left), look.shadow_attr, to - right - 1);
    row_block_end(b);
  }
  if (look.title_length > 0 && !title_inside)
    put_run(top, look.title_col, look.title, look.title_length, look.title_attr, 0, -1, 0);
  return true;
}

void mouse_call(uint16_t function) {
  Regs r;
  r.ax = function;
  int86(kIntMouse, r);
}

// Width and height of the area a window covers: 8-bit, as the save buffer
// holds them, with the shadow's two columns and one row when it is on.
void save_area(const HeaderCopy& h, uint8_t* w, uint8_t* hgt) {
  *w = static_cast<uint8_t>(h.right - h.left + 1);
  *hgt = static_cast<uint8_t>(h.bottom - h.top + 1);
  if (h.shadow) {
    *w = static_cast<uint8_t>(*w + 2);
    *hgt = static_cast<uint8_t>(*hgt + 1);
  }
}

uint32_t save_size(uint8_t w, uint8_t h) {
  return kSaveHeader + 2u * w * h;
}

}  // namespace

void screen_put_cell(int row, int col, uint8_t ch, uint8_t attr) {
  // A cell off the screen is dropped: it must not wrap onto the next row.
  if (!on_screen(row, col)) return;
  const auto off = static_cast<uint32_t>(row) * kRowBytes + static_cast<uint32_t>(col) * 2;
  if (ch == 0) return page_write(off + 1, attr);  // character 0: the attribute alone
  const uint16_t seg = video_seg();
  if (seg != 0) far_write16(seg, static_cast<uint16_t>(off), static_cast<uint16_t>(attr << 8 | ch));
}

void screen_put_text(int row, int col, const uint8_t* text, unsigned length, uint8_t attr,
                     unsigned width) {
  put_run(row, col, text, length, attr, width, -1, 0);
}

namespace {

// The window of draw_frame for any coordinates: rows in the frame's order,
// cells off the screen dropped one by one.
void draw_frame_by_cells(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t style,
                         uint8_t shadow, uint8_t frame_attr, uint8_t fill_attr,
                         uint8_t shadow_attr) {
  if (style > kNoFrame) style = kNoFrame;
  const bool framed = style < kNoFrame;
  // Interior size in 8-bit arithmetic; the cells of a window too small for
  // its frame (or turned inside out) that land off the screen are dropped.
  const uint8_t w =
      framed ? static_cast<uint8_t>(right - left - 1) : static_cast<uint8_t>(right - left + 1);
  const uint8_t h =
      framed ? static_cast<uint8_t>(bottom - top - 1) : static_cast<uint8_t>(bottom - top + 1);
  const int first_col = framed ? left + 1 : left;
  const int first_row = framed ? top + 1 : top;
  if (framed) {
    const uint8_t* box = kBoxStyles[style];
    frame_row(top, left, right, w, box[kTopLeft], box[kHorizontal], box[kTopRight], frame_attr,
              frame_attr);
  }
  // The shadow beside a framed window that is not turned inside out goes
  // with the rows it stands on (top + 1 to bottom); its cells are disjoint
  // from every other row's, so the page ends up as when it is drawn after.
  const bool shadow_with_rows = shadow && framed && top < bottom && left < right;
  const int beside_attr = shadow_with_rows ? shadow_attr : -1;
  for (int j = 0; j < h; ++j) {
    const int row = first_row + j;
    if (framed) {
      const uint8_t v = kBoxStyles[style][kVertical];
      frame_row(row, left, right, w, v, kSpace, v, frame_attr, fill_attr, beside_attr);
    } else {
      row_fill(row, first_col, w, kSpace, fill_attr);
    }
  }
  if (framed) {
    const uint8_t* box = kBoxStyles[style];
    frame_row(bottom, left, right, w, box[kBottomLeft], box[kHorizontal], box[kBottomRight],
              frame_attr, frame_attr, beside_attr);
  }
  if (shadow) {
    // Attribute bytes only: the characters under the shadow stay visible.
    const auto below = static_cast<uint8_t>(right - left + 1);
    row_fill(bottom + 1, left + 2, below, 0, shadow_attr);
    if (!shadow_with_rows) {
      const auto beside = static_cast<uint8_t>(bottom - top);
      for (int j = 0; j < beside; ++j) row_fill(top + 1 + j, right + 1, 2, 0, shadow_attr);
    }
  }
}

}  // namespace

void draw_frame(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t style,
                uint8_t shadow, uint8_t frame_attr, uint8_t fill_attr, uint8_t shadow_attr) {
  WindowLook look;
  look.frame_attr = frame_attr;
  look.fill_attr = fill_attr;
  look.shadow_attr = shadow_attr;
  if (!compose_window(left, top, right, bottom, style, shadow, look))
    draw_frame_by_cells(left, top, right, bottom, style, shadow, frame_attr, fill_attr,
                        shadow_attr);
}

namespace {

// One item: with lead a space cell at (row, col) and the text from the next
// cell on, else the text at (row, col); filled with spaces to width cells,
// the hot-key mark's attribute on its character. Cells that lie inside one
// row of the screen are composed in one block; any others are written as
// text runs, which go on in memory order.
void put_item(uint16_t seg, int row, int col, bool lead, const Item& it, unsigned width,
              uint8_t attr, int mark, uint8_t mark_attr) {
  const unsigned len = it.text_length;
  const unsigned cells = std::max(width, len) + (lead ? 1u : 0u);
  if (row >= 0 && row < kScreenRows && col >= 0 && col + static_cast<int>(cells) <= kScreenCols) {
    if (cells == 0) return;
    RowBlock b;
    row_block_begin(b, seg, row, col, col + static_cast<int>(cells));
    uint8_t* c = b.cells;
    if (lead) {
      c[0] = kSpace;
      c[1] = attr;
      c += 2;
    }
    text_cells(c, it.text, attr, len);
    fill_cells(c + 2 * len, static_cast<uint16_t>(attr << 8 | kSpace),
               cells - len - (lead ? 1u : 0u));
    if (mark >= 0) c[2 * mark + 1] = mark_attr;
    row_block_end(b);
    return;
  }
  if (!lead) {
    put_run(row, col, it.text, len, attr, width, mark, mark_attr);
  } else if (row < kScreenRows && col + 1 < kScreenCols) {
    // The space and the text start on the same row: one run.
    put_run(row, col, it.text, len, attr, width, mark, mark_attr, true);
  } else {
    screen_put_cell(row, col, kSpace, attr);
    put_run(row, col + 1, it.text, len, attr, width, mark, mark_attr);
  }
}

}  // namespace

void draw_menu_items() {
  const MenuState& st = menu_state();
  const uint16_t seg = video_seg();
  if (seg == 0) return;
  const Descriptor d = current_descriptor();
  const HeaderCopy& hc = st.header;
  const uint8_t cur = d.byte(kDescCurrentItem);
  const bool framed = hc.frame_style < kNoFrame;
  const uint8_t normal = st.attr[kSlotNormal], selected = st.attr[kSlotSelected],
                disabled = st.attr[kSlotDisabled], hotkey = st.attr[kSlotHotkey];
  // Where the layout puts an item: its text's row is the origin row plus
  // its position (vertical) or the origin row itself (horizontal).
  int row0 = 0, col0 = 0;
  unsigned width = 0;
  bool lead = false;
  if (hc.orientation != 0) {
    row0 = framed ? hc.top + 1 : hc.top;
    col0 = (framed ? hc.left + 1 : hc.left) - 1;  // plus the position
  } else if (framed) {
    // A space at the left edge, then the text filled to the right edge.
    row0 = hc.top;
    col0 = hc.left + 1;
    width = static_cast<uint8_t>(hc.right - hc.left - 2);
    lead = true;
  } else {
    row0 = hc.top - 1;
    col0 = hc.left;
    width = static_cast<uint8_t>(hc.right - hc.left + 1);
  }
  Item it = menu_item(d, 1);
  for (unsigned n = 1; n <= st.item_count; ++n) {
    if (n > 1) menu_item_next(d, it);
    if (!it.present()) return;  // no record after a missing one
    const uint8_t attr = n == cur ? selected : it.disabled() ? disabled : normal;
    // The hot-key mark: ordinary items only, not the bar, not disabled ones.
    const int mark = n != cur && !it.disabled() ? it.hotkey_index() : -1;
    if (hc.orientation != 0)
      put_item(seg, row0, col0 + it.position, false, it, 0, attr, mark, hotkey);
    else
      put_item(seg, row0 + it.position, col0, lead, it, width, attr, mark, hotkey);
  }
}

void engine_mouse_hide() {
  MenuState& st = menu_state();
  mouse::MouseState& mf = mouse::mouse_state();
  st.mouse_hidden_by_engine = 0;
  if (st.menu_mouse && mf.pointer_visible) {
    mouse_call(kMouseHide);
    mf.pointer_visible = 0;
    st.mouse_hidden_by_engine = 1;
  }
}

void engine_mouse_show() {
  MenuState& st = menu_state();
  mouse::MouseState& mf = mouse::mouse_state();
  if (st.menu_mouse && mf.pointer_visible != 1 && st.mouse_hidden_by_engine) {
    mouse_call(kMouseShow);
    mf.pointer_visible = 1;
    st.mouse_hidden_by_engine = 0;
  }
}

void MNUDRAWWIN() {
  const MenuState& st = menu_state();
  // No current menu (none pushed yet, or MNUINIT since): nothing to draw.
  if (!st.loaded) {
    host_ret_none();
    return;
  }
  const HeaderCopy& hc = st.header;
  engine_mouse_hide();
  WindowLook look;
  look.frame_attr = st.attr[kSlotFrame];
  look.fill_attr = st.attr[kSlotNormal];
  look.shadow_attr = st.attr[kSlotShadow];
  look.title_attr = st.attr[kSlotTitle];
  if (hc.frame_style < kNoFrame) {
    const Title t = menu_title(current_descriptor(), st.item_count);
    if (t.length > 0) {
      const auto spare = static_cast<uint8_t>(hc.right - hc.left + 1 - t.length);
      look.title = t.text;
      look.title_length = t.length;
      look.title_col = static_cast<uint8_t>(hc.left + (spare >> 1));
    }
  }
  if (!compose_window(hc.left, hc.top, hc.right, hc.bottom, hc.frame_style, hc.shadow, look)) {
    draw_frame_by_cells(hc.left, hc.top, hc.right, hc.bottom, hc.frame_style, hc.shadow,
                        look.frame_attr, look.fill_attr, look.shadow_attr);
    if (look.title_length > 0)
      screen_put_text(hc.top, look.title_col, look.title, look.title_length, look.title_attr, 0);
  }
  engine_mouse_show();
  host_ret_none();
}

void MNUDRAWMNU() {
  if (menu_state().item_count == 0) {  // also while no menu is loaded
    host_ret_none();
    return;
  }
  engine_mouse_hide();
  draw_menu_items();
  engine_mouse_show();
  host_ret_none();
}

void MNUWINSIZE() {
  const MenuState& st = menu_state();
  // Computed from the header copy as it stands: with no current menu it is
  // all zeros, a 1 x 1 area, for which MNUSAVEWIN then writes nothing.
  uint8_t w = 0, h = 0;
  save_area(st.header, &w, &h);
  host_ret_long(static_cast<int32_t>(save_size(w, h)));
}

void MNUSAVEWIN() {
  const MenuState& st = menu_state();
  engine_mouse_hide();
  if (host_arg_info(0) == 1 && st.loaded && video_seg() != 0) {
    const std::shared_ptr<TextStore> buf = host_arg_text_store(1);
    uint8_t w = 0, h = 0;
    save_area(st.header, &w, &h);
    // A buffer too short for the whole area is left as it is: a partial
    // save could not be told apart from a whole one when it is restored.
    if (buf && buf->length() >= save_size(w, h)) {
      uint8_t* out = buf->data();
      const uint32_t start = st.header.top * kRowBytes + st.header.left * 2u;
      out[0] = static_cast<uint8_t>(start & 0xFF);
      out[1] = static_cast<uint8_t>(start >> 8);
      out[2] = w;
      out[3] = h;
      uint32_t o = kSaveHeader;
      for (uint32_t r = 0; r < h; ++r, o += 2u * w)
        far_read_block(video_seg(), static_cast<uint16_t>(start + r * kRowBytes), out + o, 2u * w);
    }
  }
  engine_mouse_show();
  host_ret_none();
}

void MNURESTWIN() {
  engine_mouse_hide();
  const std::shared_ptr<TextStore> buf = host_arg_info(0) == 1 ? host_arg_text_store(1) : nullptr;
  if (buf && buf->length() >= kSaveHeader) {
    const uint8_t* in = buf->data();
    const uint32_t len = static_cast<uint32_t>(buf->length());
    const uint32_t start = static_cast<uint32_t>(in[0] | (in[1] << 8));
    const uint8_t w = in[2];
    const uint8_t h = in[3];
    // The header is the buffer's word: cells it places past the page are
    // dropped, and bytes the buffer does not hold are not read.
    const uint32_t row_bytes = 2u * w;
    const uint32_t bytes = row_bytes * h;
    for (uint32_t k = 0; k < bytes && kSaveHeader + k < len; k += row_bytes) {
      const uint32_t n = std::min(row_bytes, len - kSaveHeader - k);
      page_write_block(start + (k / row_bytes) * kRowBytes, in + kSaveHeader + k, n);
    }
  }
  engine_mouse_show();
  host_ret_none();
}

void MNUHIDCURS() {
  menu_state().saved_cursor = host_cursor_setting();
  host_set_cursor(0);
  host_cursor_setting() = 0;
  host_ret_none();
}

void MNURSTCURS() {
  if (menu_state().saved_cursor != 0) {
    host_set_cursor(1);
    host_cursor_setting() = 1;
  }
  host_ret_none();
}

}  // namespace kelter::menu
