// Input repeated in messages: bytes that a terminal would act on, or that are
// no text, shown as \xHH so that a message never carries them raw.
#pragma once

#include <string>
#include <string_view>

namespace kelter::script {

// The bytes of s with every control byte (00h-1Fh, 7Fh), every C1 control
// (U+0080-U+009F, which terminals take as escape sequences too) and every
// byte that is not part of a valid UTF-8 sequence written as \xHH (upper-case
// hex); printable ASCII and valid UTF-8 characters stay as they are.
std::string escape_input(std::string_view s);

}  // namespace kelter::script
