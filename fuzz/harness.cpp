// Fuzz harness: reads its input as a sequence of calls of exported functions
// (with arguments of every type) and machine events, and checks after each
// step that emulated memory changed only where that step may write, that
// every host block was given back and that neither host nor machine saw a fault.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/allowed_writes.hpp"
#include "host/value.hpp"
#include "library/session.hpp"
#include "platform/layout.hpp"

namespace {

using kelter::host::Value;
using namespace kelter::platform;

// Reads bytes of the input; past its end every read gives 0.
struct Reader {
  const uint8_t* p;
  size_t n;
  size_t at = 0;
  bool done() const { return at >= n; }
  uint8_t byte() { return at < n ? p[at++] : 0; }
  uint16_t word() { return static_cast<uint16_t>(byte() | (byte() << 8)); }
  std::string bytes(size_t len) {
    std::string s;
    while (len-- > 0 && !done()) s += static_cast<char>(byte());
    return s;
  }
};

double number(Reader& r) {
  static const double kSpecial[] = {0, 1, -1, 2.9, -2.9, 65535, 65536, 65537, -32769, 1e20, -1e20,
                                    std::numeric_limits<double>::quiet_NaN(),
                                    std::numeric_limits<double>::infinity(),
                                    -std::numeric_limits<double>::infinity(), 0.5, 255, 256, 300};
  const uint8_t kind = r.byte();
  if (kind < 0x80) return static_cast<double>(static_cast<int8_t>(r.byte()));
  if (kind < 0xC0) return static_cast<int16_t>(r.word());
  if (kind < 0xE0) return kSpecial[r.byte() % (sizeof kSpecial / sizeof kSpecial[0])];
  double d;
  uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(r.byte()) << (8 * i);
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

struct Fuzzer {
  kelter::library::Session s;
  std::vector<std::string> names;
  std::vector<Value> pool;  // values kept between calls, as an application's variables are
  std::vector<uint8_t> before = std::vector<uint8_t>(Memory::size());

  Fuzzer() : names(s.host.names()) {}

  Value text_value(Reader& r, bool memo) {
    const size_t len = r.byte() < 0xF0 ? r.byte() : r.word() % 5000;
    std::string t = r.bytes(len);
    return memo ? Value::memo(t) : Value::character(t);
  }

  Value value(Reader& r, int depth) {
    switch (r.byte() % 9) {
      case 0: return Value::undef();
      case 1: return Value::number(number(r));
      case 2: return text_value(r, false);
      case 3: return Value::logical(r.byte() & 1);
      case 4: return text_value(r, true);
      case 5: return Value::make_date(r.word());
      case 6: {  // an array, possibly nested
        kelter::host::ArrayStore items;
        const int count = depth > 2 ? 0 : r.byte() % 6;
        for (int i = 0; i < count; ++i) items.push_back(value(r, depth + 1));
        return Value::make_array(std::move(items));
      }
      case 7:
      case 8:  // a value kept from before (a buffer filled by an earlier call)
        if (!pool.empty()) return pool[r.byte() % pool.size()];
        return Value::character(r.bytes(r.byte()));
    }
    return Value::undef();
  }

  void check(const std::string& what, const std::vector<Range>& allowed) {
    const uint8_t* now = s.machine.mem().data();
    constexpr size_t kChunk = 4096;  // memcmp finds the changed chunks, then bytes are looked at
    for (size_t c = 0; c < Memory::size(); c += kChunk) {
      if (std::memcmp(now + c, before.data() + c, kChunk) == 0) continue;
      for (size_t a = c; a < c + kChunk; ++a) {
        if (now[a] == before[a] || in_ranges(allowed, static_cast<uint32_t>(a))) continue;
        std::fprintf(stderr, "%s wrote %05zX (%02X -> %02X)\n", what.c_str(), a, before[a], now[a]);
        std::abort();
      }
    }
    if (!s.host.faults().empty()) {
      std::fprintf(stderr, "%s: host fault: %s\n", what.c_str(), s.host.faults().front().c_str());
      std::abort();
    }
    if (s.host.blocks() != 0) {
      std::fprintf(stderr, "%s: %zu host blocks left\n", what.c_str(), s.host.blocks());
      std::abort();
    }
    if (!s.machine.faults().empty()) {
      std::fprintf(stderr, "%s: machine fault: %s\n", what.c_str(), s.machine.faults().front().c_str());
      std::abort();
    }
  }

  void call(Reader& r) {
    const std::string& name = names[r.byte() % names.size()];
    const int argc = r.byte() % 8;
    std::vector<Value> args;
    std::vector<bool> byref;
    for (int i = 0; i < argc; ++i) {
      const uint8_t flags = r.byte();
      args.push_back(value(r, 0));
      byref.push_back((flags & 0x80) != 0);
    }
    for (const Value& v : args)
      if ((v.is_text() || v.kind == Value::Kind::Array) && pool.size() < 16) pool.push_back(v);
    prepare_call(s, name, r.byte());
    std::memcpy(before.data(), s.machine.mem().data(), Memory::size());
    s.call(name, args, byref);
    check(name, allowed_writes(s, name));
  }

  void event(Reader& r, uint8_t op) {
    std::memcpy(before.data(), s.machine.mem().data(), Memory::size());
    const std::string what = machine_event(s, op, r.byte(), r.byte());
    check(what, allowed_event_writes(s));
  }

  void run(Reader& r) {
    while (!r.done()) {
      const uint8_t op = r.byte();
      if (op < 0xE0) call(r);
      else event(r, op);
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Fuzzer* f = new Fuzzer;  // one machine for the process; reset per input
  f->s.reset();
  f->pool.clear();
  Reader r{data, size};
  f->run(r);
  return 0;
}
