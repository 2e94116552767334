// System and printer queries: OSVERS under several DOS versions, SYSMEM,
// EXEFILE from the environment block, NUMPRINT and PRINTOK with the printer
// status bits and the arguments that query no printer.
#include <gtest/gtest.h>

#include <string>

#include "host/value.hpp"
#include "system_fixture.hpp"

namespace kelter::testing {
namespace {

using platform::kIntPrinter;

class SystemQueries : public SystemTest {
 protected:
  void set_program(const std::string& path) {
    s.machine.dos().program_path = path;
    platform::dos_write_environment(s.machine);
  }
  void set_printer(int port, uint8_t status) {
    s.machine.dev().printers[static_cast<size_t>(port)].status = status;
    mem().write16(platform::kBiosDataSeg,
                  static_cast<uint16_t>(platform::kBdaPrinterPorts + 2 * port),
                  platform::kPrinterBasePorts[port]);
  }
};

TEST_F(SystemQueries, OsversGivesTwoDigitsAFullStopAndTwoDigits) {
  EXPECT_EQ(call("OSVERS").str(), "06.22");  // the machine's DOS at start
  const struct {
    uint8_t major, minor;
    const char* text;
  } cases[] = {{3, 30, "03.30"}, {6, 22, "06.22"}, {4, 0, "04.00"},
               {5, 0, "05.00"},  {2, 11, "02.11"}, {10, 5, "10.05"}};
  for (const auto& c : cases) {
    boot_dos(c.major, c.minor);
    EXPECT_EQ(call("OSVERS").str(), c.text);
  }
}

TEST_F(SystemQueries, SysmemIsTheBiosMemorySize) {
  EXPECT_EQ(call("SYSMEM").num, 640);
  mem().write16(platform::kBiosDataSeg, platform::kBdaMemorySize, 512);
  EXPECT_EQ(call("SYSMEM").num, 512);
}

TEST_F(SystemQueries, ExefileGivesThePathOrOnlyTheFileName) {
  Value yes = L(true);
  const struct {
    const char* path;
    std::vector<Value> args;
    std::vector<bool> byref;
    const char* result;
  } cases[] = {
      {"C:\\APP\\PROG.EXE", {}, {}, "C:\\APP\\PROG.EXE"},
      {"C:\\APP\\PROG.EXE", {L(false)}, {}, "C:\\APP\\PROG.EXE"},
      {"C:\\APP\\PROG.EXE", {L(true)}, {}, "PROG.EXE"},
      {"C:\\APP\\PROG.EXE", {yes}, {true}, "PROG.EXE"},  // by reference too
      {"C:\\APP\\PROG.EXE", {N(1)}, {}, "C:\\APP\\PROG.EXE"},
      {"C:\\APP\\PROG.EXE", {S("T")}, {}, "C:\\APP\\PROG.EXE"},
      {"A:PROG.EXE", {L(true)}, {}, "PROG.EXE"},
      {"PROG.EXE", {L(true)}, {}, "PROG.EXE"},      // no separator: whole
      {"\\PROG.EXE", {L(true)}, {}, "\\PROG.EXE"},  // the first byte never separates
      {"C:\\APP\\", {L(true)}, {}, ""},
  };
  for (const auto& c : cases) {
    set_program(c.path);
    EXPECT_EQ(call("EXEFILE", c.args, c.byref).str(), c.result) << c.path;
  }
}

TEST_F(SystemQueries, ExefileFollowsThePspToTheEnvironment) {
  // An environment of its own elsewhere, named by the PSP's word at 2Ch.
  const std::string env = std::string("A=1\0LONGER=VALUE\0\0\1\0D:\\X\\Y.EXE\0", 31);
  for (size_t i = 0; i < env.size(); ++i)
    mem().write8(0x5000, static_cast<uint16_t>(i), static_cast<uint8_t>(env[i]));
  mem().write16(platform::kPspSeg, platform::kPspEnvironment, 0x5000);
  EXPECT_EQ(call("EXEFILE").str(), "D:\\X\\Y.EXE");
  EXPECT_EQ(call("EXEFILE", {L(true)}).str(), "Y.EXE");
}

TEST_F(SystemQueries, ExefileIsEmptyUnderDos2) {
  set_program("C:\\APP\\PROG.EXE");
  boot_dos(2, 11);
  EXPECT_EQ(call("EXEFILE").str(), "");
  EXPECT_EQ(call("EXEFILE", {L(true)}).str(), "");
  boot_dos(3, 0);
  EXPECT_EQ(call("EXEFILE").str(), "C:\\APP\\PROG.EXE");
}

TEST_F(SystemQueries, NumprintCountsAdaptersFromBitsFourteenAndFifteen) {
  const struct {
    uint16_t equipment;
    double printers;
  } cases[] = {{0x4221, 1}, {0x0221, 0}, {0x8221, 2}, {0xC000, 3}, {0x3FFF, 0}};
  for (const auto& c : cases) {
    set_equipment(c.equipment);
    EXPECT_EQ(call("NUMPRINT").num, c.printers) << std::hex << c.equipment;
  }
}

TEST_F(SystemQueries, PrintokIsTrueOnlyForSelectedWithoutErrors) {
  const struct {
    uint8_t status;
    bool ready;
  } cases[] = {
      {0x90, true},  {0x10, true},  {0xD0, true},   // busy and acknowledge do not count
      {0x50, true},  {0x80, false},                 // not selected: off line or off
      {0x91, false}, {0x98, false}, {0xB0, false},  // time-out, I/O error, out of paper
      {0x00, false}, {0xFF, false},
  };
  for (const auto& c : cases) {
    set_printer(0, c.status);
    const Value v = call("PRINTOK", {N(1)});
    EXPECT_EQ(v.kind, Value::Kind::Logical);
    EXPECT_EQ(v.log, c.ready) << std::hex << int{c.status};
  }
}

TEST_F(SystemQueries, PrintokAsksThePortItNames) {
  set_equipment(0x0221);  // no printer adapter in the equipment word
  set_printer(0, 0x90);
  set_printer(1, 0x90);
  set_printer(2, 0x90);
  InterruptSpy spy(s.machine, kIntPrinter);
  EXPECT_TRUE(call("PRINTOK").log);  // no argument: port 1 all the same
  ASSERT_EQ(spy.calls.size(), 1u);
  EXPECT_EQ(spy.calls[0].ah(), 0x02);
  EXPECT_EQ(spy.calls[0].dx, 0);
  set_equipment(0x8221);  // two printers
  EXPECT_TRUE(call("PRINTOK", {N(2), S("ignored")}).log);
  ASSERT_EQ(spy.calls.size(), 2u);
  EXPECT_EQ(spy.calls[1].dx, 1);
  EXPECT_TRUE(call("PRINTOK", {N(1.9)}).log);  // the integer part
  EXPECT_EQ(spy.calls[2].dx, 0);
}

TEST_F(SystemQueries, PrintokWithABadArgumentAsksNoPrinterAndIsFalse) {
  set_equipment(0x8221);  // two printers, both ready
  set_printer(0, 0x90);
  set_printer(1, 0x90);
  set_printer(2, 0x90);
  Value two = N(2);
  const struct {
    const char* what;
    std::vector<Value> args;
    std::vector<bool> byref;
  } cases[] = {
      {"3 of 2", {N(3)}, {}},          {"0", {N(0)}, {}},      {"-1", {N(-1)}, {}},
      {"65535", {N(65535)}, {}},  // the host reads it as -1
      {"by reference", {two}, {true}}, {"text", {S("1")}, {}}, {"logical", {L(true)}, {}},
      {"NIL", {Value::undef()}, {}},
  };
  InterruptSpy spy(s.machine, kIntPrinter);
  for (const auto& c : cases) {
    const Value v = call("PRINTOK", c.args, c.byref);
    EXPECT_EQ(v.kind, Value::Kind::Logical) << c.what;
    EXPECT_FALSE(v.log) << c.what;
  }
  EXPECT_TRUE(spy.calls.empty());
}

}  // namespace
}  // namespace kelter::testing
