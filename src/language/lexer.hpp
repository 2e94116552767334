// Tokens of the procedure language, read one at a time from program files
// or from the lines of a call-script statement.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "language/ast.hpp"
#include "language/diagnostic.hpp"

namespace kelter::language {

enum class Tok : uint8_t {
  End,         // the end of the source
  Newline,     // the end of a statement (a line not continued with ';')
  Error,       // a lexical error, already reported
  Number,      // number, decimals
  String,      // text: code page 437 bytes
  Name,        // text: upper case, whole (the parser cuts names of program files)
  Logical,     // logical: .T. .F. .Y. .N.
  Macro,       // &name or &name. : text the name
  MacroParen,  // &(
  Directive,   // a script's ':' line: text what follows the colon
  LParen,
  RParen,
  LBracket,
  RBracket,
  LBrace,
  RBrace,
  Comma,
  Pipe,
  At,
  Arrow,      // ->
  Question,   // ?
  Question2,  // ??
  Plus,
  Minus,
  Star,
  Slash,
  Percent,
  Power,  // ** ^
  Inc,    // ++
  Dec,    // --
  Eq,     // =
  ExactEq,
  Ne,  // != <> #
  Lt,
  Le,
  Gt,
  Ge,
  Dollar,
  Not,  // ! .NOT.
  And,  // .AND.
  Or,   // .OR.
  Assign,
  AddAssign,
  SubAssign,
  MulAssign,
  DivAssign,
};

struct Token {
  Tok kind = Tok::End;
  Pos pos;
  bool logical = false;
  uint8_t decimals = 0;
  uint32_t digits = 0;  // Number: before the point, in decimal
  double number = 0;
  std::string text;
};

// Where errors go: the diagnostics of one parse, cut off after a limit so
// that a file of garbage cannot fill memory with messages.
struct Reporter {
  Diagnostics& out;
  std::string file;
  size_t errors = 0;
  static constexpr size_t kMaxErrors = 1000;
  void error(Pos pos, std::string message);
};

// Whether a word written in a program is the keyword: the whole keyword, or
// at least its first four letters (words shorter than four must be whole).
// Both in upper case.
bool keyword_matches(std::string_view word, std::string_view keyword);

enum class Mode : uint8_t {
  Program,  // "..." '...' [...] without escapes; * NOTE && // /* */ comments
  Script,   // "..." with \" \\ \xHH, '...'; // && comments; ':' directive lines
};

class Lexer {
 public:
  // cp437: the source is code page 437 (text literals take its bytes as they
  // are) rather than UTF-8.
  Lexer(std::string_view source, Mode mode, bool cp437, uint32_t first_line, Reporter& reporter);

  Token next();
  // A RELEASE ALL LIKE/EXCEPT pattern: letters, digits, _, * and ?, upper
  // case, read straight from the source after the last token.
  std::string pattern();
  // The first character after the last token that is not a blank, or '\0'
  // at the line's end.
  char next_visible() const;
  // The rest of the line after the last token, as written, for the commands
  // whose argument is no expression (SET COLOR TO W+/B, N/W; SET PRINTER TO
  // C:\LIST.TXT): up to the line's end or a comment, blanks at both ends
  // dropped.
  std::string raw_rest();
  // Gives up the rest of the source: next() returns End from now on.
  void stop() { pos_ = src_.size(); }
  // Whether a ';' continued the last line into lines that are not there yet.
  bool continued_at_end() const { return continued_at_end_; }

 private:
  bool at(size_t k, char c) const { return pos_ + k < src_.size() && src_[pos_ + k] == c; }
  char peek_char(size_t k = 0) const { return pos_ + k < src_.size() ? src_[pos_ + k] : '\0'; }
  Pos here();
  void error(Pos pos, std::string message);
  void skip_to_line_end(bool check = true);  // check: the UTF-8 of what it passes
  bool skip_blanks_and_comments();           // false: a ';' continued the line into nothing
  Token number(Pos pos);
  Token string(Pos pos, char close, bool escapes);
  Token dot_word(Pos pos);
  Token name(Pos pos);
  Token punctuation(Pos pos);
  bool bracket_is_string() const;

  std::string_view src_;
  Mode mode_;
  bool cp437_;
  Reporter& reporter_;
  size_t pos_ = 0;
  uint32_t line_;
  // The column of col_pos_, kept up to date as tokens move on along a line
  // (characters, not bytes, in UTF-8).
  size_t col_pos_ = 0;
  uint32_t col_ = 1;
  // The statement so far: how many tokens, and the last one's kind and word.
  size_t in_statement_ = 0;
  Tok prev_ = Tok::Newline;
  std::string prev_word_;
  bool continued_at_end_ = false;
};

}  // namespace kelter::language
