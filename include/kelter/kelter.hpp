// The kelter library for embedding programs: sessions, values, results and
// the version.
#pragma once

#include "kelter/result.hpp"
#include "kelter/session.hpp"
#include "kelter/value.hpp"
#include "kelter/version.hpp"
