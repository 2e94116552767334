// Outside the cycle: d only includes a folder on it.
#pragma once
#include "a/a.hpp"
