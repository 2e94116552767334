// Pictures of the screen: a bitmap drawn with a console font in the text
// palette (9-dot cells as VGA draws them, monochrome attributes in mode 7),
// written as PNG, and the page as UTF-8 text or as an HTML page.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/psf_font.hpp"
#include "platform/monitor.hpp"

namespace kelter::frontend {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // row by row, three bytes a pixel
  uint32_t at(int x, int y) const {
    const size_t i = static_cast<size_t>((y * width + x) * 3);
    return static_cast<uint32_t>(rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]);
  }
};

struct PictureOptions {
  bool bright_background = false;  // bit 7 brightens whatever the screen's blink switch
  bool cursor = false;             // draw the hardware cursor (the last two lines of its cell)
};

// Cells are the font's width, plus the ninth column that VGA adds to an
// 8-dot font: a copy of the eighth for the line-drawing characters
// C0h-DFh, background for all others.
Image render_picture(const platform::Screen& s, const PsfFont& f, const PictureOptions& o = {});

// Writes the image as an 8-bit RGB PNG; false with a message on failure.
bool write_png(const Image& img, const std::string& path, std::string& error);

std::string screen_html(const platform::Screen& s, bool bright_background = false);

}  // namespace kelter::frontend
