// A byte stream read as a sequence of calls of the exported functions (with
// arguments of every kind) and machine events, played on one session; after
// every step the invariants are checked: emulated memory changed only where
// that step may write, every host block given back, no host or machine
// fault, the stack and the interrupt flag as they were. The input format is
// described in fuzz/README.md; fuzz/input_writer.hpp writes it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "fuzz/allowed_writes.hpp"
#include "host/value.hpp"
#include "library/session.hpp"

namespace kelter::fuzz {

// Step opcodes: below kFirstEvent a call (the opcode picks the function),
// from it on a machine event.
constexpr uint8_t kFirstEvent = 0xE0;
enum EventOp : uint8_t {
  kEvTick = 0xE0,          // a: (a & 3) + 1 timer interrupts
  kEvModeSet = 0xE1,       // a: one of the modes 3, 7, 2, 1, 0
  kEvPage = 0xE2,          // a: page a & 7
  kEvScancode = 0xE3,      // a: the scan code
  kEvPrint = 0xE4,         // a: the character, b: port b % 3
  kEvMouseMove = 0xE5,     // (a * 3, b) in pixels
  kEvButtons = 0xE6,       // a & 7 held
  kEvTickInCall = 0xE7,    // a tick during the next call, after a * 8 + b % 8 bus accesses
  kEvKeyInCall = 0xE8,     // scan code a during the next call, after b * 4 bus accesses
  kEvKeyPush = 0xE9,       // (scan a, character b) into the BIOS keyboard buffer
  kEvAdapter = 0xEA,       // display card a % 9, in its default mode
  kEvMouseDriver = 0xEB,   // a % 3: none, silent, working
  kEvAllocFail = 0xEC,     // a & 1: host_alloc fails from now on
  kEvDrive = 0xED,         // drive a % 26: present b & 1, ready b & 2, current b & 4
  kEvPrinter = 0xEE,       // port a % 3 gets status b
  kEvNearMidnight = 0xEF,  // tick count (a << 8 | b) ticks before midnight
  kEvDosVersion = 0xF0,    // DOS 2 + a % 6, minor b % 100, as booted with it
  kEvProgramPath = 0xF1,   // a program path of a % 80 characters made from b
  kEvEquipment = 0xF2,     // the BIOS equipment word a | b << 8
  kEvMemorySize = 0xF3,    // the BIOS memory size, 1 + (a | b << 8) % 1024 KiB
  // 0xF4 to 0xFF: timer interrupts, as kEvTick.
};

// Type selectors of a value (the byte before it, modulo kValueKinds).
enum ValueKind : uint8_t {
  kValUndef,
  kValNumber,
  kValCharacter,
  kValLogical,
  kValMemo,
  kValDate,
  kValArray,
  kValKept,
  kValMenuArray,
  kValResult,
  kValueKinds,
};
// Number classes (the byte after kValNumber).
constexpr uint8_t kNumInt16 = 0x80;    // from here: a 16-bit word follows
constexpr uint8_t kNumSpecial = 0xC0;  // from here: a byte picks one of special_numbers()
constexpr uint8_t kNumDouble = 0xE0;   // from here: eight bytes of an IEEE double follow
// Text forms (the first byte of a text).
constexpr uint8_t kTextRepeat = 0xC0;  // from here: length word, pattern of m - C0h + 1 bytes
constexpr uint8_t kTextLong = 0xFF;    // length word (modulo kMaxTextLength), then the bytes
constexpr uint32_t kMaxTextLength = 8192;
constexpr uint8_t kMaxArgs = 11;    // the argument count is a byte modulo this
constexpr uint8_t kByRef = 0x80;    // in an argument's flag byte
constexpr size_t kPoolSize = 16;    // argument values kept from earlier calls
constexpr size_t kResultsKept = 8;  // text results kept from earlier calls

const std::vector<double>& special_numbers();
// The characters of a well-formed menu's texts, picked by a byte modulo
// their count: letters of both cases, digits, a space, the German letters
// with their capitals and sharp s.
constexpr char kMenuChars[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 "
    "\x81\x84\x94\x9A\x8E\x99\xE1";
constexpr size_t kMenuCharCount = sizeof kMenuChars - 1;

// Reads bytes of the input; past its end every read gives 0.
struct Reader {
  const uint8_t* p;
  size_t n;
  size_t at = 0;
  bool done() const { return at >= n; }
  uint8_t byte() { return at < n ? p[at++] : 0; }
  uint16_t word() {
    const uint8_t lo = byte();
    return static_cast<uint16_t>(lo | (byte() << 8));
  }
};

class CallStream {
 public:
  explicit CallStream(library::Session& s);

  // Forgets the values kept from earlier calls (after a session reset).
  void restart();
  // Plays every step of the input.
  void run(Reader& r);
  // Plays one step; false at the end of the input.
  bool step(Reader& r);

  // Each step on one line, for reading an input back.
  void set_trace(std::FILE* f) { trace_ = f; }
  // Each step's function name, or ":" for an event, appended to log.
  void set_step_log(std::vector<std::string>* log) { step_log_ = log; }
  // What happens on a broken invariant: by default the message goes to
  // standard error and the process aborts (a finding for libFuzzer).
  void set_failure_handler(std::function<void(const std::string&)> h) { fail_ = std::move(h); }
  // The memory comparison after each step can be left out (the soak test
  // compares at its own pace); the areas every step was allowed to write
  // are then collected.
  void set_memory_check(bool each_step) { check_memory_ = each_step; }
  // The areas collected since the last take, merged.
  Ranges take_allowed();
  // Takes the current memory as the state the next comparison starts from.
  void snapshot();
  // Compares memory against the snapshot outside the allowed areas.
  void check_memory(const std::string& what, const Ranges& allowed);

  const std::vector<std::string>& names() const { return names_; }
  // The pool of kept values: how many it holds, the slot the next one
  // replaces once it is full, and how many were kept in all.
  size_t pool_size() const { return pool_.size(); }
  size_t pool_next() const { return pool_next_; }
  uint64_t kept_total() const { return kept_total_; }
  uint64_t calls() const { return calls_; }
  uint64_t events() const { return events_; }

 private:
  host::Value number_value(Reader& r);
  host::Value text_value(Reader& r, bool memo);
  host::Value menu_array(Reader& r);
  host::Value value(Reader& r, int depth);
  void call(Reader& r, uint8_t op);
  void event(Reader& r, uint8_t op);
  void check(const std::string& what, const Ranges& allowed);
  void keep(const host::Value& v);
  void fail(const std::string& message);

  library::Session& s_;
  std::vector<std::string> names_;
  std::vector<host::Value> pool_;  // kept between calls, as an application's variables are
  size_t pool_next_ = 0;
  uint64_t kept_total_ = 0;
  std::deque<host::Value> results_;  // the last text results, newest last
  std::vector<uint8_t> before_;
  bool check_memory_ = true;
  std::set<Range> collected_;
  enum class InCall { None, Tick, Key } in_call_ = InCall::None;
  uint32_t in_call_after_ = 0;
  uint8_t in_call_code_ = 0;
  std::FILE* trace_ = nullptr;
  std::vector<std::string>* step_log_ = nullptr;
  std::function<void(const std::string&)> fail_;
  uint64_t calls_ = 0;
  uint64_t events_ = 0;
};

// The value printed for a trace: texts cut after 40 bytes.
std::string describe(const host::Value& v);

}  // namespace kelter::fuzz
