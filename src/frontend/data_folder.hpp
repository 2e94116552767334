// The user's data folder of `kelter demo`: where it is (--data, or the XDG
// data folder), made when it is missing, and held with a lock file for the
// run so that a second instance knows to leave the data alone.
#pragma once

#include <optional>
#include <string>

namespace kelter::frontend {

// $XDG_DATA_HOME/kelter, or ~/.local/share/kelter when XDG_DATA_HOME is unset,
// empty or not absolute; nullopt (why says so) when neither can be found.
std::optional<std::string> default_data_folder(std::string& why);

// Makes a folder and its missing parents, each with mode 0700; false with
// the reason when one cannot be made or is no folder.
bool make_folders(const std::string& path, std::string& why);

// An exclusive lock on DIR/kelter.lock held while the object lives. The lock
// belongs to the open file, so a process that ends in any way leaves none.
class DataLock {
 public:
  DataLock() = default;
  DataLock(const DataLock&) = delete;
  DataLock& operator=(const DataLock&) = delete;
  ~DataLock();
  // Opens (makes) the lock file and takes the lock: false with the reason
  // when the file cannot be opened; true with held() false when another
  // process holds the lock.
  bool acquire(const std::string& folder, std::string& why);
  bool held() const { return held_; }

 private:
  int fd_ = -1;
  bool held_ = false;
};

}  // namespace kelter::frontend
