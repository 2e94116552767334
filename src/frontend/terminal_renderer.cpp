// The terminal renderer: styles of attribute bytes, colour sequences, the
// frame diff and the choice of cursor moves.
#include "frontend/terminal_renderer.hpp"

#include <array>

#include "platform/cp437.hpp"

namespace kelter::frontend {

namespace {

// The adapter numbers its colours blue 1, green 2, cyan 3, red 4, magenta 5,
// brown 6; the terminal numbers them red 1, green 2, yellow 3, blue 4,
// magenta 5, cyan 6.
constexpr std::array<int, 8> kAdapterToAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr std::array<uint32_t, 16> kPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

void append_num(std::string& out, int n) {
  out += std::to_string(n);
}

void append_colour(std::string& out, uint8_t index, bool background, ColourDepth depth) {
  if (depth == ColourDepth::TrueColour) {
    const uint32_t rgb = kPalette[index & 15];
    out += background ? "48;2;" : "38;2;";
    append_num(out, static_cast<int>(rgb >> 16));
    out += ';';
    append_num(out, static_cast<int>((rgb >> 8) & 0xFF));
    out += ';';
    append_num(out, static_cast<int>(rgb & 0xFF));
    return;
  }
  const int base = kAdapterToAnsi[index & 7];
  const bool bright = (index & 8) != 0;
  append_num(out, (background ? (bright ? 100 : 40) : (bright ? 90 : 30)) + base);
}

// A cursor motion: ESC [ n final, the count left out when it is 1.
std::string motion(int n, char final) {
  std::string m = "\x1b[";
  if (n > 1) m += std::to_string(n);
  m += final;
  return m;
}

std::string glyph(const platform::Cell& c, const CellStyle& st) {
  std::string g;
  platform::append_cp437_utf8(g, st.hidden ? static_cast<uint8_t>(' ') : c.ch);
  return g;
}

}  // namespace

uint32_t palette_rgb(uint8_t index) {
  return kPalette[index & 15];
}

CellStyle style_of(uint8_t attr, bool mono, bool bright_background) {
  CellStyle st;
  const bool bit7 = (attr & 0x80) != 0;
  st.blink = bit7 && !bright_background;
  if (!mono) {
    st.fg = attr & 0x0F;
    st.bg = static_cast<uint8_t>(bright_background ? attr >> 4 : (attr >> 4) & 7);
    return st;
  }
  // The monochrome monitor knows normal, intense, underlined (foreground 1),
  // reverse (foreground 0 on background 7) and invisible (0 on 0) text; any
  // other background shows black.
  const int fg = attr & 7, bg = (attr >> 4) & 7;
  const bool intense = (attr & 0x08) != 0;
  if (fg == 0 && bg == 7) {
    st.fg = 0;
    st.bg = (bit7 && bright_background) ? 15 : 7;
  } else if (fg == 0 && bg == 0) {
    st.fg = 0;
    st.bg = 0;
    st.hidden = true;
  } else {
    st.fg = intense ? 15 : 7;
    st.bg = 0;
    st.underline = fg == 1;
  }
  return st;
}

void TerminalRenderer::invalidate() {
  last_.clear();
  last_top_ = -1;
  last_left_ = -1;
  cur_row_ = -1;
  style_known_ = false;
  cursor_visible_.reset();
}

void TerminalRenderer::set_style(std::string& out, const CellStyle& st) {
  if (style_known_ && st == style_) return;
  std::string p;
  auto add = [&](auto&& fn) {
    if (!p.empty()) p += ';';
    fn();
  };
  const bool reset =
      !style_known_ || (style_.blink && !st.blink) || (style_.underline && !st.underline);
  if (reset) p = "0";
  if (reset || st.fg != style_.fg) add([&] { append_colour(p, st.fg, false, opt_.depth); });
  if (reset || st.bg != style_.bg) add([&] { append_colour(p, st.bg, true, opt_.depth); });
  if (st.blink && (reset || !style_.blink)) add([&] { p += '5'; });
  if (st.underline && (reset || !style_.underline)) add([&] { p += '4'; });
  out += "\x1b[";
  out += p;
  out += 'm';
  style_ = st;
  style_known_ = true;
}

void TerminalRenderer::move_to(std::string& out, int row, int col, const platform::Screen& s) {
  const int tr = top_ + row;
  if (cur_row_ == tr && cur_col_ == col) return;
  std::string best = "\x1b[";
  best += std::to_string(tr + 1);
  if (col + left_ > 0) {
    best += ';';
    best += std::to_string(col + left_ + 1);
  }
  best += 'H';
  auto consider = [&](std::string cand) {
    if (cand.size() < best.size()) best = std::move(cand);
  };
  // A carriage return goes to the terminal's first column, the screen's
  // only when it has no margin on the left.
  const int left = left_;
  auto horizontal = [left](int from, int to) -> std::string {
    if (to == from) return "";
    if (to == 0 && left == 0) return "\r";
    const int d = to > from ? to - from : from - to;
    return motion(d, to > from ? 'C' : 'D');
  };
  if (cur_row_ >= 0) {
    const int dy = tr - cur_row_;
    std::string vert;
    if (dy != 0) {
      const int d = dy > 0 ? dy : -dy;
      vert = motion(d, dy > 0 ? 'B' : 'A');
    }
    consider(vert + horizontal(cur_col_, col));
    if (left == 0 && col > 0 && cur_col_ != 0) consider(vert + "\r" + horizontal(0, col));
    if (left == 0 && dy == 1 && col == 0) consider("\r\n");
    // On the same row a short stretch of unchanged cells that share the
    // current rendition is cheaper to write again than to skip.
    if (dy == 0 && col > cur_col_ && col - cur_col_ <= 4 && style_known_ && row >= 0 &&
        row < s.rows) {
      std::string again;
      bool ok = true;
      for (int c = cur_col_; c < col && ok; ++c) {
        const platform::Cell& cell = s.at(row, c);
        const CellStyle st =
            style_of(cell.attr, s.mono, bright_background_of(s, opt_.bright_background));
        ok = st == style_;
        again += glyph(cell, st);
      }
      if (ok) consider(again);
    }
  }
  out += best;
  cur_row_ = tr;
  cur_col_ = col;
}

std::string TerminalRenderer::frame(const platform::Screen& s, int top, int left) {
  std::string out;
  top_ = top;
  left_ = left;
  // A change of the blink switch restyles every cell with bit 7: all are drawn again.
  const bool bright = bright_background_of(s, opt_.bright_background);
  const bool full = last_.size() != s.cells.size() || last_rows_ != s.rows ||
                    last_cols_ != s.cols || last_top_ != top || last_left_ != left ||
                    last_mono_ != s.mono || last_bright_ != bright;
  for (int r = 0; r < s.rows; ++r) {
    for (int c = 0; c < s.cols; ++c) {
      const auto i = static_cast<size_t>(r * s.cols + c);
      if (!full && last_[i] == s.cells[i]) continue;
      move_to(out, r, c, s);
      const CellStyle st = style_of(s.cells[i].attr, s.mono, bright);
      set_style(out, st);
      out += glyph(s.cells[i], st);
      ++cur_col_;
      // After the last column the terminal may hold the cursor there with a
      // wrap pending; where it really is cannot be known.
      if (cur_col_ >= s.cols) cur_row_ = -1;
    }
  }
  last_ = s.cells;
  last_rows_ = s.rows;
  last_cols_ = s.cols;
  last_top_ = top;
  last_left_ = left;
  last_mono_ = s.mono;
  last_bright_ = bright;
  if (s.cursor_shown) {
    move_to(out, s.cursor_row, s.cursor_col, s);
    if (cursor_visible_ != true) out += "\x1b[?25h";
    cursor_visible_ = true;
  } else if (cursor_visible_ != false) {
    out += "\x1b[?25l";
    cursor_visible_ = false;
  }
  return out;
}

}  // namespace kelter::frontend
