// The comparison operators: = == != < <= > >= on numbers, dates, logicals
// and texts (these under SET EXACT), NIL against anything, and $.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "language/values.hpp"

namespace kelter::language {

namespace {

using Kind = host::Value::Kind;

std::string_view text_of(const host::Value& v) {
  return {reinterpret_cast<const char*>(v.text->data()), v.text->length()};
}

std::string_view trim_right(std::string_view t) {
  const size_t kept = t.find_last_not_of(' ');
  return t.substr(0, kept == std::string_view::npos ? 0 : kept + 1);
}

// Byte order (code page 437 as unsigned bytes); a text that is a prefix of
// the other comes first.
int byte_order(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  const int c = n == 0 ? 0 : std::memcmp(a.data(), b.data(), n);
  if (c != 0) return c < 0 ? -1 : 1;
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// The order of two texts under = and the ordering operators. With SET
// EXACT OFF the left text counts only for as many bytes as the right one
// has, so "abc" = "ab" (and "abc" >= "ab", not "abc" > "ab"), while "ab" <
// "abc"; an empty right text equals every left one. With SET EXACT ON both
// are compared without their trailing blanks.
int text_order(std::string_view a, std::string_view b, bool exact) {
  if (exact) return byte_order(trim_right(a), trim_right(b));
  if (a.size() > b.size()) a = a.substr(0, b.size());
  return byte_order(a, b);
}

bool ordered(Op op, int c, bool& out) {
  switch (op) {
    case Op::Eq:
    case Op::ExactEq:
      out = c == 0;
      return true;
    case Op::Ne:
      out = c != 0;
      return true;
    case Op::Lt:
      out = c < 0;
      return true;
    case Op::Le:
      out = c <= 0;
      return true;
    case Op::Gt:
      out = c > 0;
      return true;
    case Op::Ge:
      out = c >= 0;
      return true;
    default:
      return false;
  }
}

OpStatus texts(Op op, std::string_view a, std::string_view b, const Settings& s, bool& out) {
  if (op == Op::Contains) {
    // An empty text is found in no text, as AT() finds it nowhere.
    out = !a.empty() && b.find(a) != std::string_view::npos;
    return OpStatus::Ok;
  }
  if (op == Op::ExactEq) {
    out = a == b;
    return OpStatus::Ok;
  }
  return ordered(op, text_order(a, b, s.exact), out) ? OpStatus::Ok : OpStatus::TypeMismatch;
}

}  // namespace

OpStatus compare(Op op, const host::Value& a, const host::Value& b, const Settings& s, bool& out) {
  if (a.kind == Kind::Numeric && b.kind == Kind::Numeric)
    return number_compare(op, a.num, b.num, out);
  if (a.is_text() && b.is_text()) return texts(op, text_of(a), text_of(b), s, out);
  if (a.kind == Kind::Undef || b.kind == Kind::Undef) {
    // NIL equals NIL alone and has no order.
    const bool both = a.kind == b.kind;
    if (op == Op::Eq || op == Op::ExactEq) {
      out = both;
      return OpStatus::Ok;
    }
    if (op == Op::Ne) {
      out = !both;
      return OpStatus::Ok;
    }
    return OpStatus::TypeMismatch;
  }
  if (a.kind != b.kind || op == Op::Contains) return OpStatus::TypeMismatch;
  switch (a.kind) {
    case Kind::Date:
      return ordered(op, a.date < b.date ? -1 : (a.date > b.date ? 1 : 0), out)
                 ? OpStatus::Ok
                 : OpStatus::TypeMismatch;
    case Kind::Logical:
      return ordered(op, static_cast<int>(a.log) - static_cast<int>(b.log), out)
                 ? OpStatus::Ok
                 : OpStatus::TypeMismatch;
    case Kind::Array:
    case Kind::Block:
      // == asks whether two arrays (or blocks) are the same one; they have
      // no other comparison.
      if (op != Op::ExactEq) return OpStatus::TypeMismatch;
      out = a.kind == Kind::Array ? a.array == b.array : a.block == b.block;
      return OpStatus::Ok;
    default:
      return OpStatus::TypeMismatch;
  }
}

}  // namespace kelter::language
