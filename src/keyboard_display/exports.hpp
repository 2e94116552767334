// Registration of the keyboard and display utilities' exported names.
#pragma once

#include "host/host.hpp"

namespace kelter::keyboard_display {

void register_exports(host::Host& h);

}  // namespace kelter::keyboard_display
