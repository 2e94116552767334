// Scripts that cannot be read and output that cannot be written: a message
// and status 1, a closed pipe quietly; a run stops at its first lost line.
#include "script/script_io.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "library/session.hpp"

namespace kelter::script {
namespace {

namespace fs = std::filesystem;

struct ScriptFileTest : ::testing::Test {
  ScriptFileTest() {
    dir = fs::temp_directory_path() / ("kelter_script_io_" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  ~ScriptFileTest() override { fs::remove_all(dir); }
  int run_file(const std::string& path) {
    err.str("");
    out.str("");
    Interpreter interp(session, out, err);
    return run_script_file(interp, path, err);
  }
  library::Session session;
  std::ostringstream out, err;
  fs::path dir;
};

TEST_F(ScriptFileTest, AScriptThatCannotBeReadIsAFailureWithAMessage) {
  const struct {
    std::string path;
    const char* reason;
  } cases[] = {
      {dir.string(), "Is a directory"},
      {(dir / "missing.kel").string(), "No such file or directory"},
      {"/proc/self/mem", "Input/output error"},  // opens, but reading fails
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run_file(c.path), kExitFailure) << c.path;
    EXPECT_EQ(err.str(), "kelter: cannot read " + c.path + ": " + c.reason + "\n");
    EXPECT_EQ(out.str(), "");
  }
  std::ofstream(dir / "ok.kel") << "1\n:nosuch\n";
  EXPECT_EQ(run_file((dir / "ok.kel").string()), kExitScriptError);
  EXPECT_EQ(out.str(), "1\n");
}

TEST(OutputStream, AFullDeviceIsAFailureAndStopsTheRun) {
  const int fd = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(fd, 0);
  FdOutBuf buf(fd);
  std::ostream out(&buf);
  library::Session session;
  std::ostringstream err;
  Interpreter interp(session, out, err);
  std::istringstream in("1\nx := 5\n:nosuch\n");
  // The first printed line cannot be written: the run ends there, before the
  // error of line 3.
  const int status = interp.run(in);
  EXPECT_NE(status, kExitOk);
  EXPECT_EQ(err.str(), "");
  EXPECT_EQ(buf.error(), ENOSPC);
  EXPECT_EQ(finish_output(out, buf, status, err), kExitFailure);
  EXPECT_EQ(err.str(), "kelter: cannot write the output: No space left on device\n");
  ::close(fd);
}

TEST(OutputStream, AClosedPipeEndsQuietly) {
  const auto old = std::signal(SIGPIPE, SIG_IGN);
  int p[2];
  ASSERT_EQ(::pipe(p), 0);
  ::close(p[0]);
  {
    FdOutBuf buf(p[1]);
    std::ostream out(&buf);
    out << "lost\n";
    std::ostringstream err;
    EXPECT_EQ(finish_output(out, buf, kExitOk, err), kExitClosedPipe);
    EXPECT_EQ(err.str(), "");
  }
  ::close(p[1]);
  std::signal(SIGPIPE, old);
}

TEST(OutputStream, EverythingWrittenArrivesInOrder) {
  int p[2];
  ASSERT_EQ(::pipe(p), 0);
  std::string sent;
  for (int i = 0; i < 3000; ++i) sent += std::to_string(i) + "\n";  // past one buffer
  {
    FdOutBuf buf(p[1]);
    std::ostream out(&buf);
    out << sent.substr(0, 100);
    out.flush();
    out << sent.substr(100);
    std::ostringstream err;
    EXPECT_EQ(finish_output(out, buf, kExitScriptError, err), kExitScriptError);
  }
  ::close(p[1]);
  std::string got;
  char chunk[4096];
  for (ssize_t n; (n = ::read(p[0], chunk, sizeof chunk)) > 0;)
    got.append(chunk, static_cast<size_t>(n));
  ::close(p[0]);
  EXPECT_EQ(got, sent);
}

}  // namespace
}  // namespace kelter::script
