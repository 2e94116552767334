// `kelter demo`: the embedded program files run on the console, with the
// surroundings the application expects of its PC.
#include "frontend/demo_front.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

#include "frontend/app_front.hpp"
#include "frontend/data_folder.hpp"
#include "frontend/embedded_programs.hpp"
#include "platform/dos.hpp"
#include "script/error.hpp"
#include "script/escape.hpp"

namespace kelter::frontend {

namespace {

// The host file the printer's bytes are appended to, one at a time, so that
// what the printer got is in the file at once.
class PrinterFile {
 public:
  PrinterFile() = default;
  PrinterFile(const PrinterFile&) = delete;
  PrinterFile& operator=(const PrinterFile&) = delete;
  ~PrinterFile() {
    if (fd_ >= 0) close(fd_);
  }
  bool open_file(const std::string& path, std::string& why) {
    fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd_ < 0) why = std::strerror(errno);
    return fd_ >= 0;
  }
  bool put(uint8_t b) {
    for (;;) {
      const ssize_t n = write(fd_, &b, 1);
      if (n == 1) return true;
      if (n < 0 && errno == EINTR) continue;
      if (error_.empty()) error_ = n < 0 ? std::strerror(errno) : "nothing written";
      return false;
    }
  }
  // Why a byte could not be written; empty while all were.
  const std::string& error() const { return error_; }

 private:
  int fd_ = -1;
  std::string error_;
};

void say(const std::string& what, const std::string& why) {
  std::cerr << "kelter demo: " << script::escape_input(what) << ": " << script::escape_input(why)
            << "\n";
}

// Mounts a folder through the :drive directive's checks; false, said, when
// it fails.
bool mount(library::Session& s, language::Limits& limits, const script::DriveOption& d,
           const std::string& option) {
  try {
    script::mount_drive_option(s, limits, d);
    return true;
  } catch (const script::ScriptError& e) {
    say(option + " " + d.folder, e.what());
    return false;
  }
}

}  // namespace

int run_demo(const DemoFrontOptions& o) {
  std::string why;
  std::string folder;
  if (o.data) {
    folder = *o.data;
  } else if (auto d = default_data_folder(why)) {
    folder = *d;
  } else {
    std::cerr << "kelter demo: no data folder: " << why << "\n";
    return 1;
  }
  if (!make_folders(folder, why)) {
    say("cannot make the data folder " + folder, why);
    return 1;
  }
  DataLock lock;
  if (!lock.acquire(folder, why)) {
    say("cannot open the data folder " + folder, why);
    return 1;
  }
  PrinterFile printer;
  if (o.printer && !printer.open_file(*o.printer, why)) {
    say("cannot open the printer file " + *o.printer, why);
    return 1;
  }

  std::vector<ProgramSource> sources;
  for (const EmbeddedProgram& p : cellar_programs())
    sources.push_back(ProgramSource{std::string(p.name), std::string(p.text)});
  ConsoleRun run;
  run.command = "demo";
  run.drives = o.drives;
  run.mono = o.mono;
  run.colours = o.colours;
  run.bright_background = o.bright_background;
  run.prepare = [&](library::Session& s, language::Limits& limits) {
    // Another instance holds the lock: the data is only read, and the
    // application is told so.
    const bool read_only = !lock.held();
    if (!mount(s, limits, script::DriveOption{'C', folder, read_only, 0}, "--data")) return false;
    if (o.backup && !mount(s, limits, script::DriveOption{'A', *o.backup, false, 1440}, "--backup"))
      return false;
    if (o.printer)
      s.machine.dev().printers[0].sink = [&printer](uint8_t b) { return printer.put(b); };
    platform::Machine& m = s.machine;
    if ((read_only && !platform::dos_set_environment(m, "KELLER_NURLESEN", "1")) ||
        (o.mono && !platform::dos_set_environment(m, "KELLER_MONO", "1"))) {
      std::cerr << "kelter demo: internal error: the environment is full\n";
      return false;
    }
    return true;
  };
  const int status = run_on_console(sources, language::CompileOptions{}, run);
  if (!printer.error().empty()) say("cannot write the printer file " + *o.printer, printer.error());
  return status;
}

}  // namespace kelter::frontend
