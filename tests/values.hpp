// Short constructors of host values for the tests of every layer from the
// host up.
#pragma once

#include <string_view>

#include "host/value.hpp"

namespace kelter::testing {

using host::Value;

inline Value S(std::string_view s) {
  return Value::character(s);
}
inline Value N(double d) {
  return Value::number(d);
}
inline Value L(bool b) {
  return Value::logical(b);
}

}  // namespace kelter::testing
