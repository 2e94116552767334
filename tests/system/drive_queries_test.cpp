// Drive queries: how the drive argument is read, free and total bytes,
// DRIVEREADY in both forms of the absolute disk read, DIRNAME, DRIVESTR and
// NUMDRIVE.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ends_in_time.hpp"
#include "host/value.hpp"
#include "system_fixture.hpp"

namespace kelter::testing {
namespace {

using platform::kIntAbsRead;
using platform::kIntDos;
using platform::NativeReturn;

class DriveQueries : public SystemTest {
 protected:
  DriveQueries() {
    // A readable diskette in A with figures of its own; C is current.
    drive('A').ready = true;
    drive('A').free_clusters = 100;
    drive('C').cwd = "DATA\\OLD";
  }
  static constexpr double kFreeA = 100.0 * 512;
  static constexpr double kTotalA = 2847.0 * 512;
  static constexpr double kFreeC = 6000.0 * 4 * 512;
  static constexpr double kTotalC = 16000.0 * 4 * 512;
};

TEST_F(DriveQueries, ArgumentsSelectTheDriveTheyName) {
  Value text = S("a:");
  const struct {
    const char* what;
    std::vector<Value> args;
    std::vector<bool> byref;
    double free, total;
    const char* dir;
  } cases[] = {
      {"a", {S("a")}, {}, kFreeA, kTotalA, "\\"},
      {"A:", {S("A:")}, {}, kFreeA, kTotalA, "\\"},
      {"a:\\", {S("a:\\")}, {}, kFreeA, kTotalA, "\\"},
      {"1", {N(1)}, {}, kFreeA, kTotalA, "\\"},
      {"257", {N(257)}, {}, kFreeA, kTotalA, "\\"},
      {"c:\\dos", {S("c:\\dos")}, {}, kFreeC, kTotalC, "\\DATA\\OLD"},
      {"memo C", {Value::memo("C")}, {}, kFreeC, kTotalC, "\\DATA\\OLD"},
      {"@text", {text}, {true}, kFreeA, kTotalA, "\\"},
      {"none", {}, {}, kFreeC, kTotalC, "\\DATA\\OLD"},
      {"empty", {S("")}, {}, kFreeC, kTotalC, "\\DATA\\OLD"},
      {"0", {N(0)}, {}, kFreeC, kTotalC, "\\DATA\\OLD"},
      {"256", {N(256)}, {}, kFreeC, kTotalC, "\\DATA\\OLD"},
      // Unusable arguments: DOS rejects the drive, or it never gets asked.
      {"logical", {L(true)}, {}, -1, -1, ""},
      {"two arguments", {S("A"), S("C")}, {}, -1, -1, ""},
      {"1:", {S("1:")}, {}, -1, -1, ""},
      {"NIL", {Value::undef()}, {}, -1, -1, ""},
      {"array", {Value::make_array({S("A")})}, {}, -1, -1, ""},
      {"absent drive", {S("Q")}, {}, -1, -1, ""},
      {"drive 27", {N(27)}, {}, -1, -1, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(call("DRIVEFREE", c.args, c.byref).num, c.free) << c.what;
    EXPECT_EQ(call("DRIVETOTAL", c.args, c.byref).num, c.total) << c.what;
    EXPECT_EQ(call("DIRNAME", c.args, c.byref).str(), c.dir) << c.what;
    EXPECT_EQ(call("DRIVEREADY", c.args, c.byref).log, c.free != -1) << c.what;
  }
}

TEST_F(DriveQueries, ByteCountsAreClustersTimesSectorsTimesBytes) {
  const struct {
    uint16_t spc, bps, total, free;
  } cases[] = {
      {1, 512, 2847, 0},       {2, 512, 713, 1},
      {64, 512, 65535, 65535},  // the largest FAT figures: just below 2 GiB
      {8, 4096, 65535, 40000}, {128, 256, 50000, 12345},
  };
  for (const auto& c : cases) {
    platform::DriveState& d = drive('D');
    d = platform::DriveState{};
    d.present = true;
    d.sectors_per_cluster = c.spc;
    d.bytes_per_sector = c.bps;
    d.total_clusters = c.total;
    d.free_clusters = c.free;
    EXPECT_EQ(call("DRIVEFREE", {S("D")}).num, double(c.free) * c.spc * c.bps) << c.spc;
    EXPECT_EQ(call("DRIVETOTAL", {S("D")}).num, double(c.total) * c.spc * c.bps) << c.spc;
  }
}

TEST_F(DriveQueries, AnEmptyDisketteIsNotReadyAndNoPromptAppears) {
  drive('A').ready = false;
  const std::string screen_before(reinterpret_cast<const char*>(mem().data()) + 0xB8000, 4000);
  for (auto [major, minor] : {std::pair<uint8_t, uint8_t>{3, 30}, {6, 22}}) {
    boot_dos(major, minor);
    EXPECT_FALSE(call("DRIVEREADY", {S("A")}).log) << int{major};
    EXPECT_EQ(call("DRIVEFREE", {S("A")}).num, -1);
    EXPECT_EQ(call("DIRNAME", {S("A")}).str(), "");
    // The host's handler answered Fail each time.
    EXPECT_EQ(s.host.critical_errors(), 3u);
  }
  EXPECT_TRUE(s.machine.dos().prompts.empty());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(mem().data()) + 0xB8000, 4000),
            screen_before);
}

TEST_F(DriveQueries, UnderDos2ANotReadyDriveMeetsDosOwnPrompt) {
  drive('A').ready = false;
  boot_dos(2, 11);
  EXPECT_FALSE(call("DRIVEREADY", {S("A")}).log);
  ASSERT_EQ(s.machine.dos().prompts.size(), 1u);
  EXPECT_EQ(s.machine.dos().prompts[0], "Not ready error reading drive A");
  EXPECT_EQ(s.host.critical_errors(), 0u);
}

TEST_F(DriveQueries, DosOwnPromptEndsWhateverColumnWordTheProgramLeft) {
  // The prompt goes out through the teletype, whose scroll once looped
  // without end on a column word of 556h or more.
  for (const uint16_t columns : {uint16_t{0x0800}, uint16_t{0xFFFF}, uint16_t{0}}) {
    SCOPED_TRACE(columns);
    boot_dos(2, 10);
    drive('A').ready = false;
    mem().write16(platform::kBiosDataSeg, platform::kBdaColumns, columns);
    const std::vector<uint8_t> above(mem().data() + 0xC0000, mem().data() + 0x100000);
    double free = 0;
    kelter::testing::expect_ends_in_time("DRIVEFREE", [&] {
      s.make_current();
      free = call("DRIVEFREE", {S("A")}).num;
    });
    EXPECT_EQ(free, -1);
    EXPECT_EQ(s.machine.dos().prompts.back(), "Not ready error reading drive A");
    EXPECT_TRUE(std::equal(above.begin(), above.end(), mem().data() + 0xC0000));
  }
}

TEST_F(DriveQueries, DriveReadyReadsTheLastClusterInTheFormTheDosVersionTakes) {
  // 60000 clusters of 64 sectors: the first sector of the last cluster is
  // 3839936, of which the low 16 bits (97C0h) are used.
  platform::DriveState& d = drive('D');
  d.present = true;
  d.sectors_per_cluster = 64;
  d.total_clusters = 60000;
  d.free_clusters = 0;
  {
    InterruptSpy spy(s.machine, kIntAbsRead, NativeReturn::Retf);
    EXPECT_TRUE(call("DRIVEREADY", {S("D")}).log);  // DOS 6.22: the packet
    ASSERT_EQ(spy.calls.size(), 1u);
    EXPECT_EQ(spy.calls[0].cx, 0xFFFF);
    EXPECT_EQ(spy.calls[0].al(), 3);
    EXPECT_EQ(spy.packets[0].start, 0x97C0u);
    EXPECT_EQ(spy.packets[0].count, 1);
    EXPECT_GE(spy.packets[0].buffer.seg, platform::kHeapSeg);  // the host's block
  }
  boot_dos(3, 30);
  InterruptSpy spy(s.machine, kIntAbsRead, NativeReturn::Retf);
  EXPECT_TRUE(call("DRIVEREADY", {S("C")}).log);  // 16000 clusters of 4
  EXPECT_TRUE(call("DRIVEREADY", {S("a")}).log);
  ASSERT_EQ(spy.calls.size(), 2u);
  EXPECT_EQ(spy.calls[0].cx, 1);
  EXPECT_EQ(spy.calls[0].dx, 15999 * 4);
  EXPECT_EQ(spy.calls[0].al(), 2);
  EXPECT_EQ(spy.calls[1].dx, 2846);
}

TEST_F(DriveQueries, DriveReadyGivesItsBufferBackOnEveryPath) {
  // A failing read: false, and the block is back (the fixture checks it).
  {
    InterruptSpy spy(s.machine, kIntAbsRead, NativeReturn::Retf);
    spy.fail = true;
    EXPECT_FALSE(call("DRIVEREADY", {S("C")}).log);
    EXPECT_EQ(spy.calls.size(), 1u);
  }
  // No memory for the sector: false without a read.
  InterruptSpy spy(s.machine, kIntAbsRead, NativeReturn::Retf);
  s.host.set_alloc_fail(true);
  EXPECT_FALSE(call("DRIVEREADY", {S("C")}).log);
  EXPECT_TRUE(spy.calls.empty());
  s.host.set_alloc_fail(false);
  // The stack is as it was after the reads, flags words and all.
  const uint16_t sp = s.machine.cpu().sp;
  EXPECT_TRUE(call("DRIVEREADY").log);
  EXPECT_EQ(s.machine.cpu().sp, sp);
}

TEST_F(DriveQueries, DriveReadyAsksDosNothingForAnUnusableArgument) {
  InterruptSpy dos(s.machine, kIntDos);
  EXPECT_FALSE(call("DRIVEREADY", {L(false)}).log);
  EXPECT_TRUE(dos.calls.empty());
  // The current drive is asked for when the argument names none.
  s.machine.dos().current_drive = 0;
  EXPECT_TRUE(call("DRIVEREADY", {N(0)}).log);
  ASSERT_GE(dos.calls.size(), 2u);
  EXPECT_EQ(dos.calls[0].ah(), 0x19);
  EXPECT_EQ(dos.calls[1].ah(), 0x36);
  EXPECT_EQ(dos.calls[1].dl(), 1);
}

TEST_F(DriveQueries, DirnameOfTheLongestDirectoryFitsItsBuffer) {
  const std::string longest =
      "ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDE.ABC";
  ASSERT_EQ(longest.size(), platform::kMaxCurrentDirectory);
  drive('C').cwd = longest;
  EXPECT_EQ(call("DIRNAME", {S("C")}).str(), "\\" + longest);
  EXPECT_EQ(call("DIRNAME").str(), "\\" + longest);
  // A state that breaks the limit still gets cut to what DOS may write.
  drive('C').cwd = longest + "\\TOOLONG";
  EXPECT_EQ(call("DIRNAME", {S("C")}).str(), "\\" + longest);
}

TEST_F(DriveQueries, DrivestrListsSelectableDrivesAndKeepsTheCurrentOne) {
  EXPECT_EQ(call("DRIVESTR").str(), "ABC");  // one diskette: B is the phantom of A
  EXPECT_EQ(s.machine.dos().current_drive, 2);
  drive('B').present = false;
  drive('E').present = true;
  drive('Z').present = true;
  drive('Z').ready = false;  // selecting a drive does not touch its medium
  s.machine.dos().current_drive = 4;
  EXPECT_EQ(call("DRIVESTR").str(), "ACEZ");
  EXPECT_EQ(s.machine.dos().current_drive, 4);
}

TEST_F(DriveQueries, NumdriveCountsDiskettesFromBitsSixAndSeven) {
  const struct {
    uint16_t equipment;
    double drives;
  } cases[] = {{0x4221, 1}, {0x0000, 1}, {0x0041, 2}, {0x0081, 3}, {0x00C1, 4}, {0xFF3F, 1}};
  for (const auto& c : cases) {
    set_equipment(c.equipment);
    EXPECT_EQ(call("NUMDRIVE").num, c.drives) << std::hex << c.equipment;
  }
}

}  // namespace
}  // namespace kelter::testing
