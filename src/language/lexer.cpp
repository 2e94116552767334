// The tokenizer of the procedure language: numbers (decimal, fraction,
// exponent, 0x hex), texts in the quotes of either mode, logicals and the
// dotted operators, names, macros, punctuation, comments and ';' line
// continuation, and a call script's ':' directive lines.
#include "language/lexer.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "host/value.hpp"
#include "language/source.hpp"
#include "platform/cp437.hpp"

namespace kelter::language {

// Splits source text into tokens, one per call of next(), and collects the errors met on the way;
// those past kMaxErrors are still counted but share one closing message. next() steps over blanks,
// comments and continued line ends, then picks a scanner by the first character, which starts at
// pos_ and moves it past what it took. in_statement_, prev_ and prev_word_ remember the tokens
// before, which decide what a '*', ':' or '[' means. pattern(), next_visible() and raw_rest() read
// at pos_ outside the token stream, so they must be called before next() has taken that text.
void Reporter::error(Pos pos, std::string message) {
  if (errors < kMaxErrors)
    out.push_back(Diagnostic{file, pos.line, pos.column, std::move(message), false});
  else if (errors == kMaxErrors)
    out.push_back(Diagnostic{file, pos.line, pos.column,
                             "too many errors: the rest are not reported", false});
  ++errors;
}

// Case counts, so the word must come in capitals, as name() makes it. RETU and RETUR stand for
// RETURN while RET does not; a keyword of four letters or fewer must be written out whole.
bool keyword_matches(std::string_view word, std::string_view keyword) {
  if (word == keyword) return true;
  return word.size() >= 4 && word.size() < keyword.size() && keyword.starts_with(word);
}

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool digit(char c) {
  return c >= '0' && c <= '9';
}
bool name_start(char c) {
  // The cast is needed: isalpha is undefined for a negative char, which a byte from 80h up can be.
  return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool name_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}
char upper(char c) {
  return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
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
    // 123e400 has three whole digits, so its first one stands for 10^2; with the exponent the
    // power is 402, above the range.
    power = static_cast<long>(whole) - 1;
    while (i < lit.size() && lit[i] != 'e' && lit[i] != 'E') ++i;
  } else {
    if (i < lit.size() && lit[i] == '.') ++i;
    long zeros = 0;
    while (i < lit.size() && lit[i] == '0') ++zeros, ++i;
    // 0.001e-400 has two zeros after the point, so its first significant digit stands for 10^-3;
    // with the exponent the power is -403, below the range.
    power = -zeros - 1;
    while (i < lit.size() && lit[i] != 'e' && lit[i] != 'E') ++i;
  }
  if (i < lit.size()) {  // the exponent, saturated far beyond any double
    ++i;
    const bool negative = i < lit.size() && lit[i] == '-';
    if (i < lit.size() && (lit[i] == '-' || lit[i] == '+')) ++i;
    long e = 0;
    // The cap is applied at each digit, so e * 10 + 9 stays within 1000000009 and fits even a
    // 32-bit long, however many digits the exponent has.
    for (; i < lit.size() && digit(lit[i]); ++i) e = std::min(e * 10 + (lit[i] - '0'), 100000000L);
    power += negative ? -e : e;
  }
  return power > 0;
}

// Words after which a '[' in a program file opens a text rather than a
// subscript: the commands and clauses that an expression follows. (A
// variable of such a name cannot be subscripted right after it.)
bool operand_follows(std::string_view word) {
  // Shortened words count too, so RETU [abc] holds a text. ELSE also passes, being the first four
  // letters of ELSEIF.
  for (std::string_view k :
       {"RETURN", "IF", "ELSEIF", "CASE", "WHILE", "BREAK", "STORE", "TO", "WITH", "STEP"})
    if (keyword_matches(word, k)) return true;
  return false;
}

}  // namespace

// first_line is the number given to the first line of source, so a piece of a larger text can
// report the lines of the whole. With cp437 each source byte is one character; without it the
// bytes are read as UTF-8.
Lexer::Lexer(std::string_view source, Mode mode, bool cp437, uint32_t first_line,
             Reporter& reporter)
    : src_(source), mode_(mode), cp437_(cp437), reporter_(reporter), line_(first_line) {}

// Counts on from where the last call stopped, so a long line is not counted anew for each token.
// It cannot go back: a position must be asked for before pos_ moves on. UTF-8 continuation bytes
// are not counted, so after a two-byte letter in column 1 comes column 2.
Pos Lexer::here() {
  for (; col_pos_ < pos_ && col_pos_ < src_.size(); ++col_pos_)
    if (cp437_ || (static_cast<uint8_t>(src_[col_pos_]) & 0xC0) != 0x80) ++col_;
  return Pos{line_, col_};
}

void Lexer::error(Pos pos, std::string message) {
  reporter_.error(pos, std::move(message));
}

// Stops on the '\n' without taking it, so that next() still returns a Newline after a comment or a
// broken text. With check, invalid UTF-8 is reported once per call at most.
void Lexer::skip_to_line_end(bool check) {
  bool reported = !check;
  while (pos_ < src_.size() && src_[pos_] != '\n') {
    if (cp437_ || static_cast<uint8_t>(src_[pos_]) < 0x80) {
      ++pos_;
      continue;
    }
    const Utf8Char ch = decode_utf8(src_, pos_);
    if (ch.length == 0 && !reported) {
      error(here(), "invalid UTF-8");
      reported = true;
    }
    // A bad byte decodes to length 0; a step of at least one byte keeps the loop from standing
    // still.
    pos_ += std::max<size_t>(ch.length, 1);
  }
}

// Returns false only when a ';' continuation runs into the end of the source. A '\n' outside a
// block comment or a continuation is left in place, since it ends the statement.
bool Lexer::skip_blanks_and_comments() {
  // Must run after pos_ has passed the '\n', as the new line's start is taken from it.
  // in_statement_ is left alone, so a '*' that opens the continued line of a begun statement is
  // still an operator and not a comment line.
  auto new_line = [&] {
    ++line_;
    col_pos_ = pos_;
    col_ = 1;
  };
  for (;;) {
    if (pos_ >= src_.size()) return true;
    const char c = src_[pos_];
    // A DOS editor's end-of-file mark (1Ah) counts as a blank.
    if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\x1A') {
      ++pos_;
    } else if ((c == '/' && at(1, '/')) || (c == '&' && at(1, '&'))) {
      skip_to_line_end();
    } else if (mode_ == Mode::Program && c == '/' && at(1, '*')) {
      // Taken before pos_ moves, so that an unterminated comment is reported where it opens.
      const Pos start = here();
      pos_ += 2;
      bool reported = false;
      while (pos_ < src_.size() && !(src_[pos_] == '*' && at(1, '/'))) {
        if (src_[pos_] == '\n') {
          ++pos_;
          new_line();
        } else if (cp437_ || static_cast<uint8_t>(src_[pos_]) < 0x80) {
          ++pos_;
        } else {
          const Utf8Char ch = decode_utf8(src_, pos_);
          if (ch.length == 0 && !reported) {
            error(here(), "invalid UTF-8");
            reported = true;
          }
          pos_ += std::max<size_t>(ch.length, 1);
        }
      }
      if (pos_ >= src_.size()) {
        error(start, "unterminated comment");
        return true;
      }
      pos_ += 2;
    } else if (c == ';') {
      // A ';' with nothing but blanks and a comment after it on its line
      // continues the statement in the next line.
      const size_t save = pos_++;
      while (pos_ < src_.size() && (src_[pos_] == ' ' || src_[pos_] == '\t' || src_[pos_] == '\r'))
        ++pos_;
      if (at(0, '/') && at(1, '/')) skip_to_line_end();
      if (at(0, '&') && at(1, '&')) skip_to_line_end();
      if (pos_ >= src_.size()) return false;
      if (src_[pos_] != '\n') {
        // Something else follows on the line, so the ';' is put back for punctuation() to report.
        pos_ = save;
        return true;
      }
      ++pos_;
      new_line();
    } else {
      return true;
    }
  }
}

Token Lexer::next() {
  for (;;) {
    Token t;
    if (!skip_blanks_and_comments()) {
      // Tells this end from a plain one: the last statement was still waiting for another line.
      continued_at_end_ = true;
      t.pos = here();
      return t;
    }
    t.pos = here();
    if (pos_ >= src_.size()) return t;
    const char c = src_[pos_];
    if (c == '\n') {
      ++pos_;
      ++line_;
      col_pos_ = pos_;
      col_ = 1;
      // The next token is the first of its statement, the only place where a directive, a '*'
      // comment or a NOTE is recognized.
      in_statement_ = 0;
      prev_ = Tok::Newline;
      t.kind = Tok::Newline;
      return t;
    }
    if (in_statement_ == 0) {
      if (mode_ == Mode::Script && c == ':' && !at(1, '=')) {
        // The directive parser takes the rest of the line as it is, its own
        // comments and any byte that is no UTF-8 included (its messages show
        // them escaped); only a CR of a CRLF line end is dropped.
        const size_t start = pos_ + 1;
        skip_to_line_end(false);
        size_t end = pos_;
        if (end > start && src_[end - 1] == '\r') --end;
        t.kind = Tok::Directive;
        t.text = std::string(src_.substr(start, end - start));
        prev_ = t.kind;
        ++in_statement_;
        return t;
      }
      if (mode_ == Mode::Program && c == '*') {
        skip_to_line_end();
        // pos_ is now on the line end, so the next round returns the Newline of the comment line.
        continue;
      }
      if (mode_ == Mode::Program && pos_ + 4 <= src_.size() && upper(src_[pos_]) == 'N' &&
          upper(src_[pos_ + 1]) == 'O' && upper(src_[pos_ + 2]) == 'T' &&
          upper(src_[pos_ + 3]) == 'E' && !name_char(peek_char(4))) {
        // NOTE starts a comment line, unless it is a variable being assigned.
        size_t k = pos_ + 4;
        while (k < src_.size() && (src_[k] == ' ' || src_[k] == '\t')) ++k;
        const bool assigned = k < src_.size() && (src_[k] == '=' || src_[k] == ':');
        if (!assigned) {
          skip_to_line_end();
          continue;
        }
      }
    }
    // A '.' starts a number only before a digit: .5 is read here, while .T. goes on to dot_word().
    if (digit(c) || (c == '.' && digit(peek_char(1))))
      t = number(t.pos);
    else if (c == '"')
      t = string(t.pos, '"', mode_ == Mode::Script);
    else if (c == '\'')
      t = string(t.pos, '\'', false);
    else if (c == '[' && mode_ == Mode::Program && bracket_is_string())
      t = string(t.pos, ']', false);
    else if (c == '.')
      t = dot_word(t.pos);
    else if (name_start(c))
      t = name(t.pos);
    else
      t = punctuation(t.pos);
    ++in_statement_;
    prev_ = t.kind;
    if (t.kind == Tok::Name)
      prev_word_ = t.text;
    else
      prev_word_.clear();
    return t;
  }
}

// After something that can be subscripted a '[' is a subscript, elsewhere it opens a text: a[1]
// against a = [1]. A name alone does not settle it, so operand_follows() decides by the word. At
// the start of a line the Newline before it falls to the default, a text.
bool Lexer::bracket_is_string() const {
  switch (prev_) {
    case Tok::Name:
      return operand_follows(prev_word_);
    case Tok::RParen:
    case Tok::RBracket:
    case Tok::RBrace:
    case Tok::Macro:
      return false;
    default:
      return true;
  }
}

Token Lexer::number(Pos pos) {
  Token t;
  t.pos = pos;
  t.kind = Tok::Number;
  const size_t n = src_.size();
  size_t i = pos_;
  if (src_[i] == '0' && (peek_char(1) == 'x' || peek_char(1) == 'X')) {
    size_t j = i + 2;
    // Summed in a double, so a long literal does not wrap around; past 2^53 low bits may be
    // rounded away, and only infinity is refused. 0x1F gives 1 * 16 + 15 = 31.
    double v = 0;
    while (j < n && hex_digit(src_[j]) >= 0) v = v * 16 + hex_digit(src_[j++]);
    pos_ = j;
    if (j == i + 2) {
      error(pos, "bad hex number");
      t.kind = Tok::Error;
    } else if (!std::isfinite(v)) {
      error(pos, "number out of range");
      t.kind = Tok::Error;
    }
    t.number = v;
    return t;
  }
  size_t j = i;
  while (j < n && digit(src_[j])) ++j;
  // Counted as written, leading zeros included: 007.50 has 3 digits and 2 decimals, .5 has 0 and
  // 1.
  t.digits = static_cast<uint32_t>(j - i);
  // The point is taken only with a digit behind it, so 1.AND.2 leaves .AND. to dot_word().
  if (j < n && src_[j] == '.' && j + 1 < n && digit(src_[j + 1])) {
    const size_t point = j++;
    while (j < n && digit(src_[j])) ++j;
    t.decimals = static_cast<uint8_t>(std::min<size_t>(j - point - 1, 255));
  }
  // j moves on only for a complete exponent: 12em is the number 12 followed by the name EM.
  if (j < n && (src_[j] == 'e' || src_[j] == 'E')) {
    size_t k = j + 1;
    if (k < n && (src_[k] == '+' || src_[k] == '-')) ++k;
    if (k < n && digit(src_[k])) {
      while (k < n && digit(src_[k])) ++k;
      j = k;
    }
  }
  std::string_view lit = src_.substr(i, j - i);
  // Declared outside the if because lit may point into it until from_chars has run.
  std::string with_zero;
  if (lit.starts_with('.')) {
    with_zero.assign(1, '0');
    with_zero += lit;
    lit = with_zero;
  }
  const auto r = std::from_chars(lit.data(), lit.data() + lit.size(), t.number);
  if (r.ec == std::errc::result_out_of_range) {
    if (above_range(lit)) {
      error(pos, "number out of range");
      t.kind = Tok::Error;
    }
    t.number = 0;  // below the smallest double: it rounds to 0
  }
  pos_ = j;
  return t;
}

// Collects the text as code page 437 bytes, converting from UTF-8 where the source is not in that
// code page already. Without escapes a backslash is an ordinary character and the first closing
// character ends the text. After an error the token is an Error with empty text.
Token Lexer::string(Pos pos, char close, bool escapes) {
  Token t;
  t.pos = pos;
  t.kind = Tok::String;
  const size_t n = src_.size();
  size_t j = pos_ + 1;
  auto fail = [&](size_t at_byte, std::string message) {
    pos_ = at_byte;
    error(at_byte == pos_ ? here() : pos, std::move(message));
    skip_to_line_end(false);  // the rest of the line is no token of its own
    t.kind = Tok::Error;
    t.text.clear();
    return t;
  };
  for (;;) {
    if (j >= n || src_[j] == '\n') {
      // Left on the line end, so the next line is read as a statement of its own.
      pos_ = j;
      error(pos, "unterminated string");
      t.kind = Tok::Error;
      t.text.clear();
      return t;
    }
    const char d = src_[j];
    if (d == close) break;
    if (escapes && d == '\\') {
      if (j + 1 >= n || src_[j + 1] == '\n') {
        pos_ = j + 1;
        error(pos, "unterminated string");
        t.kind = Tok::Error;
        t.text.clear();
        return t;
      }
      const char e = src_[j + 1];
      if (e == '"' || e == '\\') {
        t.text += e;
        j += 2;
      } else if (e == 'x' || e == 'X') {
        // Exactly two hex digits are needed: \x41 gives 4 * 16 + 1 = 65, the letter A. The value
        // goes in as that very byte, without a conversion from Unicode.
        const int h1 = j + 2 < n ? hex_digit(src_[j + 2]) : -1;
        const int h2 = j + 3 < n ? hex_digit(src_[j + 3]) : -1;
        if (h1 < 0 || h2 < 0) return fail(j, "bad \\x escape");
        t.text += static_cast<char>(h1 * 16 + h2);
        j += 4;
      } else {
        if (static_cast<uint8_t>(e) >= 0x80)
          return fail(j, "unknown escape \\ before a non-ASCII character");
        return fail(j, std::string("unknown escape \\") + e);
      }
    } else if (static_cast<uint8_t>(d) < 0x80 || cp437_) {
      t.text += d;
      ++j;
    } else {
      const Utf8Char ch = decode_utf8(src_, j);
      if (ch.length == 0) return fail(j, "invalid UTF-8");
      const auto b = literal_byte(ch.code);
      if (!b) return fail(j, shown_character(ch.code) + " has no code page 437 form");
      t.text += static_cast<char>(*b);
      j += ch.length;
    }
  }
  pos_ = j + 1;
  // Measured on the result, where a \x escape counts as one byte and not four. pos_ is already
  // past the closing character, so reading goes on right behind the literal.
  if (t.text.size() > host::kMaxTextLength) {
    error(pos, "text literal: text longer than the limit of 1048576 bytes");
    t.kind = Tok::Error;
    t.text.clear();
  }
  return t;
}

// The closing period must follow the letters directly, and case does not matter: .and. is And.
// Reading stops at four letters, as the longest word known here has three.
Token Lexer::dot_word(Pos pos) {
  Token t;
  t.pos = pos;
  std::string word;
  size_t j = pos_ + 1;
  while (j < src_.size() && word.size() < 4 && std::isalpha(static_cast<unsigned char>(src_[j])))
    word += upper(src_[j++]);
  if (j < src_.size() && src_[j] == '.') {
    t.kind = Tok::Error;
    if (word == "T" || word == "Y") t.kind = Tok::Logical, t.logical = true;
    if (word == "F" || word == "N") t.kind = Tok::Logical, t.logical = false;
    if (word == "AND") t.kind = Tok::And;
    if (word == "OR") t.kind = Tok::Or;
    if (word == "NOT") t.kind = Tok::Not;
    if (t.kind != Tok::Error) {
      pos_ = j + 1;
      return t;
    }
  }
  // Only the period is dropped; letters after it are read as a name by the next call.
  ++pos_;
  error(pos, "unexpected '.'");
  t.kind = Tok::Error;
  return t;
}

Token Lexer::name(Pos pos) {
  Token t;
  t.pos = pos;
  t.kind = Tok::Name;
  size_t j = pos_;
  while (j < src_.size() && name_char(src_[j])) t.text += upper(src_[j++]);
  pos_ = j;
  return t;
}

// Reads a name that may hold wildcards: from "  cust*,b" it returns CUST* and leaves pos_ on the
// comma. The result is empty when no such character follows the blanks, which are skipped all the
// same.
std::string Lexer::pattern() {
  while (pos_ < src_.size() && (src_[pos_] == ' ' || src_[pos_] == '\t')) ++pos_;
  std::string out;
  while (pos_ < src_.size() && (name_char(src_[pos_]) || src_[pos_] == '*' || src_[pos_] == '?'))
    out += upper(src_[pos_++]);
  return out;
}

// Looks ahead without moving pos_; '\0' means that only blanks are left on the line. Comments are
// not skipped, so the first character of one is returned.
char Lexer::next_visible() const {
  size_t j = pos_;
  while (j < src_.size() && (src_[j] == ' ' || src_[j] == '\t')) ++j;
  if (j >= src_.size() || src_[j] == '\n' || src_[j] == '\r') return '\0';
  return src_[j];
}

// Quotes have no meaning here: && ends the text even between them. A // ends it only in a script;
// in a program it belongs to the text.
std::string Lexer::raw_rest() {
  size_t end = pos_;
  while (end < src_.size() && src_[end] != '\n' && src_[end] != '\r') {
    if (src_[end] == '&' && end + 1 < src_.size() && src_[end + 1] == '&') break;
    if (mode_ == Mode::Script && src_[end] == '/' && end + 1 < src_.size() && src_[end + 1] == '/')
      break;
    ++end;
  }
  std::string_view text = src_.substr(pos_, end - pos_);
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  std::string out;
  for (size_t j = 0; j < text.size();) {
    const char d = text[j];
    if (static_cast<uint8_t>(d) < 0x80 || cp437_) {
      out += d;
      ++j;
      continue;
    }
    const Utf8Char ch = decode_utf8(text, j);
    const auto b = ch.length == 0 ? std::nullopt : literal_byte(ch.code);
    if (!b) {
      error(here(), ch.length == 0 ? std::string("invalid UTF-8")
                                   : shown_character(ch.code) + " has no code page 437 form");
      // What was converted so far is still returned, and pos_ goes to the end below, so the rest
      // is not read again as tokens.
      break;
    }
    out += static_cast<char>(*b);
    j += ch.length;
  }
  pos_ = end;
  return out;
}

Token Lexer::punctuation(Pos pos) {
  Token t;
  t.pos = pos;
  const char c = src_[pos_];
  const char d = peek_char(1);
  size_t len = 1;
  // Also sets len, which moves pos_ at the end: ">=" gives Ge and 2, a lone '>' gives Gt and
  // leaves 1.
  auto two = [&](char second, Tok k2, Tok k1) {
    if (d == second) {
      len = 2;
      return k2;
    }
    return k1;
  };
  switch (c) {
    case '(':
      t.kind = Tok::LParen;
      break;
    case ')':
      t.kind = Tok::RParen;
      break;
    case '[':
      t.kind = Tok::LBracket;
      break;
    case ']':
      t.kind = Tok::RBracket;
      break;
    case '{':
      t.kind = Tok::LBrace;
      break;
    case '}':
      t.kind = Tok::RBrace;
      break;
    case ',':
      t.kind = Tok::Comma;
      break;
    case '|':
      t.kind = Tok::Pipe;
      break;
    case '@':
      t.kind = Tok::At;
      break;
    case '#':
      t.kind = Tok::Ne;
      break;
    case '$':
      t.kind = Tok::Dollar;
      break;
    case '%':
      t.kind = Tok::Percent;
      break;
    case '^':
      t.kind = Tok::Power;
      break;
    case '?':
      t.kind = two('?', Tok::Question2, Tok::Question);
      break;
    case '=':
      t.kind = two('=', Tok::ExactEq, Tok::Eq);
      break;
    case '!':
      t.kind = two('=', Tok::Ne, Tok::Not);
      break;
    case '>':
      t.kind = two('=', Tok::Ge, Tok::Gt);
      break;
    case '/':
      t.kind = two('=', Tok::DivAssign, Tok::Slash);
      break;
    case '<':
      // two() knows a single second character, so '<>' is tested apart and sets its length itself.
      t.kind = d == '>' ? Tok::Ne : two('=', Tok::Le, Tok::Lt);
      if (d == '>') len = 2;
      break;
    case '*':
      t.kind = d == '*' ? Tok::Power : two('=', Tok::MulAssign, Tok::Star);
      if (d == '*') len = 2;
      break;
    case '+':
      t.kind = d == '+' ? Tok::Inc : two('=', Tok::AddAssign, Tok::Plus);
      if (d == '+') len = 2;
      break;
    case '-':
      t.kind = d == '-' ? Tok::Dec : d == '>' ? Tok::Arrow : two('=', Tok::SubAssign, Tok::Minus);
      if (d == '-' || d == '>') len = 2;
      break;
    case ':':
      if (d == '=') {
        t.kind = Tok::Assign;
        len = 2;
        break;
      }
      error(pos, "unexpected ':'");
      t.kind = Tok::Error;
      break;
    case ';':
      error(pos, "unexpected ';' (a ';' continues a line only at its end)");
      t.kind = Tok::Error;
      break;
    case '&':
      if (d == '(') {
        t.kind = Tok::MacroParen;
        len = 2;
        break;
      }
      if (name_start(d)) {
        // Past the '&', so that name() reads the name alone. This branch returns before the pos_
        // += len below, as pos_ is already behind the macro.
        ++pos_;
        t = name(pos);
        t.kind = Tok::Macro;
        // A period may end the macro's name (&cName.), unless it opens a
        // dotted operator written right after it.
        if (at(0, '.')) {
          size_t k = pos_ + 1;
          std::string word;
          while (k < src_.size() && word.size() < 4 &&
                 std::isalpha(static_cast<unsigned char>(src_[k])))
            word += upper(src_[k++]);
          // &a.AND.b keeps the period and gives a macro, And and a name; in &cDir..txt only the
          // first period is dropped.
          const bool dotted =
              k < src_.size() && src_[k] == '.' && (word == "AND" || word == "OR" || word == "NOT");
          if (!dotted) ++pos_;
        }
        return t;
      }
      error(pos, "'&' needs a name or '(' after it");
      t.kind = Tok::Error;
      break;
    default: {
      t.kind = Tok::Error;
      if (static_cast<uint8_t>(c) >= 0x80 && !cp437_) {
        const Utf8Char ch = decode_utf8(src_, pos_);
        if (ch.length == 0) {
          error(pos, "invalid UTF-8");
        } else {
          error(pos, "unexpected character " + shown_character(ch.code));
          // Steps over the whole character, as its remaining bytes would otherwise be reported
          // again as invalid UTF-8.
          len = ch.length;
        }
      } else if (static_cast<uint8_t>(c) >= 0x80) {
        error(pos, "unexpected character " +
                       shown_character(platform::cp437_to_unicode(static_cast<uint8_t>(c))));
      } else {
        error(pos, std::string("unexpected character '") + c + "'");
      }
    }
  }
  pos_ += len;
  return t;
}

}  // namespace kelter::language
