// The seed corpus of the fuzz harness, written from the seeds' own calls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kelter::fuzz {

// Writes every seed into dir (which must exist). Each seed is played back
// first and must make exactly the steps it was written with, and the seeds
// together must call every exported function. Returns "" or what failed.
std::string write_seed_corpus(const std::string& dir);

struct SeedInput {
  std::string name;
  std::vector<uint8_t> bytes;
};
// The seeds as inputs, by name, as write_seed_corpus writes them.
std::vector<SeedInput> seed_inputs();

}  // namespace kelter::fuzz
