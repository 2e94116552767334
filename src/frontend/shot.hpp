// `kelter shot`: runs a call script and writes a display page as a PNG
// picture, as UTF-8 text or as an HTML page.
#pragma once

#include <optional>
#include <string>

namespace kelter::frontend {

enum class ShotFormat { Png, Text, Html };

struct ShotOptions {
  std::string script;       // none: the machine as it starts
  std::string output;       // a file, or - for standard output
  std::optional<int> page;  // none: the page the CRT controller shows
  std::string font;         // empty: the default console font
  ShotFormat format = ShotFormat::Png;
  bool bright_background = false;
  bool cursor = false;
};

// 0 when written; 1 when a file cannot be read or written; 2 after a script
// error (nothing written then).
int run_shot(const ShotOptions& o);

}  // namespace kelter::frontend
