// A GET's edit field: its value laid out by the picture's template (or, for
// none, by the value's own width), the characters each position takes, the
// editing operations on runs of positions, and the value read back.
#include "language/get_picture.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "language/builtins.hpp"
#include "language/bytecode.hpp"
#include "language/picture.hpp"
#include "language/values.hpp"
#include "language/vm.hpp"

namespace kelter::language {

namespace {

using host::Value;
using K = host::Value::Kind;

char upper(char c) {
  return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

bool digit(char c) {
  return c >= '0' && c <= '9';
}

// Letters of code page 437 beyond ASCII (the accented ones, Ä Ö Ü ß and
// the rest of 80h-A5h, and E1h) count as letters for A and N: the
// application's German words are typed into such GETs.
bool letter(char ch) {
  const auto c = static_cast<unsigned char>(ch);
  return std::isalpha(c) || (c >= 0x80 && c <= 0xA5) || c == 0xE1;
}

bool number_symbol(char c) {
  return c == '9' || c == '#' || c == '$' || c == '*';
}

void text_field(EditField& f, const std::string& s, const std::string& tmpl) {
  if (tmpl.empty()) {
    // Without a template every character of the value is a position: of
    // letters alone for @A, upper case for @!.
    f.buffer = s;
    f.slots.assign(s.size(), f.has('A') ? 'A' : f.has('!') ? '!' : 'X');
  } else {
    // A symbol takes the value's next character; a literal is shown and
    // skipped: with @R it stands between the value's characters, without it
    // in place of the value's character at its position.
    const bool insert = f.has('R');
    size_t at = 0;
    for (char c : tmpl) {
      if (template_symbol(c)) {
        f.buffer += at < s.size() ? s[at] : ' ';
        f.slots += upper(c);
        ++at;
      } else {
        f.buffer += c;
        f.slots += '\0';
        if (!insert) ++at;
      }
    }
  }
  if (f.has('!'))
    for (char& c : f.buffer) c = upper(c);
  for (size_t i = 0; i < f.buffer.size(); ++i)
    if (f.slots[i] == '!') f.buffer[i] = upper(f.buffer[i]);
}

// A number without a template is edited in its display width: digit
// positions with the point where its decimals start.
void number_field(Vm& vm, EditField& f, const Value& v, std::string tmpl) {
  const Settings& s = vm.settings();
  if (tmpl.empty()) {
    Value plain = v;
    if (!std::isfinite(plain.num)) plain.num = 0;
    tmpl = display(plain, s);
    for (char& c : tmpl)
      if (c != '.') c = '9';
  }
  f.point = tmpl.find('.');
  // The digits laid out as TRANSFORM lays them out under the bare template:
  // the functions that move or add characters (@B, @C, @X, @() show when
  // the GET is not being edited, so that each position keeps its symbol.
  const Builtin* transform = find_builtin("TRANSFORM");
  std::array<Var, 2> args{Var(v), Var(Value::character(tmpl))};
  Value shown;
  if (transform && std::isfinite(v.num)) shown = transform->fn(vm, args);
  f.buffer = shown.is_text() ? shown.str() : std::string(tmpl.size(), ' ');
  f.buffer.resize(tmpl.size(), ' ');
  for (char c : tmpl) f.slots += number_symbol(c) ? (c == '#' ? '#' : '9') : '\0';
  const bool blank = f.buffer.find('*') != std::string::npos &&
                     f.buffer.find_first_of("0123456789") == std::string::npos;
  if ((f.has('Z') && v.num == 0) || blank) clear_field(f);
}

// The template of a date: 9 for each digit of the format's text.
std::string date_template(const Settings& s) {
  std::string t = date_to_text(0, s);
  for (char& c : t)
    if (c == ' ') c = '9';
  return t;
}

Settings date_settings(const EditField& f, const Settings& s) {
  Settings d = s;
  if (f.has('E')) d.date = DateFormat::British;
  return d;
}

// The end of the run of positions that pos is in: the next literal or the end.
size_t run_end(const EditField& f, size_t pos) {
  size_t e = pos;
  while (e < f.slots.size() && f.slots[e] != '\0') ++e;
  return e;
}

}  // namespace

std::optional<EditField> make_edit_field(Vm& vm, const Value& v, std::string_view picture) {
  const Settings& s = vm.settings();
  const Picture p = parse_picture(picture);
  EditField f;
  f.functions = p.functions;
  f.scroll = p.scroll;
  switch (v.kind) {
    case K::Character:
    case K::Memo:
      f.type = 'C';
      text_field(f, v.str(), p.tmpl);
      break;
    case K::Numeric:
      f.type = 'N';
      number_field(vm, f, v, p.tmpl);
      break;
    case K::Date: {
      f.type = 'D';
      const Settings d = date_settings(f, s);
      f.buffer = date_to_text(v.date, d);
      for (char c : date_template(d)) f.slots += c == '9' ? '9' : '\0';
      break;
    }
    case K::Logical: {
      // One position: Y/N for a template whose first symbol is Y, else T/F.
      f.type = 'L';
      char sym = 'L';
      for (char c : p.tmpl)
        if (template_symbol(c)) {
          sym = upper(c) == 'Y' ? 'Y' : 'L';
          break;
        }
      f.slots.assign(1, sym);
      f.buffer.assign(1, sym == 'Y' ? (v.log ? 'Y' : 'N') : (v.log ? 'T' : 'F'));
      break;
    }
    default:
      return std::nullopt;
  }
  return f;
}

size_t first_slot(const EditField& f) {
  return next_slot(f, std::string::npos);
}

size_t last_slot(const EditField& f) {
  return prev_slot(f, f.slots.size());
}

size_t next_slot(const EditField& f, size_t pos) {
  for (size_t i = pos == std::string::npos ? 0 : pos + 1; i < f.slots.size(); ++i)
    if (f.slots[i] != '\0') return i;
  return std::string::npos;
}

size_t prev_slot(const EditField& f, size_t pos) {
  for (size_t i = std::min(pos, f.slots.size()); i-- > 0;)
    if (f.slots[i] != '\0') return i;
  return std::string::npos;
}

std::optional<char> accept_char(const EditField& f, size_t pos, char c) {
  if (pos >= f.slots.size() || f.slots[pos] == '\0') return std::nullopt;
  const char sym = f.slots[pos];
  const bool sign = c == '-' || c == '+';
  switch (sym) {
    case 'A':
      if (!letter(c)) return std::nullopt;
      break;
    case 'N':
      if (!letter(c) && !digit(c)) return std::nullopt;
      break;
    case '9':
      // Signs in a number's positions only; a text's 9 takes digits.
      if (!digit(c) && !(f.type == 'N' && sign)) return std::nullopt;
      break;
    case '#':
      if (!digit(c) && !sign && c != ' ') return std::nullopt;
      break;
    case 'L': {
      const char u = upper(c);
      if (u != 'T' && u != 'F' && u != 'Y' && u != 'N') return std::nullopt;
      return u;
    }
    case 'Y': {
      const char u = upper(c);
      if (u != 'Y' && u != 'N') return std::nullopt;
      return u;
    }
    case '!':
      return upper(c);
    default:  // X
      break;
  }
  if (f.type == 'C' && f.has('A') && !letter(c)) return std::nullopt;
  return f.has('!') ? upper(c) : c;
}

bool insert_at(EditField& f, size_t pos, char c) {
  const size_t end = run_end(f, pos);
  if (pos >= end) return false;
  if (f.buffer[end - 1] != ' ') return false;
  for (size_t i = end - 1; i > pos; --i) f.buffer[i] = f.buffer[i - 1];
  f.buffer[pos] = c;
  return true;
}

void delete_at(EditField& f, size_t pos, size_t count) {
  const size_t end = run_end(f, pos);
  if (pos >= end) return;
  count = std::min(count, end - pos);
  for (size_t i = pos; i + count < end; ++i) f.buffer[i] = f.buffer[i + count];
  for (size_t i = end - count; i < end; ++i) f.buffer[i] = ' ';
}

void clear_from(EditField& f, size_t pos) {
  for (size_t i = pos; i < f.slots.size(); ++i)
    if (f.slots[i] != '\0') f.buffer[i] = ' ';
}

void clear_field(EditField& f) {
  clear_from(f, 0);
}

size_t number_point(EditField& f) {
  if (f.point == std::string::npos) return std::string::npos;
  std::string digits;
  for (size_t i = 0; i < f.point; ++i)
    if (f.slots[i] != '\0' && f.buffer[i] != ' ') digits += f.buffer[i];
  for (size_t i = f.point; i-- > 0;) {
    if (f.slots[i] == '\0') continue;
    if (digits.empty()) {
      f.buffer[i] = ' ';
    } else {
      f.buffer[i] = digits.back();
      digits.pop_back();
    }
  }
  return next_slot(f, f.point);
}

bool field_value(const EditField& f, const Value& original, const Settings& s, Value& out) {
  switch (f.type) {
    case 'C': {
      // The characters of the symbols (and, without @R, of the literals
      // too) make the text; a value longer than its picture keeps the rest,
      // so that a short template loses none of it.
      std::string t;
      const bool insert = f.has('R');
      for (size_t i = 0; i < f.buffer.size(); ++i)
        if (f.slots[i] != '\0' || !insert) t += f.buffer[i];
      const std::string old = original.str();
      size_t covered = 0;
      for (size_t i = 0; i < f.buffer.size(); ++i)
        if (f.slots[i] != '\0' || !insert) ++covered;
      if (old.size() > covered) t.append(old, covered, std::string::npos);
      out = original.kind == K::Memo ? Value::memo(t) : Value::character(t);
      return true;
    }
    case 'N': {
      // Digits, a sign and the point; blanks and literals passed over.
      std::string t;
      bool negative = false;
      for (size_t i = 0; i < f.buffer.size(); ++i) {
        const char c = f.buffer[i];
        if (i == f.point) {
          t += '.';
        } else if (f.slots[i] != '\0') {
          if (digit(c)) t += c;
          if (c == '-') negative = true;
        }
      }
      double n = t.empty() || t == "." ? 0 : std::strtod(t.c_str(), nullptr);
      if (negative) n = -n;
      out = original;
      out.num = n;
      return true;
    }
    case 'D': {
      bool blank = true;
      for (size_t i = 0; i < f.buffer.size(); ++i)
        if (f.slots[i] != '\0' && f.buffer[i] != ' ') blank = false;
      if (blank) {
        out = Value::make_date(0);
        return true;
      }
      const int32_t d = text_to_date(f.buffer, date_settings(f, s));
      if (d == 0) return false;
      out = Value::make_date(d);
      return true;
    }
    default:
      out = Value::logical(!f.buffer.empty() && (f.buffer[0] == 'T' || f.buffer[0] == 'Y'));
      return true;
  }
}

std::string field_display(Vm& vm, const Value& v, std::string_view picture) {
  const Builtin* transform = find_builtin("TRANSFORM");
  std::array<Var, 2> args{Var(v), Var(Value::character(picture))};
  const Value shown = transform->fn(vm, args);
  return shown.str();
}

}  // namespace kelter::language
