// Menu screen output: cells and texts written straight into the engine's
// video page, windows with frames, titles and shadows, the items of the
// current menu, the area under a window saved and restored, the text cursor,
// and the mouse pointer kept off the cells while the engine writes.
#pragma once

#include <cstdint>

namespace kelter::menu {

constexpr int kScreenRows = 25;
constexpr int kScreenCols = 80;
constexpr uint32_t kRowBytes = 160;
constexpr uint32_t kPageBytes = kScreenRows * kRowBytes;  // 4000

// Box table: top-left, top-right, bottom-left, bottom-right, horizontal,
// vertical, for frame styles 0..9.
extern const uint8_t kBoxStyles[10][6];

void screen_put_cell(int row, int col, uint8_t ch, uint8_t attr);
void screen_put_text(int row, int col, const uint8_t* text, unsigned length, uint8_t attr,
                     unsigned width);
void draw_frame(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t style,
                uint8_t shadow, uint8_t frame_attr, uint8_t fill_attr, uint8_t shadow_attr);
void draw_menu_items();
void engine_mouse_hide();
void engine_mouse_show();

void MNUDRAWWIN();
void MNUDRAWMNU();
void MNUWINSIZE();
void MNUSAVEWIN();
void MNURESTWIN();
void MNUHIDCURS();
void MNURSTCURS();

}  // namespace kelter::menu
