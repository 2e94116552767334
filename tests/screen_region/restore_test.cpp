// IMBOX: the order in which it writes the cells of the region and the pause
// after each, seen one write at a time; the region showing the whole image
// at the end; short images, empty regions and the mode's segment.
#include <gtest/gtest.h>

#include <string>

#include "screen_region/screen_fixture.hpp"

namespace kelter::testing {
namespace {

using namespace platform;

// A region image of h rows and w cells a row whose cells all differ and are
// never a blank cell of attribute 0.
std::string image(int h, int w) {
  std::string s;
  for (int i = 0; i < h * w; ++i) {
    s.push_back(static_cast<char>('a' + i % 26));
    s.push_back(static_cast<char>(0x10 + i));
  }
  return s;
}

uint8_t byte_at(const std::string& s, int i) {
  return static_cast<uint8_t>(s[static_cast<size_t>(i)]);
}

class Restore : public ScreenTest {
 protected:
  // Page 0 all zero bytes; at every pause the one cell written since the
  // last is noted ("r" after a row cell's pause, "c" after a shorter column
  // cell's pause) and cleared again, so that the next write shows too.
  void record_writes() {
    for (uint16_t off = 0; off < kTextPageBytes; ++off) mem().write8(kColourTextSeg, off, 0);
    s.machine.set_pause_listener([this](uint64_t us) {
      if (row_us == 0) row_us = us;
      for (uint16_t off = 0; off < kTextPageBytes; off += 2) {
        if (mem().read16(kColourTextSeg, off) == 0) continue;
        if (!writes.empty()) writes += ' ';
        writes += (us == row_us ? "r" : "c") + std::to_string(off / 160) + "," +
                  std::to_string(off % 160 / 2);
        mem().write16(kColourTextSeg, off, 0);
      }
    });
  }
  std::string writes;
  uint64_t row_us = 0;  // the first pause is always a row cell's
};

TEST_F(Restore, CellsAreWrittenRowsFirstThenColumnsClosingInward) {
  const struct {
    int h, w;
    const char* order;
  } cases[] = {
      {1, 3, "r10,20 r10,21 r10,22"},
      {2, 2, "r10,20 r10,21 r11,20 r11,21 c10,20 c11,20 c10,21 c11,21"},
      {3, 2, "r10,20 r10,21 r12,20 r12,21 c10,20 c11,20 c12,20 c10,21 c11,21 c12,21 r11,20 r11,21"},
      // Narrower than half its height: the column steps end once the pass
      // reaches the width; the rows still come in from both sides.
      {5, 1,
       "r10,20 r14,20 c10,20 c11,20 c12,20 c13,20 c14,20 c10,20 c11,20 c12,20 c13,20 c14,20 "
       "r11,20 r13,20 r12,20"},
  };
  for (const auto& c : cases) {
    record_writes();
    writes.clear();
    const Value r =
        call("IMBOX", {N(10), N(20), N(10 + c.h - 1), N(20 + c.w - 1), S(image(c.h, c.w)), N(4)});
    EXPECT_EQ(r.num, 3);
    EXPECT_EQ(writes, c.order) << c.h << " x " << c.w;
  }
}

// The pause after a row cell is busy_delay(delay), after a column cell
// busy_delay(delay / 2), cut toward zero; 0 or below pauses not at all.
TEST_F(Restore, PausesFollowTheDelay) {
  record_pauses();
  const struct {
    std::vector<Value> delay;
    size_t pauses;  // for 2 rows of 3 cells: 6 row cells, 4 column cells
  } cases[] = {
      {{N(0)}, 0}, {{}, 0}, {{N(-4)}, 0}, {{N(1)}, 6}, {{N(-1)}, 0}, {{N(2)}, 10}, {{N(3)}, 10},
  };
  for (const auto& c : cases) {
    pause_us.clear();
    std::vector<Value> args = {N(10), N(20), N(11), N(22), S(image(2, 3))};
    args.insert(args.end(), c.delay.begin(), c.delay.end());
    call("IMBOX", args);
    EXPECT_EQ(pause_us.size(), c.pauses) << c.delay.size();
  }
  pause_us.clear();
  call("IMBOX", {N(10), N(20), N(11), N(22), S(image(2, 3)), N(100)});
  ASSERT_EQ(pause_us.size(), 10u);
  EXPECT_EQ(pause_us[0], 2 * pause_us[9]);
}

TEST_F(Restore, TheRegionEndsAsTheImage) {
  const std::string img = image(4, 6);
  TextMemory expected = screen();
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 6; ++c) {
      expected.ch(3 + r, 70 + c) = byte_at(img, 2 * (r * 6 + c));
      expected.attr(3 + r, 70 + c) = byte_at(img, 2 * (r * 6 + c) + 1);
    }
  call("IMBOX", {N(3), N(70), N(6), N(75), S(img), N(1)});
  expect_screen(expected, "colour");

  // In mode 7 the image goes to B000h.
  s.machine.set_adapter(Adapter::Mda);
  expected = screen();
  expected.ch(0, 0, kMonoTextSeg) = 'a';
  expected.attr(0, 0, kMonoTextSeg) = 0x10;
  EXPECT_EQ(call("IMBOX", {N(0), N(0), N(0), N(0), S(image(1, 1))}).num, 7);
  expect_screen(expected, "mode 7");
}

TEST_F(Restore, NothingBeyondTheImageOrTheRegionIsUsed) {
  const TextMemory blank = screen();
  // bottom = top - 1: no rows.
  EXPECT_EQ(call("IMBOX", {N(10), N(20), N(9), N(22), S(image(2, 3))}).num, 3);
  // An image that is not a text holds no cells.
  call("IMBOX", {N(10), N(20), N(11), N(22), N(5)});
  expect_screen(blank, "nothing");

  // Nine bytes hold four whole cells: only they are restored.
  const std::string img = image(2, 3);
  call("IMBOX", {N(10), N(20), N(11), N(22), S(img.substr(0, 9))});
  TextMemory expected = blank;
  const int cells[4][2] = {{10, 20}, {10, 21}, {10, 22}, {11, 20}};
  for (int i = 0; i < 4; ++i) {
    expected.ch(cells[i][0], cells[i][1]) = byte_at(img, 2 * i);
    expected.attr(cells[i][0], cells[i][1]) = byte_at(img, 2 * i + 1);
  }
  expect_screen(expected, "short image");
}

}  // namespace
}  // namespace kelter::testing
