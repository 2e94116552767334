// `kelter demo`: the console as the application's surroundings.
#include "frontend/demo_front.hpp"

#include <iostream>

#include "demo/cellar.hpp"

namespace kelter::frontend {

namespace {

class ConsoleSurroundings : public demo::DemoSurroundings {
 public:
  explicit ConsoleSurroundings(Console& c) : c_(c) {}
  void idle() override { c_.pump(20); }
  bool stop() override { return c_.hung_up(); }

 private:
  Console& c_;
};

}  // namespace

int run_demo(const DemoFrontOptions& o) {
  library::Session session;
  library::Session::Scope bind(session);  // the demo's steps work on this session
  set_clock_to_local_time(session.machine);
  if (o.mono) session.machine.set_video_mode(7);
  script::ScriptLimits limits;
  if (!script::mount_drive_options(session, limits, o.drives, std::cerr)) return 2;
  ConsoleOptions co;
  co.colours = o.colours;
  co.bright_background = o.bright_background;
  Console console(session, co);
  if (!console.open()) {
    std::cerr << "kelter demo: " << console.error() << "\n";
    return 1;
  }
  ConsoleSurroundings around(console);
  demo::DemoOptions d;
  d.mono = o.mono;
  demo::run_cellar(session, around, d);
  console.draw();
  console.close();
  return 0;
}

}  // namespace kelter::frontend
