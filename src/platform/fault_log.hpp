// A list of faults that the emulation or the host runtime saw, kept short
// however often a fault repeats: each distinct message is held once with a
// count of its repeats, and only so many distinct messages are held.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kelter::platform {

class FaultLog {
 public:
  // Distinct messages held until cleared; faults of further kinds are only
  // counted. A runaway loop that faults on every step then costs a counter.
  static constexpr size_t kMaxKinds = 64;

  void add(std::string message);
  void clear();
  bool empty() const { return messages_.empty(); }

  // The distinct messages in the order first seen.
  const std::vector<std::string>& messages() const { return messages_; }
  // How many times message i was seen again after the first.
  uint64_t repeats(size_t i) const { return repeats_[i]; }
  // Faults of kinds past the first kMaxKinds.
  uint64_t unlisted() const { return unlisted_; }

 private:
  std::vector<std::string> messages_;
  std::vector<uint64_t> repeats_;
  uint64_t unlisted_ = 0;
};

}  // namespace kelter::platform
