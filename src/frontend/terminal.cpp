// The real terminal: raw mode and its restoration, also from signal handlers.
#include "frontend/terminal.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace kelter::frontend {

namespace {

// The one terminal the process took over. A signal handler can reach only
// plain data, so what it needs to restore the terminal lives here.
struct Saved {
  termios attrs{};
  std::atomic<bool> active{false};
  std::atomic<bool> resized{false};
};
Saved g_saved;

// Mouse reporting off, rendition reset, cursor shown, main screen back.
constexpr char kLeave[] = "\x1b[?1006l\x1b[?1002l\x1b[?1000l\x1b[0m\x1b[?25h\x1b[?1049l";
constexpr char kEnter[] = "\x1b[?1049h\x1b[H\x1b[2J\x1b[?1000h\x1b[?1002h\x1b[?1006h";

void write_all(const char* p, size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(STDOUT_FILENO, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
}

// Async-signal-safe: write(2) and tcsetattr(3) only.
void restore_now() {
  if (!g_saved.active.exchange(false)) return;
  write_all(kLeave, sizeof kLeave - 1);
  ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_saved.attrs);
}

constexpr int kFatalSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV,
                                 SIGBUS, SIGFPE,  SIGILL, SIGABRT};

void on_fatal_signal(int sig) {
  restore_now();
  // Die of the same signal, so the parent sees how the program ended.
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

void on_winch(int) {
  g_saved.resized = true;
}

std::terminate_handler g_previous_terminate = nullptr;

void on_terminate() {
  restore_now();
  if (g_previous_terminate) g_previous_terminate();
  std::abort();
}

void install_handlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = on_fatal_signal;
  sa.sa_flags = static_cast<int>(SA_RESETHAND);
  for (int sig : kFatalSignals) ::sigaction(sig, &sa, nullptr);
  struct sigaction sw {};
  sigemptyset(&sw.sa_mask);
  sw.sa_handler = on_winch;
  ::sigaction(SIGWINCH, &sw, nullptr);
  g_previous_terminate = std::set_terminate(on_terminate);
  std::atexit(restore_now);
}

}  // namespace

bool Terminal::open() {
  if (open_) return true;
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    error_ = "standard input and output must be a terminal";
    return false;
  }
  if (::tcgetattr(STDIN_FILENO, &g_saved.attrs) != 0) {
    error_ = std::string("cannot read the terminal settings: ") + std::strerror(errno);
    return false;
  }
  install_handlers();
  termios raw = g_saved.attrs;
  raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_cflag |= CS8;
  // No echo, no line editing; Ctrl-C still sends SIGINT (the way out that
  // always works), Ctrl-Z and Ctrl-\ are keys like any other.
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN);
  raw.c_lflag |= ISIG;
  raw.c_cc[VSUSP] = _POSIX_VDISABLE;
  raw.c_cc[VQUIT] = _POSIX_VDISABLE;
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  g_saved.active = true;
  if (::tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw) != 0) {
    g_saved.active = false;
    error_ = std::string("cannot set the terminal to raw mode: ") + std::strerror(errno);
    return false;
  }
  write_all(kEnter, sizeof kEnter - 1);
  open_ = true;
  return true;
}

void Terminal::close() {
  if (!open_) return;
  open_ = false;
  restore_now();
}

TerminalSize Terminal::size() const {
  winsize ws{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0) return {};
  return {ws.ws_row, ws.ws_col};
}

bool Terminal::resized() {
  return g_saved.resized.exchange(false);
}

bool Terminal::true_colour_supported() {
  const char* ct = std::getenv("COLORTERM");
  return ct && (std::strcmp(ct, "truecolor") == 0 || std::strcmp(ct, "24bit") == 0);
}

void Terminal::write(std::string_view bytes) {
  write_all(bytes.data(), bytes.size());
}

std::string Terminal::read(int timeout_ms) {
  pollfd p{STDIN_FILENO, POLLIN, 0};
  const int n = ::poll(&p, 1, timeout_ms);
  if (n <= 0) return {};
  if (!(p.revents & POLLIN)) {
    if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) hung_up_ = true;
    return {};
  }
  char buf[4096];
  const ssize_t got = ::read(STDIN_FILENO, buf, sizeof buf);
  if (got == 0) hung_up_ = true;
  if (got <= 0) return {};
  return std::string(buf, static_cast<size_t>(got));
}

}  // namespace kelter::frontend
