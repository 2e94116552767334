// TRANSFORM(value, picture): a text, number, date or logical formatted by a
// picture as @...SAY shows it. A picture is "@functions template", either
// part optional: the functions (after @, up to the first blank) apply to the
// whole value, the template's characters to one position each.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <string_view>

#include "language/builtins.hpp"
#include "language/builtins_args.hpp"
#include "language/picture.hpp"
#include "language/values.hpp"

namespace kelter::language {

using namespace bi;

Picture parse_picture(std::string_view p) {
  Picture r;
  if (p.empty() || p[0] != '@') {
    r.tmpl = std::string(p);
    return r;
  }
  size_t end = p.find(' ');
  const std::string_view f = p.substr(1, end == std::string_view::npos ? p.npos : end - 1);
  for (size_t i = 0; i < f.size(); ++i) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(f[i])));
    if (c == 'S') {
      size_t n = 0;
      while (i + 1 < f.size() && std::isdigit(static_cast<unsigned char>(f[i + 1])) && n < 100000)
        n = n * 10 + static_cast<size_t>(f[++i] - '0');
      r.scroll = n;
    }
    r.functions += c;
  }
  if (end != std::string_view::npos) r.tmpl = std::string(p.substr(end + 1));
  return r;
}

bool template_symbol(char c) {
  switch (std::toupper(static_cast<unsigned char>(c))) {
    case 'A':
    case 'N':
    case 'X':
    case '9':
    case '#':
    case '!':
    case 'L':
    case 'Y':
      return true;
    default:
      return false;
  }
}

namespace {

char upper(char c) {
  return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// A text through a template: each symbol takes the next character of the
// text (! in upper case), blanks once the text has ended. Any other
// character of the template is shown as it is: with @R inserted between the
// text's characters, without it in place of the character at its position.
std::string text_template(const std::string& s, const std::string& t, bool insert) {
  std::string out;
  out.reserve(t.size());
  size_t at = 0;
  for (char c : t) {
    if (template_symbol(c)) {
      const char v = at < s.size() ? s[at] : ' ';
      ++at;
      out += c == '!' ? upper(v) : v;
    } else {
      out += c;
      if (!insert) ++at;
    }
  }
  return out;
}

// The template of a date in a format: 99/99/99 in the format's separators.
std::string date_template(const Settings& s) {
  std::string t = date_to_text(0, s);
  for (char& c : t)
    if (c == ' ') c = '9';
  return t;
}

std::string format_text(const Value& v, const Picture& p, const Settings& s) {
  std::string t = v.str();
  std::string tmpl = p.tmpl;
  bool insert = p.has('R');
  // @D and @E show a text of digits as a date of the SET DATE format or the
  // British one: the digits with the format's separators inserted.
  if (tmpl.empty() && (p.has('D') || p.has('E'))) {
    Settings f = s;
    if (p.has('E')) f.date = DateFormat::British;
    tmpl = date_template(f);
    insert = true;
  }
  if (!tmpl.empty()) t = text_template(t, tmpl, insert);
  if (p.has('!'))
    for (char& c : t) c = upper(c);
  return t;
}

bool digit_slot(char c) {
  return c == '9' || c == '#' || c == '$' || c == '*';
}

// A number through a template: 9 and # are digit positions, $ and * too,
// filling the positions left of the number with themselves; the point is
// where the decimals start, a comma shows between digits (else as the fill);
// other characters are shown as they are. The sign takes the position left
// of the first digit. A number that does not fit shows as asterisks.
std::string number_template(double v, const std::string& t) {
  const size_t point = t.find('.');
  const size_t int_end = point == std::string::npos ? t.size() : point;
  int decimals = 0;
  if (point != std::string::npos)
    for (size_t i = point + 1; i < t.size(); ++i)
      if (t[i] == '9' || t[i] == '#') ++decimals;
  int slots = 0;
  for (size_t i = 0; i < int_end; ++i)
    if (digit_slot(t[i])) ++slots;
  std::string digits = number_text(std::fabs(v), 400, decimals);
  digits.erase(0, digits.find_first_not_of(' '));
  const bool negative = v < 0 && digits.find_first_not_of("0.") != std::string::npos;
  const size_t dot = digits.find('.');
  std::string whole = digits.substr(0, dot);
  const std::string fraction = dot == std::string::npos ? "" : digits.substr(dot + 1);
  // A zero integer part shows as 0 only when the template has room to spare.
  if (whole == "0" && point != std::string::npos && slots == 0) whole.clear();
  const size_t needed = whole.size() + (negative ? 1u : 0u);
  if (needed > static_cast<size_t>(slots)) return std::string(t.size(), '*');

  std::string out = t;
  char fill = ' ';
  for (char c : t)
    if (digit_slot(c)) {
      fill = (c == '$' || c == '*') ? c : ' ';
      break;
    }
  // The integer part, from the point leftwards.
  size_t next = whole.size();  // digits of whole still to place, from the right
  bool sign_placed = !negative;
  for (size_t i = int_end; i-- > 0;) {
    const char c = t[i];
    if (digit_slot(c)) {
      if (next > 0) {
        out[i] = whole[--next];
      } else if (!sign_placed) {
        out[i] = '-';
        sign_placed = true;
      } else {
        out[i] = (c == '$' || c == '*') ? c : ' ';
      }
    } else if (c == ',') {
      // A comma left of the first digit is a blank, and with a blank fill
      // the sign may take it: the sign stays next to its digits.
      if (next > 0) {
        out[i] = ',';
      } else if (!sign_placed && fill == ' ') {
        out[i] = '-';
        sign_placed = true;
      } else {
        out[i] = fill;
      }
    }
  }
  // The decimals, from the point rightwards.
  size_t at = 0;
  for (size_t i = int_end + 1; i < t.size(); ++i)
    if (t[i] == '9' || t[i] == '#') out[i] = at < fraction.size() ? fraction[at++] : '0';
  return out;
}

std::string format_number(const Value& v, const Picture& p, const Settings& s) {
  if (!std::isfinite(v.num)) {
    const size_t n = p.tmpl.empty() ? display(v, s).size() : p.tmpl.size();
    return std::string(n, '*');
  }
  // @( and @X show a negative number without its sign: the parentheses
  // or the DB say it.
  const bool paren = p.has('(') && v.num < 0;
  const bool debit = p.has('X') && v.num < 0;
  const double shown = (paren || debit) ? -v.num : v.num;
  std::string out;
  if (p.tmpl.empty()) {
    Value n = v;
    n.num = shown;
    out = display(n, s);
  } else {
    out = number_template(shown, p.tmpl);
  }
  if (p.has('Z') && v.num == 0) out.assign(out.size(), ' ');
  if (p.has('E'))  // the European way: the point and the comma change places
    for (char& c : out) c = c == '.' ? ',' : c == ',' ? '.' : c;
  if (p.has('B')) {
    const size_t first = out.find_first_not_of(' ');
    if (first != std::string::npos && first > 0) out = out.substr(first) + std::string(first, ' ');
  }
  // @( : a negative number in parentheses around its field, in place of
  // the sign; a number that is not negative keeps its field.
  if (paren) out = "(" + out + ")";
  if (p.has('C') && v.num > 0) out += " CR";
  if (debit) out += " DB";
  return out;
}

std::string format_date(const Value& v, const Picture& p, const Settings& s) {
  Settings f = s;
  if (p.has('E')) f.date = DateFormat::British;
  return date_to_text(v.date, f);
}

// A logical: T or F, Y or N for a template of Y; the value fills the first
// symbol of the template, later symbols are blanks, other characters shown
// as they are.
std::string format_logical(const Value& v, const Picture& p) {
  if (p.tmpl.empty()) return v.log ? "T" : "F";
  std::string out;
  bool placed = false;
  for (char c : p.tmpl) {
    if (!template_symbol(c)) {
      out += c;
    } else if (placed) {
      out += ' ';
    } else {
      out += upper(c) == 'Y' ? (v.log ? 'Y' : 'N') : (v.log ? 'T' : 'F');
      placed = true;
    }
  }
  return out;
}

}  // namespace

// A value of another kind (NIL, an array, a code block) or a picture that is
// no text is an argument error.
bi::Value f_transform(Vm& vm, bi::Args a) {
  using namespace bi;
  const Value& v = arg(a, 0);
  const Picture p = parse_picture(text_arg(a, 1, "TRANSFORM").str());
  const Settings& s = vm.settings();
  std::string out;
  switch (v.kind) {
    case K::Character:
    case K::Memo:
      out = format_text(v, p, s);
      break;
    case K::Numeric:
      out = format_number(v, p, s);
      break;
    case K::Date:
      out = format_date(v, p, s);
      break;
    case K::Logical:
      out = format_logical(v, p);
      break;
    default:
      argument_error("TRANSFORM");
  }
  if (p.scroll > 0 && out.size() > p.scroll) out.resize(p.scroll);
  return Value::character(out);
}

}  // namespace kelter::language
