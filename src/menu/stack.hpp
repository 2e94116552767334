// The menu stack, the exit-key table and the engine's modes.
#pragma once

namespace kelter::menu {

void MNUPUSH();
void MNUPOP();
void MNUSTACKP();
void MNULASTHOR();
void MNUADDKEY();
void MNUCLRKEY();
void MNUEXITKEY();
void MNUSETESC();
void MNUGETESC();
void MNUSETMMOD();
void MNUMOUSMOD();
void MNUCHKMOUS();
void MNUSETMONO();
void MNUSETREDR();
void MNUREDRAW();

}  // namespace kelter::menu
