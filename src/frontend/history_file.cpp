// The console's history file: where it is, reading it and writing it.
#include "frontend/history_file.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace kelter::frontend {

namespace {

// A history file larger than this is not read: a history holds at most a
// thousand lines of 4 KiB.
constexpr std::streamoff kFileMax = 16 * 1024 * 1024;

// Makes the folders of a path that are missing, each 0700 (the history is
// the user's own); true when the folder is there.
bool make_folders(const std::string& dir) {
  if (dir.empty()) return true;
  struct stat st {};
  if (::stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  const size_t slash = dir.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && !make_folders(dir.substr(0, slash))) return false;
  return ::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

}  // namespace

std::string history_path() {
  // Only absolute paths count, as the XDG rules say of their variables.
  if (const char* x = std::getenv("XDG_STATE_HOME"); x != nullptr && x[0] == '/')
    return std::string(x) + "/kelter/history";
  if (const char* h = std::getenv("HOME"); h != nullptr && h[0] == '/')
    return std::string(h) + "/.local/state/kelter/history";
  return {};
}

bool history_storable(std::string_view line) {
  if (line.empty() || line.size() > kHistoryLineMax) return false;
  for (const char c : line) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) return false;
  }
  return true;
}

HistoryLoad load_history(const std::string& path, size_t max) {
  HistoryLoad r;
  if (path.empty()) return r;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    r.ok = errno == ENOENT;
    return r;
  }
  std::ifstream in(path, std::ios::binary);
  if (!S_ISREG(st.st_mode) || st.st_size > kFileMax || !in) {
    r.ok = false;
    return r;
  }
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!history_storable(line)) continue;
    r.lines.push_back(std::move(line));
    if (r.lines.size() > max) r.lines.pop_front();
  }
  if (in.bad()) r.ok = false;
  return r;
}

bool save_history(const std::string& path, const std::deque<std::string>& lines) {
  if (path.empty()) return false;
  const size_t slash = path.find_last_of('/');
  if (slash != std::string::npos && !make_folders(path.substr(0, slash))) return false;
  // A name of this process's own: two consoles saving at once each write
  // their own file, and the later rename wins whole.
  const std::string temp = path + "." + std::to_string(::getpid()) + ".new";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    for (const std::string& l : lines)
      if (history_storable(l)) out << l << '\n';
    out.flush();
    if (!out) {
      std::remove(temp.c_str());
      return false;
    }
  }
  ::chmod(temp.c_str(), 0600);
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace kelter::frontend
