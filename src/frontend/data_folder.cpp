// The data folder: found, made with its parents, and locked.
#include "frontend/data_folder.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace kelter::frontend {

std::optional<std::string> default_data_folder(std::string& why) {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is invalid and to be ignored.
  if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/kelter";
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') {
    why = "neither XDG_DATA_HOME nor HOME names an absolute folder (give --data DIR)";
    return std::nullopt;
  }
  return std::string(home) + "/.local/share/kelter";
}

bool make_folders(const std::string& path, std::string& why) {
  if (path.empty()) {
    why = "the folder's name is empty";
    return false;
  }
  // Each prefix ending before a '/' in turn, then the whole path.
  for (size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    const std::string prefix = path.substr(0, end);
    if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
      why = prefix + ": " + std::strerror(errno);
      return false;
    }
    if (end == std::string::npos) break;
  }
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    why = "not a folder";
    return false;
  }
  return true;
}

DataLock::~DataLock() {
  if (fd_ >= 0) close(fd_);  // and with it the lock
}

bool DataLock::acquire(const std::string& folder, std::string& why) {
  const std::string path = folder + "/kelter.lock";
  // A folder the user may only read is locked through a lock file that is
  // there already; the writes to its data fail on their own and are told.
  fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd_ < 0 && (errno == EACCES || errno == EROFS))
    fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd_ < 0) {
    why = path + ": " + std::strerror(errno);
    return false;
  }
  int r = 0;
  while ((r = flock(fd_, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  if (r == 0) {
    held_ = true;
    return true;
  }
  if (errno == EWOULDBLOCK) return true;  // another instance has the data
  why = path + ": cannot be locked: " + std::strerror(errno);
  return false;
}

}  // namespace kelter::frontend
