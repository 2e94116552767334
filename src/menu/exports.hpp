// Registration of the menu engine's exported names.
#pragma once

#include "host/host.hpp"

namespace kelter::menu {

void register_exports(host::Host& h);

}  // namespace kelter::menu
