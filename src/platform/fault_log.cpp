// The fault list of the machine and the host: distinct messages with their
// repeat counts.
#include "platform/fault_log.hpp"

namespace kelter::platform {

void FaultLog::add(std::string message) {
  for (size_t i = 0; i < messages_.size(); ++i) {
    if (messages_[i] == message) {
      ++repeats_[i];
      return;
    }
  }
  if (messages_.size() >= kMaxKinds) {
    ++unlisted_;
    return;
  }
  messages_.push_back(std::move(message));
  repeats_.push_back(0);
}

void FaultLog::clear() {
  messages_.clear();
  repeats_.clear();
  unlisted_ = 0;
}

}  // namespace kelter::platform
