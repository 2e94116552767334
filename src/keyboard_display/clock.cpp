// The on-screen clock: CLOCK places it and hooks tick_handler on the timer
// interrupt (vector 08h); tick_handler turns the BIOS tick count into the time
// of day at every tick and redraws the clock through the BIOS when the units
// digit of the seconds changes.
#include "keyboard_display/clock.hpp"

#include "host/extend.hpp"
#include "keyboard_display/display.hpp"
#include "keyboard_display/state.hpp"
#include "keyboard_display/vectors.hpp"
#include "platform/bus.hpp"
#include "platform/layout.hpp"

namespace kelter::keyboard_display {

using namespace kelter::host;
using namespace kelter::platform;

namespace {

// The timer runs at 1193180 Hz / 65536 ticks a second; 1193180 = 59659 * 20,
// so that both divisors fit in 16 bits.
constexpr uint16_t kTickDivisor = 59659;
constexpr uint16_t kTickDivisorRest = 20;
constexpr uint8_t kDefaultAttr = 0x07;
constexpr uint8_t kTextLength = 8;   // " 9:05:07"
constexpr uint8_t kShortLength = 5;  // " 9:05"

// DIV r/m16: the 32-bit dividend high:low by a 16-bit divisor. The quotient
// fits in 16 bits while high is below the divisor, which every call here
// ensures for a tick count the BIOS keeps (below 1800B0h); a larger count,
// only ever poked into the BIOS data area, keeps the low 16 bits.
struct Div16 {
  uint16_t quot;
  uint16_t rem;
};
Div16 div16(uint16_t high, uint16_t low, uint16_t divisor) {
  const uint32_t n = (static_cast<uint32_t>(high) << 16) | low;
  return Div16{static_cast<uint16_t>(n / divisor), static_cast<uint16_t>(n % divisor)};
}

void put_two_digits(uint8_t* p, uint16_t v, bool blank_zero_tens) {
  const uint16_t tens = static_cast<uint16_t>(v / 10);
  p[0] = blank_zero_tens && tens == 0 ? uint8_t{' '} : static_cast<uint8_t>('0' + tens);
  p[1] = static_cast<uint8_t>('0' + v % 10);
}

Regs video(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
  Regs r;
  r.ax = ax;
  r.bx = bx;
  r.cx = cx;
  r.dx = dx;
  int86(kIntVideo, r);
  return r;
}

// Draws the clock's characters on the active page and puts the cursor back.
void draw_clock(const ClockState& c) {
  const uint8_t page = video(0x0F00).bh();                  // get video mode: BH active page
  const uint16_t cursor = video(0x0300, word(page, 0)).dx;  // get cursor position of the page
  const uint8_t n = c.show_seconds != 0 ? kTextLength : kShortLength;
  for (uint8_t i = 0; i < n; ++i) {
    const auto col = static_cast<uint8_t>(c.col + i);
    video(0x0200, word(page, 0), 0, word(c.row, col));  // set cursor position
    // Write character and attribute, count 1.
    video(word(0x09, c.display_text[i]), word(page, c.attr), 1);
  }
  video(0x0200, word(page, 0), 0, cursor);
}

}  // namespace

uint32_t clock_seconds(uint16_t ticks_high, uint16_t ticks_low) {
  // ticks * 65536 is the 48-bit number ticks_high:ticks_low:0000; divided by
  // 59659 a word at a time it gives the 32-bit quotient q_high:q_low.
  const Div16 q_high = div16(ticks_high, ticks_low, kTickDivisor);
  const Div16 q_low = div16(q_high.rem, 0, kTickDivisor);
  // And that quotient divided by 20, again a word at a time.
  const Div16 s_high = div16(0, q_high.quot, kTickDivisorRest);
  const Div16 s_low = div16(s_high.rem, q_low.quot, kTickDivisorRest);
  return (static_cast<uint32_t>(s_high.quot) << 16) | s_low.quot;
}

void CLOCK() {
  ClockState& c = clock_state();
  // Every call passes through off, so the saved handler is always the one
  // from before the library's hook.
  if (c.is_on == 1) {
    dos_set_vector(kIntTimer, c.saved_timer_vector);
    c.is_on = 0;
  }
  if ((host_arg_info(1) & TYPE_NUMERIC) != 0 && (host_arg_info(2) & TYPE_NUMERIC) != 0) {
    c.saved_timer_vector = dos_get_vector(kIntTimer);
    c.row = static_cast<uint8_t>(host_arg_int(1));
    c.col = static_cast<uint8_t>(host_arg_int(2));
    int colour_arg = 3;
    c.show_seconds = 0;
    if ((host_arg_info(3) & TYPE_LOGICAL) != 0) {
      c.show_seconds = host_arg_logical(3) != 0 ? 1 : 0;
      colour_arg = 4;
    }
    c.attr = (host_arg_info(colour_arg) & TYPE_CHARACTER) != 0
                 ? parse_colour_spec(host_arg_string(colour_arg), host_arg_length(colour_arg))
                 : kDefaultAttr;
    // An attribute byte given where the colour goes (0x1F) looks right and
    // does nothing: the clock keeps 07h, as it always has, and says so.
    if ((host_arg_info(colour_arg) & TYPE_NUMERIC) != 0)
      host_warn("CLOCK: the colour must be a text such as \"W+/B\"; the number is ignored");
    const uint8_t max_row = host_max_row();
    const uint8_t max_col = host_max_col();
    if (c.row > max_row) c.row = max_row;
    // The last character may sit in the last column with seconds, one column
    // before it without.
    const uint8_t w = c.show_seconds != 0 ? 7 : 5;
    if (max_col >= w && c.col > max_col - w) c.col = static_cast<uint8_t>(max_col - w);
    // The redraw is forced before the hook goes in, so that the handler
    // never sees a field of the previous clock.
    c.last_second_digit = 0xFF;
    dos_set_vector(kIntTimer, tick_handler_address());
    c.is_on = 1;
  }
  host_ret_logical(c.is_on);
}

void tick_handler(Regs& r) {
  ClockState& c = clock_state();
  // The previous handler first, as an interrupt; it sees the interrupted
  // code's registers, and whatever it does to them, this handler returns
  // them as they were.
  Regs chained = r;
  call_far_interrupt(c.saved_timer_vector, chained);

  Regs t;
  t.ax = 0x0000;  // read tick count: CX high word, DX low word
  int86(kIntTimeOfDay, t);
  // The read hands over the BIOS's midnight flag and clears it; DOS needs
  // that flag to move its date on, so a flag this read took is put back.
  if (t.al() != 0) far_write8(kBiosDataSeg, kBdaMidnight, t.al());
  const uint32_t seconds = clock_seconds(t.cx, t.dx);
  const Div16 hours =
      div16(static_cast<uint16_t>(seconds >> 16), static_cast<uint16_t>(seconds & 0xFFFF), 3600);
  const Div16 minutes = div16(0, hours.rem, 60);
  put_two_digits(&c.display_text[0], hours.quot, true);
  put_two_digits(&c.display_text[3], minutes.quot, false);
  put_two_digits(&c.display_text[6], minutes.rem, false);

  if (c.display_text[7] == c.last_second_digit) return;
  // Stored before the redraw: a tick that comes in during it finds the digit
  // already drawn.
  c.last_second_digit = c.display_text[7];
  draw_clock(c);
}

}  // namespace kelter::keyboard_display
