// The file systems behind the emulated DOS's drives: DOS path names parsed
// into 8.3 components (devices, wildcards, the limits DOS sets), the
// in-memory file system of an unmounted drive, and a mounted host folder
// reached only by walking it a folder at a time (the jail).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_state.hpp"

namespace kelter::platform {

// DOS error codes.
constexpr uint16_t kErrInvalidFunction = 0x01, kErrFileNotFound = 0x02, kErrPathNotFound = 0x03,
                   kErrTooManyFiles = 0x04, kErrAccessDenied = 0x05, kErrInvalidHandle = 0x06,
                   kErrInvalidAccess = 0x0C, kErrInvalidDrive = 0x0F, kErrCurrentDirectory = 0x10,
                   kErrNotSameDevice = 0x11, kErrNoMoreFiles = 0x12, kErrWriteFault = 0x1D,
                   kErrFileExists = 0x50;

// Directory entry attribute bits.
constexpr uint8_t kAttrReadOnly = 0x01, kAttrHidden = 0x02, kAttrSystem = 0x04, kAttrVolume = 0x08,
                  kAttrDirectory = 0x10, kAttrArchive = 0x20;

// DOS's devices, which any folder shows under their names.
enum class DosDevice : uint8_t { None, Con, Nul, Aux, Prn };

using DosComponents = std::vector<std::string>;

struct DosPath {
  int drive = 0;        // 0 = A
  DosComponents parts;  // from the root, 8.3 names in upper case
  DosDevice device = DosDevice::None;
  bool wildcards = false;  // the last part holds '?' (a '*' is widened to '?')
};

// Parses a DOS path as DOS does: an optional drive, '\' or '/' between
// names, '.' and '..' resolved (never past the root), each name upper-cased
// and cut to 8.3, trailing spaces and a trailing dot dropped. Wildcards only
// in the last name and only when allowed. An error code when not valid.
struct ParsedPath {
  DosPath path;
  uint16_t error = 0;
};
ParsedPath dos_parse_path(const DosState& d, std::string_view text, bool allow_wildcards);

// The 11-byte form of a name (name padded to 8, extension to 3), '*' widened.
std::string dos_fcb_name(std::string_view name);
bool dos_name_matches(const std::string& fcb_pattern, std::string_view name);
// The 8.3 name a host name shows as, or nullopt when it has none.
std::optional<std::string> dos_name_of_host(std::string_view host_name);

// DOS's packed date and time.
struct DosStamp {
  uint16_t time = 0;  // hours << 11 | minutes << 5 | seconds / 2
  uint16_t date = 0;  // (year - 1980) << 9 | month << 5 | day
};

struct FsEntry {
  std::string name;  // 8.3
  bool dir = false;
  uint8_t attributes = 0;
  uint32_t size = 0;
  DosStamp stamp;
};

// The data of an open file.
class FileData {
 public:
  virtual ~FileData() = default;
  // Bytes read at pos, or -1 on a host error.
  virtual int64_t read(uint32_t pos, uint8_t* dst, uint32_t n) = 0;
  // Bytes written at pos (a file shorter than pos is first filled with
  // zeros), or -1 with the DOS error in error.
  virtual int64_t write(uint32_t pos, const uint8_t* src, uint32_t n, uint16_t& error) = 0;
  virtual uint16_t truncate(uint32_t size) = 0;
  virtual uint32_t size() = 0;
  virtual DosStamp stamp() = 0;
  virtual void set_stamp(DosStamp s) = 0;
  virtual uint16_t commit() = 0;
};

struct MemNode {
  bool dir = false;
  uint8_t attributes = 0;
  DosStamp stamp;
  std::vector<uint8_t> data;
  std::map<std::string, std::shared_ptr<MemNode>> children;  // by 8.3 name
};

// The files of one drive.
class DriveFs {
 public:
  virtual ~DriveFs() = default;
  // Visible entries of a folder, sorted by name.
  virtual uint16_t list(const DosComponents& dir, std::vector<FsEntry>& out) = 0;
  virtual uint16_t stat(const DosComponents& path, FsEntry& out) = 0;
  virtual uint16_t make_dir(const DosComponents& path, DosStamp now) = 0;
  virtual uint16_t remove_dir(const DosComponents& path) = 0;
  virtual uint16_t remove_file(const DosComponents& path) = 0;
  virtual uint16_t rename(const DosComponents& from, const DosComponents& to) = 0;
  virtual uint16_t set_attributes(const DosComponents& path, uint8_t attributes) = 0;
  // Opens a file; with create, makes it or cuts an existing one to nothing.
  virtual uint16_t open(const DosComponents& path, bool write, bool create, uint8_t attributes,
                        DosStamp now, std::shared_ptr<FileData>& out) = 0;
  // Bytes the files and folders take, counted in clusters of cluster bytes.
  virtual uint64_t used(uint32_t cluster) = 0;
};

// A mounted host folder (dos_fs_host.cpp).
std::unique_ptr<DriveFs> dos_host_fs(const std::string& mount, DriveFiles& files);
// The file system of drive (0 = A): the mounted folder's, or its in-memory one.
std::unique_ptr<DriveFs> dos_drive_fs(DosState& d, int drive);

// An open file or device, shared by handles duplicated from one another.
struct OpenFile {
  DosDevice device = DosDevice::None;
  std::shared_ptr<FileData> data;
  int drive = 0;
  uint8_t access = 0;  // 0 read, 1 write, 2 both
  uint32_t position = 0;
  bool written = false;
  bool stamp_set = false;  // 5701h set the date and time: writes keep them
  DosStamp stamp;
};

}  // namespace kelter::platform
