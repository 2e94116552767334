// ENCRYPT and TAKEOUT called by name through the host interface, each timed
// against a plain loop over the same bytes in the same iteration; the
// "ratio" counter is the call's time divided by the baseline's.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "library/session.hpp"
#include "ratio.hpp"

namespace {

using kelter::bench::time_against;
using kelter::host::Value;

// ENCRYPT's work area of n + 1 bytes is sized in a word, so 65534 bytes is
// the longest text it transforms: the 64 KiB case.
constexpr size_t kCipherTextBytes = 65534;
constexpr size_t kFields = 10000;

void BM_EncryptAgainstXor(benchmark::State& state) {
  kelter::library::Session s;
  std::mt19937 rng(7);
  std::string text(kCipherTextBytes, ' ');
  for (char& c : text) c = static_cast<char>(1 + rng() % 255);
  const Value text_value = Value::character(text);
  const Value key = Value::character("Weinkeller");
  std::vector<uint8_t> out(text.size());
  const auto* in = reinterpret_cast<const uint8_t*>(text.data());

  time_against(
      state,
      [&] {
        auto r = s.call("ENCRYPT", {text_value, key});
        benchmark::DoNotOptimize(r);
        return r.has_value();
      },
      [&] {
        for (size_t i = 0; i < text.size(); ++i) out[i] = static_cast<uint8_t>(in[i] ^ 'W');
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
      });
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_EncryptAgainstXor)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The last of 10,000 fields: TAKEOUT walks the whole text.
void BM_TakeoutAgainstMemchr(benchmark::State& state) {
  kelter::library::Session s;
  std::string text;
  for (size_t i = 1; i <= kFields; ++i) {
    if (i > 1) text += ',';
    text += "Lage" + std::to_string(i);
  }
  const Value text_value = Value::character(text);
  const Value delimiter = Value::character(",");
  const Value occurrence = Value::number(kFields);

  time_against(
      state,
      [&] {
        auto r = s.call("TAKEOUT", {text_value, delimiter, occurrence});
        benchmark::DoNotOptimize(r);
        return r.has_value();
      },
      [&] {
        const char* p = text.data();
        const char* end = p + text.size();
        for (size_t passed = 1; passed < kFields && p != nullptr; ++passed) {
          p = static_cast<const char*>(std::memchr(p, ',', static_cast<size_t>(end - p)));
          if (p != nullptr) ++p;
        }
        const char* field_end =
            p ? static_cast<const char*>(std::memchr(p, ',', static_cast<size_t>(end - p)))
              : nullptr;
        std::string field = p ? std::string(p, field_end ? field_end : end) : std::string();
        benchmark::DoNotOptimize(field);
      });
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_TakeoutAgainstMemchr)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
