// Tokens of the call-script language.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace kelter::script {

// A script error: syntax, unknown names, bad directive arguments.
struct ScriptError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

enum class Tok {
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

struct Token {
  Tok kind = Tok::End;
  std::string text;  // identifier (upper-cased for names), or the string's bytes
  double number = 0;
};

// Splits one statement line into tokens; a // comment ends it.
std::vector<Token> tokenize(const std::string& line);

}  // namespace kelter::script
