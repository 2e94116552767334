// `kelter demo`: the wine-cellar application's menus in the terminal.
#pragma once

#include "frontend/console.hpp"

namespace kelter::frontend {

struct DemoFrontOptions {
  bool mono = false;  // mode 7 and the monochrome attribute sets
  ColourChoice colours = ColourChoice::Auto;
  bool bright_background = false;
};

// Runs the demo until the user quits; 1 when there is no terminal.
int run_demo(const DemoFrontOptions& o);

}  // namespace kelter::frontend
