// Registration of the system and device queries' exported names.
#pragma once

#include "host/host.hpp"

namespace kelter::system {

void register_exports(host::Host& h);

}  // namespace kelter::system
