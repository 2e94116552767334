// A drive mounted on a host folder. Every path is walked from the folder's
// own descriptor one name at a time (openat with O_NOFOLLOW), so no name,
// link or '..' reaches outside it. A host name shows under DOS only when it
// has an 8.3 form; of host names equal but for case only the first in byte
// order shows; symbolic links, devices and sockets never show.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "platform/dos_fs.hpp"

namespace kelter::platform {

namespace {

struct Fd {
  int fd = -1;
  Fd() = default;
  explicit Fd(int f) : fd(f) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  Fd(Fd&& o) noexcept : fd(o.fd) { o.fd = -1; }
  Fd& operator=(Fd&& o) noexcept {
    std::swap(fd, o.fd);
    return *this;
  }
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

uint16_t error_of(int e) {
  switch (e) {
    case ENOENT:
    case ENOTDIR:
      return kErrPathNotFound;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
    case EIO:
      return kErrWriteFault;
    default:
      return kErrAccessDenied;
  }
}

DosStamp stamp_of(time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  const int year = std::max(tm.tm_year + 1900, 1980) - 1980;
  DosStamp s;
  s.time = static_cast<uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
  s.date = static_cast<uint16_t>((std::min(year, 127) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
  return s;
}

time_t time_of(DosStamp s) {
  std::tm tm{};
  tm.tm_year = (s.date >> 9) + 80;
  tm.tm_mon = ((s.date >> 5) & 15) - 1;
  tm.tm_mday = s.date & 31;
  tm.tm_hour = s.time >> 11;
  tm.tm_min = (s.time >> 5) & 63;
  tm.tm_sec = (s.time & 31) * 2;
  tm.tm_isdst = -1;
  return mktime(&tm);
}

class HostFile final : public FileData {
 public:
  explicit HostFile(Fd f) : fd_(std::move(f)) {}
  int64_t read(uint32_t pos, uint8_t* dst, uint32_t n) override {
    uint32_t done = 0;
    while (done < n) {
      const ssize_t k = ::pread(fd_.fd, dst + done, n - done, off_t{pos} + done);
      if (k < 0 && errno == EINTR) continue;
      if (k < 0) return -1;
      if (k == 0) break;
      done += static_cast<uint32_t>(k);
    }
    return done;
  }
  int64_t write(uint32_t pos, const uint8_t* src, uint32_t n, uint16_t& error) override {
    uint32_t done = 0;
    while (done < n) {
      const ssize_t k = ::pwrite(fd_.fd, src + done, n - done, off_t{pos} + done);
      if (k < 0 && errno == EINTR) continue;
      if (k <= 0) {
        // What the host took is counted; a write it refused outright is an error.
        if (done > 0) break;
        error = error_of(k < 0 ? errno : ENOSPC);
        return -1;
      }
      done += static_cast<uint32_t>(k);
    }
    return done;
  }
  uint16_t truncate(uint32_t size) override {
    return ::ftruncate(fd_.fd, off_t{size}) == 0 ? 0 : error_of(errno);
  }
  uint32_t size() override {
    struct stat st {};
    if (::fstat(fd_.fd, &st) != 0) return 0;
    return static_cast<uint32_t>(std::min<off_t>(st.st_size, 0xFFFFFFFF));
  }
  DosStamp stamp() override {
    struct stat st {};
    if (::fstat(fd_.fd, &st) != 0) return {};
    return stamp_of(st.st_mtime);
  }
  void set_stamp(DosStamp s) override {
    timespec ts[2] = {{0, UTIME_OMIT}, {time_of(s), 0}};
    ::futimens(fd_.fd, ts);
  }
  uint16_t commit() override { return ::fsync(fd_.fd) == 0 ? 0 : kErrWriteFault; }

 private:
  Fd fd_;
};

struct HostEntry {
  std::string host;
  struct stat st {};
};

// The visible entries of the folder open at fd, by DOS name.
std::map<std::string, HostEntry> read_folder(int fd) {
  std::map<std::string, HostEntry> out;
  const int copy = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (copy < 0) return out;
  DIR* dir = ::fdopendir(copy);
  if (!dir) {
    ::close(copy);
    return out;
  }
  while (const dirent* e = ::readdir(dir)) {
    const std::string host = e->d_name;
    auto dos = dos_name_of_host(host);
    if (!dos) continue;
    HostEntry h{host, {}};
    if (::fstatat(fd, host.c_str(), &h.st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(h.st.st_mode) && !S_ISDIR(h.st.st_mode)) continue;
    auto it = out.find(*dos);
    if (it == out.end() || host < it->second.host) out[*dos] = h;
  }
  ::closedir(dir);
  return out;
}

std::string key_of(const DosComponents& p) {
  std::string s;
  for (size_t i = 0; i < p.size(); ++i) s += (i ? "\\" : "") + p[i];
  return s;
}

class HostFs final : public DriveFs {
 public:
  HostFs(const std::string& mount, DriveFiles& files)
      : root_(::open(mount.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)), files_(files) {}

  uint16_t list(const DosComponents& dir, std::vector<FsEntry>& out) override {
    Fd d;
    if (uint16_t e = folder(dir, dir.size(), d)) return e;
    DosComponents p = dir;
    for (const auto& [name, h] : read_folder(d.fd)) {
      p.push_back(name);
      out.push_back(entry_of(p, h));
      p.pop_back();
    }
    return 0;
  }
  uint16_t stat(const DosComponents& path, FsEntry& out) override {
    Fd d;
    HostEntry h;
    if (uint16_t e = find(path, d, h)) return e;
    out = entry_of(path, h);
    return 0;
  }
  uint16_t make_dir(const DosComponents& path, DosStamp) override {
    Fd d;
    if (uint16_t e = folder(path, path.size() - 1, d)) return e;
    if (read_folder(d.fd).count(path.back())) return kErrAccessDenied;
    return ::mkdirat(d.fd, path.back().c_str(), 0777) == 0 ? 0 : kErrAccessDenied;
  }
  uint16_t remove_dir(const DosComponents& path) override {
    Fd d;
    HostEntry h;
    if (find(path, d, h) || !S_ISDIR(h.st.st_mode)) return kErrPathNotFound;
    if (::unlinkat(d.fd, h.host.c_str(), AT_REMOVEDIR) != 0) return kErrAccessDenied;
    files_.host_attributes.erase(key_of(path));
    return 0;
  }
  uint16_t remove_file(const DosComponents& path) override {
    Fd d;
    HostEntry h;
    if (uint16_t e = find(path, d, h)) return e;
    if (S_ISDIR(h.st.st_mode) || !(h.st.st_mode & S_IWUSR)) return kErrAccessDenied;
    if (::unlinkat(d.fd, h.host.c_str(), 0) != 0) return kErrAccessDenied;
    files_.host_attributes.erase(key_of(path));
    return 0;
  }
  uint16_t rename(const DosComponents& from, const DosComponents& to) override {
    Fd d;
    HostEntry h;
    if (uint16_t e = find(from, d, h)) return e;
    Fd t;
    if (uint16_t e = folder(to, to.size() - 1, t)) return e;
    if (read_folder(t.fd).count(to.back())) return kErrAccessDenied;
    if (S_ISDIR(h.st.st_mode) && !same_folder(d.fd, t.fd)) return kErrAccessDenied;
    // Never over a host entry DOS does not see (a link, a long name).
    if (::renameat2(d.fd, h.host.c_str(), t.fd, to.back().c_str(), RENAME_NOREPLACE) != 0)
      return kErrAccessDenied;
    auto it = files_.host_attributes.find(key_of(from));
    if (it != files_.host_attributes.end()) {
      const uint8_t a = it->second;
      files_.host_attributes.erase(it);
      files_.host_attributes[key_of(to)] = a;
    }
    return 0;
  }
  uint16_t set_attributes(const DosComponents& path, uint8_t attributes) override {
    Fd d;
    HostEntry h;
    if (uint16_t e = find(path, d, h)) return e;
    const bool ro = attributes & kAttrReadOnly;
    if (ro != !(h.st.st_mode & S_IWUSR)) {
      Fd f(::openat(d.fd, h.host.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
      const mode_t mode = ro ? (h.st.st_mode & ~mode_t{0222}) : (h.st.st_mode | S_IWUSR);
      if (f.fd < 0 || ::fchmod(f.fd, mode & 07777) != 0) return kErrAccessDenied;
    }
    files_.host_attributes[key_of(path)] =
        static_cast<uint8_t>(attributes & (kAttrHidden | kAttrSystem | kAttrArchive));
    return 0;
  }
  uint16_t open(const DosComponents& path, bool write, bool create, uint8_t attributes, DosStamp,
                std::shared_ptr<FileData>& out) override {
    Fd d;
    if (uint16_t e = folder(path, path.size() - 1, d)) return e;
    const auto entries = read_folder(d.fd);
    const auto it = entries.find(path.back());
    int fd = -1;
    if (it == entries.end()) {
      if (!create) return kErrFileNotFound;
      // A new name is written in upper case; O_EXCL keeps an entry DOS does
      // not see (a link of that name) from being opened in its place.
      const mode_t mode = (attributes & kAttrReadOnly) ? 0444 : 0666;
      fd = ::openat(d.fd, path.back().c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    mode);
    } else {
      if (S_ISDIR(it->second.st.st_mode)) return kErrAccessDenied;
      if ((write || create) && !(it->second.st.st_mode & S_IWUSR)) return kErrAccessDenied;
      const int flags = (write || create ? O_RDWR : O_RDONLY) | (create ? O_TRUNC : 0);
      fd = ::openat(d.fd, it->second.host.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    }
    if (fd < 0) return errno == EMFILE || errno == ENFILE ? kErrTooManyFiles : kErrAccessDenied;
    // The entry may have changed since it was listed: only a plain file is
    // taken (O_NONBLOCK above keeps a pipe put in its place from hanging).
    Fd opened(fd);
    struct stat st {};
    if (::fstat(opened.fd, &st) != 0 || !S_ISREG(st.st_mode)) return kErrAccessDenied;
    if (create)
      files_.host_attributes[key_of(path)] =
          static_cast<uint8_t>(attributes & (kAttrHidden | kAttrSystem | kAttrArchive));
    out = std::make_shared<HostFile>(std::move(opened));
    return 0;
  }
  uint64_t used(uint32_t cluster) override {
    if (root_.fd < 0) return 0;
    return used_by(root_.fd, cluster, 0);
  }

 private:
  static uint64_t used_by(int fd, uint32_t cluster, int depth) {
    uint64_t total = 0;
    for (const auto& [name, h] : read_folder(fd)) {
      if (S_ISDIR(h.st.st_mode)) {
        Fd sub(::openat(fd, h.host.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        total += cluster;
        if (sub.fd >= 0 && depth < 32) total += used_by(sub.fd, cluster, depth + 1);
      } else {
        total += (static_cast<uint64_t>(h.st.st_size) + cluster - 1) / cluster * cluster;
      }
    }
    return total;
  }
  static bool same_folder(int a, int b) {
    struct stat sa {
    }, sb{};
    return ::fstat(a, &sa) == 0 && ::fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
  }
  FsEntry entry_of(const DosComponents& path, const HostEntry& h) {
    FsEntry e;
    e.name = path.back();
    e.dir = S_ISDIR(h.st.st_mode);
    uint8_t a = e.dir ? kAttrDirectory : kAttrArchive;
    auto it = files_.host_attributes.find(key_of(path));
    if (it != files_.host_attributes.end())
      a = static_cast<uint8_t>((a & kAttrDirectory) | it->second);
    if (!(h.st.st_mode & S_IWUSR)) a |= kAttrReadOnly;
    e.attributes = a;
    e.size = e.dir ? 0 : static_cast<uint32_t>(std::min<off_t>(h.st.st_size, 0xFFFFFFFF));
    e.stamp = stamp_of(h.st.st_mtime);
    return e;
  }
  // Opens the folder of the first n names of path.
  uint16_t folder(const DosComponents& path, size_t n, Fd& out) {
    if (root_.fd < 0) return kErrPathNotFound;
    Fd at(::openat(root_.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (size_t i = 0; i < n && at.fd >= 0; ++i) {
      const auto entries = read_folder(at.fd);
      const auto it = entries.find(path[i]);
      if (it == entries.end() || !S_ISDIR(it->second.st.st_mode)) return kErrPathNotFound;
      at = Fd(::openat(at.fd, it->second.host.c_str(),
                       O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    if (at.fd < 0) return kErrPathNotFound;
    out = std::move(at);
    return 0;
  }
  uint16_t find(const DosComponents& path, Fd& dir, HostEntry& h) {
    if (path.empty()) return kErrPathNotFound;
    if (uint16_t e = folder(path, path.size() - 1, dir)) return e;
    const auto entries = read_folder(dir.fd);
    const auto it = entries.find(path.back());
    if (it == entries.end()) return kErrFileNotFound;
    h = it->second;
    return 0;
  }

  Fd root_;
  DriveFiles& files_;
};

}  // namespace

std::unique_ptr<DriveFs> dos_host_fs(const std::string& mount, DriveFiles& files) {
  return std::make_unique<HostFs>(mount, files);
}

}  // namespace kelter::platform
