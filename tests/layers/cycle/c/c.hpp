// Closes the cycle: c includes a.
#pragma once
#include "a/a.hpp"
