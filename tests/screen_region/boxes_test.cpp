// BXX and XBXX: the frame positions each uses, the default and short frame
// strings, boxes of one and two rows and columns, XBXX's corrections, the
// four shadows, and the opening animation recorded at every pause.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "screen_region/screen_fixture.hpp"

namespace kelter::testing {
namespace {

using namespace platform;

constexpr uint8_t kBox = 0x1E;

// The rectangle of cells of page 0 whose attribute is `attr`; false when
// those cells do not make one whole rectangle.
struct Rect {
  int top = -1, left = -1, bottom = -1, right = -1;
  bool operator==(const Rect&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Rect& r) {
  return o << "(" << r.top << "," << r.left << ")-(" << r.bottom << "," << r.right << ")";
}
Rect cells_with(TextMemory& m, uint8_t attr) {
  Rect b;
  int count = 0;
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c)
      if (m.attr(r, c) == attr) {
        if (count++ == 0) b = {r, c, r, c};
        b.top = std::min(b.top, r);
        b.left = std::min(b.left, c);
        b.bottom = std::max(b.bottom, r);
        b.right = std::max(b.right, c);
      }
  if (count != (b.bottom - b.top + 1) * (b.right - b.left + 1)) return {};
  return b;
}

class Boxes : public ScreenTest {
 protected:
  // The screen as it is, with rows of characters from (top, left) on and
  // the attribute on every one of them.
  TextMemory with_rows(int top, int left, std::vector<std::string> rows, uint8_t attr) {
    TextMemory m = screen();
    for (size_t i = 0; i < rows.size(); ++i)
      for (size_t j = 0; j < rows[i].size(); ++j) {
        m.ch(top + static_cast<int>(i), left + static_cast<int>(j)) =
            static_cast<uint8_t>(rows[i][j]);
        m.attr(top + static_cast<int>(i), left + static_cast<int>(j)) = attr;
      }
    return m;
  }
  Value box(const char* fn, int t, int l, int b, int r, Value frame, double speed = 0) {
    std::vector<Value> args = {N(t), N(l), N(b), N(r), N(kBox), N(0), N(0), std::move(frame)};
    if (std::string_view(fn) == "XBXX") args.push_back(N(speed));
    return call(fn, args);
  }
};

TEST_F(Boxes, EachFunctionTakesItsOwnFramePositions) {
  const struct {
    int t, l, b, r;
    std::vector<std::string> bxx, xbxx;
  } cases[] = {
      {1, 1, 4, 5, {"AFFFC", "DIIID", "DIIID", "GFFFE"}, {"ABBBC", "HIIID", "HIIID", "GFFFE"}},
      {1, 1, 4, 2, {"AC", "DD", "DD", "GE"}, {"AC", "HD", "HD", "GE"}},  // two columns
      {1, 1, 2, 5, {"AFFFC", "GFFFE"}, {"ABBBC", "GFFFE"}},              // two rows
      {1, 1, 4, 1, {"C", "D", "D", "E"}, {"C", "D", "D", "E"}},          // one column
      {1, 1, 1, 5, {"GFFFE"}, {"GFFFE"}},                                // one row
      {1, 1, 1, 1, {"E"}, {"E"}},
  };
  for (const auto& c : cases) {
    for (const char* fn : {"BXX", "XBXX"}) {
      s.machine.set_video_mode(3);
      const TextMemory expected =
          with_rows(c.t, c.l, std::string_view(fn) == "BXX" ? c.bxx : c.xbxx, kBox);
      const Value r = box(fn, c.t, c.l, c.b, c.r, S("ABCDEFGHI"));
      EXPECT_EQ(r.num, 3);
      expect_screen(expected,
                    std::string(fn) + " " + std::to_string(c.b) + "," + std::to_string(c.r));
    }
  }
}

TEST_F(Boxes, EmptyMissingAndShortFrameStrings) {
  const std::vector<std::string> single = {"\xDA\xC4\xC4\xBF", "\xB3  \xB3", "\xC0\xC4\xC4\xD9"};
  for (const char* fn : {"BXX", "XBXX"}) {
    s.machine.set_video_mode(3);
    TextMemory expected = with_rows(2, 2, single, kBox);
    box(fn, 2, 2, 4, 5, S(""));
    expect_screen(expected, std::string(fn) + " empty");
    s.machine.set_video_mode(3);
    call(fn, {N(2), N(2), N(4), N(5), N(kBox)});
    expect_screen(expected, std::string(fn) + " missing");
  }

  // Eight characters: position 9 is the terminating NUL. BXX writes it into
  // the box; XBXX only colours the inside. Shorter texts read 0 past their end.
  call("ATT", {N(0), N(0), N(24), N(79), N(0x07), S("z")});
  TextMemory expected = with_rows(2, 2, {"AFFC", "D..D", "GFFE"}, kBox);
  expected.ch(3, 3) = expected.ch(3, 4) = 0;
  box("BXX", 2, 2, 4, 5, S("ABCDEFGH"));
  expect_screen(expected, "BXX eight");
  call("ATT", {N(0), N(0), N(24), N(79), N(0x07), S("z")});
  expected = with_rows(2, 2, {"ABBC", "HzzD", "GFFE"}, kBox);
  box("XBXX", 2, 2, 4, 5, S("ABCDEFGH"));
  expect_screen(expected, "XBXX eight");
  call("ATT", {N(0), N(0), N(24), N(79), N(0x07), S("z")});
  expected = with_rows(2, 2, {"AzzC", "zzzz", "zzzz"}, kBox);
  expected.ch(2, 5) = expected.ch(4, 2) = expected.ch(4, 5) = 0;
  expected.ch(3, 2) = expected.ch(3, 5) = expected.ch(4, 3) = expected.ch(4, 4) = 0;
  expected.ch(2, 3) = expected.ch(2, 4) = 'B';
  box("XBXX", 2, 2, 4, 5, S("AB"));
  expect_screen(expected, "XBXX two");
}

TEST_F(Boxes, XbxxCorrectsItsCoordinatesBeforeDrawing) {
  const struct {
    std::array<int, 4> given, drawn;
  } cases[] = {
      {{5, 90, 3, 10}, {5, 0, 24, 10}},     // left past 79, bottom above top
      {{30, 5, 10, 2}, {0, 5, 10, 79}},     // top past 24, right left of left
      {{25, 80, 25, 80}, {0, 0, 24, 79}},   // all of them: the whole screen
      {{-1, -1, 30, 100}, {0, 0, 24, 79}},  // negative numbers are large ones
      {{24, 79, 24, 79}, {24, 79, 24, 79}},
  };
  for (const auto& c : cases) {
    s.machine.set_video_mode(3);
    box("XBXX", c.drawn[0], c.drawn[1], c.drawn[2], c.drawn[3], S("ABCDEFGHI"));
    TextMemory expected = screen();
    EXPECT_EQ(cells_with(expected, kBox), (Rect{c.drawn[0], c.drawn[1], c.drawn[2], c.drawn[3]}));
    s.machine.set_video_mode(3);
    box("XBXX", c.given[0], c.given[1], c.given[2], c.given[3], S("ABCDEFGHI"));
    expect_screen(expected, "given " + std::to_string(c.given[0]) + "," +
                                std::to_string(c.given[1]) + "," + std::to_string(c.given[2]) +
                                "," + std::to_string(c.given[3]));
  }
}

TEST_F(Boxes, ShadowsFallTowardTheirCornerAndChangeOnlyAttributes) {
  struct Strip {
    int t, l, b, r;
  };
  const struct {
    int position;
    std::vector<Strip> strips;
  } cases[] = {
      {1, {{6, 9, 11, 9}, {11, 10, 11, 29}}},
      {3, {{6, 31, 11, 31}, {11, 11, 11, 31}}},
      {7, {{4, 9, 4, 29}, {5, 9, 9, 9}}},
      {9, {{4, 11, 4, 31}, {5, 31, 9, 31}}},
      {0, {}},
      {5, {}},
  };
  const struct {
    std::vector<Value> extra;  // arguments 7 (shadow attribute) to 9
    uint8_t attr;
  } attributes[] = {
      {{N(0x70), S("")}, 0x70},
      {{N(0x1A3), S("")}, 0xA3},
      {{N(-2), S("")}, 0x07},  // below 0: 7
      {{}, 0x00},              // missing: 0
  };
  for (const char* fn : {"BXX", "XBXX"})
    for (const auto& c : cases)
      for (const auto& a : attributes) {
        // Characters under the shadow must stay: fill the screen with them.
        s.machine.set_video_mode(3);
        call("ATT", {N(0), N(0), N(24), N(79), N(0x07), S("z")});
        call(fn, {N(5), N(10), N(10), N(30), N(kBox), N(0), N(0), S("")});
        TextMemory expected = screen();
        for (const Strip& st : c.strips) expected.fill(st.t, st.l, st.b, st.r, -1, a.attr);
        s.machine.set_video_mode(3);
        call("ATT", {N(0), N(0), N(24), N(79), N(0x07), S("z")});
        std::vector<Value> args = {N(5), N(10), N(10), N(30), N(kBox), N(c.position)};
        args.insert(args.end(), a.extra.begin(), a.extra.end());
        call(fn, args);
        expect_screen(expected, std::string(fn) + " position " + std::to_string(c.position) +
                                    " attribute " + std::to_string(a.attr));
      }
}

// A box at the top left with its shadow toward that corner: the cells of the
// shadow left of column 0 and above row 0 are dropped.
TEST_F(Boxes, ShadowsOffTheScreenAreDropped) {
  for (int position : {1, 7, 9}) {
    s.machine.set_video_mode(3);
    call("BXX", {N(0), N(0), N(3), N(5), N(kBox), N(0), N(0x70), S("")});
    TextMemory expected = screen();
    if (position == 1) expected.fill(4, 0, 4, 4, -1, 0x70);
    if (position == 9) expected.fill(0, 6, 2, 6, -1, 0x70);
    s.machine.set_video_mode(3);
    call("BXX", {N(0), N(0), N(3), N(5), N(kBox), N(position), N(0x70), S("")});
    expect_screen(expected, "position " + std::to_string(position));
  }
}

// The opening, seen at each pause: a wide box first shows a bar along its
// middle row, a tall one along its middle column, then each grows evenly;
// the edges farther from the centre are reached one step later.
TEST_F(Boxes, TheOpeningGrowsFromTheCentreStepByStep) {
  const struct {
    int t, l, b, r;
    std::vector<Rect> at_pauses;
  } cases[] = {
      {5, 10, 9, 50, {{7, 12, 7, 48}, {6, 11, 8, 49}}},                        // wide
      {2, 38, 22, 42, {{4, 40, 20, 40}, {3, 39, 21, 41}}},                     // tall
      {5, 10, 10, 30, {{7, 12, 7, 28}, {6, 11, 8, 29}, {5, 10, 9, 30}}},       // even height
      {8, 20, 14, 26, {{11, 23, 11, 23}, {10, 22, 12, 24}, {9, 21, 13, 25}}},  // square
      {5, 10, 6, 20, {{5, 10, 5, 20}}},                                        // two rows
      {3, 40, 13, 41, {{3, 40, 13, 40}}},                                      // two columns
      {5, 10, 5, 20, {}},                                                      // one row
      {3, 40, 13, 40, {}},                                                     // one column
  };
  record_pauses();
  for (const auto& c : cases) {
    s.machine.set_video_mode(3);
    pauses.clear();
    box("XBXX", c.t, c.l, c.b, c.r, S(""), 10);
    ASSERT_EQ(pauses.size(), c.at_pauses.size()) << Rect{c.t, c.l, c.b, c.r};
    for (size_t i = 0; i < pauses.size(); ++i)
      EXPECT_EQ(cells_with(pauses[i], kBox), c.at_pauses[i]) << "pause " << i;
    TextMemory now = screen();
    EXPECT_EQ(cells_with(now, kBox), (Rect{c.t, c.l, c.b, c.r}));
    // Framed at the end: the corners carry the frame's characters.
    EXPECT_EQ(now.ch(c.t, c.r), c.t == c.b ? 0xD9 : 0xBF);
    EXPECT_EQ(now.ch(c.b, c.l), c.l == c.r ? 0xD9 : 0xC0);
  }
}

// Each pause counts up by 5 from 0 while below the speed; no speed, no pause.
TEST_F(Boxes, ThePauseFollowsTheSpeed) {
  record_pauses();
  std::vector<uint64_t> lengths;
  for (double speed : {0.0, -5.0, 1.0, 5.0, 6.0, 100.0}) {
    pause_us.clear();
    box("XBXX", 5, 10, 9, 50, S(""), speed);
    lengths.push_back(pause_us.empty() ? 0 : pause_us.front());
    EXPECT_TRUE(pause_us.size() == 0 || pause_us.size() == 2) << speed;
  }
  EXPECT_EQ(lengths[0], 0u);
  EXPECT_EQ(lengths[1], 0u);
  EXPECT_GT(lengths[2], 0u);
  EXPECT_EQ(lengths[3], lengths[2]);
  EXPECT_EQ(lengths[4], 2 * lengths[2]);
  EXPECT_EQ(lengths[5], 20 * lengths[2]);
  const uint64_t before = s.machine.now_us();
  box("XBXX", 5, 10, 9, 50, S(""), 6);
  EXPECT_EQ(s.machine.now_us() - before, 2 * lengths[4]);  // virtual time moves on
}

}  // namespace
}  // namespace kelter::testing
