// Drives given on the command line, mounted through the :drive directive.
#include "script/drive_option.hpp"

#include <map>
#include <sstream>

#include "script/error.hpp"
#include "script/escape.hpp"

namespace kelter::script {

std::optional<DriveOption> parse_drive_option(std::string_view text) {
  if (text.size() < 3 || text[1] != '=') return std::nullopt;
  const char l = text[0];
  if (!((l >= 'A' && l <= 'Z') || (l >= 'a' && l <= 'z'))) return std::nullopt;
  DriveOption d;
  d.letter = static_cast<char>(l >= 'a' ? l - 'a' + 'A' : l);
  std::string_view folder = text.substr(2);
  // A folder whose own name ends in ",ro" is given with a trailing slash.
  if (folder.ends_with(",ro")) {
    d.read_only = true;
    folder.remove_suffix(3);
  }
  if (folder.empty()) return std::nullopt;
  d.folder = std::string(folder);
  return d;
}

void mount_drive_option(library::Session& session, ScriptLimits& limits, const DriveOption& d) {
  const DirectiveTable table = make_directive_table();
  std::ostringstream out;
  DirectiveContext ctx{session, out, limits, nullptr, {}, nullptr};
  // The arguments go in as words of their own: a folder with spaces stays whole.
  DirectiveArgs args{std::string(1, d.letter), "mount=" + d.folder};
  if (d.read_only) args.push_back("ro=1");
  if (d.diskette_kb != 0) args.push_back("size=" + std::to_string(d.diskette_kb));
  library::Session::Scope bind(session);
  table.find("drive")->second(ctx, args);
}

bool mount_drive_options(library::Session& session, ScriptLimits& limits,
                         const std::vector<DriveOption>& drives, std::ostream& err) {
  for (const DriveOption& d : drives) {
    try {
      mount_drive_option(session, limits, d);
    } catch (const ScriptError& e) {
      err << "kelter: --drive " << escape_input(std::string(1, d.letter) + "=" + d.folder)
          << (d.read_only ? ",ro" : "") << ": " << escape_input(e.what()) << "\n";
      return false;
    }
  }
  return true;
}

}  // namespace kelter::script
