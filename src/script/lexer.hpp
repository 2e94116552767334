// Tokens of the call-script language.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kelter::script {

// A script error: syntax, unknown names, bad directive arguments.
struct ScriptError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

enum class Tok : uint8_t {
  Number,
  String,
  Ident,
  True,
  False,
  Nil,
  LParen,
  RParen,
  LBrace,
  RBrace,
  LBracket,
  RBracket,
  Comma,
  Plus,
  Minus,
  At,
  Assign,
  End
};

// One token in 16 bytes, so that a long line of small tokens takes memory in
// proportion to it: a name's or string's bytes lie in Tokens::text.
struct Token {
  Tok kind = Tok::End;
  uint32_t length = 0;  // String, Ident: bytes in Tokens::text
  union {
    double number = 0;  // Number
    uint32_t offset;    // String, Ident: where the bytes start in Tokens::text
  };
};

static_assert(sizeof(Token) == 16);

struct Tokens {
  std::vector<Token> list;  // ends with Tok::End
  std::string text;         // names upper-cased, strings with escapes resolved
  std::string_view text_of(const Token& t) const {
    return std::string_view(text).substr(t.offset, t.length);
  }
};

// Splits one statement line into tokens; a // comment ends it. A number
// literal beyond the range of a double is a ScriptError.
Tokens tokenize(std::string_view line);

}  // namespace kelter::script
