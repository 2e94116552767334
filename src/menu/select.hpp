// Selection and matching on menus: the bar moved over the enabled items, the
// current item's key, hot keys matched against typed keys, the mouse matched
// against the current menu and the horizontal menu above it, and items
// selected or disabled by key anywhere in the menu tree.
#pragma once

#include <cstdint>

namespace kelter::menu {

// Upper case of a code page 437 character for hot-key matching: a..z and the
// German umlauts; every other code as it is.
uint8_t hotkey_upcase(uint8_t c);

void MNUINCBAR();
void MNUDECBAR();
void MNUGETKEY();
void MNUISHORIZ();
void MNUKEYMTCH();
void MNUMSMATCH();
void MNUDIFFPOS();
void MNUMSPMTCH();
void MNUSELECT();
void MNUDISABLE();

}  // namespace kelter::menu
