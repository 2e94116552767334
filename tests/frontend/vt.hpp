// A small terminal for the renderer's tests: applies the cursor moves, SGR
// renditions and UTF-8 text the renderer sends to a grid of cells, with the
// pending wrap at the right margin as real terminals have it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelter::testing {

// Turns a string of terminal output into a grid of cells that a test can inspect. The feed splits
// the string into control sequences, carriage returns, line feeds and glyphs. Sequences move the
// cursor or change the pen, and each glyph is stored with the pen's current rendition. Cursor, pen
// and pending wrap last from one feed to the next, so output may come in several pieces. A
// sequence it does not expect fails the running test.
struct VtCell {
  std::string glyph = " ";
  int fg = -1, bg = -1;  // SGR colour numbers (30-37, 90-97 / 40-47, 100-107), -1 default
  std::string fg_rgb, bg_rgb;
  bool blink = false, underline = false;
};

class Vt {
 public:
  Vt(int rows, int cols) : rows_(rows), cols_(cols), grid_(static_cast<size_t>(rows * cols)) {}

  // A sequence or a multi-byte glyph must lie whole within one string, as no partial input is
  // carried over to the next call.
  void feed(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
      const auto c = static_cast<unsigned char>(s[i]);
      if (c == 0x1B) {
        ASSERT_LT(i + 1, s.size());
        ASSERT_EQ(s[i + 1], '[') << "only CSI sequences are expected";
        size_t j = i + 2;
        while (j < s.size() && ((s[j] >= '0' && s[j] <= '9') || s[j] == ';' || s[j] == '?')) ++j;
        ASSERT_LT(j, s.size());
        csi(s.substr(i + 2, j - i - 2), s[j]);
        i = j + 1;
      } else if (c == '\r') {
        col_ = 0;
        wrap_ = false;
        ++i;
      } else if (c == '\n') {
        // A line feed keeps the column, and on the last row it stays put, since the grid does not
        // scroll.
        if (row_ < rows_ - 1) ++row_;
        wrap_ = false;
        ++i;
      } else {
        // The lead byte gives the length: C3h makes a two-byte glyph, E2h a three-byte one.
        size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        put(s.substr(i, n));
        i += n;
      }
    }
  }
  const VtCell& at(int r, int c) const { return grid_[static_cast<size_t>(r * cols_ + c)]; }
  int row() const { return row_; }
  int col() const { return col_; }
  bool cursor_visible() const { return cursor_visible_; }

 private:
  // An omitted number becomes 0: ";5" gives 0 and 5, "7;" gives 7 and 0, and an empty string gives
  // no entries. The question mark is skipped, so callers that care about it look at the raw text.
  std::vector<int> params(const std::string& p) {
    std::vector<int> v;
    int cur = 0;
    bool any = false;
    for (char ch : p) {
      if (ch == ';') {
        v.push_back(any ? cur : 0);
        cur = 0;
        any = false;
      } else if (ch >= '0' && ch <= '9') {
        cur = cur * 10 + (ch - '0');
        any = true;
      }
    }
    if (any || !v.empty()) v.push_back(any ? cur : 0);
    return v;
  }
  void csi(const std::string& p, char f) {
    auto v = params(p);
    // A missing or zero count moves by one.
    const int n = v.empty() || v[0] == 0 ? 1 : v[0];
    wrap_ = false;
    switch (f) {
      case 'H':
        // Positions arrive counted from 1: "3;10" becomes row 2, column 9, and no numbers mean the
        // top left cell.
        row_ = (v.size() > 0 && v[0] ? v[0] : 1) - 1;
        col_ = (v.size() > 1 && v[1] ? v[1] : 1) - 1;
        break;
      case 'A':
        row_ -= n;
        break;
      case 'B':
        row_ += n;
        break;
      case 'C':
        col_ += n;
        break;
      case 'D':
        col_ -= n;
        break;
      case 'h':
      case 'l':
        if (p == "?25") cursor_visible_ = f == 'h';
        break;
      case 'm':
        sgr(v);
        break;
      default:
        ADD_FAILURE() << "unexpected sequence " << p << f;
    }
    ASSERT_GE(row_, 0);
    ASSERT_LT(row_, rows_);
    ASSERT_GE(col_, 0);
    ASSERT_LT(col_, cols_);
  }
  void sgr(const std::vector<int>& v) {
    if (v.empty()) pen_ = VtCell{};
    for (size_t i = 0; i < v.size(); ++i) {
      const int x = v[i];
      if (x == 0) {
        pen_ = VtCell{};
      } else if (x == 5) {
        pen_.blink = true;
      } else if (x == 4) {
        pen_.underline = true;
      } else if ((x >= 30 && x <= 37) || (x >= 90 && x <= 97)) {
        pen_.fg = x;
      } else if ((x >= 40 && x <= 47) || (x >= 100 && x <= 107)) {
        pen_.bg = x;
      } else if ((x == 38 || x == 48) && i + 4 < v.size() + 0 && v[i + 1] == 2) {
        // In "38;2;255;0;128" the colour is kept as the text "255,0,128".
        std::string rgb = std::to_string(v[i + 2]) + "," + std::to_string(v[i + 3]) + "," +
                          std::to_string(v[i + 4]);
        (x == 38 ? pen_.fg_rgb : pen_.bg_rgb) = rgb;
        // Skips the mode and the three components, which would otherwise be read as renditions of
        // their own.
        i += 4;
      } else {
        ADD_FAILURE() << "unexpected SGR " << x;
      }
    }
  }
  void put(const std::string& g) {
    // The wrap is carried out only when another glyph comes. With 80 columns, glyph 80 leaves the
    // cursor at column 79 and glyph 81 starts the next row, or the same row again at the bottom.
    if (wrap_) {
      col_ = 0;
      if (row_ < rows_ - 1) ++row_;
      wrap_ = false;
    }
    VtCell c = pen_;
    c.glyph = g;
    grid_[static_cast<size_t>(row_ * cols_ + col_)] = c;
    if (col_ == cols_ - 1)
      wrap_ = true;
    else
      ++col_;
  }

  int rows_, cols_;
  std::vector<VtCell> grid_;
  int row_ = 0, col_ = 0;
  bool wrap_ = false;
  bool cursor_visible_ = true;
  VtCell pen_;
};

}  // namespace kelter::testing
