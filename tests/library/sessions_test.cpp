// Two live sessions in one thread: timer ticks, keys, mouse events, raised
// interrupts, pauses and calls each work on the session whose machine they
// reach, whichever is current; what was current comes back afterwards; a
// session that ends leaves nothing pointing at it.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/host.hpp"
#include "library/session.hpp"
#include "platform/bus.hpp"
#include "platform/layout.hpp"
#include "platform/mouse_driver.hpp"

namespace kelter::testing {
namespace {

using host::Value;
using library::LibraryState;
using library::Session;
using platform::Machine;
using platform::Regs;
using namespace platform;

Value S(std::string_view s) {
  return Value::character(s);
}
Value N(double d) {
  return Value::number(d);
}

// The three parts current on this thread, compared as one.
struct Bound {
  const Machine* machine;
  const host::Host* host;
  const LibraryState* lib;
  friend bool operator==(const Bound&, const Bound&) = default;
};
Bound bound_now() {
  return {Machine::Current::get(), host::Host::Current::get(), LibraryState::Current::get()};
}
Bound parts(const Session& s) {
  return {&s.machine, &s.host, &s.lib};
}

std::string text_at(Session& s, int row, int col, int n) {
  std::string out;
  for (int i = 0; i < n; ++i)
    out += static_cast<char>(
        s.machine.mem().read8(kColourTextSeg, static_cast<uint16_t>((row * 80 + col + i) * 2)));
  return out;
}
// The tick count becomes ticks at the next timer interrupt.
void tick_to(Session& s, uint32_t ticks) {
  s.machine.mem().write32(kBiosDataSeg, kBdaTickCount, ticks - 1);
  s.machine.timer_tick();
}
constexpr uint32_t kNine = 595480;  // 9:05:07
constexpr uint32_t kTen = 655440;   // 10:00:00
const std::string kBlank(5, ' ');
Regs print(Session& s, char c) {
  Regs r;
  r.ax = static_cast<uint16_t>(static_cast<uint8_t>(c));
  s.machine.interrupt(kIntPrinter, r);
  return r;
}
std::string identity_table_with(char from, char to) {
  std::string t(256, '\0');
  for (int c = 0; c < 256; ++c) t[static_cast<size_t>(c)] = static_cast<char>(c);
  t[static_cast<uint8_t>(from)] = to;
  return t;
}

TEST(TwoSessions, TheClockOfTheFirstDrawsOnItsOwnScreenAfterTheSecondIsMade) {
  Session a;
  a.make_current();
  ASSERT_TRUE(a.call("CLOCK", {N(3), N(10)})->log);
  Session b;  // made after the clock was on
  tick_to(a, kNine);
  EXPECT_EQ(text_at(a, 3, 10, 5), " 9:05");
  EXPECT_EQ(text_at(b, 3, 10, 5), kBlank);
  // The same with the second one current, and its own clock elsewhere.
  b.make_current();
  ASSERT_TRUE(b.call("CLOCK", {N(20), N(0)})->log);
  tick_to(a, kTen);
  EXPECT_EQ(text_at(a, 3, 10, 5), "10:00");
  EXPECT_EQ(text_at(a, 20, 0, 5), kBlank);
  EXPECT_EQ(text_at(b, 3, 10, 5), kBlank);
  tick_to(b, kNine);
  EXPECT_EQ(text_at(b, 20, 0, 5), " 9:05");
  EXPECT_EQ(text_at(a, 3, 10, 5), "10:00");
  EXPECT_EQ(bound_now(), parts(b));
}

TEST(TwoSessions, InterruptsAndInterleavedCallsUseTheirOwnLibraryState) {
  Session a;
  Session b;
  b.make_current();
  ASSERT_TRUE(a.call("XLATE", {S(identity_table_with('A', 'a'))})->log);  // A
  EXPECT_FALSE(b.call("ISXLATE")->log);                                   // B
  EXPECT_EQ(a.call("ISXLATE", {N('A')})->num, 'a');                       // A
  ASSERT_TRUE(b.call("XLATE", {S(identity_table_with('A', 'b'))})->log);
  EXPECT_EQ(a.call("ISXLATE", {N('A')})->num, 'a');
  // Printing through interrupt 17h from outside, with either current: each
  // character is translated by its own session and reaches its own printer.
  const struct {
    Session* printing;
    Session* current;
  } steps[] = {{&a, &b}, {&b, &b}, {&b, &a}, {&a, &a}};
  std::string to_a, to_b;
  for (const auto& step : steps) {
    step.current->make_current();
    print(*step.printing, 'A');
    (step.printing == &a ? to_a : to_b) += step.printing == &a ? 'a' : 'b';
    EXPECT_EQ(a.machine.dev().printers[0].received, to_a);
    EXPECT_EQ(b.machine.dev().printers[0].received, to_b);
  }
  EXPECT_EQ(bound_now(), parts(a));
}

TEST(TwoSessions, KeysAndTheMouseReachOnlyTheirOwnMachine) {
  Session a;
  Session b;
  ASSERT_TRUE(a.call("RESETMOUSE")->log);
  ASSERT_TRUE(b.call("RESETMOUSE")->log);
  a.call("SHOWMOUSE");
  b.make_current();
  mouse_move(a.machine, 8 * 40, 8 * 12);
  mouse_queue_buttons(a.machine, {1});
  EXPECT_EQ(a.call("MOUSEKEY")->num, 1);
  EXPECT_EQ(b.call("MOUSEKEY")->num, 0);
  EXPECT_EQ(a.machine.dev().mouse.x, 8 * 40);
  EXPECT_EQ(b.machine.dev().mouse.x, kMouseCentreX);
  EXPECT_FALSE(b.machine.dev().mouse.drawn);
  // Caps Lock down and up at A's keyboard: A's flag alone changes.
  a.machine.keyboard_scancode(0x3A);
  a.machine.keyboard_scancode(0xBA);
  EXPECT_TRUE(a.call("CAPS")->log);
  EXPECT_FALSE(b.call("CAPS")->log);
  // A key typed at A is in A's buffer alone.
  a.machine.keyboard_scancode(0x1E);  // 'a'
  EXPECT_NE(a.machine.mem().read16(kBiosDataSeg, kBdaKbdHead),
            a.machine.mem().read16(kBiosDataSeg, kBdaKbdTail));
  EXPECT_EQ(b.machine.mem().read16(kBiosDataSeg, kBdaKbdHead),
            b.machine.mem().read16(kBiosDataSeg, kBdaKbdTail));
  EXPECT_EQ(bound_now(), parts(b));
}

// Every way into a machine's code from outside: what the code running there
// sees as current is that machine's session, and what was current before is
// current again after it.
TEST(TwoSessions, EveryEntryFromOutsideBindsTheMachinesSession) {
  Session a;
  Session b;
  std::vector<Bound> seen;
  auto spy = [&](Regs&) { seen.push_back(bound_now()); };
  const struct {
    const char* what;
    std::function<void()> event;
  } cases[] = {
      {"timer tick",
       [&] {
         a.machine.set_vector(kIntUserTick, a.machine.add_native(kProgramCodeSeg, "spy", spy));
         a.machine.timer_tick();
       }},
      {"key",
       [&] {
         a.machine.set_vector(0x09, a.machine.add_native(kProgramCodeSeg, "spy", spy));
         a.machine.dev().kbd.full = false;  // the spy did not read the last one
         a.machine.keyboard_scancode(0x1E);
       }},
      {"raised interrupt",
       [&] {
         a.machine.set_vector(0x0D, a.machine.add_native(kProgramCodeSeg, "spy", spy));
         a.machine.raise_irq(5);
       }},
      {"software interrupt",
       [&] {
         a.machine.set_vector(0x60, a.machine.add_native(kProgramCodeSeg, "spy", spy));
         Regs r;
         a.machine.interrupt(0x60, r);
       }},
      {"far call as an interrupt",
       [&] {
         Regs r;
         a.machine.call_as_interrupt(a.machine.add_native(kProgramCodeSeg, "spy", spy), r);
       }},
      {"pause",
       [&] {
         a.machine.set_pause_listener([&](uint64_t) { seen.push_back(bound_now()); });
         a.machine.pause_us(10);
         a.machine.set_pause_listener(nullptr);
       }},
      {"mouse input source",
       [&] {
         a.machine.dev().mouse.input_poll = [&] { seen.push_back(bound_now()); };
         Regs r;
         r.ax = 0x03;
         a.machine.interrupt(kIntMouse, r);
         a.machine.dev().mouse.input_poll = nullptr;
       }},
      {"scheduled event",
       [&] {
         a.machine.schedule_after_accesses(0, [&] { seen.push_back(bound_now()); });
         (void)a.machine.cpu_read8(0, 0);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (Session* current : {&b, static_cast<Session*>(nullptr)}) {
      if (current != nullptr) {
        current->make_current();
      } else {  // nothing current at all
        Machine::Current::set(nullptr);
        host::Host::Current::set(nullptr);
        LibraryState::Current::set(nullptr);
      }
      const Bound before = bound_now();
      seen.clear();
      c.event();
      ASSERT_EQ(seen.size(), 1u);
      EXPECT_EQ(seen[0], parts(a));
      EXPECT_EQ(bound_now(), before);
    }
  }
}

TEST(TwoSessions, ScopesNestAndRestoreWhatWasCurrent) {
  Session a;
  Session b;
  a.make_current();
  {
    Session::Scope in_b(b);
    EXPECT_EQ(bound_now(), parts(b));
    {
      Session::Scope in_a(a);
      EXPECT_EQ(bound_now(), parts(a));
      // A call through B from inside A's scope.
      EXPECT_FALSE(b.call("ISXLATE")->log);
      EXPECT_EQ(bound_now(), parts(a));
    }
    EXPECT_EQ(bound_now(), parts(b));
  }
  EXPECT_EQ(bound_now(), parts(a));
}

TEST(TwoSessions, ASessionThatEndsLeavesNothingPointingAtIt) {
  Session a;
  a.make_current();
  // Ended while another is current: the other stays current and works.
  {
    Session b;
    b.call("CLOCK", {N(1), N(1)});
    EXPECT_EQ(bound_now(), parts(a));
  }
  EXPECT_EQ(bound_now(), parts(a));
  EXPECT_TRUE(a.call("XLATE", {S(identity_table_with('x', 'y'))})->log);
  EXPECT_EQ(LibraryState::current().translation.is_on, 1);

  // Ended while current: nothing is current, and library code meets the
  // fault of no current session instead of freed memory.
  auto c = std::make_unique<Session>();
  c->make_current();
  c.reset();
  EXPECT_EQ(bound_now(), (Bound{nullptr, nullptr, nullptr}));
  EXPECT_THROW(LibraryState::current(), std::logic_error);
  EXPECT_THROW(host::Host::current(), std::logic_error);
  EXPECT_THROW(platform::far_read8(0, 0), std::logic_error);

  // Ended inside a scope that saved it: the scope puts back nothing.
  auto d = std::make_unique<Session>();
  d->make_current();
  {
    Session::Scope in_a(a);
    d.reset();
    EXPECT_EQ(bound_now(), parts(a));
  }
  EXPECT_EQ(bound_now(), (Bound{nullptr, nullptr, nullptr}));
  // Calls and events need nothing current beforehand.
  EXPECT_EQ(a.call("ISXLATE", {N('x')})->num, 'y');
  tick_to(a, kNine);
}

TEST(TwoSessions, ArraysGoIntoTheRegistryOfTheSessionTheyAreMadeIn) {
  Session a;
  Session b;
  {
    Session::Scope in_a(a);
    Value cycle = Value::make_array({Value::undef()});
    (*cycle.array)[0] = cycle;
    EXPECT_EQ(host::live_arrays(), 1u);
  }
  {
    Session::Scope in_b(b);
    EXPECT_EQ(host::live_arrays(), 0u);
    host::collect_cycles();  // B's collection leaves A's cycle alone
  }
  Session::Scope in_a(a);
  EXPECT_EQ(host::live_arrays(), 1u);
  host::collect_cycles();
  EXPECT_EQ(host::live_arrays(), 0u);
}

TEST(TwoSessions, AnArrayMayOutliveTheSessionItWasMadeIn) {
  Value kept;
  {
    Session a;
    Session::Scope in_a(a);
    kept = Value::make_array({N(1), Value::make_array({N(2)})});
  }
  ASSERT_EQ(kept.array->size(), 2u);
  EXPECT_EQ((*(*kept.array)[1].array)[0].num, 2);
  kept = Value::undef();  // freed without its registry
}

}  // namespace
}  // namespace kelter::testing
