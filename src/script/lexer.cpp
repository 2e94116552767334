// The call-script tokenizer: numbers (decimal, fraction, 0x hex), strings with
// \" \\ \xHH escapes, logicals, NIL, names and punctuation.
#include "script/lexer.hpp"

#include <cctype>
#include <charconv>

namespace kelter::script {

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

std::vector<Token> tokenize(const std::string& line) {
  std::vector<Token> out;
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
    if (std::isdigit(static_cast<unsigned char>(c))) {
      if (c == '0' && i + 1 < n && (line[i + 1] == 'x' || line[i + 1] == 'X')) {
        size_t j = i + 2;
        double v = 0;
        while (j < n && hex_digit(line[j]) >= 0) v = v * 16 + hex_digit(line[j++]);
        if (j == i + 2) throw ScriptError("bad hex number");
        t.kind = Tok::Number;
        t.number = v;
        i = j;
      } else {
        size_t j = i;
        while (j < n && std::isdigit(static_cast<unsigned char>(line[j]))) ++j;
        if (j < n && line[j] == '.' && j + 1 < n &&
            std::isdigit(static_cast<unsigned char>(line[j + 1]))) {
          ++j;
          while (j < n && std::isdigit(static_cast<unsigned char>(line[j]))) ++j;
        }
        if (j < n && (line[j] == 'e' || line[j] == 'E')) {
          size_t k = j + 1;
          if (k < n && (line[k] == '+' || line[k] == '-')) ++k;
          if (k < n && std::isdigit(static_cast<unsigned char>(line[k]))) {
            while (k < n && std::isdigit(static_cast<unsigned char>(line[k]))) ++k;
            j = k;
          }
        }
        t.kind = Tok::Number;
        std::from_chars(line.data() + i, line.data() + j, t.number);
        i = j;
      }
    } else if (c == '"') {
      t.kind = Tok::String;
      size_t j = i + 1;
      for (;;) {
        if (j >= n) throw ScriptError("unterminated string");
        const char d = line[j];
        if (d == '"') break;
        if (d == '\\') {
          if (j + 1 >= n) throw ScriptError("unterminated string");
          const char e = line[j + 1];
          if (e == '"' || e == '\\') {
            t.text += e;
            j += 2;
          } else if (e == 'x' || e == 'X') {
            const int h1 = j + 2 < n ? hex_digit(line[j + 2]) : -1;
            const int h2 = j + 3 < n ? hex_digit(line[j + 3]) : -1;
            if (h1 < 0 || h2 < 0) throw ScriptError("bad \\x escape");
            t.text += static_cast<char>(h1 * 16 + h2);
            j += 4;
          } else {
            throw ScriptError(std::string("unknown escape \\") + e);
          }
        } else {
          t.text += d;
          ++j;
        }
      }
      i = j + 1;
    } else if (c == '.') {
      const size_t end = line.find('.', i + 1);
      const std::string word =
          end == std::string::npos ? "" : upper(line.substr(i + 1, end - i - 1));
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
      t.text = upper(line.substr(i, j - i));
      t.kind = t.text == "NIL" ? Tok::Nil : Tok::Ident;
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
    out.push_back(std::move(t));
  }
  out.push_back(Token{});
  return out;
}

}  // namespace kelter::script
