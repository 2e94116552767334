// `kelter demo`: the wine-cellar application's menus in the terminal.
#pragma once

#include <vector>

#include "frontend/console.hpp"
#include "script/drive_option.hpp"

namespace kelter::frontend {

struct DemoFrontOptions {
  std::vector<script::DriveOption> drives;  // mounted before anything runs (--drive)
  bool mono = false;                        // mode 7 and the monochrome attribute sets
  ColourChoice colours = ColourChoice::Auto;
  bool bright_background = false;
};

// Runs the demo until the user quits; 1 when there is no terminal.
int run_demo(const DemoFrontOptions& o);

}  // namespace kelter::frontend
