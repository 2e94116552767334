// Host values as an embedding program passes them to the library and gets
// them back: nil, text, memo, number, logical, date and array.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelter {

class Value {
 public:
  enum class Type : uint8_t { Nil, Text, Memo, Number, Logical, Date, Array };

  Value() = default;  // nil
  Value(double n) : type_(Type::Number), num_(n) {}
  Value(int n) : type_(Type::Number), num_(n) {}
  Value(bool b) : type_(Type::Logical), log_(b) {}
  Value(const char* s) : type_(Type::Text), text_(s) {}
  Value(std::string_view s) : type_(Type::Text), text_(s) {}
  Value(std::string s) : type_(Type::Text), text_(std::move(s)) {}
  Value(std::vector<Value> items) : type_(Type::Array), items_(std::move(items)) {}

  static Value nil() { return Value{}; }
  static Value text(std::string_view s) { return Value(s); }
  // A memo: text the host language keeps apart from character values.
  static Value memo(std::string_view s);
  static Value number(double n) { return Value(n); }
  static Value logical(bool b) { return Value(b); }
  // A date as the host's day number.
  static Value date(int32_t day);
  static Value array(std::vector<Value> items) { return Value(std::move(items)); }

  Type type() const { return type_; }
  bool is_nil() const { return type_ == Type::Nil; }
  bool is_text() const { return type_ == Type::Text || type_ == Type::Memo; }

  // The content of each type; asked of a value of another type they throw
  // std::invalid_argument.
  const std::string& as_text() const;  // text and memo
  double as_number() const;
  bool as_logical() const;
  int32_t as_date() const;
  const std::vector<Value>& as_array() const;
  std::vector<Value>& as_array();

  friend bool operator==(const Value&, const Value&) = default;

 private:
  Type type_ = Type::Nil;
  double num_ = 0;
  bool log_ = false;
  int32_t date_ = 0;
  std::string text_;
  std::vector<Value> items_;
};

// The name of a type, for messages: "nil", "text", "memo", ...
std::string_view type_name(Value::Type t);

}  // namespace kelter
