// The public session: calls by name, values, the screen and memory, events,
// machine settings and call scripts, through the installed headers alone.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "kelter/kelter.hpp"

namespace {

using kelter::Cell;
using kelter::Cursor;
using kelter::ErrorKind;
using kelter::Result;
using kelter::Session;
using kelter::Value;

std::string text_of(const Result& r) {
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().message);
  return r.ok() && r.value().is_text() ? r.value().as_text() : "";
}

double number_of(const Result& r) {
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().message);
  return r.ok() ? r.value().as_number() : -1;
}

TEST(ApiCall, NamesInAnyCaseReachExportsAndBuiltIns) {
  Session s;
  for (const char* name : {"osvers", "OSVERS", "OsVers"}) EXPECT_EQ(text_of(s.call(name)), "06.22");
  EXPECT_EQ(number_of(s.call("len", {"abcd"})), 4);
  EXPECT_EQ(text_of(s.call("Chr", {65})), "A");
  const auto names = s.functions();
  EXPECT_NE(std::find(names.begin(), names.end(), "OSVERS"), names.end());
}

TEST(ApiCall, FailuresSayWhy) {
  Session s;
  const Result unknown = s.call("nosuchfn");
  ASSERT_FALSE(unknown.ok());
  EXPECT_EQ(unknown.error().kind, ErrorKind::UnknownName);
  EXPECT_NE(unknown.error().message.find("NOSUCHFN"), std::string::npos);
  const Result refused = s.call("chr", {});  // a built-in given no argument
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().kind, ErrorKind::ScriptError);
  EXPECT_THROW((void)refused.value(), std::invalid_argument);
  EXPECT_THROW((void)s.call("osvers").error(), std::invalid_argument);
  // The session goes on after a failed call.
  EXPECT_EQ(text_of(s.call("osvers")), "06.22");
}

TEST(ApiCall, ValuesOfEveryKindGoInAndComeBack) {
  Session s;
  // BIGELEM: the length of the longest character element; a memo stays a
  // memo on its way and is not counted.
  EXPECT_EQ(number_of(s.call("BIGELEM", {Value::array({"ab", 1, Value::memo("abcdef"), "abc"})})),
            3);
  EXPECT_EQ(number_of(s.call("LEN", {Value::array({1, Value::array({2, 3}), Value(), true})})), 4);
  EXPECT_EQ(text_of(s.call("SUBSTR", {"kelter", 2, 3})), "elt");
  // A text with a NUL in it stays whole on its way.
  EXPECT_EQ(text_of(s.call("SUBSTR", {std::string("a\0b", 3), 1})), std::string("a\0b", 3));
  EXPECT_THROW((void)Value("x").as_number(), std::invalid_argument);
  EXPECT_EQ(Value::date(2449353).as_date(), 2449353);
}

TEST(ApiCall, ReferencesReachTheHostAndComeBack) {
  Session s;
  // FLIP refuses its selector when it comes by reference.
  Value selector = 1;
  EXPECT_FALSE(s.call("FLIP", {kelter::ref(selector)}).value().as_logical());
  EXPECT_TRUE(s.call("FLIP", {selector}).value().as_logical());
  // ENCRYPT leaves a text passed by reference as it was.
  Value t = "Hello";
  EXPECT_NE(text_of(s.call("ENCRYPT", {kelter::ref(t), "key"})), "Hello");
  EXPECT_EQ(t, Value("Hello"));
}

TEST(ApiScreen, CellsAreWhereTheLibraryDrawsAndReads) {
  Session s;
  ASSERT_TRUE(s.call("PRNT", {0, 78, "Hi", 0x1E}).ok());
  EXPECT_EQ(s.cell(0, 78), (Cell{'H', 0x1E}));
  EXPECT_EQ(s.row_text(0).substr(78), "Hi");
  s.set_cell(24, 0, Cell{'Z', 0x70});
  // SAVESCREEN reads the cell back: character and attribute.
  EXPECT_EQ(text_of(s.call("SAVESCREEN", {24, 0, 24, 0})), "Z\x70");
  EXPECT_EQ(s.rows(), 25);
  EXPECT_EQ(s.columns(), 80);
  for (auto [row, col] : {std::pair{-1, 0}, {25, 0}, {0, 80}, {0, -1}}) {
    EXPECT_THROW((void)s.cell(row, col), std::invalid_argument) << row << "," << col;
    EXPECT_THROW(s.set_cell(row, col, {}), std::invalid_argument) << row << "," << col;
  }
}

TEST(ApiScreen, MonochromeCardUsesItsOwnTextMemory) {
  Session s;
  ASSERT_TRUE(s.set_display_card(kelter::DisplayCard::Mda).ok());
  EXPECT_EQ(s.video_mode(), 7);
  s.set_cell(0, 1, Cell{'M', 0x0F});
  EXPECT_EQ(s.peek(0xB000, 2), 'M');
  EXPECT_EQ(s.peek(0xB000, 3), 0x0F);
  const Result colour = s.set_video_mode(3);
  ASSERT_FALSE(colour.ok());
  EXPECT_EQ(colour.error().kind, ErrorKind::BadSetting);
  EXPECT_EQ(s.video_mode(), 7);
}

TEST(ApiScreen, CursorAndModeGoThroughTheBios) {
  Session s;
  s.set_cursor(Cursor{5, 10});
  EXPECT_EQ(s.cursor(), (Cursor{5, 10}));
  EXPECT_EQ(s.peek(0x40, 0x50), 10);  // the BIOS data area's cursor of page 0
  EXPECT_EQ(s.peek(0x40, 0x51), 5);
  EXPECT_THROW(s.set_cursor(Cursor{25, 0}), std::invalid_argument);
  ASSERT_TRUE(s.set_video_mode(1).ok());
  EXPECT_EQ(s.columns(), 40);
  EXPECT_FALSE(s.set_video_mode(99).ok());
}

TEST(ApiMemory, SegmentOffsetWrapsAtOneMegabyte) {
  Session s;
  s.poke(0x2000, 0x0010, 0xAB);
  EXPECT_EQ(s.peek(0x2001, 0x0000), 0xAB);  // the same linear address
  s.write(0xFFFF, 0x000F, {1, 2, 3});       // FFFF:000F is the last byte
  EXPECT_EQ(s.read(0xFFFF, 0x000F, 1), std::vector<uint8_t>{1});
  EXPECT_EQ(s.read(0, 0, 2), (std::vector<uint8_t>{2, 3}));
  EXPECT_THROW((void)s.read(0, 0, 0x100001), std::invalid_argument);
}

TEST(ApiEvents, KeysArriveInOrderAsTheHostReadsThem) {
  Session s;
  ASSERT_TRUE(s.key("f1").ok());
  ASSERT_TRUE(s.key(13).ok());
  ASSERT_TRUE(s.key(uint8_t{0x48}, uint8_t{0}).ok());  // the Up arrow
  ASSERT_TRUE(s.type("ab").ok());
  for (double code : {28, 13, 5, 97, 98, 0}) EXPECT_EQ(number_of(s.call("inkey")), code);
  EXPECT_EQ(s.key(9999).error().kind, ErrorKind::BadSetting);
  EXPECT_EQ(s.key("NOSUCHKEY").error().kind, ErrorKind::BadSetting);
  // The BIOS buffer holds 15 keys; the 16th is refused, not lost unseen.
  const Result typed = s.type(std::string(16, 'x'));
  ASSERT_FALSE(typed.ok());
  EXPECT_NE(typed.error().message.find("full"), std::string::npos);
}

TEST(ApiEvents, MouseAndTicksReachTheMachine) {
  Session s;
  ASSERT_TRUE(s.set_mouse_driver(kelter::MouseDriver::Working).ok());
  s.mouse(16, 8, 1);
  const kelter::ScriptRun state = s.run_script(":mousestate\n");
  EXPECT_EQ(state.output.substr(0, 20), "pos=16,8 buttons=1 s");
  const auto ticks = [&] {
    const auto b = s.read(0x40, 0x6C, 4);
    return b[0] | b[1] << 8 | b[2] << 16 | b[3] << 24;
  };
  const int before = ticks();
  s.tick(3);
  EXPECT_EQ(ticks(), before + 3);
}

TEST(ApiEvents, FaultsOfEventsAreKeptApartFromCalls) {
  Session s;
  // The timer vector points where no handler is: the clock's hook faults on
  // every tick it chains to it.
  s.write(0, 0x20, {0x00, 0x00, 0x10, 0x08});
  const Result clock = s.call("CLOCK", {0, 0});
  ASSERT_TRUE(clock.ok()) << clock.error().message;
  s.tick(1000);
  EXPECT_TRUE(s.call("osvers").ok());  // the ticks' faults are not this call's
  const auto faults = s.take_faults();
  ASSERT_FALSE(faults.empty());
  EXPECT_LE(faults.size(), 65u);
  EXPECT_NE(faults.back().find("more"), std::string::npos);
  EXPECT_TRUE(s.take_faults().empty());
}

TEST(ApiMachine, SettingsAreCheckedAsTheDirectivesCheckThem) {
  Session s;
  ASSERT_TRUE(s.set_dos_version(3, 30).ok());
  EXPECT_EQ(text_of(s.call("osvers")), "03.30");
  EXPECT_EQ(s.set_dos_version(1, 0).error().kind, ErrorKind::BadSetting);
  EXPECT_EQ(text_of(s.call("osvers")), "03.30");

  kelter::DriveSettings ready;
  ready.ready = true;
  ready.free_clusters = 100;
  ASSERT_TRUE(s.set_drive('a', ready).ok());
  EXPECT_TRUE(s.call("DRIVEREADY", {"A"}).value().as_logical());
  kelter::DriveSettings bad;
  bad.sectors_per_cluster = 3;  // not a power of two
  EXPECT_EQ(s.set_drive('A', bad).error().kind, ErrorKind::BadSetting);
  kelter::DriveSettings missing;
  missing.mount = "/no/such/folder/anywhere";
  EXPECT_EQ(s.set_drive('A', missing).error().kind, ErrorKind::BadSetting);
  EXPECT_TRUE(s.call("DRIVEREADY", {"A"}).value().as_logical());  // left as it was
  EXPECT_EQ(s.set_current_drive('Q').error().kind, ErrorKind::BadSetting);
  ASSERT_TRUE(s.set_current_drive('a').ok());
  EXPECT_EQ(text_of(s.call("DRIVESTR")).substr(0, 1), "A");
}

TEST(ApiMachine, MountedFolderShowsAsADrive) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("kelter_api_mount_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "WINE");
  Session s;
  kelter::DriveSettings d;
  d.present = true;
  d.mount = dir.string();
  d.cwd = "\\WINE";
  const Result r = s.set_drive('D', d);
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_EQ(text_of(s.call("DIRNAME", {"D"})), "\\WINE");
  std::filesystem::remove_all(dir);
}

TEST(ApiMachine, PrintersTakeStatusAndKeepWhatTheyReceived) {
  Session s;
  ASSERT_TRUE(s.set_printer(1, 0x18).ok());
  EXPECT_FALSE(s.call("PRINTOK").value().as_logical());
  ASSERT_TRUE(s.set_printer(1, 0x90).ok());
  EXPECT_EQ(s.run_script(":int 17 AX=0041 DX=0000\n:int 17 AX=0042 DX=0000\n").status, 0);
  EXPECT_EQ(s.printed(1), "AB");
  EXPECT_EQ(s.printed(2), "");
  EXPECT_THROW((void)s.printed(0), std::invalid_argument);
  EXPECT_THROW((void)s.set_printer(4, 0x90), std::invalid_argument);
}

TEST(ApiScript, RunsFromTextAndStreamWithOutputErrorsAndStatus) {
  Session s;
  const kelter::ScriptRun ok = s.run_script("x := OSVERS()\nx\n");
  EXPECT_EQ(ok.status, 0);
  EXPECT_EQ(ok.output, "\"06.22\"\n");
  EXPECT_EQ(ok.errors, "");
  // Each run has variables of its own; the machine keeps what a run did.
  std::istringstream in(":dos 5.00\nx\n");
  std::ostringstream out, err;
  EXPECT_EQ(s.run_script(in, out, err), 2);
  EXPECT_EQ(err.str(), "error: line 2: unknown variable X\n");
  EXPECT_EQ(text_of(s.call("osvers")), "05.00");
}

TEST(ApiSession, ResetMovesAndSessionsApart) {
  Session a, b;
  ASSERT_TRUE(a.set_dos_version(4, 0).ok());
  EXPECT_EQ(text_of(b.call("osvers")), "06.22");
  EXPECT_EQ(text_of(a.call("osvers")), "04.00");
  a.reset();
  EXPECT_EQ(text_of(a.call("osvers")), "06.22");
  Session c = std::move(a);
  EXPECT_EQ(text_of(c.call("osvers")), "06.22");
  EXPECT_THROW((void)a.call("osvers"), std::invalid_argument);  // NOLINT: moved from on purpose
  EXPECT_GE(kelter::version_major, 1);
  EXPECT_EQ(std::string(kelter::version_string).substr(0, 1), std::to_string(KELTER_VERSION_MAJOR));
}

TEST(ApiSession, EventsOfOneSessionStayInIt) {
  Session a;
  ASSERT_TRUE(a.call("clock", {Value::number(3), Value::number(10)}).ok());
  Session b;  // made after the first one's clock was switched on
  const std::string blank = b.row_text(3);
  a.tick(1);  // the first tick draws the time
  EXPECT_NE(a.row_text(3), blank);
  EXPECT_EQ(b.row_text(3), blank);
  b.tick(1);
  EXPECT_EQ(b.row_text(3), blank);
}

}  // namespace
