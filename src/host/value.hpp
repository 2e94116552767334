// Host runtime values: undefined, character, numeric, logical, date, memo and
// array, with the type codes the extension interface reports.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/current.hpp"

namespace kelter::host {

constexpr uint16_t TYPE_UNDEF = 0;
constexpr uint16_t TYPE_CHARACTER = 1;
constexpr uint16_t TYPE_NUMERIC = 2;
constexpr uint16_t TYPE_LOGICAL = 4;
constexpr uint16_t TYPE_DATE = 8;
constexpr uint16_t TYPE_ALIAS = 16;
constexpr uint16_t TYPE_BYREF = 32;
constexpr uint16_t TYPE_MEMO = 65;
constexpr uint16_t TYPE_ARRAY = 512;
// A code block of the procedure language; no native function takes one.
constexpr uint16_t TYPE_BLOCK = 4096;

// The bytes of a text value: its characters followed by a NUL. The storage
// never moves or changes size while the value lives, so a pointer handed out
// by host_arg_string stays valid; writes through it alter the value. It is
// allocated to the exact size, so that nothing lies past the NUL which a read
// or write beyond the text could reach unseen by the address sanitizer.
struct TextStore {
  std::vector<uint8_t> bytes;  // length + 1, the last one NUL
  // A program's text constant: native code is handed a copy of it to write
  // into, so that the next run of the same code finds the constant intact.
  bool literal = false;
  explicit TextStore(std::string_view s) : bytes(s.size() + 1, 0) {
    std::copy(s.begin(), s.end(), bytes.begin());
  }
  // n zero bytes (and the NUL) to be written in place: a text built from parts
  // goes into its store once, without a string in between.
  struct Sized {
    size_t n;
  };
  explicit TextStore(Sized s) : bytes(s.n + 1, 0) {}
  size_t length() const { return bytes.size() - 1; }
  uint8_t* data() { return bytes.data(); }
  const uint8_t* data() const { return bytes.data(); }
  std::string str() const { return std::string(bytes.begin(), bytes.end() - 1); }
};

// The longest text a script or built-in may make: 1 MiB.
constexpr size_t kMaxTextLength = 1048576;

struct ArrayStore;

// The live array stores of one host (or of the values a thread makes outside
// any host), which collect_cycles() walks. Each host has its own, current
// while the host is, so that two sessions on two threads never share one; a
// store goes into the registry current when it is made and leaves that one
// when it dies. A registry that ends first lets go of its stores, which live
// on unregistered.
struct ArrayRegistry {
  ArrayRegistry() = default;
  ArrayRegistry(const ArrayRegistry&) = delete;
  ArrayRegistry& operator=(const ArrayRegistry&) = delete;
  ~ArrayRegistry();

  ArrayStore* live = nullptr;  // a list through prev_live/next_live
  size_t count = 0;
  size_t after_last_collection = 0;
};

struct Value {
  enum class Kind : uint8_t { Undef, Character, Numeric, Logical, Date, Memo, Array, Block };

  Kind kind = Kind::Undef;
  bool log = false;  // Logical
  double num = 0;    // Numeric
  int32_t date = 0;  // Date, as a day number
  // Numeric: how the procedure language shows the number (digits after the
  // point, and the width of the field; 0 for the width of its kind).
  uint8_t decimals = 0;
  uint8_t width = 0;
  std::shared_ptr<TextStore> text;    // Character and Memo
  std::shared_ptr<ArrayStore> array;  // Array: shared by reference, as in the host language
  std::shared_ptr<const void> block;  // Block: the procedure language's compiled block

  // The scalar kinds are built inline: a posted number or logical is on the
  // path of every call.
  static Value undef() { return Value{}; }
  static Value character(std::string_view s);
  static Value memo(std::string_view s);
  static Value number(double d) {
    Value v;
    v.kind = Kind::Numeric;
    v.num = d;
    return v;
  }
  static Value logical(bool b) {
    Value v;
    v.kind = Kind::Logical;
    v.log = b;
    return v;
  }
  static Value make_date(int32_t d) {
    Value v;
    v.kind = Kind::Date;
    v.date = d;
    return v;
  }
  static Value make_array(ArrayStore elements);

  uint16_t type_code() const;
  bool is_text() const { return kind == Kind::Character || kind == Kind::Memo; }
  std::string str() const { return is_text() ? text->str() : std::string{}; }
  // A value with text bytes of its own (arrays stay shared): what an
  // assignment stores.
  Value copy() const;
};

// The elements of an array value. Arrays are shared by reference, so one can
// hold itself or an ancestor; every store is therefore linked into a registry
// of live stores that collect_cycles() walks to free the ones only a cycle
// keeps alive. The destructor frees a chain of nested arrays without native
// recursion, so the depth of nesting is bounded by memory alone. A store, like
// the host it was made under, is used by one thread at a time.
struct ArrayStore : std::vector<Value> {
  ArrayStore() { link(); }
  ArrayStore(std::initializer_list<Value> items) : std::vector<Value>(items) { link(); }
  ArrayStore(std::vector<Value> items) : std::vector<Value>(std::move(items)) { link(); }
  ArrayStore(const ArrayStore& o) : std::vector<Value>(o) { link(); }
  ArrayStore(ArrayStore&& o) noexcept : std::vector<Value>(std::move(o)) { link(); }
  ArrayStore& operator=(const ArrayStore& o) {
    std::vector<Value>::operator=(o);
    return *this;
  }
  ArrayStore& operator=(ArrayStore&& o) noexcept {
    std::vector<Value>::operator=(std::move(o));
    return *this;
  }
  ~ArrayStore();

  ArrayStore* prev_live = nullptr;
  ArrayStore* next_live = nullptr;
  ArrayRegistry* home = nullptr;  // null once the registry ended

 private:
  void link();
};

// The registry new stores go into: the current host's, or the thread's own
// outside any host.
ArrayRegistry& current_arrays();

// Frees the arrays of the current registry that only references from other
// arrays keep alive (a trial deletion: a store whose use count exceeds the
// references from other stores of the registry is held from outside; what
// those reach stays, the rest is cleared). Safe wherever every value in use
// is held by a shared pointer.
void collect_cycles();
// collect_cycles() once the number of live arrays has doubled since the last
// collection (and at least 4096 were made): the cost stays in proportion to
// the arrays made. Inline, as the procedure language asks at each statement:
// the current host's registry is read here, the thread's own outside any host
// out of line.
void collect_cycles_if_grown_outside();
inline void collect_cycles_if_grown() {
  const ArrayRegistry* reg = platform::ThreadCurrent<ArrayRegistry>::get();
  if (reg == nullptr) {
    collect_cycles_if_grown_outside();
    return;
  }
  if (reg->count >= 4096 && reg->count > 2 * reg->after_last_collection) [[unlikely]]
    collect_cycles();
}
// The number of live array stores in the current registry.
size_t live_arrays();

}  // namespace kelter::host
