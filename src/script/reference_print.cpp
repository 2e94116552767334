// The reference as a terminal shows it: an entry as plain text, the overview
// of `kelter help`, the listing of `kelter functions` and the message for a
// name without an entry.
#include <algorithm>

#include "script/escape.hpp"
#include "script/reference.hpp"

namespace kelter::script {

namespace {

// A line of the page as the terminal gets it: tabs as blanks (to the next
// multiple of four, as the page's markdown takes them), every byte that
// could act on a terminal escaped.
std::string shown_line(std::string_view line) {
  std::string expanded;
  for (char c : line) {
    if (c == '\t') {
      expanded.append(4 - expanded.size() % 4, ' ');
      continue;
    }
    expanded += c;
  }
  while (!expanded.empty() && (expanded.back() == ' ' || expanded.back() == '\r'))
    expanded.pop_back();
  return escape_input(expanded);
}

// What introduces a code block of the page by its language: a call script
// is an example, the blocks after it what it prints.
std::string block_label(std::string_view lang, bool empty) {
  if (lang == "kel") return "Example:";
  if (lang == "out") return empty ? "Prints nothing." : "Prints:";
  if (lang == "err") return empty ? "Nothing on standard error." : "On standard error:";
  return "";
}

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  for (size_t start = 0; start <= text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

void pad_to(std::string& s, size_t width) {
  if (s.size() < width) s.append(width - s.size(), ' ');
}

}  // namespace

std::string reference_text(const ReferenceEntry& e) {
  const std::vector<std::string_view> lines = split_lines(e.text);
  std::vector<std::string> out;
  // The name line: the heading without its marks.
  out.push_back(
      shown_line(lines.front().starts_with("### ") ? lines.front().substr(4) : lines.front()));
  bool fence = false, comment = false;
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    if (comment) {
      comment = line.find("-->") == std::string_view::npos;
      continue;
    }
    if (line.starts_with("```")) {
      if (fence) {
        fence = false;
        continue;
      }
      fence = true;
      const std::string_view lang = line.substr(3);
      const bool empty = i + 1 < lines.size() && lines[i + 1].starts_with("```");
      // What an example prints follows it at once, without the blank line
      // that the page needs between two blocks.
      if (lang == "out" || lang == "err")
        while (!out.empty() && out.back().empty()) out.pop_back();
      const std::string label = block_label(lang, empty);
      if (!label.empty()) out.push_back(label);
      continue;
    }
    if (fence) {
      out.push_back(line.empty() ? std::string() : shown_line(std::string("    ").append(line)));
      continue;
    }
    const size_t open = line.find("<!--");
    if (open != std::string_view::npos &&
        line.substr(0, open).find_first_not_of(" \t") == std::string_view::npos) {
      comment = line.find("-->", open) == std::string_view::npos;
      continue;
    }
    std::string_view prose = line;
    // A heading inside the entry is its title alone.
    if (prose.starts_with('#')) {
      const size_t k = prose.find_first_not_of('#');
      if (k != std::string_view::npos && prose[k] == ' ') prose.remove_prefix(k + 1);
    }
    // Indented lines are code as written; prose loses its link marks.
    out.push_back(prose.starts_with("    ") ? shown_line(prose)
                                            : shown_line(reference_inline_text(prose)));
  }
  // One blank line at most between parts, none at the end.
  std::string text;
  bool gap = false;
  for (const std::string& l : out) {
    if (l.empty()) {
      gap = true;
      continue;
    }
    if (gap && !text.empty()) text += '\n';
    gap = false;
    text += l;
    text += '\n';
  }
  return text;
}

std::string reference_overview(const ReferencePage& page) {
  std::string out =
      "kelter help NAME     the entry of a library function, a built-in function, a command,\n"
      "                     a directive or a data structure, in any case: kelter help\n"
      "                     drivefree, kelter help set color, kelter help :screen\n"
      "kelter functions     every name with the first line of its entry\n"
      "                     (--kind function|builtin|command|directive|structure)\n"
      ":help NAME           the entry in a call script or in kelter tui\n";
  size_t total = 0, width = 0;
  for (const ReferenceSection& s : page.sections) {
    total += s.entries;
    width = std::max(width, s.title.size());
  }
  out += "\nThe reference has ";
  out += std::to_string(total);
  out += total == 1 ? " entry:\n" : " entries:\n";
  for (const ReferenceSection& s : page.sections) {
    std::string line = "  ";
    line += s.title;
    pad_to(line, width + 4);
    const std::string count = std::to_string(s.entries);
    line.append(count.size() < 4 ? 4 - count.size() : 0, ' ');
    line += count;
    out += shown_line(line);
    out += '\n';
  }
  return out;
}

std::string reference_listing(const ReferencePage& page, std::optional<EntryKind> kind) {
  // The summaries start in one column after the longest name, unless a
  // name is longer than a few words: it then has its summary after two blanks.
  constexpr size_t kWidest = 24;
  size_t width = 0;
  for (const ReferenceEntry& e : page.entries)
    if (!kind || e.kind == *kind)
      for (const std::string& n : e.names) width = std::max(width, std::min(n.size(), kWidest));
  std::string out;
  const std::string* section = nullptr;
  for (const ReferenceEntry& e : page.entries) {
    if (kind && e.kind != *kind) continue;
    if (section == nullptr || *section != e.section) {
      if (section != nullptr) out += '\n';
      out += shown_line(e.section);
      out += '\n';
      section = &e.section;
    }
    for (const std::string& n : e.names) {
      std::string line = "  ";
      line += n;
      pad_to(line, width + 4);
      if (line.back() != ' ') line += "  ";
      line += e.summary;
      out += shown_line(line);
      out += '\n';
    }
  }
  return out;
}

std::string no_reference_message(const ReferencePage& page, std::string_view name) {
  std::string out = "no entry for ";
  out += escape_input(name);
  const std::vector<std::string> close = close_references(page, name);
  if (close.empty()) {
    out += " (kelter functions lists every name)";
    return out;
  }
  out += "; close names: ";
  for (size_t i = 0; i < close.size(); ++i) {
    if (i) out += ", ";
    out += escape_input(close[i]);
  }
  return out;
}

}  // namespace kelter::script
