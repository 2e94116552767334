// Exported names of the drive, system and printer queries.
#include "system/exports.hpp"

#include "system/drive_queries.hpp"
#include "system/system_queries.hpp"

namespace kelter::system {

// Binds each exported name to the parameterless function that answers it; those functions read any
// arguments from the host and return their results through it, so no signatures appear here.
void register_exports(host::Host& h) {
  h.define("DRIVESTR", DRIVESTR);
  h.define("NUMDRIVE", NUMDRIVE);
  h.define("DRIVEFREE", DRIVEFREE);
  h.define("DRIVETOTAL", DRIVETOTAL);
  h.define("DRIVEREADY", DRIVEREADY);
  h.define("DIRNAME", DIRNAME);
  h.define("OSVERS", OSVERS);
  h.define("SYSMEM", SYSMEM);
  h.define("EXEFILE", EXEFILE);
  h.define("NUMPRINT", NUMPRINT);
  h.define("PRINTOK", PRINTOK);
}

}  // namespace kelter::system
