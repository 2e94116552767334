// Drives given on the command line (--drive L=DIR[,ro]): parsed, and mounted
// through the :drive directive as a script would mount them.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "library/session.hpp"
#include "script/directives.hpp"

namespace kelter::script {

struct DriveOption {
  char letter = 'C';
  std::string folder;
  bool read_only = false;
  uint16_t diskette_kb = 0;  // shown as a diskette of this size (size=), 0 for the host's space
};

// L=DIR or L=DIR,ro with L a drive letter A-Z (either case) and DIR not
// empty; nullopt otherwise.
std::optional<DriveOption> parse_drive_option(std::string_view text);

// Mounts the folder as `:drive L mount=DIR [ro=1]` does, within the limits;
// throws ScriptError with the directive's message.
void mount_drive_option(library::Session& session, ScriptLimits& limits, const DriveOption& d);

// Mounts each drive in turn; at the first that fails, says why on err as
// "kelter: --drive L=DIR: message" and answers false.
bool mount_drive_options(library::Session& session, ScriptLimits& limits,
                         const std::vector<DriveOption>& drives, std::ostream& err);

}  // namespace kelter::script
