// Framed boxes and shadows: BXX draws a box at once, XBXX opens it from its
// centre (explode_box) and then frames it; both may add a one-cell shadow.
#include "host/extend.hpp"
#include "platform/bus.hpp"
#include "screen_region/region.hpp"
#include "screen_region/screen.hpp"

namespace kelter::screen_region {

using namespace kelter::host;
using namespace kelter::platform;

namespace {

// Code page 437: a single-line frame with a blank fill.
constexpr std::array<uint8_t, 9> kDefaultFrame = {218, 196, 191, 179, 217, 196, 192, 179, 32};
constexpr uint16_t kLastRow = 24, kLastColumn = 79;
// One step of the opening's pause loop is a comparison of real numbers,
// about this many microseconds on a PC of the time.
constexpr uint32_t kSpeedStepUs = 50;

uint16_t arg_word(int n) {
  return static_cast<uint16_t>(host_arg_int(n));
}
uint8_t arg_byte(int n) {
  return static_cast<uint8_t>(host_arg_int(n) & 0xFF);
}
uint16_t u16(int v) {
  return static_cast<uint16_t>(v);
}

// Argument 7: below 0 it means attribute 7.
uint8_t shadow_attribute() {
  const int16_t a = host_arg_int(7);
  return a < 0 ? uint8_t{7} : static_cast<uint8_t>(a & 0xFF);
}

// The box moved one cell toward the corner the position names (1 lower left,
// 3 lower right, 7 upper left, 9 upper right), less the box itself, as two
// strips of attributes. The coordinates next to the box are 16-bit numbers:
// left of column 0 or above row 0 they wrap far outside the page.
void draw_shadow(int16_t position, uint16_t top, uint16_t left, uint16_t bottom, uint16_t right,
                 uint8_t attr) {
  const uint16_t above = u16(top - 1), below = u16(bottom + 1);
  const uint16_t before = u16(left - 1), after = u16(right + 1);
  switch (position) {
    case 1:
      fill_region(u16(top + 1), before, below, before, attr, 0);
      fill_region(below, left, below, u16(right - 1), attr, 0);
      break;
    case 3:
      fill_region(u16(top + 1), after, below, after, attr, 0);
      fill_region(below, u16(left + 1), below, after, attr, 0);
      break;
    case 7:
      fill_region(above, before, above, u16(right - 1), attr, 0);
      fill_region(top, before, u16(bottom - 1), before, attr, 0);
      break;
    case 9:
      fill_region(above, u16(left + 1), above, after, attr, 0);
      fill_region(top, after, u16(bottom - 1), after, attr, 0);
      break;
    default:  // no shadow
      break;
  }
}

// The pause after a growing step: a counter starts at 0 and is raised by 5
// while it remains below the speed, one real comparison a step.
void speed_pause(double speed) {
  uint32_t steps = 0;
  for (double counter = 0; counter < speed; counter += 5) ++steps;
  if (steps != 0) cpu_delay(steps * kSpeedStepUs);
}

}  // namespace

Frame Frame::from_argument(int n) {
  Frame f;
  const uint32_t len = host_arg_length(n);
  if (len == 0) {
    f.ch = kDefaultFrame;
    return f;
  }
  const uint8_t* text = host_arg_string(n);
  for (uint32_t i = 0; i < f.ch.size() && i < len; ++i) f.ch[i] = text[i];
  return f;
}

void explode_box(uint16_t top, uint16_t left, uint16_t bottom, uint16_t right, uint8_t attribute,
                 double speed, const Frame& frame) {
  if (top > bottom || left > right) return;  // no box: nothing would ever fill it
  const uint16_t fill = frame.at(9);
  auto row = [&](int r, int c_from, int c_to) {
    fill_region(u16(r), u16(c_from), u16(r), u16(c_to), attribute, fill);
  };
  auto column = [&](int c, int r_from, int r_to) {
    fill_region(u16(r_from), u16(c), u16(r_to), u16(c), attribute, fill);
  };
  const int t = top, l = left, b = bottom, r = right;
  int r1 = t + (b - t) / 2, r2 = r1;
  int c1 = l + (r - l) / 2, c2 = c1;
  // Widen (a wide box): a bar along the middle row, no pause.
  while (c1 - l > r1 - t) {
    if (c1 > l) --c1;
    if (c2 < r) ++c2;
    column(c1, r1, r2);
    column(c2, r1, r2);
  }
  // Heighten (a tall box): a bar along the middle column, no pause.
  while (r1 - t > c1 - l) {
    if (r1 > t) --r1;
    if (r2 < b) ++r2;
    row(r1, c1, c2);
    row(r2, c1, c2);
  }
  // Grow evenly toward all four edges, pausing after each step.
  while (!(c1 == l && c2 == r && r1 == t && r2 == b)) {
    row(r1, c1, c2);
    column(c1, r1, r2);
    row(r2, c1, c2);
    column(c2, r1, r2);
    if (c1 > l) --c1;
    if (c2 < r) ++c2;
    if (r1 > t) --r1;
    if (r2 < b) ++r2;
    speed_pause(speed);
  }
  // The four edges of the whole box.
  row(t, l, r);
  column(l, t, b);
  row(b, l, r);
  column(r, t, b);
}

void BXX() {
  const uint16_t seg = region_segment();
  const uint16_t top = arg_word(1), left = arg_word(2), bottom = arg_word(3), right = arg_word(4);
  const uint8_t attr = arg_byte(5);
  const int16_t position = host_arg_int(6);
  const uint8_t shadow = shadow_attribute();
  const Frame f = Frame::from_argument(8);
  // The top edge takes position 6 like the bottom one, and both sides
  // position 4. Coordinates are not corrected: for bottom below top or right
  // below left only the corners and the edges of rows top and bottom remain.
  const bool has_between = right - left > 1;
  put_cell(seg, top, left, f.at(1), attr);
  if (has_between) put_span(seg, top, left + 1, right - 1, f.at(6), attr);
  put_cell(seg, top, right, f.at(3), attr);
  put_cell(seg, bottom, left, f.at(7), attr);
  if (has_between) put_span(seg, bottom, left + 1, right - 1, f.at(6), attr);
  put_cell(seg, bottom, right, f.at(5), attr);
  if (bottom - top > 1) {
    for (int64_t row = top + 1; row <= bottom - 1 && row <= kLastRow; ++row) {
      put_cell(seg, row, left, f.at(4), attr);
      put_cell(seg, row, right, f.at(4), attr);
      put_span(seg, row, left + 1, right - 1, f.at(9), attr);  // also a fill of code 0
    }
  }
  draw_shadow(position, top, left, bottom, right, shadow);
}

void XBXX() {
  const uint16_t seg = region_segment();
  uint16_t top = arg_word(1), left = arg_word(2), bottom = arg_word(3), right = arg_word(4);
  const uint8_t attr = arg_byte(5);
  const int16_t position = host_arg_int(6);
  const uint8_t shadow = shadow_attribute();
  const Frame f = Frame::from_argument(8);
  double speed = host_arg_int(9);
  // Corrections, in this order, so that the box lies on the screen.
  if (top > kLastRow) top = 0;
  if (left > kLastColumn) left = 0;
  if (bottom > kLastRow || bottom < top) bottom = kLastRow;
  if (right > kLastColumn || right < left) right = kLastColumn;
  if (speed < 0) speed = 0;

  explode_box(top, left, bottom, right, attr, speed, f);
  // The frame's characters; the attributes stay as the opening set them.
  put_char(seg, top, left, f.at(1));
  if (right - left > 1)
    for (int col = left + 1; col < right; ++col) put_char(seg, top, col, f.at(2));
  put_char(seg, top, right, f.at(3));
  put_char(seg, bottom, left, f.at(7));
  if (right - left > 1)
    for (int col = left + 1; col < right; ++col) put_char(seg, bottom, col, f.at(6));
  put_char(seg, bottom, right, f.at(5));
  if (bottom - top > 1) {
    for (int row = top + 1; row < bottom; ++row) {
      put_char(seg, row, left, f.at(8));
      put_char(seg, row, right, f.at(4));
    }
  }
  draw_shadow(position, top, left, bottom, right, shadow);
}

}  // namespace kelter::screen_region
