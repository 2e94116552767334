// The interactive console: terminal input into the emulated PC, real time
// into timer interrupts and waits, the screen out to the terminal.
#include "frontend/console.hpp"

#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "language/runtime.hpp"
#include "platform/monitor.hpp"
#include "platform/mouse_driver.hpp"

namespace kelter::frontend {

using namespace platform;

namespace {

// The timer runs at 1193180 / 65536 Hz, about 18.2 times a second.
constexpr auto kTickPeriod = std::chrono::nanoseconds(54925494);
// Behind by more than this (the process was stopped), the clock catches up
// at once instead of raising a burst of interrupts.
constexpr auto kMaxTickLag = std::chrono::seconds(2);
constexpr auto kPollDrawInterval = std::chrono::milliseconds(30);
constexpr int kScreenRows = 25, kScreenCols = 80;

// Lock bits of the BIOS keyboard flag byte (0040:0017).
constexpr uint8_t kScrollLock = 0x10, kNumLock = 0x20, kCapsLock = 0x40, kInsert = 0x80;

}  // namespace

ScreenOrigin screen_origin(TerminalSize size, int extra_rows) {
  ScreenOrigin o;
  if (size.cols > kScreenCols) o.col = (size.cols - kScreenCols) / 2;
  if (extra_rows == 0 && size.rows > kScreenRows) o.row = (size.rows - kScreenRows) / 2;
  return o;
}

void set_clock_to_local_time(Machine& m) {
  const std::time_t t = std::time(nullptr);
  std::tm lt{};
  localtime_r(&t, &lt);
  // DOS keeps dates from 1980 to 2099 only; a host clock outside them leaves
  // the machine's own start date.
  const int year = lt.tm_year + 1900;
  if (year >= 1980 && year <= 2099)
    m.set_date(CivilDate{static_cast<uint16_t>(year), static_cast<uint8_t>(lt.tm_mon + 1),
                         static_cast<uint8_t>(lt.tm_mday)});
  const int sec = lt.tm_sec > 59 ? 59 : lt.tm_sec;  // a leap second is held at :59
  m.set_time_of_day(static_cast<uint32_t>(lt.tm_hour * 3600 + lt.tm_min * 60 + sec));
}

Console::Console(library::Session& s, ConsoleOptions opt) : s_(s), opt_(opt) {
  RenderOptions r;
  r.bright_background = opt.bright_background;
  const bool tc = opt.colours == ColourChoice::TrueColour ||
                  (opt.colours == ColourChoice::Auto && Terminal::true_colour_supported());
  r.depth = tc ? ColourDepth::TrueColour : ColourDepth::Ansi16;
  renderer_ = TerminalRenderer(r);
}

Console::~Console() {
  close();
}

bool Console::open() {
  if (!term_.open()) return false;
  next_tick_ = Clock::now() + kTickPeriod;
  pause_deadline_ = Clock::now();
  s_.machine.set_pause_listener([this](uint64_t us) { on_pause(us); });
  s_.machine.dev().mouse.input_poll = [this] { poll_for_mouse(); };
  s_.machine.dev().kbd.input_poll = [this] { return poll_for_key(); };
  s_.machine.dev().kbd.status_poll = [this] { poll_for_status(); };
  renderer_.invalidate();
  extra_dirty_ = true;
  return true;
}

void Console::close() {
  if (!term_.is_open()) return;
  s_.machine.set_pause_listener(nullptr);
  s_.machine.dev().mouse.input_poll = nullptr;
  s_.machine.dev().kbd.input_poll = nullptr;
  s_.machine.dev().kbd.status_poll = nullptr;
  term_.close();
}

void Console::pump(int timeout_ms) {
  library::Session::Scope bind(s_);
  begin_call();
  const auto until_tick =
      std::chrono::duration_cast<std::chrono::milliseconds>(next_tick_ - Clock::now()).count();
  read_input(std::max(0, std::min<int>(timeout_ms, static_cast<int>(until_tick) + 1)));
  raise_due_ticks();
  sync_lock_leds();
  draw();
}

void Console::read_input(int timeout_ms) {
  const bool pending = decoder_.pending();
  const std::string bytes = term_.read(pending ? kEscTimeoutMs : timeout_ms);
  std::vector<InputEvent> ev;
  if (bytes.empty()) {
    if (pending) ev = decoder_.flush();
  } else {
    ev = decoder_.feed(bytes);
  }
  if (!ev.empty() || !bytes.empty()) idle_polls_ = 0;
  for (const auto& e : ev) handle(e);
}

void Console::handle(const InputEvent& e) {
  if (e.kind == InputEvent::Kind::Key) {
    // A key during an animation's pause cuts it short: the rest is drawn at
    // once, and the key has done its work with that. It goes no further, so
    // that a key pressed only to skip a long animation does not also act on
    // the menu or the statement that follows.
    if (in_pause_) {
      pauses_cut_ = true;
      return;
    }
    // Esc while a program reads the buttons and they are held: the hand
    // lets go (a release the terminal never reported, or a hold set by a
    // script, would keep WAITMKEY waiting). Not passed on either.
    if (in_mouse_poll_ && e.key == host::esc_key() && buttons_held()) {
      let_go();
      return;
    }
  }
  if (e.kind == InputEvent::Kind::Mouse) {
    // The driver's virtual screen has cells of 8 x 8 pixels in the text
    // modes; the pointer sits at the top-left pixel of the cell. The
    // terminal's cell is taken back through the screen's origin; the
    // margin around the screen is no place of the pointer's.
    const int row = e.mouse.row - origin_.row, col = e.mouse.col - origin_.col;
    if (row >= 0 && row < kScreenRows && col >= 0 && col < kScreenCols)
      mouse_move(s_.machine, col * 8, row * 8);
    const uint16_t b = apply_mouse_buttons(buttons_, e.mouse);
    if (b != buttons_) {
      buttons_ = b;
      // A terminal sends the press and the release of a quick click
      // together: each button word waits until a read of the buttons has
      // seen the one before, so no click is lost between two reads.
      const auto& pending = s_.machine.dev().mouse.next_reads;
      std::vector<uint16_t> words(pending.begin(), pending.end());
      words.push_back(b);
      mouse_queue_buttons(s_.machine, words);
    }
    // While a program runs, the mouse is its own: nothing waits for the
    // front-end, which would pile up over a long run.
    if (!opt_.keys_to_bios && !running_) events_.push_back(e);
    return;
  }
  // While a program runs or waits in the BIOS for a key, the key is its,
  // also in the console whose keys otherwise go to the input line.
  if (!opt_.keys_to_bios && !in_key_wait_ && !running_) {
    events_.push_back(e);
    return;
  }
  // The BIOS keyboard interrupt toggles the insert state on the Ins key.
  if (e.key.scan == 0x52 && e.key.ascii == 0) {
    const uint8_t f = s_.machine.mem().read8(kBiosDataSeg, kBdaKeyboardFlags);
    s_.machine.mem().write8(kBiosDataSeg, kBdaKeyboardFlags, static_cast<uint8_t>(f ^ kInsert));
  }
  // Keys typed faster than the program reads them (a pasted text) wait
  // behind the full BIOS buffer; past the limit of those a key is lost, as
  // a full buffer loses it on the PC (it would beep).
  if (s_.machine.keyboard_type(e.key.scan, e.key.ascii) && running_) ++typed_in_run_;
}

std::vector<host::PcKey> Console::take_back_unread() {
  const std::vector<uint16_t> words = s_.machine.keyboard_take_newest(typed_in_run_);
  typed_in_run_ = 0;
  std::vector<host::PcKey> back;
  for (const uint16_t w : words)
    back.push_back({static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(w)});
  return back;
}

void Console::raise_due_ticks() {
  const auto now = Clock::now();
  if (now - next_tick_ > kMaxTickLag) next_tick_ = now;
  while (next_tick_ <= now) {
    s_.machine.timer_tick();
    next_tick_ += kTickPeriod;
  }
}

void Console::on_pause(uint64_t us) {
  if (pauses_cut_) return;
  // Waits are counted from the end of the last one while they follow each
  // other closely, so that a run of short steps keeps its real pace.
  const auto now = Clock::now();
  if (pause_deadline_ + std::chrono::milliseconds(100) < now) pause_deadline_ = now;
  pause_deadline_ += std::chrono::microseconds(us);
  draw();
  // The wait is spent watching the terminal, so that a key can end it. The
  // input is looked at once even when the wait is already over.
  in_pause_ = true;
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(pause_deadline_ - Clock::now());
    read_input(static_cast<int>(std::max<int64_t>(0, left.count())));
    if (interrupt_set()) {
      in_pause_ = false;
      throw language::Interrupted();
    }
    if (term_.hung_up()) pauses_cut_ = true;  // nobody watches: done at once
    if (pauses_cut_ || Clock::now() >= pause_deadline_) break;
  }
  in_pause_ = false;
}

bool Console::buttons_held() const {
  const MouseDriver& d = s_.machine.dev().mouse;
  return (d.next_reads.empty() ? d.buttons : d.next_reads.back()) != 0;
}

void Console::let_go() {
  buttons_ = 0;
  mouse_set_buttons(s_.machine, 0);
}

void Console::poll_for_mouse() {
  // Called before every read of the buttons: a program waiting for a button
  // reads them in a loop, so after a while without input each poll waits a
  // little instead of spinning.
  MouseDriver& d = s_.machine.dev().mouse;
  // Buttons held that the terminal's mouse does not hold were pressed by a
  // script (:mouse, :buttons): no release will ever come from the terminal
  // for them, so the emulated hand lets go after as many reads as in the
  // batch front-ends (the driver's count, which new input starts afresh),
  // and these reads run as fast as there.
  auto hand_holds = [&] { return d.buttons != 0 && d.next_reads.empty() && buttons_ == 0; };
  check_interrupt();
  in_mouse_poll_ = true;
  read_input(idle_polls_ > 100 && !hand_holds() ? 2 : 0);
  in_mouse_poll_ = false;
  check_interrupt();
  ++idle_polls_;
  if (term_.hung_up() && buttons_held()) let_go();  // nobody left to let go
  if (hand_holds() && ++d.held_reads > kMouseHeldReadLimit) let_go();
  if (Clock::now() - last_draw_ > kPollDrawInterval) draw();
}

bool Console::poll_for_key() {
  // A read of the BIOS keyboard waits here for the terminal's next input,
  // with the timer going on; a terminal that hung up will type nothing more.
  const auto until_tick =
      std::chrono::duration_cast<std::chrono::milliseconds>(next_tick_ - Clock::now()).count();
  read_for_keyboard(std::max(0, static_cast<int>(until_tick) + 1));
  return !term_.hung_up();
}

void Console::poll_for_status() {
  // A program that looks for a key in a loop (INKEY() in a DO WHILE) sees
  // what was typed meanwhile, and the screen it draws; the timer goes on.
  // Without waiting: the loop runs at its own pace.
  read_for_keyboard(0);
}

void Console::read_for_keyboard(int timeout_ms) {
  check_interrupt();
  in_key_wait_ = true;
  read_input(timeout_ms);
  in_key_wait_ = false;
  check_interrupt();
  raise_due_ticks();
  if (Clock::now() - last_draw_ > kPollDrawInterval) draw();
}

bool Console::interrupt_set() const {
  return opt_.interrupt != nullptr && opt_.interrupt->load(std::memory_order_relaxed);
}

void Console::check_interrupt() const {
  if (interrupt_set()) throw language::Interrupted();
}

void Console::sync_lock_leds() {
  // The keyboard's lock lights can be read on a Linux console; a terminal
  // emulator does not tell them, and the flag byte keeps its own state.
  if (!leds_readable_) return;
  char leds = 0;
  if (::ioctl(STDIN_FILENO, KDGKBLED, &leds) != 0) {
    leds_readable_ = false;
    return;
  }
  uint8_t f = s_.machine.mem().read8(kBiosDataSeg, kBdaKeyboardFlags);
  f = static_cast<uint8_t>(f & ~(kScrollLock | kNumLock | kCapsLock));
  if (leds & LED_SCR) f |= kScrollLock;
  if (leds & LED_NUM) f |= kNumLock;
  if (leds & LED_CAP) f |= kCapsLock;
  s_.machine.mem().write8(kBiosDataSeg, kBdaKeyboardFlags, f);
}

void Console::draw() {
  last_draw_ = Clock::now();
  std::string out;
  if (term_.must_redraw()) {
    renderer_.invalidate();
    out += "\x1b[0m\x1b[2J";
    extra_dirty_ = true;
  }
  const TerminalSize size = term_.size();
  const int need_rows = kScreenRows + opt_.extra_rows;
  size_ok_ = size.rows == 0 || (size.rows >= need_rows && size.cols >= kScreenCols);
  if (!size_ok_) {
    if (!small_shown_) {
      out += "\x1b[0m\x1b[?25l\x1b[2J\x1b[H";
      out += "kelter needs a terminal of at least " + std::to_string(kScreenCols) + " x " +
             std::to_string(need_rows) + " characters;\r\nthis one has " +
             std::to_string(size.cols) + " x " + std::to_string(size.rows) +
             ". Please enlarge it (Ctrl-C quits).";
      small_shown_ = true;
      renderer_.invalidate();
      term_.write(out);
    }
    return;
  }
  if (small_shown_) {
    out += "\x1b[0m\x1b[2J";
    small_shown_ = false;
    renderer_.invalidate();
    extra_dirty_ = true;
  }
  const ScreenOrigin o = screen_origin(size, opt_.extra_rows);
  if (o.row != origin_.row || o.col != origin_.col) {
    // A new place (the terminal was resized): nothing of the old one stays.
    out += "\x1b[0m\x1b[2J";
    renderer_.invalidate();
    extra_dirty_ = true;
    origin_ = o;
  }
  platform::Screen scr = platform::capture_screen(s_.machine);
  if (!opt_.show_cursor) scr.cursor_shown = false;
  if (!opt_.status_name.empty()) draw_status(out, extra_dirty_, size);
  const std::string frame = renderer_.frame(scr, origin_.row, origin_.col);
  out += frame;
  if (draw_extra && (extra_dirty_ || !frame.empty())) {
    draw_extra(out, extra_dirty_, size);
    renderer_.forget_cursor();
  }
  extra_dirty_ = false;
  if (!out.empty()) term_.write(out);
}

void Console::draw_status(std::string& out, bool redraw, TerminalSize size) {
  // Only in a row of its own below the screen, never over it.
  const int row = origin_.row + kScreenRows;
  if (opt_.extra_rows != 0 || size.rows <= row) return;
  char mode[8];
  std::snprintf(mode, sizeof mode, "%02Xh", s_.machine.mem().read8(kBiosDataSeg, kBdaVideoMode));
  std::string line = opt_.status_name;
  line.append(" \u00b7 mode ").append(mode);
  if (!opt_.status_keys.empty()) line.append(" \u00b7 ").append(opt_.status_keys);
  if (!redraw && line == status_shown_) return;
  status_shown_ = line;
  out.append("\x1b[").append(std::to_string(row + 1)).append(";");
  out.append(std::to_string(origin_.col + 1)).append("H\x1b[0;2m");
  out.append(line).append("\x1b[0m\x1b[K");
  // Drawn before the frame: the frame moves the cursor from where this left it.
  renderer_.forget_cursor();
}

}  // namespace kelter::frontend
