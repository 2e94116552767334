// `kelter demo`: the wine-cellar application, the program files built into
// the command, run in the terminal with its data folder as drive C, a
// folder as the backup diskette in drive A and a host file as its printer.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "frontend/console.hpp"
#include "script/drive_option.hpp"

namespace kelter::frontend {

struct DemoFrontOptions {
  std::vector<script::DriveOption> drives;  // mounted last, over the others (--drive)
  bool mono = false;                        // mode 7 and the monochrome attribute sets
  ColourChoice colours = ColourChoice::Auto;
  bool bright_background = false;
  std::optional<std::string> data;     // the data folder (--data); none: the XDG one
  std::optional<std::string> backup;   // the folder in drive A (--backup); none: no diskette
  std::optional<std::string> printer;  // the file LPT1 appends to (--printer)
};

// Runs the application until the user quits: 0 then, 1 when the data
// folder, the backup folder or the printer file cannot be had or there is
// no terminal, 2 for a --drive folder that is not there.
int run_demo(const DemoFrontOptions& o);

}  // namespace kelter::frontend
