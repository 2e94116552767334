// Part of a cycle: b includes c.
#pragma once
#include "c/c.hpp"
