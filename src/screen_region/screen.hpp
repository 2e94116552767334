// Page 0 of the text screen as the region functions address it: the segment
// of the current mode, cell offsets 160 x row + 2 x column, and cell writes
// that never leave the page.
#pragma once

#include <cstdint>

namespace kelter::screen_region {

// B000h in video mode 7, B800h in every other mode. Asks get_video_mode,
// which posts the mode number as the call's result.
uint16_t region_segment();

// The offset of cell (row, col) of page 0; false when the cell lies past the
// last cell of the page (offset 4000 and on) or has a negative coordinate.
// Columns past 79 run on into the next rows, as the offset arithmetic goes.
bool cell_offset(int64_t row, int64_t col, uint16_t& off);

// Single cells: character and attribute, the character alone, the attribute alone.
void put_cell(uint16_t seg, int64_t row, int64_t col, uint8_t ch, uint8_t attr);
void put_char(uint16_t seg, int64_t row, int64_t col, uint8_t ch);
// Cells from_col to to_col inclusive of one row, character and attribute.
void put_span(uint16_t seg, int64_t row, int64_t from_col, int64_t to_col, uint8_t ch,
              uint8_t attr);

// The rectangle walk: rows top to bottom, in each the cells left to right
// (nothing when top > bottom or left > right, compared without sign); sets
// the attribute of each cell, and the character too when with_char is set.
void walk_rectangle(uint16_t seg, uint16_t top, uint16_t left, uint16_t bottom, uint16_t right,
                    uint8_t attr, bool with_char, uint8_t ch);

}  // namespace kelter::screen_region
