// `kelter app`, `kelter check` and `kelter compile`: program files of the
// procedure language compiled, checked, listed, or run in the terminal.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "frontend/console.hpp"
#include "language/runtime.hpp"
#include "script/drive_option.hpp"

namespace kelter::frontend {

struct ProgramFiles {
  std::vector<std::string> files;
  bool cp437 = false;  // the files are in code page 437 rather than UTF-8
  // .AND. and .OR. evaluate both sides, for code written for a runtime that did.
  bool full_evaluation = false;
};

struct AppFrontOptions {
  ProgramFiles programs;
  std::vector<script::DriveOption> drives;  // mounted before anything runs (--drive)
  bool mono = false;                        // start in video mode 7
  ColourChoice colours = ColourChoice::Auto;
  bool bright_background = false;
};

// A program file's name (as messages give it) and its text.
struct ProgramSource {
  std::string name;
  std::string text;
};

// A run of program files in the terminal: what `kelter app` and `kelter
// demo` share.
struct ConsoleRun {
  std::string command;                      // "app", "demo": messages begin "kelter app: "
  std::vector<script::DriveOption> drives;  // mounted before anything runs (--drive)
  bool mono = false;                        // start in video mode 7
  ColourChoice colours = ColourChoice::Auto;
  bool bright_background = false;
  // Sets up the machine's surroundings (drives, environment, printer) once
  // the clock and the mode are set, before the --drive mounts: false, having
  // said why, ends the run with status 1 before the terminal is taken.
  std::function<bool(library::Session&, language::Limits&)> prepare;
};

// Compiles the sources and runs the first one's first procedure in the
// terminal, with the statuses of run_app.
int run_on_console(const std::vector<ProgramSource>& sources,
                   const language::CompileOptions& options, const ConsoleRun& run);

// Compiles the files and runs the first one's first procedure in the
// terminal: 0 when it returns or QUITs, the return code of a program that
// ends through DOS, 1 after a compile or runtime error (told once the
// terminal is given back) or without a terminal.
int run_app(const AppFrontOptions& o);
// Compiles the files and lists their errors and warnings on standard
// output, with the names they call that nothing defines: 1 when any has an
// error, else 0.
int run_check(const ProgramFiles& p);
// The bytecode of each file as a listing on standard output; 1 (and the
// errors on standard error) when one does not compile.
int run_listing(const ProgramFiles& p);

}  // namespace kelter::frontend
