// The wine-cellar application's menus: a horizontal main menu with
// pull-down submenus, message, confirmation and information boxes, the
// on-screen clock, keyboard and mouse selection. Written as the application
// would be, against the host's call-by-name interface.
#pragma once

#include "library/session.hpp"

namespace kelter::demo {

// What the application needs from its surroundings while it waits: keys
// arrive in the BIOS keyboard buffer and the mouse in its driver, and time
// passes (timer interrupts). idle() lets a little of that happen.
class DemoSurroundings {
 public:
  virtual ~DemoSurroundings() = default;
  virtual void idle() = 0;
  // The user or the terminal wants the program to end at once.
  virtual bool stop() { return false; }
};

struct DemoOptions {
  bool mono = false;        // start with the monochrome attribute sets
  double box_speed = 1500;  // pause of XBXX after each step of the opening
  int restore_delay = 150;  // pause of IMBOX after each cell it restores
};

// Runs the application until the user quits; the screen, the cursor and the
// clock are as they were before.
void run_cellar(library::Session& s, DemoSurroundings& around, const DemoOptions& o);

}  // namespace kelter::demo
