// The symbol table of native functions. A name of up to ten characters is
// packed with its length into two machine words, and the table is looked up
// by open addressing: a call by name costs a few word operations, no string
// comparison and no allocation.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace kelter::host {

using NativeFunction = void (*)();

class SymbolTable {
 public:
  static constexpr size_t kMaxName = 10;
  static constexpr size_t kMaxSymbols = 192;  // three quarters of the slots

  struct Entry {
    uint64_t key[2] = {0, 0};  // the name's bytes, zero padded; byte 15 is the length
    NativeFunction fn = nullptr;
    std::string_view name() const {
      return {reinterpret_cast<const char*>(key), static_cast<size_t>(key[1] >> 56)};
    }
  };

  // Adds a name or gives it a new function; false when the name is too long
  // or the table is full.
  bool insert(std::string_view name, NativeFunction fn) {
    uint64_t k[2];
    if (!pack(name, k)) return false;
    Entry* e = slot(k);
    if (e->fn == nullptr) {
      if (count_ == kMaxSymbols) return false;
      ++count_;
      e->key[0] = k[0];
      e->key[1] = k[1];
    }
    e->fn = fn;
    return true;
  }

  const Entry* find(std::string_view name) const {
    uint64_t k[2];
    if (!pack(name, k)) return nullptr;
    const Entry* e = const_cast<SymbolTable*>(this)->slot(k);
    return e->fn == nullptr ? nullptr : e;
  }

  template <typename F>
  void for_each(F f) const {
    for (const Entry& e : slots_)
      if (e.fn != nullptr) f(e);
  }

  void clear() {
    slots_ = {};
    count_ = 0;
  }

 private:
  static constexpr size_t kSlots = 256;

  // Loaded straight from the name with fixed-size loads, overlapping where
  // the length is not a whole word; no byte past the name is read. A copy
  // into a buffer and a reload as words would stall on the stores just made.
  static bool pack(std::string_view name, uint64_t (&k)[2]) {
    const size_t n = name.size();
    if (n > kMaxName) return false;
    const char* p = name.data();
    uint64_t w0 = 0, w1 = 0;
    if (n >= 8) {
      std::memcpy(&w0, p, 8);
      for (size_t i = 8; i < n; ++i)
        w1 |= static_cast<uint64_t>(static_cast<uint8_t>(p[i])) << (8 * (i - 8));
    } else if (n >= 4) {
      uint32_t lo, hi;
      std::memcpy(&lo, p, 4);
      std::memcpy(&hi, p + n - 4, 4);
      w0 = lo | (static_cast<uint64_t>(hi) << (8 * (n - 4)));
    } else {
      for (size_t i = 0; i < n; ++i)
        w0 |= static_cast<uint64_t>(static_cast<uint8_t>(p[i])) << (8 * i);
    }
    k[0] = w0;
    k[1] = w1 | (static_cast<uint64_t>(n) << 56);
    return true;
  }

  // The entry holding key k, or the empty slot where it would go.
  Entry* slot(const uint64_t (&k)[2]) {
    const uint64_t h = (k[0] ^ (k[1] * 0xC2B2AE3D27D4EB4Full)) * 0x9E3779B97F4A7C15ull;
    for (size_t i = static_cast<size_t>(h >> 56);; i = (i + 1) % kSlots) {
      Entry& e = slots_[i];
      if (e.fn == nullptr || (e.key[0] == k[0] && e.key[1] == k[1])) return &e;
    }
  }

  std::array<Entry, kSlots> slots_{};
  size_t count_ = 0;
};

}  // namespace kelter::host
