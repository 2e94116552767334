// The console's history file: its place, a round trip, the bound, lines it
// does not keep, and a file that cannot be read or written.
#include "frontend/history_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "frontend/line_editor.hpp"

namespace kelter::frontend {
namespace {

namespace fs = std::filesystem;

class HistoryFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("kelter-history-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    fs::permissions(dir_, fs::perms::owner_all);
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

TEST_F(HistoryFile, RoundTripKeepsTheLinesAsTyped) {
  const std::string path = (dir_ / "state" / "kelter" / "history").string();
  const std::deque<std::string> lines = {"? 1", "PRNT(0, 0, \"K\x84se\", 0x1F)", "\xE0 := 2"};
  ASSERT_TRUE(save_history(path, lines));
  struct stat st {};
  ASSERT_EQ(::stat((dir_ / "state" / "kelter").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);  // the folders made are the user's own
  const HistoryLoad h = load_history(path, 1000);
  EXPECT_TRUE(h.ok);
  EXPECT_EQ(h.lines, lines);
}

TEST_F(HistoryFile, KeepsTheNewestAndSkipsLinesItCannotHold) {
  const std::string path = (dir_ / "history").string();
  std::deque<std::string> lines;
  for (int i = 0; i < 1200; ++i) lines.push_back("? " + std::to_string(i));
  lines.push_back("a\tb");                                 // a control byte
  lines.push_back(std::string(kHistoryLineMax + 1, 'x'));  // too long
  lines.push_back("");
  ASSERT_TRUE(save_history(path, lines));
  const HistoryLoad h = load_history(path, LineEditor::kHistoryMax);
  ASSERT_EQ(h.lines.size(), LineEditor::kHistoryMax);
  EXPECT_EQ(h.lines.front(), "? 200");
  EXPECT_EQ(h.lines.back(), "? 1199");
  // A file written elsewhere, with CR LF and a control byte on a line.
  std::ofstream(path, std::ios::binary) << "? 1\r\n\x1b[2J\n? 2";
  EXPECT_EQ(load_history(path, 10).lines, (std::deque<std::string>{"? 1", "? 2"}));
}

TEST_F(HistoryFile, MissingIsEmptyUnreadableAndUnwritableAreSaid) {
  EXPECT_TRUE(load_history((dir_ / "none").string(), 10).ok);
  EXPECT_FALSE(load_history(dir_.string(), 10).ok);  // a folder is no history
  if (::geteuid() != 0) {                            // root reads and writes anything
    const std::string path = (dir_ / "history").string();
    ASSERT_TRUE(save_history(path, {"? 1"}));
    fs::permissions(path, fs::perms::none);
    EXPECT_FALSE(load_history(path, 10).ok);
  }
  // A folder where the history's folder would be made is a file.
  std::ofstream(dir_ / "file") << "x";
  EXPECT_FALSE(save_history((dir_ / "file" / "kelter" / "history").string(), {"? 1"}));
}

TEST(HistoryPath, StateHomeThenHome) {
  const char* keep_state = std::getenv("XDG_STATE_HOME");
  const char* keep_home = std::getenv("HOME");
  const std::string state = keep_state ? keep_state : "", home = keep_home ? keep_home : "";
  ::setenv("XDG_STATE_HOME", "/s", 1);
  ::setenv("HOME", "/h", 1);
  EXPECT_EQ(history_path(), "/s/kelter/history");
  ::setenv("XDG_STATE_HOME", "relative", 1);  // only an absolute path counts
  EXPECT_EQ(history_path(), "/h/.local/state/kelter/history");
  ::unsetenv("XDG_STATE_HOME");
  ::unsetenv("HOME");
  EXPECT_EQ(history_path(), "");
  if (keep_state) ::setenv("XDG_STATE_HOME", state.c_str(), 1);
  if (keep_home) ::setenv("HOME", home.c_str(), 1);
}

}  // namespace
}  // namespace kelter::frontend
