// Fuzz harness: every input is a call stream (fuzz/call_stream.hpp) played
// on a session reset to program start. Besides libFuzzer's own flags it
// takes three of its own, handled before libFuzzer sees the command line:
//   -kelter_names          prints the exported names in the order the input
//                          picks them by (name byte modulo their count), exits
//   -kelter_corpus=DIR     writes the seed corpus into DIR, exits
//   -kelter_trace          prints each step of the inputs it runs
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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
