// Fuzz harness: every input is a call stream (fuzz/call_stream.hpp) played
// on a session reset to program start. Besides libFuzzer's own flags it
// takes four of its own, handled before libFuzzer sees the command line:
//   -kelter_names          prints the exported names in the order the input
//                          picks them by (name byte modulo their count), exits
//   -kelter_corpus=DIR     writes the seed corpus into DIR, exits
//   -kelter_trace          prints each step of the inputs it runs
//   -kelter_dict           prints the dictionary of the input format (the
//                          committed fuzz/call_stream.dict), exits
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/call_stream.hpp"
#include "fuzz/seeds.hpp"
#include "library/session.hpp"

namespace {

struct Harness {
  kelter::library::Session s;
  kelter::fuzz::CallStream stream{s};
};

// Back to program start, the values kept by the stream given up. Done after
// each input rather than before it, so that an input leaves behind no more
// allocations than it found: libFuzzer then has no cause to run it a second
// time for its leak check.
void restart(Harness& h) {
  h.s.reset();
  h.stream.restart();
}

Harness& harness() {
  static Harness* h = [] {  // one machine for the process; reset after each input
    auto* made = new Harness;
    restart(*made);
    return made;
  }();
  return *h;
}

bool trace = false;

// One dictionary entry: its bytes, each written as \xHH.
void entry(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::printf("%s=\"", name.c_str());
  for (uint8_t b : bytes) std::printf("\\x%02X", b);
  std::printf("\"\n");
}

// The pieces an input is made of: the start of a call of each function with
// up to four arguments, each event with a few parameter pairs, and a value of
// each kind in its usual forms. libFuzzer puts them in where it mutates.
void print_dictionary(const std::vector<std::string>& names) {
  using namespace kelter::fuzz;
  std::printf("# The call-stream format of fuzz/README.md; written by -kelter_dict.\n");
  for (size_t n = 0; n < names.size(); ++n)
    for (uint8_t argc = 0; argc <= 4; ++argc)
      entry(names[n] + "_" + std::to_string(argc), {static_cast<uint8_t>(n), argc});
  for (unsigned op = kFirstEvent; op <= kEvMemorySize; ++op)
    for (const uint8_t a : {uint8_t{0}, uint8_t{1}, uint8_t{2}, uint8_t{7}})
      entry("event_" + std::to_string(op) + "_" + std::to_string(a),
            {static_cast<uint8_t>(op), a, a});
  for (uint8_t i = 0; i < special_numbers().size(); ++i)
    entry("special_" + std::to_string(i), {0, kValNumber, kNumSpecial, i});
  const std::vector<std::pair<std::string, std::vector<uint8_t>>> values = {
      {"nil", {0, kValUndef}},
      {"small", {0, kValNumber, 0, 1}},
      {"word", {0, kValNumber, kNumInt16, 0x00, 0x01}},
      {"double", {0, kValNumber, kNumDouble, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
      {"text", {0, kValCharacter, 3, 'A', 'b', ' '}},
      {"empty_text", {0, kValCharacter, 0}},
      {"long_text", {0, kValCharacter, kTextLong, 0xD0, 0x07}},
      {"repeat_text", {0, kValCharacter, kTextRepeat, 0xA0, 0x0F, 0x20}},
      {"memo", {0, kValMemo, 2, 'x', 'y'}},
      {"true", {0, kValLogical, 1}},
      {"date", {0, kValDate, 0x10, 0x27}},
      {"array", {0, kValArray, 2}},
      {"kept", {0, kValKept, 0}},
      {"menus", {0, kValMenuArray, 1, 0}},
      {"result", {0, kValResult, 0}},
      {"by_ref_text", {kByRef, kValCharacter, 1, 'x'}},
  };
  for (const auto& [name, bytes] : values) entry(name, bytes);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  int kept = 1;
  for (int i = 1; i < *argc; ++i) {
    const char* a = (*argv)[i];
    if (std::strcmp(a, "-kelter_names") == 0) {
      const auto& names = harness().stream.names();
      for (size_t n = 0; n < names.size(); ++n) std::printf("%zu %s\n", n, names[n].c_str());
      std::exit(0);
    }
    if (std::strncmp(a, "-kelter_corpus=", 15) == 0) {
      const std::string problem = kelter::fuzz::write_seed_corpus(a + 15);
      if (!problem.empty()) {
        std::fprintf(stderr, "seed corpus: %s\n", problem.c_str());
        std::exit(1);
      }
      std::exit(0);
    }
    if (std::strcmp(a, "-kelter_dict") == 0) {
      print_dictionary(harness().stream.names());
      std::exit(0);
    }
    if (std::strcmp(a, "-kelter_trace") == 0) {
      trace = true;
      continue;
    }
    (*argv)[kept++] = (*argv)[i];
  }
  *argc = kept;
  (*argv)[kept] = nullptr;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Harness& h = harness();
  if (trace) {
    std::fprintf(stderr, "--- input of %zu bytes\n", size);
    h.stream.set_trace(stderr);
  }
  kelter::fuzz::Reader r{data, size};
  h.stream.run(r);
  restart(h);
  return 0;
}
