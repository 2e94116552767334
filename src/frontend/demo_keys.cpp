// The keys of `kelter shot --demo`, read from its blank-separated words.
#include "frontend/demo_keys.hpp"

#include <charconv>

#include "language/source.hpp"
#include "platform/cp437.hpp"
#include "script/escape.hpp"

namespace kelter::frontend {

namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The next word from pos on: a run of non-blanks, or a quoted text up to
// its closing quote (which must end the word). Empty at the end of text;
// closed false for a quote that is never closed.
struct Word {
  std::string_view text;
  bool quoted = false;
  bool closed = true;
};
Word next_word(std::string_view text, size_t& pos) {
  while (pos < text.size() && is_blank(text[pos])) ++pos;
  const size_t start = pos;
  Word w;
  // A lone quote is the character '"'.
  if (pos + 1 < text.size() && text[pos] == '"' && !is_blank(text[pos + 1])) {
    w.quoted = true;
    // A quote inside a word ("a"b") is no closing one: the text goes on to
    // a quote that a blank or the end follows.
    size_t q = pos + 1;
    for (;;) {
      q = text.find('"', q);
      if (q == std::string_view::npos || q + 1 == text.size() || is_blank(text[q + 1])) break;
      ++q;
    }
    if (q == std::string_view::npos) {
      w.closed = false;
      pos = text.size();
    } else {
      pos = q + 1;
    }
    w.text = text.substr(start, pos - start);
    return w;
  }
  while (pos < text.size() && !is_blank(text[pos])) ++pos;
  w.text = text.substr(start, pos - start);
  return w;
}

// The keys of UTF-8 characters in code page 437; a reason when one is not
// UTF-8, a control character or not in the code page.
std::string characters(std::string_view s, std::vector<host::PcKey>& keys) {
  for (size_t i = 0; i < s.size();) {
    const language::Utf8Char c = language::decode_utf8(s, i);
    if (c.length == 0) return "not UTF-8";
    if (c.code < 0x20 || c.code == 0x7F) return "a control character: give the key's name";
    const auto b = platform::unicode_to_cp437(c.code);
    if (!b) return "a character that code page 437 does not have";
    keys.push_back(host::char_key(*b));
    i += c.length;
  }
  return "";
}

// The key of "#N"; a reason when N is no whole number of the range or no
// key gives it.
std::string key_code(std::string_view digits, std::vector<host::PcKey>& keys) {
  int code = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), code);
  if (ec != std::errc() || end != digits.data() + digits.size() || code < -47 || code > 511)
    return "a key code is # and an INKEY code, -47 to 511";
  const auto k = host::pc_key_for_host_code(code);
  if (!k) return "no key gives this INKEY code";
  keys.push_back(*k);
  return "";
}

// One character: one code point of UTF-8 (or a byte that is none).
bool one_character(std::string_view w) {
  const language::Utf8Char c = language::decode_utf8(w, 0);
  return c.length == w.size() || (c.length == 0 && w.size() == 1);
}

}  // namespace

std::optional<std::vector<host::PcKey>> parse_demo_keys(std::string_view text, std::string& error) {
  std::vector<host::PcKey> keys;
  size_t pos = 0;
  for (int n = 1;; ++n) {
    const Word w = next_word(text, pos);
    if (w.text.empty()) break;
    std::string why;
    if (w.quoted && !w.closed) {
      why = "a text without its closing quote";
    } else if (w.quoted && w.text.size() >= 2) {
      why = characters(w.text.substr(1, w.text.size() - 2), keys);
    } else if (one_character(w.text)) {
      why = characters(w.text, keys);
    } else if (w.text[0] == '#') {
      why = key_code(w.text.substr(1), keys);
    } else if (const auto k = host::pc_key_by_name(w.text)) {
      keys.push_back(*k);
    } else {
      why = "unknown key name";
    }
    if (!why.empty()) {
      error = std::string("--demo key ") + std::to_string(n);
      error.append(" \"").append(script::escape_input(w.text)).append("\": ").append(why);
      return std::nullopt;
    }
  }
  return keys;
}

}  // namespace kelter::frontend
