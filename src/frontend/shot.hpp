// `kelter shot`: runs a call script and writes a display page as a PNG
// picture, as UTF-8 text or as an HTML page.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "script/drive_option.hpp"

namespace kelter::frontend {

enum class ShotFormat { Png, Text, Html };

struct ShotOptions {
  std::vector<script::DriveOption> drives;  // mounted before anything runs (--drive)
  bool sandbox = false;                     // no host folder or file may be reached (--sandbox)
  std::string script;                       // none: the machine as it starts; -: standard input
  std::string output;                       // a file, or - for standard output
  std::optional<int> page;                  // none: the page the CRT controller shows
  std::string font;                         // empty: the default console font
  ShotFormat format = ShotFormat::Png;
  bool bright_background = false;
  bool cursor = false;
  // Run the wine-cellar application after the script (on the script's
  // machine: its emulated drives), type these keys into it (words as
  // parse_demo_keys reads them) and take the page when it waits for the
  // next key.
  std::optional<std::string> demo_keys;
};

// 0 when written; 1 when a file cannot be read or written; 2 after a script
// error (nothing written then).
int run_shot(const ShotOptions& o);

}  // namespace kelter::frontend
