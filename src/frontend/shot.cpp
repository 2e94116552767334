// `kelter shot`: the page after a script, as a picture, text or HTML.
#include "frontend/shot.hpp"

#include <fstream>
#include <iostream>

#include "demo/cellar.hpp"
#include "frontend/picture.hpp"
#include "platform/monitor.hpp"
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

// The demo's surroundings for a picture: the keys typed at the first wait,
// the screen taken at the next one, then the demo is asked to end.
class ShotSurroundings : public demo::DemoSurroundings {
 public:
  ShotSurroundings(library::Session& s, script::Interpreter& interp, std::string keys)
      : s_(s), interp_(interp), keys_(std::move(keys)) {}
  void idle() override {
    s_.machine.timer_tick();
    if (!typed_) {
      typed_ = true;
      if (!keys_.empty() && !interp_.run_line(":type " + keys_, 1)) failed_ = true;
      return;
    }
    if (!screen_) screen_ = platform::capture_screen(s_.machine);
  }
  bool stop() override { return failed_ || screen_.has_value(); }
  bool failed() const { return failed_; }
  std::optional<platform::Screen> screen_;

 private:
  library::Session& s_;
  script::Interpreter& interp_;
  std::string keys_;
  bool typed_ = false;
  bool failed_ = false;
};

}  // namespace

int run_shot(const ShotOptions& o) {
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
    ShotSurroundings around(session, interp, *o.demo_keys);
    demo::DemoOptions d;
    d.mono = session.machine.mem().read8(platform::kBiosDataSeg, platform::kBdaVideoMode) == 7;
    demo::run_cellar(session, around, d);
    if (around.failed()) return 2;
    if (around.screen_) s = *around.screen_;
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
