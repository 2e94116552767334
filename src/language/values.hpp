// The dialect's operations on values: arithmetic on numbers (with their
// display width and decimals), texts and dates; comparisons under SET EXACT;
// and values as the console shows them.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/value.hpp"
#include "language/ast.hpp"
#include "language/settings.hpp"

namespace kelter::language {

enum class OpStatus : uint8_t {
  Ok,
  TypeMismatch,  // operands of types the operator does not take
  DivideByZero,  // / or % by zero
  Overflow,      // a result beyond the range of a number (infinity)
  TextTooLong,   // a text past host::kMaxTextLength
};

// A number literal as written: decimals digits after the point, digits
// before it (0 when not known: the value's own integer digits count); its
// display width follows from them, at least ten integer columns.
host::Value number_literal(double v, uint8_t decimals, uint32_t digits);

// out = a op b for op Add, Sub, Mul, Div, Mod, Power: numbers (the result
// with the display width and decimals the dialect gives it), texts (+, and -
// moving the left text's trailing blanks to the end), dates (date + number,
// number + date, date - number, date - date).
OpStatus arithmetic(Op op, const host::Value& a, const host::Value& b, const Settings& s,
                    host::Value& out);
// out becomes the number v with decimals digits after the point and the
// width of its kind; no reference count moves unless out held a text, array
// or block before.
inline void set_number(host::Value& out, double v, unsigned decimals) {
  if (out.text || out.array || out.block) out = host::Value{};
  out.kind = host::Value::Kind::Numeric;
  out.num = v;
  out.decimals = static_cast<uint8_t>(std::min(decimals, 255u));
  out.width = 0;
}

// The remainder of whole a and b held in Int (b not 0, both within limit),
// with the dividend's sign on a zero; false when either is no whole number
// of that range.
template <class Int>
inline bool whole_remainder(double a, double b, double limit, double& r) {
  if (!(std::fabs(a) < limit && std::fabs(b) < limit)) return false;
  const auto ia = static_cast<Int>(a);
  const auto ib = static_cast<Int>(b);
  if (static_cast<double>(ia) != a || static_cast<double>(ib) != b || ib == 0) return false;
  r = static_cast<double>(ia % ib);
  if (r == 0) r = std::copysign(0.0, a);
  return true;
}

// The remainder of a / b (b not 0) with the dividend's sign, as fmod gives
// it. Whole operands of up to 15 digits take the integer division, whose
// remainder is the same number exactly (32 bits wide where they fit, the
// faster division); a zero keeps the dividend's sign.
inline double remainder_of(double a, double b) {
  double r = 0;
  if (whole_remainder<int32_t>(a, b, 2147483648.0, r) || whole_remainder<int64_t>(a, b, 1e15, r))
    return r;
  return std::fmod(a, b);
}

// out = a op b for two numbers a and b with da and db decimals, the result
// with the decimals the dialect gives it: + - % the larger of the operands',
// * their sum (up to 15, or the larger operand's should that be more), / and
// ** SET DECIMALS. out may be the slot an operand came from. Inline: the
// VM's path for two numbers.
inline OpStatus number_arithmetic(Op op, double a, double b, unsigned da, unsigned db,
                                  const Settings& s, host::Value& out) {
  // Past 15 digits after the point a double carries nothing more to show.
  constexpr unsigned kProductDecimals = 15;
  double r = 0;
  unsigned dec = 0;
  switch (op) {
    case Op::Add:
      r = a + b;
      dec = std::max(da, db);
      break;
    case Op::Sub:
      r = a - b;
      dec = std::max(da, db);
      break;
    case Op::Mul:
      r = a * b;
      dec = std::min(da + db, std::max(kProductDecimals, std::max(da, db)));
      break;
    case Op::Div:
      if (b == 0) return OpStatus::DivideByZero;
      r = a / b;
      dec = s.decimals;
      break;
    case Op::Mod:
      // The remainder takes the dividend's sign (3 % -2 is 1, -3 % 2 is -1)
      // and, being exact in its operands' digits, the larger of their
      // decimals, as + and - do.
      if (b == 0) return OpStatus::DivideByZero;
      r = remainder_of(a, b);
      dec = std::max(da, db);
      break;
    case Op::Power:
      r = std::pow(a, b);
      dec = s.decimals;
      break;
    default:
      return OpStatus::TypeMismatch;
  }
  // A result past the range of a double, and one that is no number at all
  // (the root of a negative number through a fractional power), are both
  // reported as an overflow: neither can be shown or computed with.
  if (!std::isfinite(r)) return OpStatus::Overflow;
  set_number(out, r, dec);
  return OpStatus::Ok;
}

// out = a op b for two numbers and op Eq, ExactEq, Ne, Lt, Le, Gt, Ge.
inline OpStatus number_compare(Op op, double a, double b, bool& out) {
  switch (op) {
    case Op::Eq:
    case Op::ExactEq:
      out = a == b;
      return OpStatus::Ok;
    case Op::Ne:
      out = a != b;
      return OpStatus::Ok;
    case Op::Lt:
      out = a < b;
      return OpStatus::Ok;
    case Op::Le:
      out = a <= b;
      return OpStatus::Ok;
    case Op::Gt:
      out = a > b;
      return OpStatus::Ok;
    case Op::Ge:
      out = a >= b;
      return OpStatus::Ok;
    default:
      return OpStatus::TypeMismatch;
  }
}

// out = -a for a number.
OpStatus negate(const host::Value& a, host::Value& out);
// out = a op b for op Eq, ExactEq, Ne, Lt, Le, Gt, Ge (values of one type, or
// NIL against anything for Eq, ExactEq and Ne) and Contains (texts).
OpStatus compare(Op op, const host::Value& a, const host::Value& b, const Settings& s, bool& out);

// A value as ? and ?? show it: a number right-aligned in its display width
// with its decimals (SET FIXED: with SET DECIMALS), a text as it is, a date
// as SET DATE and SET CENTURY write it, .T./.F., NIL, an array as {...}.
std::string display(const host::Value& v, const Settings& s);
// A number in a field of width with decimals digits after the point, as STR
// writes it; asterisks when it does not fit.
std::string number_text(double v, int width, int decimals);

// Dates are day numbers (the Julian day; 0 is the empty date), from
// 1 January 1 to 31 December 9999 of the proleptic Gregorian calendar.
constexpr int32_t kFirstDate = 1721426;
constexpr int32_t kLastDate = 5373484;
int32_t date_from_ymd(int year, int month, int day);  // 0 when no such date
void ymd_from_date(int32_t date, int& year, int& month, int& day);
// A date as SET DATE and SET CENTURY write it (blanks in the format's shape
// for the empty date); a text read as such a date (0 when it is none), a
// two-digit year placed by SET EPOCH.
std::string date_to_text(int32_t date, const Settings& s);
int32_t text_to_date(std::string_view text, const Settings& s);

}  // namespace kelter::language
