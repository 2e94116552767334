// The real terminal, taken over by a child process on a pseudo-terminal: the
// modes and the screen given back when it dies of a crash, even a stack
// overflow, and while it is stopped; taken over again when it is continued.
#include "frontend/terminal.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace kelter::frontend {
namespace {

constexpr char kLeaveScreen[] = "\x1b[?1049l";
constexpr char kMouseOff[] = "\x1b[?1000l";
constexpr char kMouseOn[] = "\x1b[?1006h";

// Never 0: keeps the compiler from proving the recursion endless.
volatile int g_depth_limit = 0;

int deeper(int n) {
  volatile char frame[512];
  frame[0] = static_cast<char>(n);
  if (g_depth_limit != 0 && n > g_depth_limit) return 0;
  return deeper(n + 1) + frame[0];
}

class TerminalChild : public ::testing::Test {
 protected:
  void SetUp() override {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(::grantpt(master_), 0);
    ASSERT_EQ(::unlockpt(master_), 0);
    slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave_, 0);
    ::fcntl(master_, F_SETFL, O_NONBLOCK);
  }
  void TearDown() override {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(slave_);
    ::close(master_);
  }

  // A child on the pseudo-terminal that takes it over and then runs body.
  // It has a process group of its own, so a stop signal stops it wherever
  // the test runs.
  template <class Body>
  void start(Body body) {
    pid_ = ::fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      ::setpgid(0, 0);
      ::dup2(slave_, STDIN_FILENO);
      ::dup2(slave_, STDOUT_FILENO);
      Terminal t;
      if (!t.open()) ::_exit(90);
      body();
      ::_exit(91);
    }
  }

  // What the child wrote until `until` appears in it (5 s at most).
  bool read_until(const std::string& until) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
      char buf[4096];
      const ssize_t n = ::read(master_, buf, sizeof buf);
      if (n > 0) out_.append(buf, static_cast<size_t>(n));
      if (out_.find(until) != std::string::npos) return true;
      pollfd p{master_, POLLIN, 0};
      ::poll(&p, 1, 50);
    }
    return false;
  }

  int wait_child(int options) {
    int st = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
      const pid_t r = ::waitpid(pid_, &st, options | WNOHANG);
      if (r == pid_) {
        if (WIFSIGNALED(st) || WIFEXITED(st)) pid_ = -1;
        return st;
      }
      ::usleep(10000);
    }
    ADD_FAILURE() << "the child neither stopped nor ended";
    return -1;
  }

  bool cooked() const {
    termios t{};
    ::tcgetattr(slave_, &t);
    return (t.c_lflag & ECHO) && (t.c_lflag & ICANON);
  }
  bool raw() const {
    termios t{};
    ::tcgetattr(slave_, &t);
    return !(t.c_lflag & ECHO) && !(t.c_lflag & ICANON);
  }

  int master_ = -1, slave_ = -1;
  pid_t pid_ = -1;
  std::string out_;
};

TEST_F(TerminalChild, GivenBackAfterAStackOverflow) {
  start([] { (void)deeper(0); });
  const int st = wait_child(0);
  ASSERT_TRUE(WIFSIGNALED(st)) << st;
  EXPECT_EQ(WTERMSIG(st), SIGSEGV);
  EXPECT_TRUE(cooked());
  ASSERT_TRUE(read_until(kLeaveScreen)) << out_;
  EXPECT_NE(out_.find(kMouseOff), std::string::npos);
}

TEST_F(TerminalChild, GivenBackOnFatalSignals) {
  for (int sig : {SIGTERM, SIGHUP, SIGABRT}) {
    out_.clear();
    start([] {
      for (;;) ::pause();
    });
    ASSERT_TRUE(read_until(kMouseOn));
    ASSERT_TRUE(raw());
    ::kill(pid_, sig);
    const int st = wait_child(0);
    ASSERT_TRUE(WIFSIGNALED(st)) << sig;
    EXPECT_EQ(WTERMSIG(st), sig);
    EXPECT_TRUE(cooked()) << sig;
    EXPECT_TRUE(read_until(kLeaveScreen)) << sig;
  }
}

TEST_F(TerminalChild, GivenBackWhileStoppedAndTakenOverAgain) {
  start([] {
    for (;;) ::pause();
  });
  ASSERT_TRUE(read_until(kMouseOn));
  ::kill(pid_, SIGTSTP);
  const int st = wait_child(WUNTRACED);
  ASSERT_TRUE(WIFSTOPPED(st)) << st;
  EXPECT_TRUE(cooked());
  EXPECT_TRUE(read_until(kLeaveScreen));

  out_.clear();
  ::kill(pid_, SIGCONT);
  ASSERT_TRUE(read_until(kMouseOn));
  EXPECT_TRUE(raw());
  EXPECT_NE(out_.find("\x1b[2J"), std::string::npos);  // a fresh screen

  // And a second stop works as the first.
  ::kill(pid_, SIGTSTP);
  ASSERT_TRUE(WIFSTOPPED(wait_child(WUNTRACED)));
  EXPECT_TRUE(cooked());
  ::kill(pid_, SIGCONT);
  ::kill(pid_, SIGTERM);
  const int end = wait_child(0);
  ASSERT_TRUE(WIFSIGNALED(end));
  EXPECT_EQ(WTERMSIG(end), SIGTERM);
  EXPECT_TRUE(cooked());
}

}  // namespace
}  // namespace kelter::frontend
