// File built-ins, through DOS on the emulated drives: FILE, FOPEN, FCREATE,
// FREAD, FREADSTR, FWRITE, FSEEK, FCLOSE, FERASE, FRENAME, FERROR, MEMOREAD
// and MEMOWRIT.
// Each one calls int 21h with its path and data in a block of the host heap,
// moved in chunks; FERROR keeps the DOS error of the last one, 0 after success.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "host/host.hpp"
#include "language/builtins.hpp"
#include "language/builtins_args.hpp"
#include "language/heap_block.hpp"
#include "platform/layout.hpp"
#include "platform/machine.hpp"
#include "platform/memory.hpp"
#include "platform/regs.hpp"

namespace kelter::language {

namespace {

using namespace bi;
using platform::FarPtr;
using platform::Regs;

// DOS error codes the built-ins give themselves, before any DOS call.
constexpr uint16_t kErrInvalidHandle = 6;
constexpr uint16_t kErrNoMemory = 8;
constexpr uint16_t kErrInvalidAccess = 12;

// One DOS call moves at most FFFFh bytes; a chunk is a little less, whole
// paragraphs.
constexpr uint32_t kChunk = 0xFE00;
// DOS reads at most 128 bytes of a path; one more holds its NUL.
constexpr uint16_t kPathRoom = 129;
constexpr uint16_t kFindRecord = 43;  // the DTA record find first writes
constexpr uint8_t kEof = 0x1A;

// The scratch block of a file built-in: at most one chunk.
class Scratch : public HeapBlock {
 public:
  Scratch(Vm& vm, uint32_t size) : HeapBlock(vm, static_cast<uint16_t>(std::min(size, kChunk))) {}
};

// Calls int 21h; on failure FERROR takes AX, on success 0. True on success.
bool dos(Vm& vm, Regs& r) {
  vm.session().machine.interrupt(platform::kIntDos, r);
  vm.file_error() = r.cf() ? r.ax : 0;
  return !r.cf();
}

bool fail(Vm& vm, uint16_t code) {
  vm.file_error() = code;
  return false;
}

// The name as an ASCIZ string in the scratch block: up to its first NUL, as
// a C string ends. A name longer than DOS reads is left unterminated, and
// DOS answers "path not found".
void put_path(Scratch& s, const Value& name) {
  const std::string n = name.str();
  const size_t len = std::min({n.find('\0'), n.size(), size_t{kPathRoom - 1}});
  std::memcpy(s.bytes(), n.data(), len);
  s.bytes()[len] = 0;
}

// A handle argument: a number of 0 to FFFFh, or nothing DOS could know
// (FERROR 6).
bool handle_arg(Vm& vm, Args a, const char* name, uint16_t& h) {
  const double t = whole(arg(a, 0), name);
  if (t < 0 || t > 0xFFFF) return fail(vm, kErrInvalidHandle);
  h = static_cast<uint16_t>(t);
  return true;
}

// Opens (3Dh) or creates (3Ch) the named file; the handle, or -1.
int open_named(Vm& vm, const Value& name, uint8_t function, uint16_t mode_or_attr) {
  Scratch s(vm, kPathRoom);
  if (!s.ok()) return fail(vm, kErrNoMemory), -1;
  put_path(s, name);
  Regs r;
  r.ax = platform::word(function, function == 0x3D ? static_cast<uint8_t>(mode_or_attr) : 0);
  r.cx = function == 0x3C ? mode_or_attr : 0;
  r.ds = s.far().seg;
  r.dx = s.far().off;
  return dos(vm, r) ? r.ax : -1;
}

bool close_handle(Vm& vm, uint16_t h) {
  Regs r;
  r.ax = 0x3E00;
  r.bx = h;
  return dos(vm, r);
}

// Reads up to n bytes at the file's position, in chunks, until DOS gives
// fewer than asked or fails; the bytes read (FERROR tells a failure).
std::string read_bytes(Vm& vm, uint16_t h, size_t n) {
  std::string out;
  if (n == 0) return vm.file_error() = 0, out;
  Scratch s(vm, static_cast<uint32_t>(std::min<size_t>(n, kChunk)));
  if (!s.ok()) return fail(vm, kErrNoMemory), out;
  while (out.size() < n) {
    const auto want = static_cast<uint16_t>(std::min<size_t>(n - out.size(), s.size()));
    Regs r;
    r.ax = 0x3F00;
    r.bx = h;
    r.cx = want;
    r.ds = s.far().seg;
    r.dx = s.far().off;
    if (!dos(vm, r)) break;
    out.append(reinterpret_cast<const char*>(s.bytes()), std::min(r.ax, want));
    if (r.ax < want) break;
  }
  return out;
}

// Writes the bytes at the file's position, in chunks; the count written.
// No bytes is one write of none, which DOS takes as "end the file here".
size_t write_bytes(Vm& vm, uint16_t h, std::string_view bytes) {
  Scratch s(vm, static_cast<uint32_t>(std::max<size_t>(1, std::min<size_t>(bytes.size(), kChunk))));
  if (!s.ok()) return fail(vm, kErrNoMemory), 0;
  size_t done = 0;
  do {
    const auto want = static_cast<uint16_t>(std::min<size_t>(bytes.size() - done, s.size()));
    std::memcpy(s.bytes(), bytes.data() + done, want);
    Regs r;
    r.ax = 0x4000;
    r.bx = h;
    r.cx = want;
    r.ds = s.far().seg;
    r.dx = s.far().off;
    if (!dos(vm, r)) break;
    done += std::min(r.ax, want);
    // A full disk takes what fits and DOS reports success: the short count
    // is the caller's sign.
    if (r.ax < want) break;
  } while (done < bytes.size());
  return done;
}

// Moves the file pointer (42h); the new position, or -1 after a failure.
double seek(Vm& vm, uint16_t h, int64_t offset, uint8_t origin) {
  Regs r;
  r.ax = platform::word(0x42, origin);
  r.bx = h;
  const auto o = static_cast<uint32_t>(offset);
  r.cx = static_cast<uint16_t>(o >> 16);
  r.dx = static_cast<uint16_t>(o & 0xFFFF);
  if (!dos(vm, r)) return -1;
  // DX:AX read as a signed long: a position before the start shows negative.
  return static_cast<double>(static_cast<int32_t>((uint32_t{r.dx} << 16) | r.ax));
}

// A byte-sized option (a mode, an attribute): 0 when missing, else a whole
// number of 0 to 255; anything else is refused with the given DOS error.
bool byte_option(Vm& vm, const Value& v, const char* name, uint16_t error, uint16_t& out) {
  out = 0;
  if (v.kind == K::Undef) return true;
  const double t = whole(v, name);
  if (t < 0 || t > 0xFF) return fail(vm, error);
  out = static_cast<uint16_t>(t);
  return true;
}

// --- the functions ---------------------------------------------------------

// True when a file matches the name or pattern: find first (4Eh) for normal
// and read-only files, as the dialect's FILE does not see hidden or system
// ones. The program's DTA is put back; FERROR is left as it was.
Value f_file(Vm& vm, Args a) {
  const Value& name = text_arg(a, 0, "FILE");
  Scratch s(vm, kPathRoom + kFindRecord);
  if (!s.ok()) return Value::logical(false);
  put_path(s, name);
  platform::Machine& m = vm.session().machine;
  Regs get;
  get.ax = 0x2F00;
  m.interrupt(platform::kIntDos, get);
  Regs set;
  set.ax = 0x1A00;
  set.ds = s.far().seg;
  set.dx = static_cast<uint16_t>(s.far().off + kPathRoom);
  m.interrupt(platform::kIntDos, set);
  Regs r;
  r.ax = 0x4E00;
  r.cx = 0;
  r.ds = s.far().seg;
  r.dx = s.far().off;
  m.interrupt(platform::kIntDos, r);
  Regs back;
  back.ax = 0x1A00;
  back.ds = get.es;
  back.dx = get.bx;
  m.interrupt(platform::kIntDos, back);
  return Value::logical(!r.cf());
}

// FOPEN(name[, mode]): mode 0 read, 1 write, 2 both, plus the sharing bits
// (16 to 64) as DOS takes them; a mode past one byte is FERROR 12.
Value f_fopen(Vm& vm, Args a) {
  const Value& name = text_arg(a, 0, "FOPEN");
  uint16_t mode = 0;
  if (!byte_option(vm, arg(a, 1), "FOPEN", kErrInvalidAccess, mode)) return Value::number(-1);
  return Value::number(open_named(vm, name, 0x3D, mode));
}

// FCREATE(name[, attr]): a new empty file, or an existing one cut to
// nothing; attr 0 normal, 1 read-only, 2 hidden, 4 system. An attribute
// past one byte is refused as DOS refuses a volume or folder bit (FERROR 5).
Value f_fcreate(Vm& vm, Args a) {
  const Value& name = text_arg(a, 0, "FCREATE");
  uint16_t attr = 0;
  if (!byte_option(vm, arg(a, 1), "FCREATE", 5, attr)) return Value::number(-1);
  return Value::number(open_named(vm, name, 0x3C, attr));
}

Value f_fclose(Vm& vm, Args a) {
  uint16_t h = 0;
  if (!handle_arg(vm, a, "FCLOSE", h)) return Value::logical(false);
  return Value::logical(close_handle(vm, h));
}

Value f_ferror(Vm& vm, Args) {
  return Value::number(vm.file_error());
}

// FREAD(handle, @buffer, count): reads into the start of the buffer
// variable's text, the rest of it kept; the bytes read. A count past the
// buffer's length reads only as many bytes as it holds: nothing is written
// beyond a value.
Value f_fread(Vm& vm, Args a) {
  uint16_t h = 0;
  const bool known = handle_arg(vm, a, "FREAD", h);
  const Value& buffer = text_arg(a, 1, "FREAD");
  const double n = whole(arg(a, 2), "FREAD");
  if (!known) return Value::number(0);
  const size_t len = buffer.text->length();
  const size_t want = n <= 0 ? 0 : static_cast<size_t>(std::min(n, static_cast<double>(len)));
  const std::string got = read_bytes(vm, h, want);
  if (!got.empty()) {
    std::string text = buffer.str();
    text.replace(0, got.size(), got);
    if (a.size() > 1) a[1].get() = Value::character(text);
  }
  return Value::number(static_cast<double>(got.size()));
}

// FREADSTR(handle, count): up to count bytes, ended before the first NUL
// byte; the file pointer moves past every byte DOS read, NUL or not.
Value f_freadstr(Vm& vm, Args a) {
  uint16_t h = 0;
  const bool known = handle_arg(vm, a, "FREADSTR", h);
  const size_t n = count(whole(arg(a, 1), "FREADSTR"), "FREADSTR");
  if (!known) return Value::character("");
  std::string got = read_bytes(vm, h, n);
  const size_t nul = got.find('\0');
  if (nul != std::string::npos) got.resize(nul);
  return Value::character(got);
}

// FWRITE(handle, text[, count]): count bytes of the text (all of it when
// missing, never more than it holds); the bytes written.
Value f_fwrite(Vm& vm, Args a) {
  uint16_t h = 0;
  const bool known = handle_arg(vm, a, "FWRITE", h);
  const Value& text = text_arg(a, 1, "FWRITE");
  size_t n = text.text->length();
  if (arg(a, 2).kind != K::Undef) {
    const double c = whole(arg(a, 2), "FWRITE");
    n = c <= 0 ? 0 : static_cast<size_t>(std::min(c, static_cast<double>(n)));
  }
  if (!known) return Value::number(0);
  const std::string bytes = text.str();
  return Value::number(
      static_cast<double>(write_bytes(vm, h, std::string_view(bytes).substr(0, n))));
}

// FSEEK(handle, offset[, origin]): origin 0 from the start, 1 from the
// pointer, 2 from the end; the new position from the start. An offset that
// is no signed long, or an origin DOS does not know, fails with -1 and
// FERROR 1 (the origin goes to DOS, which answers that).
Value f_fseek(Vm& vm, Args a) {
  uint16_t h = 0;
  const bool known = handle_arg(vm, a, "FSEEK", h);
  const double offset = whole(arg(a, 1), "FSEEK");
  double origin = 0;
  if (arg(a, 2).kind != K::Undef) origin = whole(arg(a, 2), "FSEEK");
  if (!known) return Value::number(-1);
  if (offset < -2147483648.0 || offset > 2147483647.0 || origin < 0 || origin > 0xFF)
    return fail(vm, 1), Value::number(-1);
  return Value::number(seek(vm, h, static_cast<int64_t>(offset), static_cast<uint8_t>(origin)));
}

// MEMOREAD(file): the whole file as a text, "" when it cannot be read
// (FERROR tells why). One end-of-file byte (1Ah) at the end, as MEMOWRIT
// writes it, is not part of the text. A file longer than a text may be is
// an error.
Value f_memoread(Vm& vm, Args a) {
  const Value& name = text_arg(a, 0, "MEMOREAD");
  const int h = open_named(vm, name, 0x3D, 0);
  if (h < 0) return Value::character("");
  const auto hw = static_cast<uint16_t>(h);
  const double size = seek(vm, hw, 0, 2);
  if (size < 0 || seek(vm, hw, 0, 0) < 0) {
    const uint16_t error = vm.file_error();
    close_handle(vm, hw);
    vm.file_error() = error;
    return Value::character("");
  }
  if (size > static_cast<double>(host::kMaxTextLength) + 1) {
    close_handle(vm, hw);
    check_length(size, "MEMOREAD");
  }
  std::string text = read_bytes(vm, hw, static_cast<size_t>(size));
  const uint16_t error = vm.file_error();
  close_handle(vm, hw);
  if (error != 0) return vm.file_error() = error, Value::character("");
  if (!text.empty() && static_cast<uint8_t>(text.back()) == kEof) text.pop_back();
  check_length(static_cast<double>(text.size()), "MEMOREAD");
  return Value::character(text);
}

// MEMOWRIT(file, text): the file made anew with the text and an end-of-file
// byte after it; .T. when all of it was written and the file closed.
Value f_memowrit(Vm& vm, Args a) {
  const Value& name = text_arg(a, 0, "MEMOWRIT");
  const Value& text = text_arg(a, 1, "MEMOWRIT");
  std::string bytes = text.str();
  bytes += static_cast<char>(kEof);
  const int h = open_named(vm, name, 0x3C, 0);
  if (h < 0) return Value::logical(false);
  const size_t written = write_bytes(vm, static_cast<uint16_t>(h), bytes);
  uint16_t error = vm.file_error();
  // A short write with DOS reporting success is a full disk.
  if (written < bytes.size() && error == 0) error = 0x1D;  // write fault
  const bool closed = close_handle(vm, static_cast<uint16_t>(h));
  if (error != 0) vm.file_error() = error;
  return Value::logical(error == 0 && closed);
}

// FERASE(name): deletes the file (41h); 0, or -1 with FERROR the DOS error.
Value f_ferase(Vm& vm, Args a) {
  const Value& name = text_arg(a, 0, "FERASE");
  Scratch s(vm, kPathRoom);
  if (!s.ok()) return fail(vm, kErrNoMemory), Value::number(-1);
  put_path(s, name);
  Regs r;
  r.ax = 0x4100;
  r.ds = s.far().seg;
  r.dx = s.far().off;
  return Value::number(dos(vm, r) ? 0 : -1);
}

// FRENAME(old, new): renames or moves the file within its drive (56h); 0,
// or -1 with FERROR the DOS error (5 when the new name exists already).
Value f_frename(Vm& vm, Args a) {
  const Value& from = text_arg(a, 0, "FRENAME");
  const Value& to = text_arg(a, 1, "FRENAME");
  Scratch s(vm, kPathRoom);
  if (!s.ok()) return fail(vm, kErrNoMemory), Value::number(-1);
  put_path(s, from);
  Scratch t(vm, kPathRoom);
  if (!t.ok()) return fail(vm, kErrNoMemory), Value::number(-1);
  put_path(t, to);
  Regs r;
  r.ax = 0x5600;
  r.ds = s.far().seg;
  r.dx = s.far().off;
  r.es = t.far().seg;
  r.di = t.far().off;
  return Value::number(dos(vm, r) ? 0 : -1);
}

// Sorted by name.
const Builtin kBuiltins[] = {
    {"FCLOSE", f_fclose},     {"FCREATE", f_fcreate},   {"FERASE", f_ferase},
    {"FERROR", f_ferror},     {"FILE", f_file},         {"FOPEN", f_fopen},
    {"FREAD", f_fread},       {"FREADSTR", f_freadstr}, {"FRENAME", f_frename},
    {"FSEEK", f_fseek},       {"FWRITE", f_fwrite},     {"MEMOREAD", f_memoread},
    {"MEMOWRIT", f_memowrit},
};

}  // namespace

BuiltinTable file_builtins() {
  return BuiltinTable(kBuiltins);
}

}  // namespace kelter::language
