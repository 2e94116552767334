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
// plain data, so what it needs to give the terminal back, and to take it
// over again after a stop, lives here.
struct Saved {
  termios attrs{};  // as the terminal was found
  termios raw{};    // ours
  // Between open() and close(): the terminal is ours, even while the
  // process is stopped and it has gone back to the shell.
  std::atomic<bool> taken{false};
  // Raw mode, the alternate screen and mouse reporting are on now.
  std::atomic<bool> set_up{false};
  std::atomic<bool> resized{false};
  std::atomic<bool> redraw{false};
};
Saved g_saved;

// CAN first: it ends an escape sequence that a write cut short by the signal
// left open, so the rest is read from the start. Then mouse reporting off,
// rendition reset, cursor shown, main screen back.
constexpr char kLeave[] = "\x18\x1b[?1006l\x1b[?1002l\x1b[?1000l\x1b[0m\x1b[?25h\x1b[?1049l";
constexpr char kEnter[] = "\x1b[?1049h\x1b[H\x1b[2J\x1b[?1000h\x1b[?1002h\x1b[?1006h";

// The signal handlers run here: on the stack that overflowed there is no
// room for them, and the terminal would stay as the program left it.
alignas(16) char g_signal_stack[64 * 1024];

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

// Async-signal-safe, as the two below: write(2) and tcsetattr(3) only.
void restore_now() {
  if (!g_saved.set_up.exchange(false)) return;
  write_all(kLeave, sizeof kLeave - 1);
  ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_saved.attrs);
}

// Again also when it is set up already: after SIGSTOP, which no handler
// sees, the shell may have set its own modes meanwhile.
bool set_up_now(bool again = false) {
  if (g_saved.set_up && !again) return true;
  if (::tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_saved.raw) != 0) return false;
  g_saved.set_up = true;
  write_all(kEnter, sizeof kEnter - 1);
  g_saved.redraw = true;
  return true;
}

// Every signal whose default action ends the process. SIGTSTP stops it
// instead and has a handler of its own.
constexpr int kFatalSignals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT, SIGSEGV,  SIGBUS,  SIGFPE,
                                 SIGILL,  SIGABRT, SIGTRAP, SIGSYS,  SIGXCPU,  SIGXFSZ, SIGALRM,
                                 SIGUSR1, SIGUSR2, SIGPOLL, SIGPROF, SIGVTALRM};

void raise_default(int sig) {
  ::signal(sig, SIG_DFL);
  sigset_t s;
  sigemptyset(&s);
  sigaddset(&s, sig);
  ::raise(sig);
  // The signal is blocked while its handler runs: let it through now, so
  // the default action is taken here and not only on the return.
  ::sigprocmask(SIG_UNBLOCK, &s, nullptr);
}

void on_fatal_signal(int sig) {
  restore_now();
  // Die of the same signal, so the parent sees how the program ended.
  raise_default(sig);
}

// Where Ctrl-C goes while a front-end catches it (catch_interrupts).
std::atomic<std::atomic<bool>*> g_interrupt_flag{nullptr};

// A second Ctrl-C while the first has not been seen yet ends the process
// as usual: the way out of a call that never looks at the flag.
void on_interrupt(int sig) {
  std::atomic<bool>* f = g_interrupt_flag.load();
  if (f == nullptr || f->exchange(true)) on_fatal_signal(sig);
}

void on_winch(int) {
  g_saved.resized = true;
}

void install(int sig, void (*handler)(int), int flags) {
  struct sigaction sa {};
  // One handler at a time: a signal that came during another's work on the
  // terminal waits for it. A background process that sets the terminal
  // would be stopped by SIGTTOU; blocked, the setting is simply made.
  sigfillset(&sa.sa_mask);
  sa.sa_handler = handler;
  sa.sa_flags = flags | SA_ONSTACK;
  ::sigaction(sig, &sa, nullptr);
}

// Raw mode, the alternate screen and mouse reporting again, with the whole
// screen to be drawn afresh. Not while the process runs in the background
// (continued with `bg`): the shell has the terminal then, and the next
// continue (`fg`) takes it over. A terminal that is not the controlling one
// has no foreground group to ask.
void take_over_again(bool again) {
  if (!g_saved.taken) return;
  const pid_t fg = ::tcgetpgrp(STDIN_FILENO);
  if (fg == -1 || fg == ::getpgrp()) set_up_now(again);
}

// Ctrl-Z is a key of the PC in raw mode; a stop sent from outside (kill,
// the shell) gives the terminal back first. The process stops inside the
// raise and goes on from there once continued. In a process group without
// job control (orphaned) the kernel drops the stop: the terminal is taken
// over again at once.
void on_stop(int) {
  const int saved_errno = errno;
  restore_now();
  raise_default(SIGTSTP);
  install(SIGTSTP, on_stop, SA_RESTART);
  take_over_again(false);
  errno = saved_errno;
}

void on_continue(int) {
  const int saved_errno = errno;
  take_over_again(true);
  errno = saved_errno;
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
  stack_t st{};
  st.ss_sp = g_signal_stack;
  st.ss_size = sizeof g_signal_stack;
  ::sigaltstack(&st, nullptr);
  for (int sig : kFatalSignals) install(sig, on_fatal_signal, static_cast<int>(SA_RESETHAND));
  install(SIGTSTP, on_stop, SA_RESTART);
  install(SIGCONT, on_continue, SA_RESTART);
  install(SIGWINCH, on_winch, SA_RESTART);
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
  // Ctrl-C leaves the keys typed before it in the input: a front-end that
  // catches it (the console) still reads them.
  raw.c_lflag |= NOFLSH;
  raw.c_cc[VSUSP] = _POSIX_VDISABLE;
  raw.c_cc[VQUIT] = _POSIX_VDISABLE;
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  g_saved.raw = raw;
  g_saved.taken = true;
  if (!set_up_now()) {
    g_saved.taken = false;
    error_ = std::string("cannot set the terminal to raw mode: ") + std::strerror(errno);
    return false;
  }
  open_ = true;
  return true;
}

void Terminal::catch_interrupts(std::atomic<bool>* flag) {
  g_interrupt_flag.store(flag);
  // No SA_RESTART: a wait for input returns at once, so the front-end sees
  // the flag without a key.
  if (flag != nullptr)
    install(SIGINT, on_interrupt, 0);
  else
    install(SIGINT, on_fatal_signal, static_cast<int>(SA_RESETHAND));
}

void Terminal::close() {
  if (!open_) return;
  open_ = false;
  if (g_interrupt_flag.load() != nullptr) catch_interrupts(nullptr);
  g_saved.taken = false;
  restore_now();
}

TerminalSize Terminal::size() const {
  winsize ws{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0) return {};
  return {ws.ws_row, ws.ws_col};
}

bool Terminal::must_redraw() {
  const bool resized = g_saved.resized.exchange(false);
  const bool again = g_saved.redraw.exchange(false);
  return resized || again;
}

bool Terminal::true_colour_supported() {
  const char* ct = std::getenv("COLORTERM");
  return ct && (std::strcmp(ct, "truecolor") == 0 || std::strcmp(ct, "24bit") == 0);
}

void Terminal::write(std::string_view bytes) {
  // While the shell has the terminal (stopped, or continued in the
  // background) nothing is drawn over it; taken over again, the whole
  // screen is drawn afresh.
  if (open_ && !g_saved.set_up) return;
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
