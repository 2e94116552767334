// The emulated DOS's file functions on an in-memory drive and on mounted host
// folders: every function's results and errors, handles and devices, the
// jail around a mounted folder, read-only drives and a full diskette.
#include "platform/dos_files.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "platform/dos.hpp"
#include "platform/dos_fs.hpp"
#include "platform/layout.hpp"
#include "platform/machine.hpp"

namespace kelter::platform {
namespace {

namespace fs = std::filesystem;

constexpr uint16_t kSeg = 0x5000;  // paths at 5000:0000, 5000:0100; data at 5000:1000
// Data may run to 0xF000 bytes, 61440, before the 16-bit offset wraps round onto the paths; the
// largest block written here is 60000. Offsets 0x200 and 0x400 below it also serve, for the answer
// of 47h and for a second DTA.
constexpr uint16_t kData = 0x1000;

// Every test gets its own Machine, whose drive C starts as the memory drive; mount_host() puts a
// host folder there instead. The helpers go through the DOS interrupt as a program would and hand
// back the registers, so a test reads results and errors from AX and carry.
class DosFiles : public ::testing::Test {
 protected:
  ~DosFiles() override {
    m.dos().reset();  // closes every handle before the folders go
    std::error_code ec;
    // tmp stays empty in tests that never called mount_host(). With the error_code a failed
    // removal is reported in ec rather than thrown, which in a destructor would end the whole test
    // run.
    if (!tmp.empty()) fs::remove_all(tmp, ec);
  }
  // The loop runs one step past the last character to write the terminating zero: "abc" at 0x100
  // fills 0x100 to 0x103.
  void put(uint16_t off, const std::string& s) {
    for (size_t i = 0; i <= s.size(); ++i)
      m.mem().write8(kSeg, static_cast<uint16_t>(off + i),
                     i < s.size() ? static_cast<uint8_t>(s[i]) : 0);
  }
  // Each call starts from a new Regs, so nothing carries over from the call before. DS:DX is the
  // path or the data, and ES:DI always points at 5000:0100, the new name for a rename.
  Regs call(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    Regs r;
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    r.ds = kSeg;
    r.es = kSeg;
    r.di = 0x100;
    m.interrupt(kIntDos, r);
    return r;
  }
  // A function on the path at 5000:0000 (and, for rename, 5000:0100).
  Regs path_call(uint16_t ax, const std::string& path, uint16_t cx = 0,
                 const std::string& second = "") {
    // A path must stay under 256 characters, or the second string overwrites its end. The second
    // is written even when empty, which wipes the target of an earlier rename.
    put(0, path);
    put(0x100, second);
    return call(ax, 0, cx, 0);
  }
  // The error of a failed call, 0 for success.
  static uint16_t err(const Regs& r) { return r.cf() ? r.ax : 0; }
  // Leaves the file open and returns its handle. A failure is noted but does not stop the test, so
  // what comes back is then the error code.
  uint16_t create(const std::string& path, uint16_t attributes = 0) {
    const Regs r = path_call(0x3C00, path, attributes);
    EXPECT_FALSE(r.cf()) << path << " error " << r.ax;
    return r.ax;
  }
  // The mode goes into AL: 0 reads, 1 writes, 2 does both.
  uint16_t open(const std::string& path, uint8_t mode) {
    const Regs r = path_call(static_cast<uint16_t>(0x3D00 | mode), path);
    EXPECT_FALSE(r.cf()) << path << " error " << r.ax;
    return r.ax;
  }
  // The result is not checked here, because tests look for errors and short counts in AX
  // themselves. An empty string makes a write of zero bytes, which cuts the file at the position.
  Regs write(uint16_t h, const std::string& s) {
    for (size_t i = 0; i < s.size(); ++i)
      m.mem().write8(kSeg, static_cast<uint16_t>(kData + i), static_cast<uint8_t>(s[i]));
    return call(0x4000, h, static_cast<uint16_t>(s.size()), kData);
  }
  // Takes only the AX bytes that DOS says it read, so asking for 100 near the end of a file gives
  // just the rest, and at the end an empty string.
  std::string read(uint16_t h, uint16_t n) {
    const Regs r = call(0x3F00, h, n, kData);
    EXPECT_FALSE(r.cf());
    std::string s;
    for (uint16_t i = 0; i < r.ax; ++i)
      s += static_cast<char>(m.mem().read8(kSeg, static_cast<uint16_t>(kData + i)));
    return s;
  }
  void close(uint16_t h) { EXPECT_FALSE(call(0x3E00, h).cf()); }
  // Reads the zero-terminated name at offset 30 of the find record in the default DTA, PSP:0080.
  // Once a test has moved the DTA with 1Ah, neither this nor find_all() sees the new results.
  std::string dta_name() {
    std::string s;
    for (uint16_t i = 0x80 + 30; m.mem().read8(kPspSeg, i) != 0; ++i)
      s += static_cast<char>(m.mem().read8(kPspSeg, i));
    return s;
  }
  std::vector<std::string> find_all(const std::string& pattern, uint16_t attributes) {
    std::vector<std::string> names;
    // 4Fh gets no pattern; it goes on with the search 4Eh began. The first carry ends the loop
    // whatever the error, so a bad path and a pattern without matches both give an empty list.
    for (Regs r = path_call(0x4E00, pattern, attributes); !r.cf(); r = call(0x4F00))
      names.push_back(dta_name());
    return names;
  }
  // A fresh host folder under a temporary directory, mounted on drive C.
  fs::path mount_host(bool read_only = false, uint16_t diskette = 0) {
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char name[] = "/tmp/kelter-files-XXXXXX";
    tmp = ::mkdtemp(name);
    // The mounted folder lies one level below tmp, which lets a test place files beside it that
    // DOS must not reach.
    const fs::path folder = tmp / "disk";
    fs::create_directories(folder);
    DriveState& c = m.dos().drives[kDriveC];
    // canonical() resolves links in the temporary path and needs the folder to exist, so the
    // folder is created first.
    c.mount = fs::canonical(folder).string();
    c.read_only = read_only;
    c.diskette_kb = diskette;
    return folder;
  }
  static void host_file(const fs::path& p, const std::string& content) {
    // The stream is a temporary, closed at the end of the statement, so the content is in the file
    // before the next DOS call.
    std::ofstream(p, std::ios::binary) << content;
  }
  // A file that cannot be opened gives an empty string, so a comparison with expected text also
  // catches a missing file.
  static std::string host_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Tests compare a listing from before their calls with one from after. The set sorts the names,
  // as the host returns them in no fixed order, and the iterator does not descend into linked
  // folders.
  static std::set<std::string> listing(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir))
      names.insert(fs::relative(e.path(), dir).string());
    return names;
  }

  Machine m;
  fs::path tmp;
};

TEST_F(DosFiles, ChangeDirectoryToAMissingFolderFails) {
  const Regs r = path_call(0x3B00, "\\NOWHERE");
  EXPECT_TRUE(r.cf());
  EXPECT_EQ(r.ax, kErrPathNotFound);
}

TEST_F(DosFiles, CreateWriteSeekReadOnTheMemoryDrive) {
  const uint16_t h = create("c:\\notes.txt");
  EXPECT_EQ(h, 5);  // after the five standard handles
  EXPECT_EQ(write(h, "hello world").ax, 11);
  Regs s = call(0x4200, h, 0, 6);  // from the start
  EXPECT_EQ(s.ax, 6);
  EXPECT_EQ(read(h, 100), "world");
  // CX:DX is one signed 32-bit offset: 0xFFFFFFFB is -5, and 11 - 5 = 6. The new position comes
  // back in DX:AX.
  s = call(0x4202, h, 0xFFFF, 0xFFFB);  // 5 back from the end
  EXPECT_EQ((uint32_t{s.dx} << 16) | s.ax, 6u);
  // The seek before left the position at 6, so 2 further is 8, where "rl" begins in "hello world".
  s = call(0x4201, h, 0, 2);
  EXPECT_EQ(s.ax, 8);
  EXPECT_EQ(read(h, 2), "rl");
  // A write of no bytes cuts the file at the position.
  call(0x4200, h, 0, 5);
  EXPECT_EQ(call(0x4000, h, 0, kData).ax, 0);
  // Seeking 0 from the end returns the file's length, here the 5 bytes left after the cut.
  EXPECT_EQ(call(0x4202, h, 0, 0).ax, 5);
  close(h);
  // No drive and another case: the name is looked up in the current directory of drive C, and case
  // does not count.
  const uint16_t again = open("NOTES.TXT", 0);
  EXPECT_EQ(read(again, 100), "hello");
  EXPECT_EQ(err(write(again, "x")), kErrAccessDenied);  // opened for reading
  close(again);
  const uint16_t wo = open("NOTES.TXT", 1);
  EXPECT_EQ(err(call(0x3F00, wo, 10, kData)), kErrAccessDenied);  // opened for writing
  EXPECT_EQ(err(call(0x4203, wo)), kErrInvalidFunction);
  close(wo);
}

TEST_F(DosFiles, TheProgramsEndClosesItsFiles) {
  const uint16_t h = create("c:\\end.txt");
  EXPECT_EQ(write(h, "kept").ax, 4);
  // 4Ch does not return; ProgramEnd is thrown out through m.interrupt(). The handles must already
  // be closed when it is caught, as the next call shows.
  EXPECT_THROW(call(0x4C00), ProgramEnd);
  EXPECT_EQ(err(call(0x3E00, h)), kErrInvalidHandle);  // closed by the end
  const uint16_t again = open("C:\\END.TXT", 0);
  EXPECT_EQ(again, 5);  // the first free handle again
  EXPECT_EQ(read(again, 10), "kept");
  close(again);
}

TEST_F(DosFiles, PathFunctionErrors) {
  create("FILE.TXT");
  ASSERT_FALSE(path_call(0x3900, "DIR").cf());
  // INNER.TXT is what makes DIR refuse removal below. Its handle and that of FILE.TXT stay open
  // through the whole table.
  path_call(0x3C00, "DIR\\INNER.TXT");
  m.dos().drives[kDriveA].ready = true;  // a diskette in A for the drive cases
  // AX, path, CX and the expected error. Each row is a refusal, so FILE.TXT and DIR are the same
  // for the next one. The last row matters beyond the loop: its error is the one the 59h checks
  // below find.
  struct Case {
    uint16_t ax;
    const char* path;
    uint16_t cx;
    uint16_t error;
  } cases[] = {
      {0x3D00, "MISSING.TXT", 0, kErrFileNotFound},
      {0x3D00, "NODIR\\FILE.TXT", 0, kErrPathNotFound},
      {0x3D00, "FILE.TXT\\X", 0, kErrPathNotFound},
      {0x3D00, "DIR", 0, kErrAccessDenied},
      {0x3D03, "FILE.TXT", 0, kErrInvalidAccess},
      {0x3D00, "Q:\\FILE.TXT", 0, kErrPathNotFound},
      {0x3D00, "*.TXT", 0, kErrPathNotFound},
      {0x3C00, "NODIR\\NEW.TXT", 0, kErrPathNotFound},
      {0x3C00, "DIR", 0, kErrAccessDenied},
      {0x3C00, "LABEL", kAttrVolume, kErrAccessDenied},
      {0x3C00, "A+B.TXT", 0, kErrFileNotFound},
      {0x3900, "DIR", 0, kErrAccessDenied},
      {0x3900, "FILE.TXT", 0, kErrAccessDenied},
      {0x3900, "NODIR\\SUB", 0, kErrPathNotFound},
      {0x3A00, "NODIR", 0, kErrPathNotFound},
      {0x3A00, "FILE.TXT", 0, kErrPathNotFound},
      {0x3A00, "DIR", 0, kErrAccessDenied},  // not empty
      {0x3A00, "\\", 0, kErrAccessDenied},
      {0x3B00, "FILE.TXT", 0, kErrPathNotFound},
      {0x3B00, "NUL", 0, kErrPathNotFound},
      {0x4100, "MISSING.TXT", 0, kErrFileNotFound},
      {0x4100, "NODIR\\X.TXT", 0, kErrPathNotFound},
      {0x4100, "DIR", 0, kErrAccessDenied},
      {0x4100, "*.TXT", 0, kErrPathNotFound},
      {0x4300, "MISSING.TXT", 0, kErrFileNotFound},
      {0x4301, "FILE.TXT", kAttrDirectory, kErrAccessDenied},
      {0x4302, "FILE.TXT", 0, kErrInvalidFunction},
      {0x4E00, "*.DOC", 0, kErrNoMoreFiles},
      {0x4E00, "NODIR\\*.*", 0, kErrPathNotFound},
      {0x4E00, "*.*", kAttrVolume, kErrNoMoreFiles},
      {0x4E00, "B:*.*", 0, kErrNoMoreFiles},  // the phantom B is A's empty diskette
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const Regs r = path_call(c.ax, c.path, c.cx);
    EXPECT_EQ(err(r), c.error) << std::hex << c.ax;
    if (c.error) {
      // Function 59h tells the same error, with its class, action and locus.
      const Regs e = call(0x5900);
      EXPECT_EQ(e.ax, c.error);
      EXPECT_NE(e.bh(), 0);
      EXPECT_NE(e.bl(), 0);
      EXPECT_NE(e.ch(), 0);
    }
  }
  // 59h still tells of the B:*.* search, the last call that failed. Asking does not clear the
  // error, so it can be asked twice.
  EXPECT_EQ(call(0x5900).bh(), 0x08);  // not found
  EXPECT_EQ(call(0x5900).ch(), 0x02);  // on a block device

  // Removing the current directory, and a drive without a diskette.
  ASSERT_FALSE(path_call(0x3900, "EMPTY").cf());
  ASSERT_FALSE(path_call(0x3B00, "EMPTY").cf());
  // EMPTY holds nothing, so being the current directory is the only reason for the refusal, even
  // by its full path. One level up the same removal succeeds.
  EXPECT_EQ(err(path_call(0x3A00, "\\EMPTY")), kErrCurrentDirectory);
  ASSERT_FALSE(path_call(0x3B00, "..").cf());
  EXPECT_EQ(err(path_call(0x3A00, "EMPTY")), 0);
  m.dos().drives[kDriveA].ready = false;
  EXPECT_EQ(err(path_call(0x3D00, "A:\\X")), 0x53);  // the prompt answered Fail
  // Commit came with 3.30: before it the function is unknown.
  dos_set_version(m, 3, 20);
  // Handle 99 is not open, so a known 68h would answer an invalid handle. An unknown function
  // leaves AX as it was with carry clear, which err() would take for success; hence the check of
  // AX itself.
  const Regs c = call(0x6800, 99);
  EXPECT_FALSE(c.cf());
  EXPECT_EQ(c.ax, 0x6800);
}

TEST_F(DosFiles, FoldersAndTheCurrentDirectory) {
  ASSERT_FALSE(path_call(0x3900, "DATA").cf());
  ASSERT_FALSE(path_call(0x3900, "data\\old").cf());
  ASSERT_FALSE(path_call(0x3B00, "DATA\\OLD").cf());
  // The directory is kept in upper case, without drive or leading backslash; the root is therefore
  // the empty string, as checked below.
  EXPECT_EQ(m.dos().drives[kDriveC].cwd, "DATA\\OLD");
  create("WINE.DAT");  // relative to the current directory
  EXPECT_EQ(find_all("\\DATA\\OLD\\*.*", 0), std::vector<std::string>{"WINE.DAT"});
  ASSERT_FALSE(path_call(0x3B00, "C:..").cf());
  EXPECT_EQ(m.dos().drives[kDriveC].cwd, "DATA");
  ASSERT_FALSE(path_call(0x3B00, "/").cf());
  EXPECT_EQ(m.dos().drives[kDriveC].cwd, "");
  // 47h answers with the current directory.
  path_call(0x3B00, "DATA/OLD");
  // call() has no parameter for SI, where 47h takes its buffer, so the registers are filled in by
  // hand.
  Regs r;
  r.ax = 0x4700;
  r.ds = kSeg;
  r.si = 0x200;
  m.interrupt(kIntDos, r);
  EXPECT_FALSE(r.cf());
  std::string cwd;
  for (uint16_t i = 0x200; m.mem().read8(kSeg, i); ++i)
    cwd += static_cast<char>(m.mem().read8(kSeg, i));
  EXPECT_EQ(cwd, "DATA\\OLD");
  // A folder path over 63 characters is refused.
  std::string deep = "\\";
  // Each level adds nine characters, a backslash and eight letters. Seven levels make exactly 63,
  // which is still allowed; the eighth would make 72 and fails although its parent exists.
  for (int i = 0; i < 7; ++i) {
    deep += "ABCDEFGH";
    EXPECT_FALSE(path_call(0x3900, deep).cf()) << deep;
    deep += "\\";
  }
  EXPECT_EQ(err(path_call(0x3900, deep + "ABCDEFGH")), kErrPathNotFound);
}

TEST_F(DosFiles, FindFirstAndNextWithWildcardsAndAttributes) {
  // B.TXT is made before A.TXT, yet the searches below list A.TXT first: results come in name
  // order, not in order of creation.
  for (const char* n : {"B.TXT", "A.TXT", "README", "DATA.DBF"}) close(create(n));
  close(create("HIDDEN.TXT", kAttrHidden));
  close(create("SYSTEM.TXT", kAttrSystem));
  path_call(0x3900, "SUB");
  using V = std::vector<std::string>;
  EXPECT_EQ(find_all("*.TXT", 0), (V{"A.TXT", "B.TXT"}));
  // The attributes in CX add hidden and system files to the ordinary ones; they do not restrict
  // the search to them.
  EXPECT_EQ(find_all("*.TXT", kAttrHidden | kAttrSystem),
            (V{"A.TXT", "B.TXT", "HIDDEN.TXT", "SYSTEM.TXT"}));
  EXPECT_EQ(find_all("?.*", 0), (V{"A.TXT", "B.TXT"}));
  // A pattern ending in a dot matches names without an extension. SUB has none either, but folders
  // show only when kAttrDirectory is asked for.
  EXPECT_EQ(find_all("*.", 0), (V{"README"}));
  EXPECT_EQ(find_all("*.*", kAttrDirectory), (V{"A.TXT", "B.TXT", "DATA.DBF", "README", "SUB"}));
  EXPECT_EQ(find_all("DATA.DBF", 0), (V{"DATA.DBF"}));
  // A subfolder lists its two dot entries even when empty; the root, searched above, has none.
  EXPECT_EQ(find_all("SUB\\*.*", kAttrDirectory), (V{".", ".."}));
  // The 43-byte record: attribute, time, date, size, name.
  const uint16_t h = open("A.TXT", 2);
  write(h, "12345");
  // The date word holds the years since 1980 from bit 9, the month from bit 5 and the day below:
  // 0x2A21 is 21, 1 and 1. The time has its hours from bit 11: 0x6000 is 12.
  call(0x5701, h, 0x6000, 0x2A21);  // 12:00:00, 1 January 2001
  close(h);
  ASSERT_FALSE(path_call(0x4E00, "A.TXT").cf());
  EXPECT_EQ(m.mem().read8(kPspSeg, 0x80 + 21), kAttrArchive);
  EXPECT_EQ(m.mem().read16(kPspSeg, 0x80 + 22), 0x6000);
  EXPECT_EQ(m.mem().read16(kPspSeg, 0x80 + 24), 0x2A21);
  EXPECT_EQ(m.mem().read32(kPspSeg, 0x80 + 26), 5u);
  // "A.TXT" is five characters, so the byte after them must be the terminating zero.
  EXPECT_EQ(m.mem().read8(kPspSeg, 0x80 + 30 + 5), 0);
  // Another DTA, set with 1Ah and read back with 2Fh.
  call(0x1A00, 0, 0, 0x400);
  const Regs d = call(0x2F00);
  EXPECT_EQ(d.es, kSeg);
  EXPECT_EQ(d.bx, 0x400);
  ASSERT_FALSE(path_call(0x4E00, "B.TXT").cf());
  EXPECT_EQ(m.mem().read8(kSeg, 0x400 + 30), 'B');
  EXPECT_EQ(err(call(0x4F00)), kErrNoMoreFiles);
}

TEST_F(DosFiles, HandlesDuplicatesAndDevices) {
  // Twenty handles in all: the five standard ones and fifteen more.
  close(create("F.TXT"));
  std::vector<uint16_t> open_handles;
  // These take handles 5 to 19. With the table full, a duplicate fails just as an open does, since
  // it needs a free handle too.
  for (int i = 0; i < 15; ++i) open_handles.push_back(open("F.TXT", 0));
  EXPECT_EQ(open_handles.back(), 19);
  EXPECT_EQ(err(path_call(0x3D00, "F.TXT")), kErrTooManyFiles);
  EXPECT_EQ(err(call(0x4500, 5)), kErrTooManyFiles);
  for (uint16_t h : open_handles) close(h);
  // A handle that is closed by now, the first number past the table, and one far beyond it.
  for (uint16_t bad : {uint16_t{5}, uint16_t{20}, uint16_t{0xFFFF}}) {
    EXPECT_EQ(err(call(0x3E00, bad)), kErrInvalidHandle);
    EXPECT_EQ(err(call(0x3F00, bad, 1, kData)), kErrInvalidHandle);
    EXPECT_EQ(err(call(0x4000, bad, 1, kData)), kErrInvalidHandle);
    EXPECT_EQ(err(call(0x4200, bad)), kErrInvalidHandle);
    EXPECT_EQ(err(call(0x4400, bad)), kErrInvalidHandle);
    EXPECT_EQ(err(call(0x4500, bad)), kErrInvalidHandle);
    EXPECT_EQ(err(call(0x4600, bad, 7)), kErrInvalidHandle);
    EXPECT_EQ(err(call(0x5700, bad)), kErrInvalidHandle);
    EXPECT_EQ(err(call(0x6800, bad)), kErrInvalidHandle);
  }
  // A duplicate shares the position; a second open has its own, and sees
  // the other's writes.
  const uint16_t h = open("F.TXT", 2);
  const uint16_t dup = call(0x4500, h).ax;
  const uint16_t other = open("F.TXT", 0);
  write(h, "abcdef");
  // Seeking 0 from the current position tells the position without moving it.
  EXPECT_EQ(call(0x4201, dup, 0, 0).ax, 6);
  EXPECT_EQ(read(other, 3), "abc");
  // The low bits are the drive, 2 for C, and bit 6 says the file has not been written through this
  // handle. So h gives 0x0002 after its write, and other, which only read, 0x0042.
  EXPECT_EQ(call(0x4400, h).dx, 0x0002);  // drive C, written
  EXPECT_EQ(call(0x4400, other).dx, 0x0042);
  // other had read up to 3; after 46h it answers 6, the position it now shares with h.
  EXPECT_FALSE(call(0x4600, h, other).cf());  // other now names h's file
  EXPECT_EQ(call(0x4201, other, 0, 0).ax, 6);
  close(h);
  EXPECT_EQ(call(0x4200, dup, 0, 1).ax, 1);  // still open through the duplicate
  EXPECT_EQ(read(dup, 2), "bc");
  EXPECT_FALSE(call(0x6800, dup).cf());
  // Devices, in any folder and with any extension.
  EXPECT_EQ(call(0x4400, 0).dx, 0x80D3);
  // No folder SUB exists in this test: a device name is recognised before its folder or extension
  // matters. Bit 7 of the information word, clear for the files above, marks a device.
  const uint16_t nul = open("\\SUB\\NUL.TXT", 2);
  EXPECT_EQ(call(0x4400, nul).dx, 0x8084);
  // NUL accepts every byte and drops it, and a read from it is at the end at once.
  EXPECT_EQ(write(nul, "gone").ax, 4);
  EXPECT_EQ(read(nul, 10), "");
  const uint16_t con = open("con", 1);
  write(con, "HI");
  // Output to CON lands in the emulated text screen, its first character in the first cell.
  EXPECT_EQ(m.mem().read8(kColourTextSeg, 0), 'H');
  const uint16_t prn = open("LPT1", 1);
  EXPECT_EQ(call(0x4400, prn).dx, 0xA8C0);
  EXPECT_TRUE(find_all("*.*", 0) == std::vector<std::string>{"F.TXT"});  // no device files made
  EXPECT_EQ(err(path_call(0x4100, "PRN")), kErrAccessDenied);
}

TEST_F(DosFiles, RenameAttributesAndStamps) {
  close(create("OLD.TXT"));
  path_call(0x3900, "DIR");
  path_call(0x3900, "DIR2");
  EXPECT_EQ(err(path_call(0x5600, "OLD.TXT", 0, "DIR\\NEW.TXT")), 0);  // moved into a folder
  EXPECT_EQ(err(path_call(0x3D00, "OLD.TXT")), kErrFileNotFound);
  close(create("OTHER.TXT"));
  // With a diskette in A the rename to A: gets as far as the comparison of drives, instead of
  // failing on a drive that is not ready.
  m.dos().drives[kDriveA].ready = true;
  // Order matters: the last row succeeds and takes DIR2 away, so the refused move of DIR2 has to
  // come before it.
  struct Case {
    const char* from;
    const char* to;
    uint16_t error;
  } cases[] = {
      {"MISSING.TXT", "X.TXT", kErrFileNotFound},
      {"NODIR\\A.TXT", "X.TXT", kErrPathNotFound},
      {"OTHER.TXT", "NODIR\\X.TXT", kErrPathNotFound},
      {"OTHER.TXT", "DIR\\NEW.TXT", kErrAccessDenied},  // the name is taken
      {"OTHER.TXT", "A:\\X.TXT", kErrNotSameDevice},
      {"DIR2", "DIR\\DIR2", kErrAccessDenied},  // folders are renamed in place only
      {"NUL", "X.TXT", kErrAccessDenied},
      {"DIR2", "DIR3", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(err(path_call(0x5600, c.from, 0, c.to)), c.error) << c.from << " -> " << c.to;

  // Attributes: read-only keeps writers out, until cleared.
  EXPECT_FALSE(path_call(0x4301, "OTHER.TXT", kAttrReadOnly | kAttrHidden).cf());
  // 4301h replaces the attributes and does not add to them: the archive bit a new file carries is
  // gone.
  EXPECT_EQ(path_call(0x4300, "OTHER.TXT").cx, kAttrReadOnly | kAttrHidden);
  EXPECT_EQ(path_call(0x4300, "DIR").cx, kAttrDirectory);
  EXPECT_EQ(err(path_call(0x3D01, "OTHER.TXT")), kErrAccessDenied);
  EXPECT_EQ(err(path_call(0x3C00, "OTHER.TXT")), kErrAccessDenied);
  EXPECT_EQ(err(path_call(0x4100, "OTHER.TXT")), kErrAccessDenied);
  // Changing attributes is allowed on a read-only file, otherwise the bit could never be cleared;
  // the delete refused just before then works.
  EXPECT_FALSE(path_call(0x4301, "OTHER.TXT", kAttrArchive).cf());
  EXPECT_EQ(err(path_call(0x4100, "OTHER.TXT")), 0);

  // 57h: the date and time set stay through later writes.
  const uint16_t h = open("DIR\\NEW.TXT", 2);
  // 0x8C20 is 17 * 2048 + 33 * 32, hours and minutes; 0x3B4F is 29 * 512 + 10 * 32 + 15, so 1980 +
  // 29, month 10, day 15. The write that follows would normally stamp the file anew, but must
  // leave this date alone, also after the close.
  EXPECT_FALSE(call(0x5701, h, 0x8C20, 0x3B4F).cf());  // 17:33:00, 15 October 2009
  write(h, "more");
  const Regs t = call(0x5700, h);
  EXPECT_EQ(t.cx, 0x8C20);
  EXPECT_EQ(t.dx, 0x3B4F);
  EXPECT_EQ(err(call(0x5702, h)), kErrInvalidFunction);
  close(h);
  ASSERT_FALSE(path_call(0x4E00, "DIR\\NEW.TXT").cf());
  EXPECT_EQ(m.mem().read16(kPspSeg, 0x80 + 24), 0x3B4F);
}

TEST_F(DosFiles, ResetClosesEveryHandleAndEmptiesTheMemoryDrive) {
  const uint16_t h = create("KEEP.TXT");
  // This resets the whole machine, not only DOS: the open handle is invalid afterwards and the
  // file itself is gone from the memory drive.
  m.reset();
  EXPECT_EQ(err(call(0x3E00, h)), kErrInvalidHandle);
  EXPECT_EQ(err(path_call(0x3D00, "KEEP.TXT")), kErrFileNotFound);
  EXPECT_EQ(call(0x4400, 4).dx, 0xA8C0);  // the standard handles are back
}

TEST_F(DosFiles, HostFolderNamesAndData) {
  const fs::path dir = mount_host();
  host_file(dir / "readme.txt", "lower case on the host");
  host_file(dir / "Wine.DAT", "one");
  host_file(dir / "WINE.dat", "two");  // equal but for case: one of them shows
  host_file(dir / "long file name.text", "no 8.3 form");
  host_file(dir / "a+b.txt", "a character DOS does not allow");
  fs::create_directory(dir / "Sub");
  host_file(dir / "Sub" / "in.txt", "inside");
  using V = std::vector<std::string>;
  EXPECT_EQ(find_all("*.*", kAttrDirectory), (V{"README.TXT", "SUB", "WINE.DAT"}));
  const uint16_t h = open("ReadMe.Txt", 0);
  EXPECT_EQ(read(h, 100), "lower case on the host");
  close(h);
  const uint16_t w = open("WINE.DAT", 0);
  EXPECT_EQ(read(w, 10), "two");  // "WINE.dat" sorts before "Wine.DAT"
  close(w);
  EXPECT_EQ(read(open("SUB\\IN.TXT", 0), 100), "inside");

  // Names DOS makes are upper case; data is on the host when written.
  const uint16_t n = create("new.txt");
  write(n, "written");
  // Checked while n is still open: a write reaches the host file at once and does not wait for the
  // close.
  EXPECT_EQ(host_text(dir / "NEW.TXT"), "written");
  const uint16_t second = open("NEW.TXT", 0);
  write(n, "!");
  EXPECT_EQ(read(second, 100), "written!");
  close(n);
  path_call(0x3900, "newdir");
  EXPECT_TRUE(fs::is_directory(dir / "NEWDIR"));
  // The handle second is still open on this file, and both the rename and the delete after it
  // succeed all the same.
  EXPECT_FALSE(path_call(0x5600, "NEW.TXT", 0, "NEWDIR\\moved.txt").cf());
  EXPECT_EQ(host_text(dir / "NEWDIR" / "MOVED.TXT"), "written!");
  EXPECT_FALSE(path_call(0x4100, "NEWDIR\\MOVED.TXT").cf());
  EXPECT_FALSE(path_call(0x3A00, "NEWDIR").cf());
  EXPECT_FALSE(fs::exists(dir / "NEWDIR"));

  // Read-only follows the host's write permission, both ways.
  fs::permissions(dir / "readme.txt",
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  EXPECT_EQ(path_call(0x4300, "README.TXT").cx, kAttrReadOnly | kAttrArchive);
  EXPECT_EQ(err(path_call(0x3D02, "README.TXT")), kErrAccessDenied);
  // Setting attributes without the read-only bit gives the host file its write permission back.
  // The hidden bit has no host permission behind it, yet 43h must still report it below.
  EXPECT_FALSE(path_call(0x4301, "README.TXT", kAttrHidden).cf());
  EXPECT_TRUE((fs::status(dir / "readme.txt").permissions() & fs::perms::owner_write) !=
              fs::perms::none);
  EXPECT_EQ(path_call(0x4300, "README.TXT").cx, kAttrHidden);
  EXPECT_FALSE(path_call(0x4301, "SUB\\IN.TXT", kAttrReadOnly).cf());
  EXPECT_TRUE((fs::status(dir / "Sub" / "in.txt").permissions() & fs::perms::owner_write) ==
              fs::perms::none);

  // 57h sets the host file's modification time.
  const uint16_t s = open("WINE.DAT", 2);
  call(0x5701, s, 0x6000, 0x2A21);
  close(s);
  // A new handle after the close, so the stamp comes from the file and not from what the first
  // handle remembered.
  const uint16_t back = open("WINE.DAT", 0);
  EXPECT_EQ(call(0x5700, back).dx, 0x2A21);
  EXPECT_EQ(call(0x5700, back).cx, 0x6000);
}

TEST_F(DosFiles, NoPathLeavesTheMountedFolder) {
  const fs::path dir = mount_host();
  host_file(tmp / "secret.txt", "outside");
  fs::create_directory(dir / "sub");
  // Three links lead out of the folder: an absolute one to a directory, one to a file beside the
  // mount, and a relative one that climbs from disk/sub to the same file.
  fs::create_symlink("/etc", dir / "etc");
  // Upper case, as DOS would make the name: a create must not follow it.
  fs::create_symlink(tmp / "secret.txt", dir / "LINK.TXT");
  fs::create_symlink("../../secret.txt", dir / "sub" / "up.txt");
  const std::set<std::string> before = listing(tmp);

  // From one level down, a single ".." is still legitimate and only the second would pass the
  // root, which several of the paths below try.
  ASSERT_FALSE(path_call(0x3B00, "SUB").cf());
  struct Case {
    uint16_t ax;
    const char* path;
  } attacks[] = {
      {0x3D00, "..\\..\\SECRET.TXT"},
      {0x3D00, "\\..\\SECRET.TXT"},
      {0x3D00, "\\..\\..\\SECRET.TXT"},
      {0x3D00, "C:..\\..\\SECRET.TXT"},
      {0x3D00, "C:\\ETC\\PASSWD"},
      {0x3D00, "\\LINK.TXT"},
      {0x3D00, "UP.TXT"},
      {0x3B00, "\\ETC"},
      {0x3B00, "..\\.."},
      {0x3C00, "\\LINK.TXT"},
      {0x3C00, "\\ETC\\X"},
      {0x3C00, "..\\..\\EVIL.TXT"},
      {0x4100, "\\LINK.TXT"},
      {0x4301, "\\LINK.TXT"},
      {0x3900, "\\ETC\\NEW"},
      {0x3A00, "\\ETC"},
      {0x4E00, "\\ETC\\*.*"},
      {0x5600, "\\LINK.TXT"},
  };
  for (const Case& c : attacks) {
    // The second path is used by the rename row alone. Only the failure is checked, since the
    // error differs between functions.
    const Regs r = path_call(c.ax, c.path, 0, "\\MOVED.TXT");
    EXPECT_TRUE(r.cf()) << std::hex << c.ax << " " << c.path;
  }
  EXPECT_EQ(find_all("\\*.*", kAttrDirectory), std::vector<std::string>{"SUB"});  // no links shown
  // The current directory is still SUB, as the failed changes above left it, and its link up.txt
  // does not show.
  EXPECT_EQ(find_all("*.*", kAttrDirectory), (std::vector<std::string>{".", ".."}));
  EXPECT_EQ(listing(tmp), before);
  EXPECT_EQ(host_text(tmp / "secret.txt"), "outside");

  // Devices are never host files; trailing dots and spaces and overlong
  // names resolve inside, as DOS cuts them.
  close(create("\\NUL.TXT"));
  close(create("\\CON"));
  close(create("\\COM1.DAT"));
  close(create("\\LPT2"));
  write(create("\\TRAIL. "), "t");
  write(create("\\SPACE  .TXT"), "s");
  write(create("\\LONGFILENAME.TEXT"), "l");
  std::set<std::string> expected = before;
  // Names are cut to eight and three characters, and spaces and dots at the end of either part
  // dropped: "LONGFILENAME.TEXT" becomes LONGFILE.TEX. The four device names add no files at all.
  for (const char* n : {"disk/TRAIL", "disk/SPACE.TXT", "disk/LONGFILE.TEX"}) expected.insert(n);
  EXPECT_EQ(listing(tmp), expected);
  m.dos().reset();
  EXPECT_EQ(host_text(tmp / "disk" / "LONGFILE.TEX"), "l");
}

TEST_F(DosFiles, ReadOnlyDriveChangesNothing) {
  const fs::path dir = mount_host(true);
  host_file(dir / "data.txt", "kept");
  fs::create_directory(dir / "sub");
  const std::set<std::string> before = listing(dir);
  const uint16_t h = open("DATA.TXT", 0);
  EXPECT_EQ(read(h, 10), "kept");
  // DATA.TXT and the empty SUB exist and the host would allow the changes, so each refusal comes
  // from the drive being read-only.
  struct Case {
    uint16_t ax;
    const char* path;
    uint16_t cx;
  } writes[] = {
      {0x3C00, "NEW.TXT", 0},  {0x3C00, "DATA.TXT", 0}, {0x3D01, "DATA.TXT", 0},
      {0x3D02, "DATA.TXT", 0}, {0x3900, "DIR", 0},      {0x3A00, "SUB", 0},
      {0x4100, "DATA.TXT", 0}, {0x4301, "DATA.TXT", 1}, {0x5600, "DATA.TXT", 0},
  };
  for (const Case& c : writes)
    EXPECT_EQ(err(path_call(c.ax, c.path, c.cx, "OTHER.TXT")), kErrAccessDenied)
        << std::hex << c.ax << " " << c.path;
  // Even a handle that was opened properly for reading cannot be used to change the file's stamp.
  EXPECT_EQ(err(call(0x5701, h, 0, 0x2A21)), kErrAccessDenied);
  close(h);
  EXPECT_EQ(listing(dir), before);
  EXPECT_EQ(host_text(dir / "data.txt"), "kept");
}

TEST_F(DosFiles, FullDisketteTakesWhatFits) {
  mount_host(false, 360);
  Regs s = call(0x3600, 0, 0, 0);
  // A cluster is 2 * 512 = 1024 bytes. Of a 360 KB diskette's 720 sectors, 12 go to the boot
  // sector, the FATs and the root directory; the other 708 make 354 clusters, all free at first.
  EXPECT_EQ(s.ax, 2);  // sectors a cluster
  EXPECT_EQ(s.bx, 354);
  EXPECT_EQ(s.cx, 512);
  EXPECT_EQ(s.dx, 354);
  const uint16_t h = create("BIG.DAT");
  const std::string block(60000, 'x');
  uint32_t total = 0;
  // Six full blocks make 360000 bytes; the seventh gets only the remaining 2496, and that short
  // count ends the loop. The limit of ten rounds keeps the loop finite if the drive never fills.
  for (int i = 0; i < 10; ++i) {
    const Regs w = write(h, block);
    EXPECT_FALSE(w.cf());
    total += w.ax;
    if (w.ax < block.size()) break;
  }
  EXPECT_EQ(total, 354u * 1024);   // the whole diskette, to the byte
  EXPECT_EQ(write(h, "y").ax, 0);  // full: nothing more, and no error
  EXPECT_EQ(call(0x3600).bx, 0);
  EXPECT_EQ(err(path_call(0x3900, "DIR")), kErrAccessDenied);  // no cluster for a folder
  close(h);
  EXPECT_FALSE(path_call(0x4100, "BIG.DAT").cf());
  EXPECT_EQ(call(0x3600).bx, 354);
  EXPECT_FALSE(path_call(0x3900, "DIR").cf());
  EXPECT_EQ(call(0x3600).bx, 353);  // the folder's cluster
}

TEST_F(DosFiles, AMemoryDriveHoldsWhatItsFreeClustersHold) {
  DriveState& c = m.dos().drives[kDriveC];
  c.sectors_per_cluster = 1;
  c.free_clusters = 10;  // 5120 bytes
  const uint16_t h = create("A.DAT");
  EXPECT_EQ(write(h, std::string(3000, 'a')).ax, 3000);
  // The first 3000 bytes take six of the ten clusters. The 72 bytes left in the sixth and four
  // more clusters, 2048 bytes, give the 2120 that still fit.
  EXPECT_EQ(write(h, std::string(3000, 'b')).ax, 2120);
  EXPECT_EQ(write(h, "c").ax, 0);
  EXPECT_EQ(call(0x4202, h, 0, 0).ax, 5120);
  close(h);
  // No free clusters: a full drive, not one without a limit.
  c.free_clusters = 0;
  // Creating a file works on a full drive, for an empty file needs no cluster; only the write
  // finds no room.
  const uint16_t g = create("B.DAT");
  EXPECT_EQ(write(g, "d").ax, 0);
  const Regs md = path_call(0x3900, "SUB");  // no cluster for a folder either
  EXPECT_TRUE(md.cf());
  EXPECT_EQ(md.ax, 5);
  close(g);
}

TEST_F(DosFiles, AWriteTheHostRefusesIsAnError) {
  const fs::path dir = mount_host();
  const uint16_t h = create("BIG.DAT");
  // The host takes no file over 1000 bytes, as a full disk would.
  rlimit old{};
  ::getrlimit(RLIMIT_FSIZE, &old);
  // Passing the limit raises SIGXFSZ, which by default kills the process. Ignored, it lets the
  // host's write fail with an error that DOS can report.
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  // Only the soft limit is lowered, so the process may raise it again without privileges.
  small.rlim_cur = 1000;
  ::setrlimit(RLIMIT_FSIZE, &small);
  // The limit holds for the whole test process, so both results are kept and checked only after it
  // is lifted. The first write is cut short at 1000 bytes and counts as a success; the second
  // starts at the limit, gets nothing written and is an error, unlike a write to a full diskette,
  // which returns 0 without one.
  const Regs first = write(h, std::string(1500, 'x'));
  const Regs second = write(h, "more");
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_FALSE(first.cf());
  EXPECT_EQ(first.ax, 1000);  // what the host took
  EXPECT_TRUE(second.cf());
  EXPECT_EQ(second.ax, kErrWriteFault);
  close(h);
  EXPECT_EQ(fs::file_size(dir / "BIG.DAT"), 1000u);
}

}  // namespace
}  // namespace kelter::platform
