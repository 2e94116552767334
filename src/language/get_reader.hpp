// READ: the edit of the pending GETs, one after another, with the dialect's
// editing and moving keys.
#pragma once

#include "language/console.hpp"

namespace kelter::language {

class Vm;

// The colours a GET is drawn in: not being edited, and being edited.
uint8_t get_idle_attr(Vm& vm, const GetEntry& g);
uint8_t get_active_attr(Vm& vm, const GetEntry& g);
// Shows a GET's value in its idle colour, between the SET DELIMITERS
// characters when they are on.
void draw_get(Vm& vm, const GetEntry& g);

// Edits the GETs of vm.console().gets (taking the list over, so that a READ
// run from one of its VALIDs or key procedures works on GETs of its own);
// with save the list is kept for another READ, else it is left empty.
void run_read(Vm& vm, bool save);

}  // namespace kelter::language
