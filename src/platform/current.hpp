// The object of one kind that running code works on, per thread: the machine,
// the host or the library state that code reaches through current(). A scope
// makes one current for its lifetime and then puts back what was current
// before; scopes nest. An object that ends calls forget(), so that neither
// the current pointer nor one saved by a scope on this thread still names it.
#pragma once

namespace kelter::platform {

template <typename T>
class ThreadCurrent {
 public:
  static T* get() { return current_; }
  // Makes p current until another is made current or p ends.
  static void set(T* p) { current_ = p; }

  class Scope {
   public:
    explicit Scope(T* p) : saved_(current_), outer_(scopes_) {
      current_ = p;
      scopes_ = this;
    }
    ~Scope() {
      current_ = saved_;
      scopes_ = outer_;
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    friend class ThreadCurrent;
    T* saved_;
    Scope* outer_;
  };

  static void forget(const T* p) {
    if (current_ == p) current_ = nullptr;
    for (Scope* s = scopes_; s != nullptr; s = s->outer_)
      if (s->saved_ == p) s->saved_ = nullptr;
  }

 private:
  static inline thread_local T* current_ = nullptr;
  static inline thread_local Scope* scopes_ = nullptr;
};

}  // namespace kelter::platform
