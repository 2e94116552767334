// Tab completion of the console's input line: the word before the cursor
// against the names the console knows (functions, built-ins, procedures,
// variables, command words, directives).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kelter::frontend {

struct CompletionName {
  std::string name;    // as it is written: DRIVEFREE, :screen, IF
  std::string suffix;  // added after a unique match: "(" for a function, " " for a command
};

struct Completion {
  std::string line;  // the line with the word completed as far as it goes
  size_t cursor = 0;
  // The names the word matches, sorted, without repeats (for the list a
  // second Tab shows); empty when none does.
  std::vector<std::string> matches;
};

// Whether a text is a word completion takes: letters, digits and '_' only,
// at least one.
bool is_completion_word(std::string_view w);

// The word before the cursor: letters, digits and '_', with the ':' of a
// directive when it opens the line (blanks before it allowed).
std::string_view word_before(std::string_view line, size_t cursor);

// Completes the word before the cursor, any case, against the names: one
// match puts the name and its suffix in place of the word; several put the
// prefix they all share (never shorter than the word). An empty word
// completes nothing.
Completion complete(std::string_view line, size_t cursor, const std::vector<CompletionName>& names);

}  // namespace kelter::frontend
