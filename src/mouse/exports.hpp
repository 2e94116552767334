// Exported names of the mouse services.
#pragma once

#include "host/host.hpp"

namespace kelter::mouse {

void register_exports(host::Host& h);

}  // namespace kelter::mouse
