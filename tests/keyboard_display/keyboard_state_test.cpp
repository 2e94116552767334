// CAPS, NUM, ROLLEN and CLEARKEY.
#include <gtest/gtest.h>

#include "fixture.hpp"
#include "platform/layout.hpp"

namespace kelter::testing {
namespace {

using namespace platform;

class KeyboardState : public SessionTest {
 protected:
  uint8_t flags() { return mem().read8(kBiosDataSeg, kBdaKeyboardFlags); }
  void set_flags(uint8_t f) { mem().write8(kBiosDataSeg, kBdaKeyboardFlags, f); }
};

TEST_F(KeyboardState, LockFunctionsSetReportAndTouchOnlyTheirBit) {
  const struct {
    const char* fn;
    uint8_t before;
    std::vector<Value> args;
    bool result;
    uint8_t after;
  } cases[] = {
      {"CAPS", 0x40, {}, true, 0x40},
      {"CAPS", 0x8F, {L(true)}, true, 0xCF},
      {"NUM", 0xFF, {L(false)}, false, 0xDF},
      {"NUM", 0x00, {L(true)}, true, 0x20},
      {"ROLLEN", 0x10, {L(true)}, true, 0x10},
      {"ROLLEN", 0xEF, {L(false)}, false, 0xEF},
      {"CAPS", 0x00, {N(1)}, false, 0x00},
      {"CAPS", 0x40, {S("Y")}, true, 0x40},
      {"CAPS", 0x00, {Value::undef()}, false, 0x00},
      {"NUM", 0x00, {L(true), N(1)}, true, 0x20},  // the first argument decides
  };
  for (const auto& c : cases) {
    set_flags(c.before);
    Value r = call(c.fn, c.args);
    EXPECT_EQ(r.kind, Value::Kind::Logical);
    EXPECT_EQ(r.log, c.result) << c.fn;
    EXPECT_EQ(flags(), c.after) << c.fn << " from " << int{c.before};
  }
}

TEST_F(KeyboardState, LogicalPassedByReferenceIsIgnored) {
  set_flags(0x00);
  EXPECT_FALSE(call("CAPS", {L(true)}, {true}).log);
  EXPECT_EQ(flags(), 0x00);
}

// A Caps Lock press handled by the keyboard interrupt at any moment of
// NUM(.T.) must survive: both changes end up in the flag byte.
TEST_F(KeyboardState, KeyPressDuringTheUpdateIsNotLost) {
  for (uint64_t at = 0;; ++at) {
    set_flags(0x00);
    s.machine.keyboard_scancode(0xBA);  // Caps Lock released beforehand
    bool pressed = false;
    s.machine.schedule_after_accesses(at, [&] {
      pressed = true;
      s.machine.keyboard_scancode(0x3A);
    });
    call("NUM", {L(true)});
    s.machine.schedule_after_accesses(0, nullptr);
    if (!pressed) break;  // past the last access of the call: every moment was tried
    EXPECT_EQ(flags(), 0x60) << "key pressed at access " << at;
  }
}

TEST_F(KeyboardState, ClearkeyEmptiesTheKeyTable) {
  EXPECT_EQ(s.host.key_procedure(host::kKeyF1).value_or(""), "HELP");
  Value r = call("CLEARKEY", {S("x")});
  EXPECT_TRUE(r.log);
  EXPECT_FALSE(s.host.key_procedure(host::kKeyF1).has_value());
  const uint8_t* t = s.host.key_table();
  for (size_t i = 0; i < host::kKeyTableBytes; ++i) EXPECT_EQ(t[i], 0) << i;
}

}  // namespace
}  // namespace kelter::testing
