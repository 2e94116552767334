// Program files the command carries in itself: the wine-cellar application
// that `kelter demo` runs, built in from apps/cellar.
#pragma once

#include <span>
#include <string_view>

namespace kelter::frontend {

struct EmbeddedProgram {
  std::string_view name;  // the file's name, as messages give it
  std::string_view text;  // its bytes, UTF-8
};

// The application's files, the one whose first procedure runs first.
std::span<const EmbeddedProgram> cellar_programs();

}  // namespace kelter::frontend
