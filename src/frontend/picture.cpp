// Drawing the screen with a bitmap font, and writing PNG and HTML.
#include "frontend/picture.hpp"

#include <png.h>

#include <cstdio>
#include <memory>

#include "frontend/terminal_renderer.hpp"
#include "platform/cp437.hpp"

namespace kelter::frontend {

// Turns a text screen into a bitmap, a PNG file or an HTML page. The bitmap takes two calls:
// render_picture looks up each cell's style and paints its pixels into an Image, and write_png
// hands those rows to libpng. screen_html goes from the cells to markup without a font. Both
// routes take their colours from style_of, bright_background_of and palette_rgb, so a cell has the
// same two colours in either. Nothing is kept between calls.
Image render_picture(const platform::Screen& s, const PsfFont& f, const PictureOptions& o) {
  // An 80 by 25 screen with an 8x16 font gives cells of 9 by 16 and an image of 720 by 400.
  const int cw = f.width == 8 ? 9 : f.width, ch = f.height;
  Image img;
  img.width = s.cols * cw;
  img.height = s.rows * ch;
  img.rgb.resize(static_cast<size_t>(img.width * img.height * 3));
  auto put = [&](int x, int y, uint32_t rgb) {
    const size_t i = static_cast<size_t>((y * img.width + x) * 3);
    img.rgb[i] = static_cast<uint8_t>(rgb >> 16);
    img.rgb[i + 1] = static_cast<uint8_t>(rgb >> 8);
    img.rgb[i + 2] = static_cast<uint8_t>(rgb);
  };
  for (int r = 0; r < s.rows; ++r)
    for (int c = 0; c < s.cols; ++c) {
      const platform::Cell& cell = s.at(r, c);
      const CellStyle st =
          style_of(cell.attr, s.mono, bright_background_of(s, o.bright_background));
      const uint32_t fg = palette_rgb(st.fg), bg = palette_rgb(st.bg);
      const bool line_char = cell.ch >= 0xC0 && cell.ch <= 0xDF;
      const bool cursor = o.cursor && s.cursor_shown && s.cursor_row == r && s.cursor_col == c;
      for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x) {
          bool on = false;
          if (!st.hidden) {
            // PsfFont::pixel checks no bounds: x = 8 in an 8-dot font would read the byte of the
            // next row, so the ninth column takes its own branch.
            if (x < f.width)
              on = f.pixel(cell.ch, x, y);
            else if (line_char)
              on = f.pixel(cell.ch, f.width - 1, y);
            // The monochrome adapter draws the underline on the cell's last line.
            if (st.underline && y == ch - 1) on = true;
          }
          // Outside the hidden test, so the cursor shows even in a cell whose text is hidden.
          if (cursor && y >= ch - 2) on = true;
          put(c * cw + x, r * ch + y, on ? fg : bg);
        }
    }
  return img;
}

bool write_png(const Image& img, const std::string& path, std::string& error) {
  FILE* fp = path == "-" ? stdout : std::fopen(path.c_str(), "wb");
  if (!fp) {
    error = "cannot write " + path;
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  // Either create call may return null; ok then stays false and the drawing is skipped, but the
  // cleanup below still runs.
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = png && info;
  // libpng reports its errors by a long jump back here; nothing in between
  // owns anything that a jump would leak.
  if (ok && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, fp);
    png_set_IHDR(png, info, static_cast<png_uint_32>(img.width),
                 static_cast<png_uint_32>(img.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < img.height; ++y)
      png_write_row(png, img.rgb.data() + static_cast<size_t>(y * img.width * 3));
    png_write_end(png, nullptr);
  } else {
    ok = false;
  }
  // Reached after success, a libpng error and a failed create alike, which is why the pointers may
  // be null here.
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  // The close or flush stands before && ok so that it runs even after a failure. Its result counts
  // because buffered bytes may fail to reach the disk only now. Standard output stays open for the
  // rest of the program.
  if (fp != stdout)
    ok = std::fclose(fp) == 0 && ok;
  else
    ok = std::fflush(fp) == 0 && ok;
  if (!ok) error = "cannot write the PNG file " + path;
  return ok;
}

std::string screen_html(const platform::Screen& s, bool bright_background) {
  auto hex = [](uint32_t rgb) {
    // Room for exactly the #, six hex digits and the terminating zero.
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%06X", rgb);
    return std::string(buf);
  };
  std::string out =
      "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>kelter screen</title>\n"
      "<style>pre{font-family:monospace;line-height:1.1;background:#000;display:inline-block}"
      ".b{animation:b 1s step-end infinite}@keyframes b{50%{color:transparent}}</style>\n"
      "</head><body><pre>";
  for (int r = 0; r < s.rows; ++r) {
    int c = 0;
    while (c < s.cols) {
      const uint8_t attr = s.at(r, c).attr;
      const CellStyle st = style_of(attr, s.mono, bright_background_of(s, bright_background));
      out += "<span" + std::string(st.blink ? " class=\"b\"" : "") +
             " style=\"color:" + hex(palette_rgb(st.fg)) +
             ";background:" + hex(palette_rgb(st.bg)) +
             (st.underline ? ";text-decoration:underline" : "") + "\">";
      // One span covers a run of cells with equal attributes, so a row of one attribute makes a
      // single span. The first cell always matches its own attribute, so c moves on and the outer
      // loop ends.
      for (; c < s.cols && s.at(r, c).attr == attr; ++c) {
        // Hidden text becomes blanks, so it can't be read in the page source either.
        const uint8_t chr = st.hidden ? ' ' : s.at(r, c).ch;
        switch (chr) {
          case '<':
            out += "&lt;";
            break;
          case '>':
            out += "&gt;";
            break;
          case '&':
            out += "&amp;";
            break;
          default:
            platform::append_cp437_utf8(out, chr);
        }
      }
      out += "</span>";
    }
    out += '\n';
  }
  out += "</pre></body></html>\n";
  return out;
}

}  // namespace kelter::frontend
