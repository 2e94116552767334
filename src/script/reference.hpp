// The reference (docs/functions.md, built into the command): an entry for
// every exported function, built-in, command, directive and data structure,
// found by name for `kelter help`, `:help` and the console's completion.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelter::script {

enum class EntryKind {
  Function,   // a function the library exports (## Library functions ...)
  Builtin,    // a built-in function of the language (## Built-in functions ...)
  Command,    // a command or statement of the language (## Commands)
  Directive,  // a directive of call scripts, `:name` (## Directives)
  Structure,  // a data structure the library's functions take (## Data structures)
};

struct ReferenceEntry {
  std::vector<std::string> names;  // as the heading gives them: "CAPS", ":screen", "SET COLOR"
  EntryKind kind = EntryKind::Function;
  std::string section;    // the ## heading it stands under
  std::string summary;    // its first line: what it does
  std::string_view text;  // the entry as written, heading included
};

// The entries in the order of the page.
std::span<const ReferenceEntry> reference_entries();
// The entry of a name: any case, blanks between words as they come; nullptr
// when no entry has it.
const ReferenceEntry* find_reference(std::string_view name);
// An entry made readable in a terminal: plain text, examples indented.
std::string reference_text(const ReferenceEntry& e);

// --- The page itself ---------------------------------------------------------

// A ## section that holds entries, with the kind its title gives.
struct ReferenceSection {
  std::string title;
  EntryKind kind = EntryKind::Function;
  size_t entries = 0;
};

// A page read into its sections and entries. The entries' texts are views
// into the page's text, which must outlive it. What does not fit the page's
// shape (an entry under no section of a known kind, one without a summary
// line, a code block left open) is listed in problems as "line N: ...";
// the rest of the page is read all the same.
struct ReferencePage {
  std::vector<ReferenceSection> sections;
  std::vector<ReferenceEntry> entries;
  std::vector<std::string> problems;
};
ReferencePage parse_reference(std::string_view page);

// One line of the page's prose made plain: links reduced to their text,
// the marks of bold text dropped; code spans (`...`) are kept as written.
std::string reference_inline_text(std::string_view line);

// The page built into the command (its text, and read once).
std::string_view reference_source();
const ReferencePage& reference_page();

// The lookup of find_reference on any page.
const ReferenceEntry* find_reference(const ReferencePage& page, std::string_view name);
// Up to max names of the page close to a name that has no entry: names that
// begin with it or that it begins with, then names a few typing errors away.
std::vector<std::string> close_references(const ReferencePage& page, std::string_view name,
                                          size_t max = 5);

// The kinds by name, for `kelter functions --kind KIND`: function, builtin,
// command, directive, structure (any case, with or without a plural s).
std::optional<EntryKind> entry_kind_named(std::string_view word);
std::string_view entry_kind_name(EntryKind kind);

// What `kelter help` and `:help` print without a name: how to look one up,
// and the sections with the number of entries in each.
std::string reference_overview(const ReferencePage& page);
// What `kelter functions` prints: every name with its summary, one a line,
// under the titles of the sections in the order of the page; only the
// entries of one kind when given.
std::string reference_listing(const ReferencePage& page, std::optional<EntryKind> kind = {});
// The message for a name without an entry: "no entry for NAME" and the
// close names, or where to find every name.
std::string no_reference_message(const ReferencePage& page, std::string_view name);

}  // namespace kelter::script
