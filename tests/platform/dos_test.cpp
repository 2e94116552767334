// The emulated DOS on a bare machine: int 21h services, the PSP and the
// environment block, drives and the phantom B, DOS's own critical-error
// prompt, the absolute disk read in both forms, and host-folder mounts.
#include "platform/dos.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/layout.hpp"
#include "platform/machine.hpp"

namespace kelter::platform {
namespace {

namespace fs = std::filesystem;

class Dos : public ::testing::Test {
 protected:
  Regs dos(uint16_t ax, uint16_t dx = 0) {
    Regs r;
    r.ax = ax;
    r.dx = dx;
    m.interrupt(kIntDos, r);
    return r;
  }
  std::string text(uint16_t seg, uint16_t off) {
    std::string s;
    for (uint8_t c; (c = m.mem().read8(seg, off)) != 0; ++off) s += static_cast<char>(c);
    return s;
  }
  std::string screen_line(int row) {
    std::string s;
    for (int col = 0; col < 80; ++col)
      s += static_cast<char>(
          m.mem().read8(kColourTextSeg, static_cast<uint16_t>(160 * row + 2 * col)));
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }
  DriveState& drive(char letter) { return m.dos().drives[static_cast<size_t>(letter - 'A')]; }
  // Absolute read: old form (CX sectors from DX into DS:BX) or, with
  // packet set, CX = FFFFh and the packet at 5000:0000 naming 5000:0100.
  Regs abs_read(uint8_t drive_index, uint32_t sector, uint16_t count, bool packet) {
    Regs r;
    r.ax = drive_index;
    r.ds = 0x5000;
    if (packet) {
      m.mem().write32(0x5000, 0, sector);
      m.mem().write16(0x5000, 4, count);
      m.mem().write_far(0x5000, 6, FarPtr{0x5000, 0x100});
      r.bx = 0;
      r.cx = 0xFFFF;
    } else {
      r.bx = 0x100;
      r.cx = count;
      r.dx = static_cast<uint16_t>(sector);
    }
    const uint16_t sp = m.cpu().sp;
    m.interrupt(kIntAbsRead, r);
    EXPECT_EQ(m.cpu().sp, sp - 2);  // the flags word stays for the caller
    m.cpu().sp = sp;
    return r;
  }

  Machine m;
};

TEST_F(Dos, VectorsVersionAndCurrentDrive) {
  Regs set;
  set.ax = 0x2560;
  set.ds = 0x1234;
  set.dx = 0x5678;
  m.interrupt(kIntDos, set);
  const Regs got = dos(0x3560);
  EXPECT_EQ(got.es, 0x1234);
  EXPECT_EQ(got.bx, 0x5678);

  EXPECT_EQ(dos(0x3000).ax, 0x1606);  // 6.22: AL major, AH minor
  dos_set_version(m, 3, 30);
  EXPECT_EQ(dos(0x3000).ax, 0x1E03);

  EXPECT_EQ(dos(0x1900).al(), 2);     // C
  EXPECT_EQ(dos(0x0E00, 0).al(), 5);  // A selected; LASTDRIVE E at least
  EXPECT_EQ(dos(0x1900).al(), 0);
  dos(0x0E00, 1);  // B: the phantom of the one diskette drive
  EXPECT_EQ(dos(0x1900).al(), 1);
  dos(0x0E00, 3);  // D does not exist: B stays current
  EXPECT_EQ(dos(0x1900).al(), 1);
  dos(0x0E00, 200);
  EXPECT_EQ(dos(0x1900).al(), 1);
  drive('Z').present = true;
  EXPECT_EQ(dos(0x0E00, 25).al(), 26);
  EXPECT_EQ(dos(0x1900).al(), 25);
  EXPECT_EQ(dos(0x7700).al(), 0);  // unknown function
}

TEST_F(Dos, PspNamesTheEnvironmentWhichEndsWithTheProgramPath) {
  const Regs psp = dos(0x6200);
  EXPECT_EQ(psp.bx, kPspSeg);
  const uint16_t env = m.mem().read16(psp.bx, kPspEnvironment);
  uint16_t off = 0;
  while (m.mem().read8(env, off) != 0) off = static_cast<uint16_t>(off + text(env, off).size() + 1);
  EXPECT_EQ(m.mem().read16(env, static_cast<uint16_t>(off + 1)), 1);  // the count word
  EXPECT_EQ(text(env, static_cast<uint16_t>(off + 3)), "C:\\KELTER\\KELTER.EXE");

  // DOS 2.x: the strings alone, and no function 62h.
  dos_set_version(m, 2, 11);
  EXPECT_EQ(m.mem().read8(env, static_cast<uint16_t>(off + 1)), 0);
  EXPECT_EQ(m.mem().read8(env, static_cast<uint16_t>(off + 3)), 0);
  Regs r;
  r.ax = 0x6200;
  r.bx = 0xAAAA;
  m.interrupt(kIntDos, r);
  EXPECT_EQ(r.al(), 0);
  EXPECT_EQ(r.bx, 0xAAAA);
}

TEST_F(Dos, DiskFreeSpaceAndThePhantomB) {
  drive('A').ready = true;
  drive('A').free_clusters = 1234;
  Regs r = dos(0x3600, 3);  // C
  EXPECT_EQ(r.ax, 4);
  EXPECT_EQ(r.bx, 6000);
  EXPECT_EQ(r.cx, 512);
  EXPECT_EQ(r.dx, 16000);
  EXPECT_EQ(dos(0x3600, 0).dx, 16000);   // the current drive
  EXPECT_EQ(dos(0x3600, 2).bx, 1234);    // B answers for A
  EXPECT_EQ(dos(0x3600, 4).ax, 0xFFFF);  // D does not exist
  EXPECT_EQ(dos(0x3600, 255).ax, 0xFFFF);
  // Two diskette drives: B is a drive of its own, here without a diskette.
  m.mem().write16(kBiosDataSeg, kBdaEquipment, 0x4261);
  EXPECT_EQ(dos(0x3600, 2).ax, 0xFFFF);
  EXPECT_EQ(m.dos().prompts.size(), 1u);
}

TEST_F(Dos, CurrentDirectoryGoesToDsSiWithoutDriveOrBackslash) {
  drive('C').cwd = "DATA\\OLD";
  Regs r;
  r.ax = 0x4700;
  r.dx = 3;
  r.ds = 0x5000;
  r.si = 0x10;
  m.interrupt(kIntDos, r);
  EXPECT_FALSE(r.cf());
  EXPECT_EQ(text(0x5000, 0x10), "DATA\\OLD");
  r.ax = 0x4700;
  r.dx = 5;  // E does not exist
  m.interrupt(kIntDos, r);
  EXPECT_TRUE(r.cf());
  EXPECT_EQ(r.ax, 0x000F);
}

TEST_F(Dos, OwnCriticalErrorPromptOffersFailFromDos3AndIgnoreBefore) {
  // No host on this machine: DOS's own handler is on vector 24h.
  EXPECT_EQ(dos(0x3600, 1).ax, 0xFFFF);
  ASSERT_EQ(m.dos().prompts.size(), 1u);
  EXPECT_EQ(m.dos().prompts[0], "Not ready error reading drive A");
  EXPECT_EQ(screen_line(1), "Not ready error reading drive A");
  EXPECT_EQ(screen_line(2), "Abort, Retry, Fail? F");
  dos_set_version(m, 2, 11);
  EXPECT_EQ(dos(0x3600, 1).ax, 0xFFFF);
  ASSERT_EQ(m.dos().prompts.size(), 2u);
  EXPECT_EQ(screen_line(5), "Abort, Retry, Ignore? I");
}

TEST_F(Dos, AHandlerThatAlwaysRetriesDoesNotHangTheCall) {
  int calls = 0;
  m.set_vector(kIntCriticalError, m.add_native(kProgramCodeSeg, "retry", [&](Regs& r) {
    ++calls;
    r.set_al(1);  // Retry
  }));
  EXPECT_EQ(dos(0x3600, 1).ax, 0xFFFF);
  EXPECT_GT(calls, 1);
  EXPECT_LT(calls, 100);
  // A medium put in while the handler asks is read on the retry.
  calls = 0;
  m.set_vector(kIntCriticalError, m.add_native(kProgramCodeSeg, "insert", [&](Regs& r) {
    ++calls;
    drive('A').ready = true;
    r.set_al(1);
  }));
  EXPECT_EQ(dos(0x3600, 1).ax, 1);
  EXPECT_EQ(calls, 1);
}

TEST_F(Dos, AbsoluteReadInBothCallingForms) {
  dos_set_version(m, 3, 30);
  Regs r = abs_read(2, 100, 2, false);  // C: two sectors from 100
  EXPECT_FALSE(r.cf());
  EXPECT_EQ(m.mem().read8(0x5000, 0x100), 0xF6);
  EXPECT_EQ(m.mem().read8(0x5000, 0x100 + 1023), 0xF6);
  EXPECT_EQ(m.mem().read8(0x5000, 0x100 + 1024), 0x00);
  EXPECT_TRUE(abs_read(2, 0, 0, true).cf());       // before 4.0, CX = FFFFh is a count
  EXPECT_TRUE(abs_read(2, 64000, 1, false).cf());  // past the last sector
  EXPECT_EQ(abs_read(2, 63999, 1, false).ax, 0);
  const Regs not_ready = abs_read(0, 0, 1, false);  // A: no diskette
  EXPECT_TRUE(not_ready.cf());
  EXPECT_EQ(not_ready.ax, 0x8002);
  EXPECT_TRUE(abs_read(3, 0, 1, false).cf());  // D does not exist
  EXPECT_TRUE(m.dos().prompts.empty());        // the read never asks the operator

  dos_set_version(m, 6, 22);
  m.mem().write8(0x5000, 0x100, 0);
  EXPECT_FALSE(abs_read(2, 63999, 1, true).cf());
  EXPECT_EQ(m.mem().read8(0x5000, 0x100), 0xF6);
  EXPECT_FALSE(abs_read(2, 63999, 1, false).cf());  // small partition: the old form serves
  drive('C').sectors_per_cluster = 64;              // 1024000 sectors
  EXPECT_FALSE(abs_read(2, 1023999, 1, true).cf());
  const Regs old_form = abs_read(2, 0, 1, false);
  EXPECT_TRUE(old_form.cf());
  EXPECT_EQ(old_form.ax, 0x0207);
}

TEST_F(Dos, AMountShowsTheHostFolderAndItsRealSpace) {
  const fs::path dir =
      fs::temp_directory_path() / ("kelter-dos-test-" + std::to_string(::getpid()));
  fs::create_directories(dir / "Data" / "Old");
  const auto folder = dos_mount_folder(dir.string());
  ASSERT_TRUE(folder.has_value());
  EXPECT_TRUE(dos_directory_in_mount(*folder, "DATA\\OLD"));  // names matched without case
  EXPECT_TRUE(dos_directory_in_mount(*folder, ""));
  EXPECT_FALSE(dos_directory_in_mount(*folder, "DATA\\NEW"));
  fs::create_directory_symlink(fs::temp_directory_path(), dir / "out");
  EXPECT_FALSE(dos_directory_in_mount(*folder, "OUT"));  // a link out of the folder
  EXPECT_FALSE(dos_mount_folder((dir / "missing").string()).has_value());

  drive('D').present = true;
  drive('D').mount = *folder;
  drive('D').cwd = "DATA\\OLD";
  const fs::space_info real = fs::space(dir);
  const Regs r = dos(0x3600, 4);
  fs::remove_all(dir);
  EXPECT_EQ(dos(0x3600, 4).ax, 0xFFFF);  // the folder has gone: no medium
  // 512-byte sectors, clusters of a power of two up to 64 sectors, as few
  // sectors a cluster as keep the count within 16 bits; larger disks are
  // cut to 65535 clusters.
  ASSERT_NE(r.ax, 0xFFFF);
  EXPECT_EQ(r.cx, 512);
  EXPECT_TRUE(r.ax >= 1 && r.ax <= 64 && (r.ax & (r.ax - 1)) == 0) << r.ax;
  const uintmax_t cluster = uintmax_t{r.ax} * 512;
  if (r.ax < 64) {
    EXPECT_EQ(r.dx, real.capacity / cluster);
  } else {
    EXPECT_EQ(r.dx, std::min<uintmax_t>(real.capacity / cluster, 0xFFFF));
  }
  if (r.ax > 1) {
    EXPECT_GT(real.capacity / (cluster / 2), 0xFFFFu);
  }
  EXPECT_LE(r.bx, r.dx);
  // Free space moves while the test runs; it stays within a few clusters.
  const uintmax_t free_clusters = std::min<uintmax_t>(real.available / cluster, r.dx);
  EXPECT_LE(free_clusters > r.bx ? free_clusters - r.bx : r.bx - free_clusters, 64u);
}

}  // namespace
}  // namespace kelter::platform
