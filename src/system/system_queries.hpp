// System and printer queries: DOS version, conventional memory, the
// program's own path, the printer adapters and whether a printer is ready.
#pragma once

namespace kelter::system {

void OSVERS();
void SYSMEM();
void EXEFILE();
void NUMPRINT();
void PRINTOK();

}  // namespace kelter::system
