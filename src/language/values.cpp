// The arithmetic operators on values: numbers (through number_arithmetic,
// inline in values.hpp), the two text concatenations, and date
// arithmetic. The numeric path makes no string and allocates nothing.
#include "language/values.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace kelter::language {

namespace {

using Kind = host::Value::Kind;

// Integer digits a number shows at least when nothing gives it a width.
constexpr uint32_t kMinDigits = 10;

std::string_view text_of(const host::Value& v) {
  return {reinterpret_cast<const char*>(v.text->data()), v.text->length()};
}

OpStatus text_op(Op op, const host::Value& a, const host::Value& b, host::Value& out) {
  if (op != Op::Add && op != Op::Sub) return OpStatus::TypeMismatch;
  const std::string_view l = text_of(a);
  const std::string_view r = text_of(b);
  if (l.size() + r.size() > host::kMaxTextLength) return OpStatus::TextTooLong;
  // The result is written into its store where it stays.
  auto store = std::make_shared<host::TextStore>(host::TextStore::Sized{l.size() + r.size()});
  char* to = reinterpret_cast<char*>(store->data());
  if (op == Op::Add) {
    to = std::copy(l.begin(), l.end(), to);
    std::copy(r.begin(), r.end(), to);
  } else {
    // The left text's trailing blanks go to the end of the result, which
    // keeps the length of the two texts together (the store is zeros, so
    // they are written too).
    const size_t kept = l.find_last_not_of(' ') + 1;  // npos + 1 is 0: all blanks
    to = std::copy(l.begin(), l.begin() + static_cast<std::ptrdiff_t>(kept), to);
    to = std::copy(r.begin(), r.end(), to);
    std::fill_n(to, l.size() - kept, ' ');
  }
  out = host::Value{};
  out.kind = Kind::Character;
  out.text = std::move(store);
  return OpStatus::Ok;
}

// date + days (days whole: a fraction of a day is dropped). The empty date
// stays empty, having no day to count from; a date outside the calendar's
// years 1 to 9999 is an overflow.
OpStatus add_days(int32_t date, double days, host::Value& out) {
  if (date == 0) {
    out = host::Value::make_date(0);
    return OpStatus::Ok;
  }
  if (!(std::fabs(days) <= static_cast<double>(kLastDate - kFirstDate))) return OpStatus::Overflow;
  const int64_t r = static_cast<int64_t>(date) + static_cast<int64_t>(std::trunc(days));
  if (r < kFirstDate || r > kLastDate) return OpStatus::Overflow;
  out = host::Value::make_date(static_cast<int32_t>(r));
  return OpStatus::Ok;
}

OpStatus date_op(Op op, const host::Value& a, const host::Value& b, host::Value& out) {
  const bool da = a.kind == Kind::Date;
  const bool db = b.kind == Kind::Date;
  if (op == Op::Add) {
    if (da && b.kind == Kind::Numeric) return add_days(a.date, b.num, out);
    if (db && a.kind == Kind::Numeric) return add_days(b.date, a.num, out);
  } else if (op == Op::Sub) {
    if (da && b.kind == Kind::Numeric) return add_days(a.date, -b.num, out);
    if (da && db) {
      // The days between two dates; with an empty date on either side
      // there is no span to count and the difference is 0.
      const int32_t days = (a.date == 0 || b.date == 0) ? 0 : a.date - b.date;
      set_number(out, days, 0);
      return OpStatus::Ok;
    }
  }
  return OpStatus::TypeMismatch;
}

}  // namespace

host::Value number_literal(double v, uint8_t decimals, uint32_t digits) {
  host::Value r = host::Value::number(v);
  r.decimals = decimals;
  // At least ten integer digits, more when the literal has more (as written,
  // or as its value needs when that is more: a compiler that knows only the
  // value passes 0), and the point and decimals after them. A field past 255
  // columns is left to the width of the number's own digits.
  uint32_t needed = 1;
  for (double m = std::fabs(v); m >= 10 && needed < 400; m /= 10) ++needed;
  digits = std::max({digits, needed, kMinDigits});
  const uint32_t width = digits + (decimals > 0 ? decimals + 1u : 0u);
  r.width = width <= 255 ? static_cast<uint8_t>(width) : 0;
  return r;
}

OpStatus arithmetic(Op op, const host::Value& a, const host::Value& b, const Settings& s,
                    host::Value& out) {
  if (a.kind == Kind::Numeric && b.kind == Kind::Numeric)
    return number_arithmetic(op, a.num, b.num, a.decimals, b.decimals, s, out);
  if (a.is_text() && b.is_text()) return text_op(op, a, b, out);
  if (a.kind == Kind::Date || b.kind == Kind::Date) return date_op(op, a, b, out);
  return OpStatus::TypeMismatch;
}

OpStatus negate(const host::Value& a, host::Value& out) {
  if (a.kind != Kind::Numeric) return OpStatus::TypeMismatch;
  const double v = -a.num;
  const uint8_t decimals = a.decimals;
  const uint8_t width = a.width;
  set_number(out, v, decimals);
  out.width = width;
  return OpStatus::Ok;
}

}  // namespace kelter::language
