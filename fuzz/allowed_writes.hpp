// What each exported function and each machine event may change in emulated
// memory, how a call is prepared, and how events are raised.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "library/session.hpp"

struct Range {
  uint32_t start;  // linear address
  uint32_t length;
};

bool in_ranges(const std::vector<Range>& ranges, uint32_t linear);
std::vector<Range> allowed_writes(kelter::library::Session& s, const std::string& name);
std::vector<Range> allowed_event_writes(kelter::library::Session& s);
// Sets the machine up for a call that would otherwise wait for the user.
void prepare_call(kelter::library::Session& s, const std::string& name, uint8_t seed);
// Raises machine event op with two parameter bytes; returns its description.
std::string machine_event(kelter::library::Session& s, uint8_t op, uint8_t a, uint8_t b);
