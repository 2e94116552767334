// The reference (docs/functions.md, built into the command): an entry for
// every exported function, built-in, command, directive and data structure,
// found by name for `kelter help`, `:help` and the console's completion.
#pragma once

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

}  // namespace kelter::script
