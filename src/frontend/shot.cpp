// `kelter shot`: the page after a script, as a picture, text or HTML.
#include "frontend/shot.hpp"

#include <fstream>
#include <iostream>

#include "frontend/demo_keys.hpp"
#include "frontend/embedded_programs.hpp"
#include "frontend/picture.hpp"
#include "platform/dos.hpp"
#include "platform/monitor.hpp"
#include "script/escape.hpp"
#include "script/interpreter.hpp"
#include "script/script_io.hpp"

namespace kelter::frontend {

namespace {

bool write_text(const std::string& path, const std::string& text) {
  if (path == "-") {
    std::cout << text;
    return static_cast<bool>(std::cout.flush());
  }
  std::ofstream f(path, std::ios::binary);
  f << text;
  return static_cast<bool>(f.flush());
}

// Virtual time the application may wait for a key before its page is
// taken: long enough for whatever it does by the clock (a message that
// closes itself, an animation), short enough to take no time.
constexpr uint64_t kDemoIdleSeconds = 180;
// Steps the application may take in all: one that loops for ever without
// waiting ends with an error rather than hold the command.
constexpr uint64_t kDemoBudget = 2'000'000'000;

// Runs the application on the script's machine with the keys typed as it
// reads them, until it waits with none left or ends: the page then, or
// nullopt (the reason told) when it cannot be run or fails.
std::optional<platform::Screen> shoot_demo(library::Session& session, script::Interpreter& interp,
                                           const std::vector<host::PcKey>& keys) {
  language::Runtime& rt = interp.runtime();
  std::string first;  // the first file's first procedure runs
  bool first_file = true;
  for (const EmbeddedProgram& p : cellar_programs()) {
    language::Diagnostics diags;
    const bool ok = rt.load(p.name, p.text, language::CompileOptions{}, diags);
    for (const language::Diagnostic& d : diags)
      if (!d.warning)
        std::cerr << "kelter shot: " << script::escape_input(language::format_diagnostic(d))
                  << "\n";
    if (!ok) return std::nullopt;
    const std::vector<std::string> procs = rt.file_procedures(p.name);
    if (first_file && !procs.empty()) first = procs.front();
    first_file = false;
  }
  if (first.empty()) {
    std::cerr << "kelter shot: the application holds no procedure to run\n";
    return std::nullopt;
  }
  platform::Machine& m = session.machine;
  if (m.mem().read8(platform::kBiosDataSeg, platform::kBdaVideoMode) == 7 &&
      !platform::dos_set_environment(m, "KELLER_MONO", "1"))
    return std::nullopt;
  // The keys wait behind the BIOS keyboard buffer and enter it as the
  // application takes keys out, as a person's typing ahead does.
  if (keys.size() > m.keyboard_type_room()) {
    std::cerr << "kelter shot: --demo: more keys than the " << platform::kTypedAheadMax
              << " that may wait\n";
    return std::nullopt;
  }
  for (const host::PcKey& k : keys) (void)m.keyboard_type(k.scan, k.ascii);
  language::Limits& limits = rt.limits();
  limits.idle_limit = kDemoIdleSeconds * 1193182 / 65536;
  limits.idle = 0;
  limits.budget = limits.spent + kDemoBudget;
  try {
    rt.call(first);
  } catch (const platform::NoKeyComing&) {
    // waiting for the next key: the moment to take the page
  } catch (const platform::ProgramEnd&) {
    // the application has quit: its last page
  } catch (const language::RuntimeError& e) {
    std::cerr << "kelter shot: error: " << script::escape_input(e.what()) << "\n";
    return std::nullopt;
  }
  return platform::capture_screen(m);
}

}  // namespace

int run_shot(const ShotOptions& o) {
  // The keys are read first: a wrong one ends the command before anything runs.
  std::vector<host::PcKey> keys;
  if (o.demo_keys) {
    std::string error;
    auto parsed = parse_demo_keys(*o.demo_keys, error);
    if (!parsed) {
      std::cerr << "kelter shot: " << error << "\n";
      return 2;
    }
    keys = std::move(*parsed);
  }
  library::Session session;
  library::Session::Scope bind(session);  // every step works on this session
  // What the script prints goes to standard error: standard output may be
  // where the picture goes.
  script::Interpreter interp(session, std::cerr, std::cerr);
  if (o.sandbox) interp.limits().host_files = false;
  if (!script::mount_drive_options(session, interp.limits(), o.drives, std::cerr)) return 2;
  if (!o.script.empty()) {
    // A script that ends the program leaves the screen to be taken as it is.
    if (const int status = script::run_script_file(interp, o.script, std::cerr);
        status != 0 && !interp.program_end())
      return status;
  }
  platform::Screen s = platform::capture_screen(session.machine, o.page);
  if (o.demo_keys) {
    auto shown = shoot_demo(session, interp, keys);
    if (!shown) return 2;
    s = *shown;
  }
  switch (o.format) {
    case ShotFormat::Text:
      if (write_text(o.output, platform::screen_text(s))) return 0;
      break;
    case ShotFormat::Html:
      if (write_text(o.output, screen_html(s, o.bright_background))) return 0;
      break;
    case ShotFormat::Png: {
      std::string error;
      const std::string font_path = o.font.empty() ? default_font_path() : o.font;
      auto font = load_psf_font(font_path, error);
      if (!font) {
        std::cerr << "kelter: " << error << "\n";
        return 1;
      }
      PictureOptions po;
      po.bright_background = o.bright_background;
      po.cursor = o.cursor;
      if (write_png(render_picture(s, *font, po), o.output, error)) return 0;
      std::cerr << "kelter: " << error << "\n";
      return 1;
    }
  }
  std::cerr << "kelter: cannot write " << o.output << "\n";
  return 1;
}

}  // namespace kelter::frontend
