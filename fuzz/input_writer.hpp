// Writes inputs in the format that CallStream reads: calls by name with
// arguments of every kind, and machine events. The seed corpus is written
// with it, so that the seeds say what they do and follow the name list.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/call_stream.hpp"

namespace kelter::fuzz {

// One argument, encoded: its flag byte, its kind and its payload.
struct Arg {
  std::vector<uint8_t> bytes;

  static Arg raw(uint8_t kind, const std::vector<uint8_t>& payload) {
    Arg a;
    a.bytes.reserve(payload.size() + 2);
    a.bytes.push_back(0);
    a.bytes.push_back(kind);
    for (uint8_t b : payload) a.bytes.push_back(b);
    return a;
  }
  static Arg undef() { return raw(kValUndef, {}); }
  static Arg logical(bool b) { return raw(kValLogical, {static_cast<uint8_t>(b)}); }
  static Arg date(uint16_t d) { return raw(kValDate, {lo(d), hi(d)}); }
  // Whole numbers in the shortest form that holds them, others as doubles.
  static Arg num(double d) {
    if (d >= -128 && d <= 127 && d == static_cast<int>(d) && !(d == 0 && std::signbit(d)))
      return raw(kValNumber, {0, static_cast<uint8_t>(static_cast<int8_t>(d))});
    if (d >= -32768 && d <= 32767 && d == static_cast<int>(d) && !(d == 0 && std::signbit(d))) {
      const auto w = static_cast<uint16_t>(static_cast<int16_t>(d));
      return raw(kValNumber, {kNumInt16, lo(w), hi(w)});
    }
    const auto& sp = special_numbers();
    for (size_t i = 0; i < sp.size(); ++i)
      if (std::memcmp(&sp[i], &d, sizeof d) == 0)
        return raw(kValNumber, {kNumSpecial, static_cast<uint8_t>(i)});
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof d);
    std::vector<uint8_t> p = {kNumDouble};
    for (int i = 0; i < 8; ++i) p.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    return raw(kValNumber, p);
  }
  static Arg text(std::string_view t) { return raw(kValCharacter, text_payload(t)); }
  static Arg memo(std::string_view t) { return raw(kValMemo, text_payload(t)); }
  // A text of length bytes, the pattern over and over.
  static Arg repeat(uint16_t length, std::string_view pattern) {
    return raw(kValCharacter, repeat_payload(length, pattern));
  }
  static Arg array(std::vector<Arg> elements) {
    std::vector<uint8_t> p = {static_cast<uint8_t>(elements.size())};
    for (const Arg& e : elements) p.insert(p.end(), e.bytes.begin() + 1, e.bytes.end());
    return raw(kValArray, p);
  }
  // The value kept in pool slot (see InputWriter::slot).
  static Arg kept(size_t slot) { return raw(kValKept, {static_cast<uint8_t>(slot)}); }
  // A text an earlier call gave back: 0 the last one, 1 the one before.
  static Arg result(uint8_t back = 0) { return raw(kValResult, {back}); }
  Arg byref() const {
    Arg a = *this;
    a.bytes[0] = kByRef;
    return a;
  }

  static uint8_t lo(uint16_t w) { return static_cast<uint8_t>(w & 0xFF); }
  static uint8_t hi(uint16_t w) { return static_cast<uint8_t>(w >> 8); }
  static std::vector<uint8_t> text_payload(std::string_view t) {
    if (t.size() >= kMaxTextLength) throw std::invalid_argument("text too long");
    std::vector<uint8_t> p;
    if (t.size() < kTextRepeat)
      p = {static_cast<uint8_t>(t.size())};
    else
      p = {kTextLong, lo(static_cast<uint16_t>(t.size())), hi(static_cast<uint16_t>(t.size()))};
    p.insert(p.end(), t.begin(), t.end());
    return p;
  }
  static std::vector<uint8_t> repeat_payload(uint16_t length, std::string_view pattern) {
    if (pattern.empty() || pattern.size() > kTextLong - kTextRepeat || length >= kMaxTextLength)
      throw std::invalid_argument("a pattern holds 1 to 63 bytes");
    std::vector<uint8_t> p = {static_cast<uint8_t>(kTextRepeat + pattern.size() - 1), lo(length),
                              hi(length)};
    p.insert(p.end(), pattern.begin(), pattern.end());
    return p;
  }
};

// A menu of a menu array, in the few bytes the stream builds it from.
struct MenuSeed {
  struct Item {
    std::string text;    // 1..12 characters of kMenuChars
    uint8_t state = 1;   // 1 enabled, 2 disabled, 0 enabled without hot-key match
    uint8_t hotkey = 1;  // 1..text length
    uint16_t key = 1;    // 1..256
  };
  bool horizontal = false;
  bool shadow = false;
  uint8_t frame_style = 0;    // 0..15; 10 and above: no frame
  uint8_t left = 0, top = 0;  // reduced to where the window fits
  uint8_t colours = 0x17;
  std::vector<Item> items;
  std::string title;
  uint8_t current = 1;
  uint8_t parent = 0;  // menu array index of the parent, for every menu but the root
};

// A change of a built descriptor: a byte set, or the descriptor cut short.
struct MenuDamage {
  uint8_t element = 0;  // 0-based
  uint16_t offset = 0;
  uint8_t value = 0;
  bool cut = false;  // cut to offset % (length + 1) bytes
};

class InputWriter {
 public:
  explicit InputWriter(std::vector<std::string> names) : names_(std::move(names)) {}

  InputWriter& call(std::string_view name, const std::vector<Arg>& args = {}, uint8_t buttons = 0) {
    size_t i = 0;
    while (i < names_.size() && names_[i] != name) ++i;
    if (i == names_.size()) throw std::invalid_argument("no function " + std::string(name));
    if (args.size() >= kMaxArgs) throw std::invalid_argument("too many arguments");
    bytes_.push_back(static_cast<uint8_t>(i));
    bytes_.push_back(static_cast<uint8_t>(args.size()));
    for (const Arg& a : args) bytes_.insert(bytes_.end(), a.bytes.begin(), a.bytes.end());
    // The stream keeps every text and array argument, in order, as it does.
    slots_.clear();
    for (const Arg& a : args) {
      const uint8_t kind = a.bytes[1];
      if (kind != kValCharacter && kind != kValMemo && kind != kValArray && kind != kValKept &&
          kind != kValMenuArray)
        continue;
      if (pool_size_ < kPoolSize) {
        last_slot_ = pool_size_++;
      } else {
        last_slot_ = pool_next_;
        pool_next_ = (pool_next_ + 1) % kPoolSize;
      }
      slots_.push_back(last_slot_);
    }
    if (name == "WAITMKEY") bytes_.push_back(buttons);
    steps_.push_back(std::string(name));
    return *this;
  }
  InputWriter& event(uint8_t op, uint8_t a = 0, uint8_t b = 0) {
    bytes_.insert(bytes_.end(), {op, a, b});
    steps_.push_back(":");
    return *this;
  }

  // The pool slot of the last text or array passed: an argument of a later
  // call refers to it with Arg::kept.
  size_t slot() const { return last_slot_; }
  // The slots of the last call's texts and arrays, in argument order.
  const std::vector<size_t>& slots() const { return slots_; }
  // Takes up the stream's pool where it stands (when steps the writer did
  // not write have kept values too), and starts the bytes afresh.
  void sync(const CallStream& stream) {
    pool_size_ = stream.pool_size();
    pool_next_ = stream.pool_next();
    bytes_.clear();
    steps_.clear();
  }

  // A menu array argument.
  static Arg menus(const std::vector<MenuSeed>& menus, const std::vector<MenuDamage>& damage = {});

  const std::vector<uint8_t>& bytes() const { return bytes_; }
  // The steps written: each call's name, ":" for an event.
  const std::vector<std::string>& steps() const { return steps_; }

 private:
  std::vector<std::string> names_;
  std::vector<uint8_t> bytes_;
  std::vector<std::string> steps_;
  size_t pool_size_ = 0;  // the stream's pool of kept values, as it fills and goes round
  size_t pool_next_ = 0;
  size_t last_slot_ = 0;
  std::vector<size_t> slots_;
};

}  // namespace kelter::fuzz
