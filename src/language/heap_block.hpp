// A block of the host heap for a DOS call made by the runtime: its bytes and
// its far address as DOS sees them, given back when the scope ends (also
// when a built-in raises an error).
#pragma once

#include <cstdint>

#include "language/vm.hpp"
#include "platform/memory.hpp"

namespace kelter::language {

class HeapBlock {
 public:
  HeapBlock(Vm& vm, uint16_t size) : host_(vm.session().host), size_(size) {
    p_ = host_.alloc(size_);
    if (p_ != nullptr)
      far_ = platform::FarPtr::normalized(
          static_cast<uint32_t>(p_ - vm.session().machine.mem().data()));
  }
  ~HeapBlock() {
    if (p_ != nullptr) host_.free(p_, size_);
  }
  HeapBlock(const HeapBlock&) = delete;
  HeapBlock& operator=(const HeapBlock&) = delete;

  bool ok() const { return p_ != nullptr; }
  uint8_t* bytes() { return p_; }
  uint16_t size() const { return size_; }
  platform::FarPtr far() const { return far_; }

 private:
  host::Host& host_;
  uint16_t size_;
  uint8_t* p_ = nullptr;
  platform::FarPtr far_{};
};

}  // namespace kelter::language
