// The reference built into the command: the page read into its sections and
// entries, the lookup of a name, and the names close to one without an entry.
#include "script/reference.hpp"

#include <algorithm>
#include <cctype>
#include <tuple>

namespace kelter::script {

namespace {

// The kinds by the first words of a section's title.
struct KindTitle {
  std::string_view title;
  EntryKind kind;
};
constexpr KindTitle kKindTitles[] = {
    {"Library functions", EntryKind::Function}, {"Built-in functions", EntryKind::Builtin},
    {"Commands", EntryKind::Command},           {"Directives", EntryKind::Directive},
    {"Data structures", EntryKind::Structure},
};

std::optional<EntryKind> kind_of_title(std::string_view title) {
  for (const KindTitle& k : kKindTitles) {
    if (!title.starts_with(k.title)) continue;
    const std::string_view rest = title.substr(k.title.size());
    if (rest.empty() || rest[0] == ':' || rest[0] == ' ') return k.kind;
  }
  return std::nullopt;
}

bool blank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (blank(s.front()) || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (blank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

bool is_comment_line(std::string_view line) {
  line = trim(line);
  return line.starts_with("<!--") && line.ends_with("-->");
}

std::string line_problem(size_t line, std::string_view what) {
  std::string out = "line ";
  out += std::to_string(line);
  out += ": ";
  out.append(what);
  return out;
}

// A name as the lookup compares it: ASCII upper case, blanks collapsed to
// one and none at the ends, and a blank after a leading @ (`@SAY` is `@ SAY`).
std::string lookup_key(std::string_view name) {
  name = trim(name);
  std::string out;
  bool gap = false;
  for (char c : name) {
    if (blank(c) || c == '\r' || c == '\n') {
      gap = true;
      continue;
    }
    if (gap && !out.empty()) out += ' ';
    gap = false;
    out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  if (out.size() > 1 && out[0] == '@' && out[1] != ' ') out.insert(1, 1, ' ');
  return out;
}

// The key without what marks a directive (:) or an @ command, for the close
// names: `:screen` is close to SCREN as SCREEN is.
std::string_view bare_key(std::string_view key) {
  if (key.starts_with(':')) key.remove_prefix(1);
  if (key.starts_with("@ ")) key.remove_prefix(2);
  return key;
}

// The edit distance of two words (insertions, deletions, replacements and
// swaps of neighbours, one each), given up past limit.
size_t edit_distance(std::string_view a, std::string_view b, size_t limit) {
  const size_t n = a.size(), m = b.size();
  if ((n > m ? n - m : m - n) > limit) return limit + 1;
  std::vector<size_t> before(m + 1), prev(m + 1), cur(m + 1);
  for (size_t j = 0; j <= m; ++j) prev[j] = j;
  for (size_t i = 1; i <= n; ++i) {
    cur[0] = i;
    size_t row_min = cur[0];
    for (size_t j = 1; j <= m; ++j) {
      const size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + cost});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        cur[j] = std::min(cur[j], before[j - 2] + 1);
      row_min = std::min(row_min, cur[j]);
    }
    if (row_min > limit) return limit + 1;
    before.swap(prev);
    prev.swap(cur);
  }
  return prev[m];
}

// The entry with a name of this key (and of this kind, when given); the
// whole heading of an entry with several names is a name of it too
// ("?, ??").
const ReferenceEntry* find_exact(const ReferencePage& page, std::string_view key,
                                 std::optional<EntryKind> kind) {
  for (const ReferenceEntry& e : page.entries) {
    if (kind && e.kind != *kind) continue;
    std::string heading;
    for (const std::string& n : e.names) {
      if (lookup_key(n) == key) return &e;
      if (!heading.empty()) heading += ", ";
      heading += lookup_key(n);
    }
    if (e.names.size() > 1 && heading == key) return &e;
  }
  return nullptr;
}

// The summary must be one line of prose: a code block, an indented line or
// a list is no summary.
bool is_prose(std::string_view line) {
  return !line.empty() && !blank(line[0]) && !line.starts_with("```") && !line.starts_with("- ") &&
         !line.starts_with("|") && !line.starts_with("<!--");
}

// Reads one entry's lines (its heading first) into e: the summary, and the
// text without the blank and comment lines that end it.
void finish_entry(ReferenceEntry& e, const std::vector<std::string_view>& lines, size_t first_line,
                  std::vector<std::string>& problems) {
  size_t last = lines.size();
  while (last > 1 && (trim(lines[last - 1]).empty() || is_comment_line(lines[last - 1]))) --last;
  const char* begin = lines.front().data();
  const std::string_view tail = lines[last - 1];
  e.text = std::string_view(begin, static_cast<size_t>(tail.data() + tail.size() - begin));

  size_t at = 1;
  while (at < last && trim(lines[at]).empty()) ++at;
  const std::string heading(lines.front().substr(4));
  if (at >= last || !is_prose(lines[at]) || lines[at].starts_with('`')) {
    problems.push_back(line_problem(first_line, heading + ": no summary line after the heading"));
    return;
  }
  e.summary = reference_inline_text(trim(lines[at]));
  if (at + 1 < last && !trim(lines[at + 1]).empty())
    problems.push_back(line_problem(first_line + at, heading + ": the summary is not one line"));
  else if (!e.summary.ends_with('.'))
    problems.push_back(
        line_problem(first_line + at, heading + ": the summary ends without a period"));
}

std::vector<std::string> heading_names(std::string_view heading) {
  std::vector<std::string> names;
  size_t start = 0;
  while (true) {
    const size_t comma = heading.find(", ", start);
    names.emplace_back(trim(heading.substr(start, comma - start)));
    if (comma == std::string_view::npos) break;
    start = comma + 2;
  }
  return names;
}

}  // namespace

std::string reference_inline_text(std::string_view line) {
  std::string out;
  for (size_t i = 0; i < line.size();) {
    const char c = line[i];
    if (c == '`') {
      // A code span as written, up to the same run of backticks.
      size_t run = line.find_first_not_of('`', i);
      if (run == std::string_view::npos) run = line.size();
      const std::string_view ticks = line.substr(i, run - i);
      const size_t close = line.find(ticks, run);
      const size_t end = close == std::string_view::npos ? line.size() : close + ticks.size();
      out.append(line.substr(i, end - i));
      i = end;
    } else if (c == '[') {
      // [text](target) is its text; a bracket that opens no link stays.
      const size_t mid = line.find("](", i);
      const size_t close = mid == std::string_view::npos ? mid : line.find(')', mid);
      const size_t nested = line.find('[', i + 1);
      if (close == std::string_view::npos || (nested != std::string_view::npos && nested < mid) ||
          line.substr(i, mid - i).find('`') != std::string_view::npos) {
        out += c;
        ++i;
        continue;
      }
      out.append(line.substr(i + 1, mid - i - 1));
      i = close + 1;
    } else if (line.substr(i, 2) == "**") {
      i += 2;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

ReferencePage parse_reference(std::string_view page) {
  ReferencePage out;
  std::optional<EntryKind> section_kind;
  std::string section_title;
  std::vector<std::string_view> entry_lines;
  size_t entry_line = 0;
  bool in_entry = false, fence = false;
  size_t fence_line = 0;

  const auto close_entry = [&] {
    if (in_entry) finish_entry(out.entries.back(), entry_lines, entry_line, out.problems);
    in_entry = false;
    entry_lines.clear();
  };

  size_t number = 0;
  for (size_t start = 0; start < page.size();) {
    size_t end = page.find('\n', start);
    if (end == std::string_view::npos) end = page.size();
    std::string_view line = page.substr(start, end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    start = end + 1;
    ++number;

    if (line.starts_with("```")) {
      fence = !fence;
      fence_line = number;
    }
    if (!fence && line.starts_with("## ")) {
      close_entry();
      section_title = std::string(trim(line.substr(3)));
      section_kind = kind_of_title(section_title);
      if (section_kind) out.sections.push_back({section_title, *section_kind, 0});
      continue;
    }
    if (!fence && line.starts_with("### ")) {
      close_entry();
      if (!section_kind) {
        out.problems.push_back(line_problem(
            number, std::string(line.substr(4)) + ": an entry under no section of entries"));
        continue;
      }
      ReferenceEntry e;
      e.names = heading_names(line.substr(4));
      e.kind = *section_kind;
      e.section = section_title;
      for (size_t i = 0; i < e.names.size(); ++i) {
        const std::string& name = e.names[i];
        if (name.empty()) {
          out.problems.push_back(line_problem(number, "an empty name in the heading"));
          continue;
        }
        const std::string key = lookup_key(name);
        const auto same = [&](const std::string& n) { return lookup_key(n) == key; };
        const bool twice =
            find_exact(out, key, std::nullopt) != nullptr ||
            std::any_of(e.names.begin(), e.names.begin() + static_cast<std::ptrdiff_t>(i), same);
        if (twice)
          out.problems.push_back(line_problem(number, name + ": a second entry of this name"));
      }
      out.entries.push_back(std::move(e));
      ++out.sections.back().entries;
      in_entry = true;
      entry_line = number;
    }
    if (in_entry) entry_lines.push_back(line);
  }
  close_entry();
  if (fence) out.problems.push_back(line_problem(fence_line, "a code block that is not closed"));
  return out;
}

const ReferencePage& reference_page() {
  static const ReferencePage page = parse_reference(reference_source());
  return page;
}

std::span<const ReferenceEntry> reference_entries() {
  return reference_page().entries;
}

const ReferenceEntry* find_reference(std::string_view name) {
  return find_reference(reference_page(), name);
}

const ReferenceEntry* find_reference(const ReferencePage& page, std::string_view name) {
  std::string key = lookup_key(name);
  // DRIVEFREE() is asked as DRIVEFREE.
  if (key.size() > 2 && key.ends_with("()")) key.resize(key.size() - 2);
  if (key.empty()) return nullptr;
  if (const ReferenceEntry* e = find_exact(page, key, std::nullopt)) return e;
  // A name no entry has as it is asked: a directive without its colon
  // (screen for :screen), an @ command without its @ (SAY for @ SAY).
  if (!key.starts_with(':'))
    if (const ReferenceEntry* e =
            find_exact(page, std::string(":").append(key), EntryKind::Directive))
      return e;
  if (!key.starts_with('@'))
    if (const ReferenceEntry* e =
            find_exact(page, std::string("@ ").append(key), EntryKind::Command))
      return e;
  return nullptr;
}

std::vector<std::string> close_references(const ReferencePage& page, std::string_view name,
                                          size_t max) {
  const std::string key = lookup_key(name);
  const std::string_view asked = bare_key(key);
  // What marks the name asked (: or @), if anything: a name with another
  // mark is one typing error further off, and no prefix of it.
  const std::string_view mark = std::string_view(key).substr(0, key.size() - asked.size());
  // Longer words are not compared letter by letter: no name is that long,
  // and the cost stays small whatever is asked.
  constexpr size_t kLongest = 64;
  if (asked.empty() || asked.size() > kLongest) return {};
  // Typing errors allowed: one in a short word, two in a longer, three in a long one.
  const size_t limit = asked.size() <= 3 ? 1 : asked.size() <= 7 ? 2 : 3;
  // (rank, order on the page, name): a name that begins with what is asked
  // (or that it begins with) ranks 0, others by their distance.
  std::vector<std::tuple<size_t, size_t, std::string>> found;
  size_t order = 0;
  for (const ReferenceEntry& e : page.entries) {
    for (const std::string& n : e.names) {
      ++order;
      const std::string k = lookup_key(n);
      const std::string_view bare = bare_key(k);
      if (bare.empty()) continue;
      const bool other_mark = !mark.empty() && !k.starts_with(mark);
      if (!other_mark && ((asked.size() >= 2 && bare.starts_with(asked)) ||
                          (bare.size() >= 3 && asked.starts_with(bare)))) {
        found.emplace_back(0, order, n);
        continue;
      }
      const size_t d = edit_distance(asked, bare, limit) + (other_mark ? 1 : 0);
      if (d <= limit) found.emplace_back(d, order, n);
    }
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> out;
  for (const auto& f : found) {
    if (out.size() >= max) break;
    out.push_back(std::get<2>(f));
  }
  return out;
}

std::optional<EntryKind> entry_kind_named(std::string_view word) {
  std::string w = lookup_key(word);
  if (w.size() > 1 && w.ends_with('S')) w.pop_back();
  if (w == "FUNCTION") return EntryKind::Function;
  if (w == "BUILTIN" || w == "BUILT-IN") return EntryKind::Builtin;
  if (w == "COMMAND") return EntryKind::Command;
  if (w == "DIRECTIVE") return EntryKind::Directive;
  if (w == "STRUCTURE") return EntryKind::Structure;
  return std::nullopt;
}

std::string_view entry_kind_name(EntryKind kind) {
  switch (kind) {
    case EntryKind::Function:
      return "function";
    case EntryKind::Builtin:
      return "builtin";
    case EntryKind::Command:
      return "command";
    case EntryKind::Directive:
      return "directive";
    case EntryKind::Structure:
      return "structure";
  }
  return "function";
}

}  // namespace kelter::script
