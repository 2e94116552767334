// Part of a cycle: a includes b.
#pragma once
#include "b/b.hpp"
