// How the call-script runner prints values and bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/value.hpp"

namespace kelter::script {

// "..." with 20h-7Eh as they are, \" and \\ escaped, every other byte \xHH.
std::string format_text(std::string_view bytes);
// Whole numbers as integers, others as the shortest decimal that reads back.
std::string format_number(double d);
// Arrays as {a, b, ...}; one that is its own ancestor as {...}; the print of
// an array cut after kMaxPrint bytes, with "..." after it.
std::string format_value(const host::Value& v);
constexpr size_t kMaxPrint = 1048576;
std::string hex2(uint8_t b);
std::string hex4(uint16_t w);

}  // namespace kelter::script
