// The interactive console `kelter tui`: the emulated screen above, an input
// line below where statements and directives of the call-script language
// are typed and run at once, with their output shown between the two.
#pragma once

#include <string>
#include <vector>

#include "frontend/console.hpp"
#include "script/drive_option.hpp"

namespace kelter::frontend {

struct TuiOptions {
  std::vector<script::DriveOption> drives;  // mounted before anything runs (--drive)
  bool sandbox = false;                     // no host folder or file may be reached (--sandbox)
  std::string script;                       // run first, when given
  ColourChoice colours = ColourChoice::Auto;
  bool bright_background = false;
};

// Runs the console until :quit, Ctrl-D on an empty line, or the terminal
// goes away; the exit status (1 when there is no terminal to run on).
int run_tui(const TuiOptions& o);

}  // namespace kelter::frontend
