// The object of one kind that running code works on, per thread: the machine,
// the host or the library state that code reaches through current(). A scope
// makes one current for its lifetime and then puts back what was current
// before; scopes nest. An object that ends calls forget(): no thread is left
// with it as its current one, nor this thread with it saved by a scope.
#pragma once

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace kelter::platform {

template <typename T>
class ThreadCurrent {
 public:
  // Relaxed: only the thread itself and forget() touch its pointer, and an
  // object ends only when no thread is working on it.
  static T* get() { return current_.load(std::memory_order_relaxed); }
  // Makes p current until another is made current or p ends.
  static void set(T* p) {
    if (p != nullptr) enrol();
    current_.store(p, std::memory_order_relaxed);
  }

  class Scope {
   public:
    explicit Scope(T* p) : saved_(get()), outer_(scopes_) {
      set(p);
      scopes_ = this;
    }
    ~Scope() {
      current_.store(saved_, std::memory_order_relaxed);
      scopes_ = outer_;
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    friend class ThreadCurrent;
    T* saved_;
    Scope* outer_;
  };

  // The current pointer of every thread that names p goes back to none. The
  // scopes of this thread that saved p put back none instead. (A scope on
  // another thread that saved p is a thread in the middle of work on the
  // object that ends, which its user must not let happen.)
  static void forget(const T* p) {
    for (Scope* s = scopes_; s != nullptr; s = s->outer_)
      if (s->saved_ == p) s->saved_ = nullptr;
    Threads& t = threads();
    std::lock_guard<std::mutex> lock(t.mutex);
    for (std::atomic<T*>* slot : t.slots) {
      T* expected = const_cast<T*>(p);
      slot->compare_exchange_strong(expected, nullptr, std::memory_order_relaxed);
    }
  }

 private:
  // The current pointers of all threads that ever made an object current,
  // for forget(). Never destroyed, so that a thread ending after the
  // program's static objects still finds it.
  struct Threads {
    std::mutex mutex;
    std::vector<std::atomic<T*>*> slots;
  };
  static Threads& threads() {
    static Threads* t = new Threads;
    return *t;
  }
  // A thread's pointer enters the list the first time it is set and leaves
  // it when the thread ends.
  struct Enrolment {
    Enrolment() {
      Threads& t = threads();
      std::lock_guard<std::mutex> lock(t.mutex);
      t.slots.push_back(&current_);
    }
    ~Enrolment() {
      Threads& t = threads();
      std::lock_guard<std::mutex> lock(t.mutex);
      t.slots.erase(std::find(t.slots.begin(), t.slots.end(), &current_));
      enrolled_ = false;
    }
    Enrolment(const Enrolment&) = delete;
    Enrolment& operator=(const Enrolment&) = delete;
  };
  static void enrol() {
    if (enrolled_) [[likely]]
      return;
    static thread_local Enrolment enrolment;
    enrolled_ = true;
  }

  static inline thread_local std::atomic<T*> current_{nullptr};
  static inline thread_local Scope* scopes_ = nullptr;
  static inline thread_local bool enrolled_ = false;
};

}  // namespace kelter::platform
