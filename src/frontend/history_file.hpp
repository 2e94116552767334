// The console's history kept between runs: a file of the lines entered, one
// a line, as typed (code page 437 bytes), the newest last.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace kelter::frontend {

// Where the history lives: $XDG_STATE_HOME/kelter/history, else
// $HOME/.local/state/kelter/history; empty when neither is set (absolute).
std::string history_path();

// Whether a line is kept in the file: not empty, no control byte (00h-1Fh,
// 7Fh: a line of the file could not hold it), at most kHistoryLineMax bytes.
constexpr size_t kHistoryLineMax = 4096;
bool history_storable(std::string_view line);

struct HistoryLoad {
  std::deque<std::string> lines;  // the newest `max` that are storable
  bool ok = true;                 // false when the file exists but cannot be read
};
// A missing file is an empty history and no error.
HistoryLoad load_history(const std::string& path, size_t max);

// Writes the lines (the storable ones) to the file, creating its folder
// (0700) as needed; false when that fails. The file is replaced whole, so
// that it never holds half a history.
bool save_history(const std::string& path, const std::deque<std::string>& lines);

}  // namespace kelter::frontend
