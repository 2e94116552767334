// The emulated DOS's drives: which drive answers for a drive letter (the
// phantom B of a one-diskette machine), the figures of a medium or of a
// mounted host folder, current directories, and the absolute disk read
// (int 25h) in both its calling forms, and the refused absolute write (26h).
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/dos.hpp"
#include "platform/dos_fs.hpp"
#include "platform/machine.hpp"

namespace kelter::platform {

namespace fs = std::filesystem;

namespace {

// Errors of the absolute disk read: AH the BIOS status, AL the DOS error.
constexpr uint16_t kAbsUnknownUnit = 0x0101;
constexpr uint16_t kAbsNotReady = 0x8002;    // time-out: drive not ready
constexpr uint16_t kAbsUseNewForm = 0x0207;  // over 65535 sectors: the packet form is needed
constexpr uint16_t kAbsNoSector = 0x0408;    // sector not found
constexpr uint16_t kAbsOverLimit = 0x090C;   // transfer over 64 KiB
constexpr uint16_t kAbsWriteProtect = 0x0300;
constexpr uint8_t kSectorFill = 0xF6;  // what FORMAT leaves in every data sector

// Host folders are shown with 512-byte sectors and up to 64 sectors a
// cluster, the largest FAT cluster: totals beyond 65535 such clusters (about
// 2 GiB) are reported as 65535, as DOS reports large disks.
constexpr uint32_t kMountSectorBytes = 512;
constexpr uint16_t kMountMaxSectorsPerCluster = 64;
constexpr uintmax_t kMaxClusters = 0xFFFF;

DiskSpace scaled_space(uintmax_t capacity, uintmax_t available) {
  uint16_t spc = 1;
  while (spc < kMountMaxSectorsPerCluster &&
         capacity / (uintmax_t{spc} * kMountSectorBytes) > kMaxClusters)
    spc = static_cast<uint16_t>(spc * 2);
  const uintmax_t cluster = uintmax_t{spc} * kMountSectorBytes;
  const uintmax_t total = std::min(capacity / cluster, kMaxClusters);
  const uintmax_t free = std::min(available / cluster, total);
  return DiskSpace{spc, static_cast<uint16_t>(free), static_cast<uint16_t>(kMountSectorBytes),
                   static_cast<uint16_t>(total)};
}

// DOS counts the diskette drives from the equipment word at boot; with one
// (bits 6-7 clear) the letter B stands for the same drive as A.
bool one_diskette(const Machine& m) {
  return ((m.mem().read16(kBiosDataSeg, kBdaEquipment) >> 6) & 3) == 0;
}

bool valid_name_char(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos;
}

// One 8.3 name: 1-8 characters, then optionally a full stop and 1-3 more.
bool valid_component(std::string_view s) {
  const size_t dot = s.find('.');
  const std::string_view name = s.substr(0, dot);
  const std::string_view ext = dot == std::string_view::npos ? "" : s.substr(dot + 1);
  if (name.empty() || name.size() > 8) return false;
  if (dot != std::string_view::npos && (ext.empty() || ext.size() > 3)) return false;
  return std::all_of(name.begin(), name.end(), valid_name_char) &&
         std::all_of(ext.begin(), ext.end(), valid_name_char);
}

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

}  // namespace

std::optional<int> dos_physical_drive(const Machine& m, int drive) {
  if (drive < 0 || drive >= kDriveCount) return std::nullopt;
  const DosState& d = m.dos();
  if (!d.drives[static_cast<size_t>(drive)].present) return std::nullopt;
  if (drive == kDriveB && one_diskette(m) && d.drives[kDriveA].present) return kDriveA;
  return drive;
}

std::optional<DiskSpace> dos_disk_space(const Machine& m, int physical) {
  const DriveState& dr = m.dos().drives[static_cast<size_t>(physical)];
  if (!dr.ready) return std::nullopt;
  if (dr.mount.empty())
    return DiskSpace{dr.sectors_per_cluster, dr.free_clusters, dr.bytes_per_sector,
                     dr.total_clusters};
  std::error_code ec;
  const fs::space_info s = fs::space(dr.mount, ec);
  if (ec) return std::nullopt;  // the folder has gone: the drive cannot be read
  return scaled_space(s.capacity, s.available);
}

std::optional<std::string> dos_canonical_directory(std::string_view path) {
  if (!path.empty() && path.front() == '\\') path.remove_prefix(1);
  const std::string up = upper(std::string(path));
  if (up.size() > kMaxCurrentDirectory) return std::nullopt;
  if (up.empty()) return up;
  size_t start = 0;
  while (true) {
    const size_t sep = up.find('\\', start);
    if (!valid_component(std::string_view(up).substr(start, sep - start))) return std::nullopt;
    if (sep == std::string::npos) break;
    start = sep + 1;
  }
  return up;
}

std::optional<std::string> dos_mount_folder(const std::string& host_path) {
  std::error_code ec;
  const fs::path p = fs::canonical(host_path, ec);
  if (ec || !fs::is_directory(p, ec)) return std::nullopt;
  return p.string();
}

bool dos_directory_in_mount(const std::string& mount, const std::string& directory) {
  // Walked as every DOS path is: names matched without regard to case, no
  // symbolic link followed, so nothing outside the folder is reached.
  DosComponents parts;
  size_t start = 0;
  while (start < directory.size()) {
    const size_t sep = std::min(directory.find('\\', start), directory.size());
    parts.push_back(directory.substr(start, sep - start));
    start = sep + 1;
  }
  DriveFiles scratch;
  const auto fs = dos_host_fs(mount, scratch);
  if (parts.empty()) {
    std::vector<FsEntry> entries;
    return fs->list(parts, entries) == 0;
  }
  FsEntry e;
  return fs->stat(parts, e) == 0 && e.dir;
}

void dos_absolute_read(Machine& m, Regs& r) {
  // Failures come back with the carry flag set and AX the error, and the
  // critical-error handler is never called.
  auto fail = [&r](uint16_t code) {
    r.ax = code;
    r.set_cf(true);
  };
  const DosState& d = m.dos();
  const auto physical = dos_physical_drive(m, r.al());
  if (!physical) return fail(kAbsUnknownUnit);
  const auto space = dos_disk_space(m, *physical);
  if (!space) return fail(kAbsNotReady);
  const uint32_t sectors = uint32_t{space->total_clusters} * space->sectors_per_cluster;
  uint32_t start = 0, count = 0;
  FarPtr buffer;
  if (d.major >= 4 && r.cx == 0xFFFF) {
    // DOS 4.0 and later: DS:BX points at the packet: dword start sector,
    // word count, far pointer to the buffer.
    start = m.mem().read32(r.ds, r.bx);
    count = m.mem().read16(r.ds, static_cast<uint16_t>(r.bx + 4));
    buffer = m.mem().read_far(r.ds, static_cast<uint16_t>(r.bx + 6));
  } else {
    // The old form: CX sectors from sector DX into DS:BX. Before 4.0 it is
    // the only one (CX = FFFFh is a count); from 4.0 on it serves no
    // partition of more than 65535 sectors.
    if (d.major >= 4 && sectors > 0xFFFF) return fail(kAbsUseNewForm);
    start = r.dx;
    count = r.cx;
    buffer = FarPtr{r.ds, r.bx};
  }
  if (start >= sectors || count > sectors - start) return fail(kAbsNoSector);
  const uint32_t bytes = count * space->bytes_per_sector;
  if (bytes > 0x10000) return fail(kAbsOverLimit);
  for (uint32_t i = 0; i < bytes; ++i) m.mem().write_linear(buffer.linear() + i, kSectorFill);
  r.ax = 0;
  r.set_cf(false);
}

void dos_absolute_write(Machine& m, Regs& r) {
  // Like the read, it leaves the flags word on the stack and never calls the
  // critical-error handler; an unknown drive is reported as such.
  r.ax = dos_physical_drive(m, r.al()) ? kAbsWriteProtect : kAbsUnknownUnit;
  r.set_cf(true);
}

}  // namespace kelter::platform
