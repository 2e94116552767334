// Tab completion: the word before the cursor, its matches and their shared
// prefix.
#include "frontend/completion.hpp"

#include <algorithm>

namespace kelter::frontend {

namespace {

bool word_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool starts_with_nocase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (upper(s[i]) != upper(prefix[i])) return false;
  return true;
}

}  // namespace

bool is_completion_word(std::string_view w) {
  return !w.empty() && std::all_of(w.begin(), w.end(), word_char);
}

std::string_view word_before(std::string_view line, size_t cursor) {
  cursor = std::min(cursor, line.size());
  size_t from = cursor;
  while (from > 0 && word_char(line[from - 1])) --from;
  if (from > 0 && line[from - 1] == ':') {
    size_t blank = from - 1;
    while (blank > 0 && line[blank - 1] == ' ') --blank;
    if (blank == 0) --from;
  }
  return line.substr(from, cursor - from);
}

Completion complete(std::string_view line, size_t cursor,
                    const std::vector<CompletionName>& names) {
  cursor = std::min(cursor, line.size());
  Completion c{std::string(line), cursor, {}};
  const std::string_view word = word_before(line, cursor);
  if (word.empty() || word == ":") return c;
  // A directive is completed only as one, and a directive's name only there.
  const bool directive = word.front() == ':';
  std::vector<const CompletionName*> found;
  for (const CompletionName& n : names) {
    if ((n.name.starts_with(':')) != directive || !starts_with_nocase(n.name, word)) continue;
    found.push_back(&n);
  }
  std::sort(found.begin(), found.end(),
            [](const CompletionName* a, const CompletionName* b) { return a->name < b->name; });
  // A name that comes from two sources (a built-in that the reference lists
  // too, a variable that is also a procedure) is one match.
  found.erase(std::unique(found.begin(), found.end(),
                          [](const CompletionName* a, const CompletionName* b) {
                            return a->name == b->name;
                          }),
              found.end());
  for (const CompletionName* n : found) c.matches.push_back(n->name);
  if (found.empty()) return c;
  std::string insert;
  if (found.size() == 1) {
    insert = found.front()->name + found.front()->suffix;
  } else {
    // The shared prefix, compared in any case, spelled as the first name.
    size_t len = found.front()->name.size();
    for (const CompletionName* n : found) {
      size_t i = 0;
      while (i < len && i < n->name.size() && upper(n->name[i]) == upper(found.front()->name[i]))
        ++i;
      len = i;
    }
    if (len <= word.size()) return c;  // nothing to add: the word stays as typed
    insert = found.front()->name.substr(0, len);
  }
  const size_t from = cursor - word.size();
  c.line = std::string(line.substr(0, from)) + insert + std::string(line.substr(cursor));
  c.cursor = from + insert.size();
  return c;
}

}  // namespace kelter::frontend
