// The call-script tokenizer: numbers (decimal, fraction, 0x hex), strings with
// \" \\ \xHH escapes, logicals, NIL, names and punctuation.
#include "script/lexer.hpp"

#include <cctype>
#include <charconv>
#include <cmath>

namespace kelter::script {

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool digit(char c) {
  return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// Whether a decimal literal that does not fit a double lies above its range
// (rather than below, which reads as 0): from the power of ten of its first
// significant digit. Out of range means beyond 1e308 or below 1e-307, so the
// sign of that power decides.
bool above_range(std::string_view lit) {
  size_t i = 0;
  long power = 0;
  while (i < lit.size() && lit[i] == '0') ++i;
  size_t whole = 0;
  while (i < lit.size() && digit(lit[i])) ++whole, ++i;
  if (whole > 0) {
    power = static_cast<long>(whole) - 1;
    while (i < lit.size() && lit[i] != 'e' && lit[i] != 'E') ++i;
  } else {
    if (i < lit.size() && lit[i] == '.') ++i;
    long zeros = 0;
    while (i < lit.size() && lit[i] == '0') ++zeros, ++i;
    power = -zeros - 1;
    while (i < lit.size() && lit[i] != 'e' && lit[i] != 'E') ++i;
  }
  if (i < lit.size()) {  // the exponent, saturated far beyond any double
    ++i;
    const bool negative = i < lit.size() && lit[i] == '-';
    if (i < lit.size() && (lit[i] == '-' || lit[i] == '+')) ++i;
    long e = 0;
    for (; i < lit.size() && digit(lit[i]); ++i) e = std::min(e * 10 + (lit[i] - '0'), 100000000L);
    power += negative ? -e : e;
  }
  return power > 0;
}

// Appends bytes to the token text and records them in the token.
void put_text(Tokens& out, Token& t, std::string_view bytes) {
  t.offset = static_cast<uint32_t>(out.text.size());
  t.length = static_cast<uint32_t>(bytes.size());
  out.text.append(bytes);
}

}  // namespace

Tokens tokenize(std::string_view line) {
  Tokens out;
  size_t i = 0;
  const size_t n = line.size();
  while (i < n) {
    const char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    if (c == '/' && i + 1 < n && line[i + 1] == '/') break;
    Token t;
    if (digit(c)) {
      if (c == '0' && i + 1 < n && (line[i + 1] == 'x' || line[i + 1] == 'X')) {
        size_t j = i + 2;
        double v = 0;
        while (j < n && hex_digit(line[j]) >= 0) v = v * 16 + hex_digit(line[j++]);
        if (j == i + 2) throw ScriptError("bad hex number");
        if (!std::isfinite(v)) throw ScriptError("number out of range");
        t.kind = Tok::Number;
        t.number = v;
        i = j;
      } else {
        size_t j = i;
        while (j < n && digit(line[j])) ++j;
        if (j < n && line[j] == '.' && j + 1 < n && digit(line[j + 1])) {
          ++j;
          while (j < n && digit(line[j])) ++j;
        }
        if (j < n && (line[j] == 'e' || line[j] == 'E')) {
          size_t k = j + 1;
          if (k < n && (line[k] == '+' || line[k] == '-')) ++k;
          if (k < n && digit(line[k])) {
            while (k < n && digit(line[k])) ++k;
            j = k;
          }
        }
        t.kind = Tok::Number;
        const auto r = std::from_chars(line.data() + i, line.data() + j, t.number);
        if (r.ec == std::errc::result_out_of_range) {
          if (above_range(line.substr(i, j - i))) throw ScriptError("number out of range");
          t.number = 0;  // below the smallest double: it rounds to 0
        }
        i = j;
      }
    } else if (c == '"') {
      t.kind = Tok::String;
      t.offset = static_cast<uint32_t>(out.text.size());
      size_t j = i + 1;
      for (;;) {
        if (j >= n) throw ScriptError("unterminated string");
        const char d = line[j];
        if (d == '"') break;
        if (d == '\\') {
          if (j + 1 >= n) throw ScriptError("unterminated string");
          const char e = line[j + 1];
          if (e == '"' || e == '\\') {
            out.text += e;
            j += 2;
          } else if (e == 'x' || e == 'X') {
            const int h1 = j + 2 < n ? hex_digit(line[j + 2]) : -1;
            const int h2 = j + 3 < n ? hex_digit(line[j + 3]) : -1;
            if (h1 < 0 || h2 < 0) throw ScriptError("bad \\x escape");
            out.text += static_cast<char>(h1 * 16 + h2);
            j += 4;
          } else {
            throw ScriptError(std::string("unknown escape \\") + e);
          }
        } else {
          out.text += d;
          ++j;
        }
      }
      t.length = static_cast<uint32_t>(out.text.size() - t.offset);
      i = j + 1;
    } else if (c == '.') {
      const size_t end = line.find('.', i + 1);
      std::string word;
      if (end != std::string_view::npos && end - i <= 2)
        word = static_cast<char>(std::toupper(static_cast<unsigned char>(line[i + 1])));
      if (word == "T" || word == "Y")
        t.kind = Tok::True;
      else if (word == "F" || word == "N")
        t.kind = Tok::False;
      else
        throw ScriptError("unexpected '.'");
      i = end + 1;
    } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      size_t j = i;
      while (j < n && (std::isalnum(static_cast<unsigned char>(line[j])) || line[j] == '_')) ++j;
      t.kind = Tok::Ident;
      put_text(out, t, line.substr(i, j - i));
      for (size_t k = t.offset; k < out.text.size(); ++k)
        out.text[k] = static_cast<char>(std::toupper(static_cast<unsigned char>(out.text[k])));
      if (out.text_of(t) == "NIL") t.kind = Tok::Nil;
      i = j;
    } else {
      switch (c) {
        case '(':
          t.kind = Tok::LParen;
          break;
        case ')':
          t.kind = Tok::RParen;
          break;
        case '{':
          t.kind = Tok::LBrace;
          break;
        case '}':
          t.kind = Tok::RBrace;
          break;
        case '[':
          t.kind = Tok::LBracket;
          break;
        case ']':
          t.kind = Tok::RBracket;
          break;
        case ',':
          t.kind = Tok::Comma;
          break;
        case '+':
          t.kind = Tok::Plus;
          break;
        case '-':
          t.kind = Tok::Minus;
          break;
        case '@':
          t.kind = Tok::At;
          break;
        case ':':
          if (i + 1 < n && line[i + 1] == '=') {
            t.kind = Tok::Assign;
            ++i;
            break;
          }
          throw ScriptError("unexpected ':'");
        default:
          throw ScriptError(std::string("unexpected character '") + c + "'");
      }
      ++i;
    }
    out.list.push_back(t);
  }
  out.list.push_back(Token{});
  return out;
}

}  // namespace kelter::script
