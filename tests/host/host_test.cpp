// The host runtime: argument fetches, postings, the heap's accounting and the
// key-assignment table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

#include "host/extend.hpp"
#include "host_fixture.hpp"

namespace kelter::testing {
namespace {

using namespace host;

// Exercises the host through small native functions that are registered by name before each host
// test and then called with chosen arguments. What a function saw comes back either in globals,
// which the test reads right after the call, or as the value it posted. The inherited teardown
// demands no recorded faults and no live heap blocks, so a test that provokes either must clear it
// before it ends. The number conversion is checked directly, without a host.
TEST(NumberToInt16, TruncatesTowardZeroAndKeepsTheLowSixteenBits) {
  const struct {
    double in;
    int16_t out;
  } cases[] = {{65537, 1},
               {-1, -1},
               {2.9, 2},
               {-2.9, -2},
               {32768, -32768},
               {65535, -1},
               {-65536, 0},
               {-32769, 32767},
               {1e20, 0},
               {0.5, 0},
               {std::nan(""), 0},
               {std::numeric_limits<double>::infinity(), 0},
               {-std::numeric_limits<double>::infinity(), 0},
               {4294967297.0, 1}};
  // For example, 32768 is 8000h and reads as -32768, -32769 leaves 7FFFh, which is 32767, and 1e20
  // is a multiple of 65536, so nothing remains.
  for (const auto& c : cases) EXPECT_EQ(number_to_int16(c.in), c.out) << c.in;
}

// Test-only native functions: each records what the interface told it.
uint16_t g_info[4];
uint32_t g_length;
int16_t g_int;
void probe_args() {
  // Index 0 asks for the argument count; the arguments themselves start at 1.
  for (int i = 0; i < 4; ++i) g_info[i] = host_arg_info(i);
  g_length = host_arg_length(1);
  g_int = host_arg_int(2);
}
void write_first_byte() {
  // The pointer leads to the argument's own bytes, so the write shows in the caller's value. The
  // text must not be empty.
  uint8_t* p = host_arg_string(1);
  p[0] = 'X';
  host_ret_none();
}
// The closing call without a value must not wipe out the text posted before it.
void post_twice() {
  host_ret_int(5);
  host_ret_string("last");
  host_ret_none();
}
void post_nothing() {}
void leak_block() {
  host_alloc(10);
}
// Only the second free is wrong, so exactly one fault is expected.
void free_twice() {
  uint8_t* p = host_alloc(8);
  host_free(p, 8);
  host_free(p, 8);
}
void free_wrong_size() {
  host_free(host_alloc(8), 9);
}
// Index 8 is the first byte past the eight requested. The block is then freed with its right size,
// which leaves the overrun as the only fault.
void overrun() {
  uint8_t* p = host_alloc(8);
  p[8] = 0;
  host_free(p, 8);
}
void scratch_writes() {
  uint8_t* p = host_arg_string(1);  // a number: a harmless empty text
  host_ret_long(static_cast<int32_t>(std::strlen(reinterpret_cast<char*>(p)) + host_arg_length(1)));
}

// The reverse order of the other posting function: the number must also drop the text left by the
// first posting.
void post_text_then_number() {
  host_ret_string("text");
  host_ret_int(-5);
}
void noop() {}

class HostTest : public HostFixture {
 protected:
  void SetUp() override {
    s.host.define("PROBE", probe_args);
    s.host.define("WRITE1", write_first_byte);
    s.host.define("POST2", post_twice);
    s.host.define("POST0", post_nothing);
    s.host.define("LEAK", leak_block);
    s.host.define("FREE2", free_twice);
    s.host.define("FREESIZE", free_wrong_size);
    s.host.define("OVERRUN", overrun);
    s.host.define("SCRATCH", scratch_writes);
    s.host.define("POSTTN", post_text_then_number);
  }
};

TEST_F(HostTest, ArgumentInfoReportsCountTypesAndByReference) {
  // 65537 is 10001h, so the 16-bit fetch of the second argument yields 1.
  call("PROBE", {S("abc"), N(65537), Value::memo("m")}, {false, false, true});
  EXPECT_EQ(g_info[0], 3);
  EXPECT_EQ(g_info[1], TYPE_CHARACTER);
  EXPECT_EQ(g_info[2], TYPE_NUMERIC);
  EXPECT_EQ(g_info[3], TYPE_MEMO | TYPE_BYREF);
  EXPECT_EQ(g_length, 3u);
  EXPECT_EQ(g_int, 1);
  // With one logical argument, the globals must be overwritten with the undefined type and zeros,
  // not keep the results of the call above.
  call("PROBE", {L(true)});
  EXPECT_EQ(g_info[2], TYPE_UNDEF);  // beyond the count
  EXPECT_EQ(g_length, 0u);           // not character
  EXPECT_EQ(g_int, 0);
}

TEST_F(HostTest, ByReferenceFlagsBelongToOneCallOnly) {
  call("PROBE", {S("abc"), N(1), Value::memo("m")}, {true, false, true});
  EXPECT_EQ(g_info[1], TYPE_CHARACTER | TYPE_BYREF);
  // The same arguments without flags, so a flag left over from the previous call would show up
  // here.
  call("PROBE", {S("abc"), N(1), Value::memo("m")});
  EXPECT_EQ(g_info[1], TYPE_CHARACTER);
  EXPECT_EQ(g_info[3], TYPE_MEMO);
}

TEST_F(HostTest, NamesAreFoundByTheirExactBytes) {
  // The names grow one byte at a time up to ten, and the last two differ from the ten-byte one
  // only in the first or the last byte, so a comparison that skips a position would confuse them.
  const std::string names[] = {"A",         "AB",         "ABC",        "ABCD",
                               "ABCDE",     "ABCDEF",     "ABCDEFG",    "ABCDEFGH",
                               "ABCDEFGHI", "ABCDEFGHIJ", "BBCDEFGHIJ", "ABCDEFGHIK"};
  for (const std::string& n : names) s.host.define(n, noop);
  for (const std::string& n : names) EXPECT_TRUE(s.host.defined(n)) << n;
  // The explicit lengths keep the zero byte in the string: "ABCD" with a trailing zero is five
  // bytes long and must not match the four-byte name.
  const std::string absent[] = {
      "",     "ABCDEFGHIJK", std::string("ABCD\0", 5), std::string("A\0", 2), "ABCDEFGHIL", "BA",
      "abcd", "CAPSX"};
  for (const std::string& n : absent) {
    EXPECT_FALSE(s.host.defined(n)) << n;
    EXPECT_FALSE(s.call(n).has_value()) << n;
  }
  // Eleven bytes are one more than the longest name accepted above.
  EXPECT_THROW(s.host.define("ABCDEFGHIJK", noop), std::invalid_argument);
}

TEST_F(HostTest, ArgumentStringIsTheValuesOwnBytes) {
  Value v = S("abc");
  // The argument list holds a copy of the value, yet the change is seen in the original, because
  // both share the same text.
  call("WRITE1", {v});
  EXPECT_EQ(v.str(), "Xbc");
  EXPECT_EQ(call("SCRATCH", {N(3)}).num, 0);
}

TEST_F(HostTest, TheLastPostingIsTheValueAndNoPostingIsFalse) {
  EXPECT_EQ(call("POST2").str(), "last");
  Value n = call("POSTTN");
  EXPECT_EQ(n.kind, Value::Kind::Numeric);
  EXPECT_EQ(n.num, -5);
  EXPECT_EQ(n.text, nullptr);
  Value none = call("POST0");
  EXPECT_EQ(none.kind, Value::Kind::Logical);
  EXPECT_FALSE(none.log);
}

TEST_F(HostTest, HeapFaultsAreReported) {
  const char* names[] = {"LEAK", "FREE2", "FREESIZE", "OVERRUN"};
  for (const char* n : names) {
    call(n);
    EXPECT_EQ(s.host.faults().size(), 1u) << n;
    // Lets the next function start from zero again, so each must cause exactly one fault of its
    // own.
    s.host.clear_faults();
  }
  s.reset();  // drops the leaked block, which TearDown would count
}

TEST_F(HostTest, AllocationFailureCanBeSwitchedOn) {
  // The heap functions are called directly here, not through the fixture's call, which would make
  // the host current itself.
  s.host.make_current();
  s.host.set_alloc_fail(true);
  EXPECT_EQ(host_alloc(4), nullptr);
  s.host.set_alloc_fail(false);
  uint8_t* a = host_alloc(4);
  uint8_t* b = host_alloc(4);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  // Both blocks go back with the size they were requested with, or the teardown would report them.
  host_free(a, 4);
  host_free(b, 4);
}

TEST_F(HostTest, KeyTableStartsWithHelpOnF1) {
  EXPECT_EQ(s.host.key_procedure(kKeyF1).value_or(""), "HELP");
  EXPECT_TRUE(s.host.set_key(-1, "NEWWINE"));
  EXPECT_EQ(s.host.key_procedure(-1).value_or(""), "NEWWINE");
  EXPECT_FALSE(s.host.key_procedure(-2).has_value());
  // 32 entries in all: F1 and F2 are taken, 30 more fit.
  int fitted = 0;
  // Forty keys are tried, so ten must be refused.
  for (int16_t k = 100; k < 140; ++k) fitted += s.host.set_key(k, "P") ? 1 : 0;
  EXPECT_EQ(fitted, 30);
  // A full table takes no new procedure name; a key it holds can be given another.
  const size_t names = s.host.procedure_count();
  // Each refused key brings a different name, so a name stored before the refusal would raise the
  // procedure count checked next.
  for (int16_t k = 200; k < 300; ++k) EXPECT_FALSE(s.host.set_key(k, "LOST" + std::to_string(k)));
  EXPECT_EQ(s.host.procedure_count(), names);
  EXPECT_TRUE(s.host.set_key(100, "KEPT"));
  EXPECT_EQ(s.host.key_procedure(100).value_or(""), "KEPT");
  // Only the new name is added: giving key 100 another procedure takes no further table entry, and
  // the old name still serves the other keys.
  EXPECT_EQ(s.host.procedure_count(), names + 1);
}

}  // namespace
}  // namespace kelter::testing
