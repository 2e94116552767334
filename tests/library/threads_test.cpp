// Two sessions on two threads at once, each with many calls, timer ticks,
// printed characters, keys, mouse moves and collected arrays: every result is its own
// session's; a session ended on another thread is current nowhere. Built on
// its own with the thread sanitizer as well, which reports any state the two
// threads share.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "host/value.hpp"
#include "library/session.hpp"
#include "platform/layout.hpp"
#include "platform/mouse_driver.hpp"

namespace kelter::testing {
namespace {

using host::Value;
using library::Session;
using namespace platform;

constexpr int kRounds = 1500;

struct Outcome {
  int wrong_clock = 0;
  int wrong_cipher = 0;
  int wrong_arrays = 0;
  int wrong_keys = 0;
  int wrong_mouse = 0;
  std::string printed;
};

std::string clock_text(Session& s, int row) {
  std::string out;
  for (int i = 0; i < 5; ++i)
    out += static_cast<char>(
        s.machine.mem().read8(kColourTextSeg, static_cast<uint16_t>((row * 80 + i) * 2)));
  return out;
}

// One thread's work on its session: the clock on its own row, its own
// printer translation, its own mouse positions, and a round of calls and
// events again and again.
void work(Session& s, int id, Outcome& out) {
  const int row = 2 + id;
  const char printed = static_cast<char>('a' + id);
  std::string table(256, '\0');
  for (int c = 0; c < 256; ++c) table[static_cast<size_t>(c)] = static_cast<char>(c);
  table['A'] = printed;
  s.call("CLOCK", {Value::number(row), Value::number(0)});
  s.call("XLATE", {Value::character(table)});
  // Two times of day whose seconds end in different digits, so that every
  // tick redraws.
  const uint32_t ticks[2] = {id == 0 ? 595480u : 655440u, id == 0 ? 18u : 2000u};
  const char* shown[2] = {id == 0 ? " 9:05" : "10:00", id == 0 ? " 0:00" : " 0:01"};
  const std::string key = "key" + std::to_string(id);
  for (int i = 0; i < kRounds; ++i) {
    s.machine.mem().write32(kBiosDataSeg, kBdaTickCount, ticks[i % 2] - 1);
    s.machine.timer_tick();
    if (clock_text(s, row) != shown[i % 2]) ++out.wrong_clock;

    const std::string text = "round " + std::to_string(i) + " of thread " + std::to_string(id);
    const auto once = s.call("ENCRYPT", {Value::character(text), Value::character(key)});
    const auto back = s.call("DECRYPT", {*once, Value::character(key)});
    if (!back || back->str() != text) ++out.wrong_cipher;

    Regs r;
    r.ax = 'A';
    s.machine.interrupt(kIntPrinter, r);

    s.machine.keyboard_scancode(0x3A);  // Caps Lock down and up: the flag flips
    s.machine.keyboard_scancode(0xBA);
    if (s.call("CAPS")->log != (i % 2 == 0)) ++out.wrong_keys;

    const int x = 8 * ((i + 10 * id) % 80);
    mouse_move(s.machine, x, 8 * id);
    Regs m;
    m.ax = 0x03;
    s.machine.interrupt(kIntMouse, m);
    if (m.cx != x || m.dx != 8 * id) ++out.wrong_mouse;

    Session::Scope bind(s);
    Value cycle = Value::make_array({Value::number(i), Value::undef()});
    (*cycle.array)[1] = cycle;
    cycle = Value::undef();
    if (i % 100 == 99) {
      host::collect_cycles();
      if (host::live_arrays() != 0) ++out.wrong_arrays;
    }
  }
  out.printed = s.machine.dev().printers[0].received;
}

TEST(SessionsOnThreads, TwoSessionsRunAtOnceAndKeepTheirOwnResults) {
  Session sessions[2];
  Outcome outcomes[2];
  std::vector<std::thread> threads;
  for (int id = 0; id < 2; ++id)
    threads.emplace_back(work, std::ref(sessions[id]), id, std::ref(outcomes[id]));
  for (std::thread& t : threads) t.join();
  for (int id = 0; id < 2; ++id) {
    SCOPED_TRACE(id);
    const Outcome& o = outcomes[id];
    EXPECT_EQ(o.wrong_clock, 0);
    EXPECT_EQ(o.wrong_cipher, 0);
    EXPECT_EQ(o.wrong_arrays, 0);
    EXPECT_EQ(o.wrong_keys, 0);
    EXPECT_EQ(o.wrong_mouse, 0);
    EXPECT_EQ(o.printed, std::string(kRounds, static_cast<char>('a' + id)));
    EXPECT_TRUE(sessions[id].host.faults().empty());
    EXPECT_TRUE(sessions[id].machine.faults().empty());
  }
}

TEST(SessionsOnThreads, ASessionEndedOnAnotherThreadIsCurrentNowhere) {
  auto s = std::make_unique<Session>();
  s->make_current();
  ASSERT_TRUE(s->call("CLOCK", {Value::number(0), Value::number(0)})->log);
  std::thread([owned = std::move(s)]() mutable {
    owned->call("CLOCK");
    owned.reset();  // ended here, while still current on the first thread
  }).join();
  EXPECT_EQ(library::LibraryState::Current::get(), nullptr);
  EXPECT_EQ(host::Host::Current::get(), nullptr);
  EXPECT_EQ(platform::Machine::Current::get(), nullptr);
  EXPECT_THROW(library::LibraryState::current(), std::logic_error);
}

}  // namespace
}  // namespace kelter::testing
