// Registration of the screen region operations' exported names.
#pragma once

#include "host/host.hpp"

namespace kelter::screen_region {

void register_exports(host::Host& h);

}  // namespace kelter::screen_region
