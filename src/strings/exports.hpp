// Registration of the string and array utilities' exported names.
#pragma once

#include "host/host.hpp"

namespace kelter::strings {

void register_exports(host::Host& h);

}  // namespace kelter::strings
