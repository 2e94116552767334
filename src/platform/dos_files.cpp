// The int 21h file functions: each reads its registers, resolves its path on
// the drive's file system, and answers with CF clear and its results, or CF
// set and AX the DOS error (kept for function 59h).
#include "platform/dos_files.hpp"

#include <algorithm>

#include "platform/dos.hpp"
#include "platform/dos_fs.hpp"
#include "platform/layout.hpp"
#include "platform/machine.hpp"

namespace kelter::platform {

namespace {

constexpr uint16_t kErrFailOnCritical = 0x53;
constexpr size_t kMaxPathInput = 128;  // DOS reads at most this much of an ASCIZ path
constexpr int kMaxRetries = 8;
// An unmounted drive keeps its files in the host's memory: at most this
// much, whatever its geometry claims.
constexpr uint64_t kMaxMemoryDrive = 16u << 20;
constexpr uint8_t kAccessRead = 0, kAccessWrite = 1, kAccessBoth = 2;

struct ErrorInfo {
  uint16_t code;
  uint8_t error_class, action, locus;
};
// Class, suggested action and locus function 59h reports for each error.
constexpr ErrorInfo kErrorInfo[] = {
    {kErrInvalidFunction, 0x07, 0x04, 0x01},  {kErrFileNotFound, 0x08, 0x03, 0x02},
    {kErrPathNotFound, 0x08, 0x03, 0x02},     {kErrTooManyFiles, 0x01, 0x04, 0x01},
    {kErrAccessDenied, 0x03, 0x03, 0x02},     {kErrInvalidHandle, 0x07, 0x04, 0x01},
    {kErrInvalidAccess, 0x07, 0x04, 0x01},    {kErrInvalidDrive, 0x08, 0x03, 0x02},
    {kErrCurrentDirectory, 0x03, 0x03, 0x02}, {kErrNotSameDevice, 0x0D, 0x03, 0x02},
    {kErrNoMoreFiles, 0x08, 0x03, 0x02},      {kErrWriteFault, 0x0B, 0x07, 0x02},
    {kErrFileExists, 0x0C, 0x03, 0x02},       {kErrFailOnCritical, 0x0D, 0x04, 0x01},
};

void fail(Machine& m, Regs& r, uint16_t code) {
  ExtendedError& e = m.dos().last_error;
  e = ExtendedError{code, 0x0D, 0x04, 0x01};
  for (const ErrorInfo& i : kErrorInfo)
    if (i.code == code) e = ExtendedError{code, i.error_class, i.action, i.locus};
  r.ax = code;
  r.set_cf(true);
}

void ok(Regs& r) {
  r.set_cf(false);
}

// The program's handles, with 0-4 (CON, CON, CON, AUX, PRN) opened on first use.
std::array<std::shared_ptr<OpenFile>, kHandleCount>& handles(DosState& d) {
  if (!d.standard_handles) {
    d.standard_handles = true;
    const DosDevice std_devices[] = {DosDevice::Con, DosDevice::Con, DosDevice::Con, DosDevice::Aux,
                                     DosDevice::Prn};
    for (size_t i = 0; i < 5; ++i) {
      auto f = std::make_shared<OpenFile>();
      f->device = std_devices[i];
      f->access = kAccessBoth;
      d.handles[i] = f;
    }
  }
  return d.handles;
}

std::shared_ptr<OpenFile> handle(DosState& d, uint16_t h) {
  if (h >= kHandleCount) return nullptr;
  return handles(d)[h];
}

int free_handle(DosState& d) {
  auto& t = handles(d);
  for (size_t i = 0; i < t.size(); ++i)
    if (!t[i]) return static_cast<int>(i);
  return -1;
}

std::string read_asciiz(const Machine& m, uint16_t seg, uint16_t off, bool& terminated) {
  std::string s;
  terminated = false;
  for (size_t i = 0; i < kMaxPathInput; ++i) {
    const uint8_t c = m.mem().read8(seg, static_cast<uint16_t>(off + i));
    if (c == 0) {
      terminated = true;
      break;
    }
    s += static_cast<char>(c);
  }
  return s;
}

// The drive's file system for a parsed path, after checking that the drive
// exists and its medium can be read (the critical-error handler is asked).
uint16_t drive_ready(Machine& m, int drive, int& physical) {
  const auto p = dos_physical_drive(m, drive);
  if (!p) return kErrPathNotFound;
  physical = *p;
  for (int attempt = 0;; ++attempt) {
    if (m.dos().drives[static_cast<size_t>(physical)].ready) return 0;
    if (attempt == kMaxRetries || dos_critical_error(m, drive, 0) != 1) return kErrFailOnCritical;
  }
}

struct Resolved {
  DosPath path;
  int physical = 0;
  uint16_t error = 0;
};

Resolved resolve(Machine& m, uint16_t seg, uint16_t off, bool wildcards) {
  bool terminated = false;
  const std::string text = read_asciiz(m, seg, off, terminated);
  Resolved out;
  if (!terminated) {
    out.error = kErrPathNotFound;
    return out;
  }
  ParsedPath p = dos_parse_path(m.dos(), text, wildcards);
  out.path = p.path;
  out.error = p.error;
  if (!out.error) out.error = drive_ready(m, p.path.drive, out.physical);
  return out;
}

DosStamp now_stamp(Machine& m) {
  // The date and time DOS itself reports (its own functions, not whatever
  // hooks vector 21h); 1 January 1980 until it has a clock.
  Regs d;
  d.ax = 0x2A00;
  d.cx = 1980;
  d.dx = 0x0101;
  dos_int21(m, d);
  Regs t;
  t.ax = 0x2C00;
  t.cx = 0;
  t.dx = 0;
  dos_int21(m, t);
  const int year = std::clamp<int>(d.cx, 1980, 2107) - 1980;
  DosStamp s;
  s.date = static_cast<uint16_t>((year << 9) | ((d.dh() & 15) << 5) | (d.dl() & 31));
  s.time =
      static_cast<uint16_t>(((t.ch() % 24) << 11) | ((t.cl() % 60) << 5) | ((t.dh() % 60) / 2));
  return s;
}

struct Geometry {
  uint16_t kb, sectors_per_cluster, total_clusters;
};
constexpr Geometry kDiskettes[] = {{360, 2, 354}, {720, 2, 713}, {1200, 1, 2371}, {1440, 1, 2847}};

const Geometry* diskette_of(const DriveState& dr) {
  if (dr.mount.empty()) return nullptr;
  for (const Geometry& g : kDiskettes)
    if (g.kb == dr.diskette_kb) return &g;
  return nullptr;
}

// The bytes a drive holds and its cluster size; no limit for a host folder
// without a diskette's size, which is as large as the host's disk. A drive
// in memory holds what its free clusters say, none when they are 0.
struct Capacity {
  uint64_t bytes = 0;
  uint32_t cluster = 512;
  bool limited = true;
};

Capacity capacity_of(const DriveState& dr) {
  if (const Geometry* g = diskette_of(dr))
    return Capacity{uint64_t{g->total_clusters} * g->sectors_per_cluster * 512,
                    g->sectors_per_cluster * 512u};
  if (!dr.mount.empty()) return Capacity{0, 512, false};
  const uint32_t cluster = uint32_t{dr.sectors_per_cluster} * dr.bytes_per_sector;
  return Capacity{std::min<uint64_t>(uint64_t{dr.free_clusters} * cluster, kMaxMemoryDrive),
                  cluster};
}

// How many of n bytes at pos fit on the drive.
uint32_t room_for(DosState& d, const OpenFile& f, uint32_t pos, uint32_t n) {
  const Capacity cap = capacity_of(d.drives[static_cast<size_t>(f.drive)]);
  if (!cap.limited || n == 0) return n;
  const uint64_t c = cap.cluster;
  const uint64_t used = dos_drive_fs(d, f.drive)->used(cap.cluster);
  const uint64_t free = used >= cap.bytes ? 0 : (cap.bytes - used) / c * c;
  const uint64_t old_end = (uint64_t{f.data->size()} + c - 1) / c * c;
  const uint64_t max_end = old_end + free;
  if (uint64_t{pos} + n <= max_end) return n;
  return pos >= max_end ? 0 : static_cast<uint32_t>(max_end - pos);
}

bool read_only(const DosState& d, int physical) {
  return d.drives[static_cast<size_t>(physical)].read_only;
}

// --- devices --------------------------------------------------------------

void console_out(Machine& m, uint8_t c) {
  Regs t;
  t.ax = word(0x0E, c);  // teletype output on the active page
  t.bx = word(m.mem().read8(kBiosDataSeg, kBdaActivePage), 0x07);
  m.interrupt(kIntVideo, t);
}

// A line from the console as DOS reads CON: characters with echo up to the
// Enter key, which gives CR LF; never more than n bytes.
uint32_t console_in(Machine& m, uint8_t* dst, uint32_t n) {
  uint32_t k = 0;
  while (k < n) {
    Regs t;
    t.ax = 0x0100;  // character input with echo
    dos_int21(m, t);
    dst[k++] = t.al();
    if (t.al() == 0x0D) {
      console_out(m, 0x0A);
      if (k < n) dst[k++] = 0x0A;
      break;
    }
  }
  return k;
}

uint32_t device_write(Machine& m, DosDevice dev, const uint8_t* src, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) {
    if (dev == DosDevice::Con) {
      console_out(m, src[i]);
    } else if (dev == DosDevice::Prn) {
      Regs t;
      t.ax = word(0x00, src[i]);  // print the character on LPT1
      t.dx = 0;
      m.interrupt(kIntPrinter, t);
    }
  }
  return n;  // NUL and AUX (no serial port is emulated) take everything
}

uint16_t device_info(DosDevice dev) {
  switch (dev) {
    case DosDevice::Con:
      return 0x80D3;  // device, console input and output, binary off
    case DosDevice::Nul:
      return 0x8084;
    case DosDevice::Prn:
      return 0xA8C0;
    default:
      return 0x80C0;
  }
}

// --- the memory at DS:DX -------------------------------------------------

// A pointer to n contiguous bytes at seg:off, or null when they wrap at the
// end of the segment or of the address space.
uint8_t* block(Machine& m, uint16_t seg, uint16_t off, uint32_t n) {
  const uint32_t a = linear(seg, off);
  if (uint32_t{off} + n > 0x10000 || a + n > kMemorySize) return nullptr;
  return m.mem().writable(a, n);
}

// --- functions ------------------------------------------------------------

void set_dta(Machine& m, Regs& r) {
  m.dos().dta = FarPtr{r.ds, r.dx};
}

FarPtr dta(const DosState& d) {
  return d.dta.seg == 0 ? FarPtr{kPspSeg, 0x80} : d.dta;
}

void get_dta(Machine& m, Regs& r) {
  const FarPtr p = dta(m.dos());
  r.es = p.seg;
  r.bx = p.off;
}

std::string join(const DosComponents& p) {
  std::string s;
  for (size_t i = 0; i < p.size(); ++i) s += (i ? "\\" : "") + p[i];
  return s;
}

void make_dir(Machine& m, Regs& r) {
  const Resolved p = resolve(m, r.ds, r.dx, false);
  if (p.error) return fail(m, r, p.error);
  if (p.path.device != DosDevice::None || p.path.parts.empty()) return fail(m, r, kErrAccessDenied);
  if (join(p.path.parts).size() > kMaxCurrentDirectory) return fail(m, r, kErrPathNotFound);
  if (read_only(m.dos(), p.physical)) return fail(m, r, kErrAccessDenied);
  auto fs = dos_drive_fs(m.dos(), p.physical);
  // A folder takes a cluster; a full disk has none for it.
  const Capacity cap = capacity_of(m.dos().drives[static_cast<size_t>(p.physical)]);
  if (cap.limited && fs->used(cap.cluster) + cap.cluster > cap.bytes)
    return fail(m, r, kErrAccessDenied);
  const uint16_t e = fs->make_dir(p.path.parts, now_stamp(m));
  if (e) return fail(m, r, e);
  ok(r);
}

void remove_dir(Machine& m, Regs& r) {
  const Resolved p = resolve(m, r.ds, r.dx, false);
  if (p.error) return fail(m, r, p.error);
  if (p.path.device != DosDevice::None) return fail(m, r, kErrPathNotFound);
  // The root cannot be removed: DOS denies it.
  if (p.path.parts.empty()) return fail(m, r, kErrAccessDenied);
  if (join(p.path.parts) == m.dos().drives[static_cast<size_t>(p.path.drive)].cwd)
    return fail(m, r, kErrCurrentDirectory);
  if (read_only(m.dos(), p.physical)) return fail(m, r, kErrAccessDenied);
  const uint16_t e = dos_drive_fs(m.dos(), p.physical)->remove_dir(p.path.parts);
  if (e) return fail(m, r, e);
  ok(r);
}

void change_dir(Machine& m, Regs& r) {
  const Resolved p = resolve(m, r.ds, r.dx, false);
  if (p.error) return fail(m, r, p.error == kErrFileNotFound ? kErrPathNotFound : p.error);
  if (p.path.device != DosDevice::None) return fail(m, r, kErrPathNotFound);
  const std::string cwd = join(p.path.parts);
  if (cwd.size() > kMaxCurrentDirectory) return fail(m, r, kErrPathNotFound);
  if (!p.path.parts.empty()) {
    FsEntry e;
    if (dos_drive_fs(m.dos(), p.physical)->stat(p.path.parts, e) || !e.dir)
      return fail(m, r, kErrPathNotFound);
  }
  m.dos().drives[static_cast<size_t>(p.path.drive)].cwd = cwd;
  ok(r);
}

void open_device(Machine& m, Regs& r, DosDevice dev, uint8_t access) {
  DosState& d = m.dos();
  const int h = free_handle(d);
  if (h < 0) return fail(m, r, kErrTooManyFiles);
  auto f = std::make_shared<OpenFile>();
  f->device = dev;
  f->access = access;
  d.handles[static_cast<size_t>(h)] = f;
  r.ax = static_cast<uint16_t>(h);
  ok(r);
}

void open_file(Machine& m, Regs& r, bool create) {
  DosState& d = m.dos();
  const uint8_t access = create ? kAccessBoth : static_cast<uint8_t>(r.al() & 7);
  if (access > kAccessBoth) return fail(m, r, kErrInvalidAccess);
  const uint8_t attributes = create ? static_cast<uint8_t>(r.cx) : 0;
  if (create && (attributes & (kAttrVolume | kAttrDirectory))) return fail(m, r, kErrAccessDenied);
  const Resolved p = resolve(m, r.ds, r.dx, false);
  if (p.error) return fail(m, r, p.error);
  if (p.path.device != DosDevice::None) return open_device(m, r, p.path.device, access);
  if (p.path.parts.empty()) return fail(m, r, create ? kErrAccessDenied : kErrFileNotFound);
  const bool write = access != kAccessRead;
  if ((write || create) && read_only(d, p.physical)) return fail(m, r, kErrAccessDenied);
  const int h = free_handle(d);
  if (h < 0) return fail(m, r, kErrTooManyFiles);
  auto f = std::make_shared<OpenFile>();
  auto fs = dos_drive_fs(d, p.physical);
  if (!create) {
    // A read-only file opens for reading only.
    FsEntry e;
    if (uint16_t err = fs->stat(p.path.parts, e)) return fail(m, r, err);
    if (write && (e.attributes & kAttrReadOnly)) return fail(m, r, kErrAccessDenied);
  }
  const uint16_t e =
      fs->open(p.path.parts, write, create, static_cast<uint8_t>(attributes | kAttrArchive),
               now_stamp(m), f->data);
  if (e) return fail(m, r, e);
  f->drive = p.physical;
  f->access = access;
  d.handles[static_cast<size_t>(h)] = f;
  r.ax = static_cast<uint16_t>(h);
  ok(r);
}

// The last handle of an open file going: the date and time set by 5701h
// are what the file keeps.
void release(std::shared_ptr<OpenFile>& f) {
  if (f && f.use_count() == 1 && f->data && f->stamp_set) f->data->set_stamp(f->stamp);
  f.reset();
}

void close_handle(Machine& m, Regs& r) {
  DosState& d = m.dos();
  if (!handle(d, r.bx)) return fail(m, r, kErrInvalidHandle);
  release(d.handles[r.bx]);
  ok(r);
}

void read_handle(Machine& m, Regs& r) {
  const auto f = handle(m.dos(), r.bx);
  if (!f) return fail(m, r, kErrInvalidHandle);
  if (f->access == kAccessWrite) return fail(m, r, kErrAccessDenied);
  const uint32_t n = r.cx;
  std::vector<uint8_t> bounce;
  uint8_t* dst = block(m, r.ds, r.dx, n);
  if (!dst) {
    bounce.resize(n);
    dst = bounce.data();
  }
  int64_t k = 0;
  if (f->device == DosDevice::Con) {
    k = console_in(m, dst, n);
  } else if (f->device == DosDevice::None) {
    k = f->data->read(f->position, dst, n);
    if (k < 0) return fail(m, r, kErrAccessDenied);
    f->position += static_cast<uint32_t>(k);
  }  // NUL, AUX and PRN read as at the end of a file
  for (size_t i = 0; i < bounce.size() && i < static_cast<size_t>(k); ++i)
    m.mem().write8(r.ds, static_cast<uint16_t>(r.dx + i), bounce[i]);
  r.ax = static_cast<uint16_t>(k);
  ok(r);
}

void write_handle(Machine& m, Regs& r) {
  DosState& d = m.dos();
  const auto f = handle(d, r.bx);
  if (!f) return fail(m, r, kErrInvalidHandle);
  if (f->access == kAccessRead) return fail(m, r, kErrAccessDenied);
  uint32_t n = r.cx;
  std::vector<uint8_t> src(n);
  for (uint32_t i = 0; i < n; ++i) src[i] = m.mem().read8(r.ds, static_cast<uint16_t>(r.dx + i));
  if (f->device != DosDevice::None) {
    r.ax = static_cast<uint16_t>(device_write(m, f->device, src.data(), n));
    return ok(r);
  }
  if (read_only(d, f->drive)) return fail(m, r, kErrAccessDenied);
  if (n == 0) {
    // A write of no bytes sets the file's length to the position; a
    // length the disk cannot hold is refused.
    const uint32_t size = f->data->size();
    if (f->position > size && room_for(d, *f, size, f->position - size) < f->position - size)
      return fail(m, r, kErrWriteFault);
    if (uint16_t e = f->data->truncate(f->position)) return fail(m, r, e);
    f->written = true;
    r.ax = 0;
    return ok(r);
  }
  // A full disk takes what fits: DOS answers with the count written, CF clear.
  n = room_for(d, *f, f->position, n);
  int64_t k = 0;
  if (n > 0) {
    uint16_t e = 0;
    k = f->data->write(f->position, src.data(), n, e);
    if (k < 0) return fail(m, r, e);
  }
  f->position += static_cast<uint32_t>(k);
  f->written = true;
  if (f->stamp_set) f->data->set_stamp(f->stamp);
  r.ax = static_cast<uint16_t>(k);
  ok(r);
}

void delete_file(Machine& m, Regs& r) {
  const Resolved p = resolve(m, r.ds, r.dx, false);
  if (p.error) return fail(m, r, p.error);
  if (p.path.device != DosDevice::None) return fail(m, r, kErrAccessDenied);
  if (p.path.parts.empty()) return fail(m, r, kErrFileNotFound);
  if (read_only(m.dos(), p.physical)) return fail(m, r, kErrAccessDenied);
  const uint16_t e = dos_drive_fs(m.dos(), p.physical)->remove_file(p.path.parts);
  if (e) return fail(m, r, e);
  ok(r);
}

void seek_handle(Machine& m, Regs& r) {
  const auto f = handle(m.dos(), r.bx);
  if (!f) return fail(m, r, kErrInvalidHandle);
  if (r.al() > 2) return fail(m, r, kErrInvalidFunction);
  const uint32_t offset = (uint32_t{r.cx} << 16) | r.dx;
  uint32_t pos = 0;
  if (f->device == DosDevice::None) {
    const uint32_t base = r.al() == 0 ? 0 : r.al() == 1 ? f->position : f->data->size();
    pos = base + offset;  // modulo 2^32, as DOS keeps the position
    f->position = pos;
  }
  r.dx = static_cast<uint16_t>(pos >> 16);
  r.ax = static_cast<uint16_t>(pos & 0xFFFF);
  ok(r);
}

void file_attributes(Machine& m, Regs& r) {
  if (r.al() > 1) return fail(m, r, kErrInvalidFunction);
  const Resolved p = resolve(m, r.ds, r.dx, false);
  if (p.error) return fail(m, r, p.error);
  if (p.path.device != DosDevice::None) {
    if (r.al() == 1) return fail(m, r, kErrAccessDenied);
    r.cx = 0;
    return ok(r);
  }
  if (p.path.parts.empty()) return fail(m, r, kErrPathNotFound);
  auto fs = dos_drive_fs(m.dos(), p.physical);
  FsEntry e;
  if (uint16_t err = fs->stat(p.path.parts, e)) return fail(m, r, err);
  if (r.al() == 0) {
    r.cx = e.attributes;
    r.ax = e.attributes;
    return ok(r);
  }
  const uint8_t want = static_cast<uint8_t>(r.cx);
  // Only read-only, hidden, system and archive can be set; a folder keeps
  // its directory bit.
  if ((r.cx & ~uint16_t{0x27}) != 0) return fail(m, r, kErrAccessDenied);
  if (read_only(m.dos(), p.physical)) return fail(m, r, kErrAccessDenied);
  if (uint16_t err = fs->set_attributes(p.path.parts, want)) return fail(m, r, err);
  ok(r);
}

void ioctl(Machine& m, Regs& r) {
  if (r.al() != 0) return fail(m, r, kErrInvalidFunction);
  const auto f = handle(m.dos(), r.bx);
  if (!f) return fail(m, r, kErrInvalidHandle);
  if (f->device != DosDevice::None)
    r.dx = device_info(f->device);
  else  // a file: its drive, and bit 6 while it has not been written
    r.dx = static_cast<uint16_t>((f->drive & 0x3F) | (f->written ? 0 : 0x40));
  r.ax = r.dx;
  ok(r);
}

void dup_handle(Machine& m, Regs& r) {
  DosState& d = m.dos();
  const auto f = handle(d, r.bx);
  if (!f) return fail(m, r, kErrInvalidHandle);
  const int h = free_handle(d);
  if (h < 0) return fail(m, r, kErrTooManyFiles);
  d.handles[static_cast<size_t>(h)] = f;
  r.ax = static_cast<uint16_t>(h);
  ok(r);
}

void force_dup(Machine& m, Regs& r) {
  DosState& d = m.dos();
  const auto f = handle(d, r.bx);
  if (!f || r.cx >= kHandleCount) return fail(m, r, kErrInvalidHandle);
  if (r.cx != r.bx) {
    release(d.handles[r.cx]);
    d.handles[r.cx] = f;
  }
  ok(r);
}

// The DTA's record: 21 bytes of search state (drive, pattern, attributes,
// entry index, search slot and its serial), then attribute, time, date,
// size and the name.
void write_found(Machine& m, const SearchSlot& s, uint16_t slot, const FsEntry& e) {
  const FarPtr p = dta(m.dos());
  Memory& mem = m.mem();
  auto at = [&](uint16_t i) { return static_cast<uint16_t>(p.off + i); };
  mem.write8(p.seg, at(0), static_cast<uint8_t>(s.drive + 1));
  for (uint16_t i = 0; i < 11; ++i)
    mem.write8(p.seg, at(1 + i), static_cast<uint8_t>(s.pattern[i]));
  mem.write8(p.seg, at(12), s.attributes);
  mem.write16(p.seg, at(13), static_cast<uint16_t>(s.next));
  mem.write16(p.seg, at(15), slot);
  mem.write32(p.seg, at(17), s.serial);
  mem.write8(p.seg, at(21), e.attributes);
  mem.write16(p.seg, at(22), e.stamp.time);
  mem.write16(p.seg, at(24), e.stamp.date);
  mem.write32(p.seg, at(26), e.size);
  for (uint16_t i = 0; i < 13; ++i)
    mem.write8(p.seg, at(30 + i), i < e.name.size() ? static_cast<uint8_t>(e.name[i]) : 0);
}

// Hidden, system and folder entries are found only when the mask asks for
// them; a mask of the volume label alone finds the label, which no drive has.
bool attributes_match(uint8_t mask, uint8_t attributes) {
  if (mask == kAttrVolume) return false;
  return (attributes & (kAttrHidden | kAttrSystem | kAttrDirectory) & ~mask) == 0;
}

void find_from(Machine& m, Regs& r, uint16_t slot_index, uint16_t first_error) {
  DosState& d = m.dos();
  SearchSlot& s = d.searches[slot_index];
  std::vector<FsEntry> entries;
  if (!s.dir.empty()) {
    // "." and ".." lead every folder but the root.
    FsEntry self;
    dos_drive_fs(d, s.drive)->stat(s.dir, self);
    self.attributes = kAttrDirectory;
    self.size = 0;
    // Names built as temporaries and moved in: GCC 12 at -O3 warns falsely
    // (-Wrestrict) about assigning a literal to the string here.
    self.name = std::string(1, '.');
    entries.push_back(self);
    self.name = std::string(2, '.');
    entries.push_back(self);
  }
  if (uint16_t e = dos_drive_fs(d, s.drive)->list(s.dir, entries)) return fail(m, r, e);
  while (s.next < entries.size()) {
    const FsEntry& e = entries[s.next++];
    if (dos_name_matches(s.pattern, e.name) && attributes_match(s.attributes, e.attributes)) {
      write_found(m, s, slot_index, e);
      return ok(r);
    }
  }
  fail(m, r, first_error);
}

void find_first(Machine& m, Regs& r) {
  DosState& d = m.dos();
  const Resolved p = resolve(m, r.ds, r.dx, true);
  if (p.error) return fail(m, r, p.error == kErrFileNotFound ? kErrNoMoreFiles : p.error);
  // Devices are not searched for as files.
  if (p.path.device != DosDevice::None || p.path.parts.empty()) return fail(m, r, kErrNoMoreFiles);
  const uint16_t index = static_cast<uint16_t>(d.search_serial % kSearchSlots);
  SearchSlot& s = d.searches[index];
  s = SearchSlot{};
  s.drive = p.physical;
  s.dir.assign(p.path.parts.begin(), p.path.parts.end() - 1);
  s.pattern = dos_fcb_name(p.path.parts.back());
  s.attributes = static_cast<uint8_t>(r.cx);
  s.serial = ++d.search_serial;
  find_from(m, r, index, kErrNoMoreFiles);
}

void find_next(Machine& m, Regs& r) {
  DosState& d = m.dos();
  const FarPtr p = dta(d);
  const uint16_t index = m.mem().read16(p.seg, static_cast<uint16_t>(p.off + 15));
  const uint32_t serial = m.mem().read32(p.seg, static_cast<uint16_t>(p.off + 17));
  if (index >= kSearchSlots || d.searches[index].serial != serial || serial == 0)
    return fail(m, r, kErrNoMoreFiles);
  d.searches[index].next = m.mem().read16(p.seg, static_cast<uint16_t>(p.off + 13));
  find_from(m, r, index, kErrNoMoreFiles);
}

void rename_file(Machine& m, Regs& r) {
  const Resolved from = resolve(m, r.ds, r.dx, false);
  if (from.error) return fail(m, r, from.error);
  const Resolved to = resolve(m, r.es, r.di, false);
  if (to.error) return fail(m, r, to.error == kErrFileNotFound ? kErrPathNotFound : to.error);
  if (from.physical != to.physical) return fail(m, r, kErrNotSameDevice);
  if (from.path.device != DosDevice::None || to.path.device != DosDevice::None ||
      from.path.parts.empty() || to.path.parts.empty())
    return fail(m, r, kErrAccessDenied);
  if (read_only(m.dos(), from.physical)) return fail(m, r, kErrAccessDenied);
  const uint16_t e = dos_drive_fs(m.dos(), from.physical)->rename(from.path.parts, to.path.parts);
  if (e) return fail(m, r, e);
  ok(r);
}

void file_stamp(Machine& m, Regs& r) {
  const auto f = handle(m.dos(), r.bx);
  if (!f) return fail(m, r, kErrInvalidHandle);
  if (r.al() > 1) return fail(m, r, kErrInvalidFunction);
  if (r.al() == 0) {
    const DosStamp s = f->device != DosDevice::None ? now_stamp(m)
                       : f->stamp_set               ? f->stamp
                                                    : f->data->stamp();
    r.cx = s.time;
    r.dx = s.date;
    return ok(r);
  }
  if (f->device == DosDevice::None) {
    if (read_only(m.dos(), f->drive)) return fail(m, r, kErrAccessDenied);
    f->stamp = DosStamp{r.cx, r.dx};
    f->stamp_set = true;
    f->data->set_stamp(f->stamp);
  }
  ok(r);
}

void extended_error(Machine& m, Regs& r) {
  const ExtendedError& e = m.dos().last_error;
  r.ax = e.code;
  r.set_bh(e.error_class);
  r.set_bl(e.action);
  r.set_ch(e.locus);
}

void commit(Machine& m, Regs& r) {
  const auto f = handle(m.dos(), r.bx);
  if (!f) return fail(m, r, kErrInvalidHandle);
  if (f->data) {
    if (f->stamp_set) f->data->set_stamp(f->stamp);
    if (uint16_t e = f->data->commit()) return fail(m, r, e);
  }
  ok(r);
}

}  // namespace

void dos_file_function(Machine& m, Regs& r) {
  // The extended error came with DOS 3.0, commit with 3.30: before them the
  // functions are unknown and answer AL = 00h.
  const DosState& d = m.dos();
  const bool before = (r.ah() == 0x59 && d.major < 3) ||
                      (r.ah() == 0x68 && (d.major < 3 || (d.major == 3 && d.minor < 30)));
  if (before) return r.set_al(0);
  switch (r.ah()) {
    case 0x1A:
      return set_dta(m, r);
    case 0x2F:
      return get_dta(m, r);
    case 0x39:
      return make_dir(m, r);
    case 0x3A:
      return remove_dir(m, r);
    case 0x3B:
      return change_dir(m, r);
    case 0x3C:
      return open_file(m, r, true);
    case 0x3D:
      return open_file(m, r, false);
    case 0x3E:
      return close_handle(m, r);
    case 0x3F:
      return read_handle(m, r);
    case 0x40:
      return write_handle(m, r);
    case 0x41:
      return delete_file(m, r);
    case 0x42:
      return seek_handle(m, r);
    case 0x43:
      return file_attributes(m, r);
    case 0x44:
      return ioctl(m, r);
    case 0x45:
      return dup_handle(m, r);
    case 0x46:
      return force_dup(m, r);
    case 0x4E:
      return find_first(m, r);
    case 0x4F:
      return find_next(m, r);
    case 0x56:
      return rename_file(m, r);
    case 0x57:
      return file_stamp(m, r);
    case 0x59:
      return extended_error(m, r);
    case 0x68:
      return commit(m, r);
    default:
      return fail(m, r, kErrInvalidFunction);
  }
}

bool dos_diskette_free_space(Machine& m, Regs& r) {
  DosState& d = m.dos();
  const int drive = r.dl() == 0 ? d.current_drive : r.dl() - 1;
  const auto physical = dos_physical_drive(m, drive);
  if (!physical) return false;
  const DriveState& dr = d.drives[static_cast<size_t>(*physical)];
  const Geometry* g = diskette_of(dr);
  if (!g || !dr.ready) return false;
  const uint32_t cluster = g->sectors_per_cluster * 512u;
  const uint64_t used = (dos_drive_fs(d, *physical)->used(cluster) + cluster - 1) / cluster;
  r.ax = g->sectors_per_cluster;
  r.bx = static_cast<uint16_t>(used >= g->total_clusters ? 0 : g->total_clusters - used);
  r.cx = 512;
  r.dx = g->total_clusters;
  return true;
}

void dos_close_all_handles(Machine& m) {
  DosState& d = m.dos();
  for (auto& f : d.handles) release(f);
  d.standard_handles = false;
}

}  // namespace kelter::platform
