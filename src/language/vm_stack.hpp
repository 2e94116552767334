// The VM's value stack: a growable buffer of variable slots whose push, pop
// and top are inline, with only the growth out of line. Like a vector, it
// moves its slots when it grows, so a reference into it does not survive a
// push; the callers take room first where they copy a slot onto the top.
#pragma once

#include <cstddef>
#include <new>
#include <utility>

#include "language/bytecode.hpp"

namespace kelter::language {

class VarStack {
 public:
  VarStack() = default;
  ~VarStack() {
    clear();
    ::operator delete(data_);
  }
  VarStack(const VarStack&) = delete;
  VarStack& operator=(const VarStack&) = delete;

  size_t size() const { return size_; }
  size_t capacity() const { return cap_; }
  bool empty() const { return size_ == 0; }
  Var* data() { return data_; }
  Var* begin() { return data_; }
  Var* end() { return data_ + size_; }
  Var& operator[](size_t i) { return data_[i]; }
  const Var& operator[](size_t i) const { return data_[i]; }
  Var& back() { return data_[size_ - 1]; }

  // A new slot on top (a NIL value, no cell).
  [[gnu::always_inline]] Var& emplace_back() {
    if (size_ == cap_) grow(size_ + 1);
    Var* p = ::new (static_cast<void*>(data_ + size_)) Var();
    ++size_;
    return *p;
  }
  // v may be a slot of this stack: it is copied before the stack grows.
  void push_back(const Var& v) {
    Var copy(v);
    push_back(std::move(copy));
  }
  void push_back(Var&& v) {
    if (size_ == cap_) grow(size_ + 1);
    ::new (static_cast<void*>(data_ + size_)) Var(std::move(v));
    ++size_;
  }
  // A slot without a cell, text, array or block has nothing to release: its
  // destructor is skipped (the storage is simply reused).
  [[gnu::always_inline]] void pop_back() {
    Var& t = data_[--size_];
    if (t.ref || t.v.text || t.v.array || t.v.block) t.~Var();
  }
  void resize(size_t n) {
    while (size_ > n) pop_back();
    if (n > size_) {
      if (n > cap_) grow(n);
      while (size_ < n) {
        ::new (static_cast<void*>(data_ + size_)) Var();
        ++size_;
      }
    }
  }
  // k new NIL slots on top: a call's missing arguments and its locals.
  [[gnu::always_inline]] void push_nils(size_t k) {
    if (size_ + k > cap_) grow(size_ + k);
    for (size_t i = 0; i < k; ++i) ::new (static_cast<void*>(data_ + size_ + i)) Var();
    size_ += k;
  }
  void reserve(size_t n) {
    if (n > cap_) grow(n);
  }
  void clear() { resize(0); }

 private:
  // Room for at least n slots, at least doubling, the slots moved over.
  [[gnu::noinline]] void grow(size_t n) {
    size_t cap = cap_ * 2 > n ? cap_ * 2 : n;
    if (cap < 64) cap = 64;
    Var* fresh = static_cast<Var*>(::operator new(cap * sizeof(Var)));
    for (size_t i = 0; i < size_; ++i) {
      ::new (static_cast<void*>(fresh + i)) Var(std::move(data_[i]));
      data_[i].~Var();
    }
    ::operator delete(data_);
    data_ = fresh;
    cap_ = cap;
  }

  Var* data_ = nullptr;
  size_t size_ = 0;
  size_t cap_ = 0;
};

}  // namespace kelter::language
