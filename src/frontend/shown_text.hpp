// Texts made safe to show in the terminal: the output and the messages of
// the call-script engine, which repeat input byte for byte, must not reach
// the terminal as its control sequences (a title, a cleared screen, a
// changed mode).
#pragma once

#include <string>
#include <string_view>

namespace kelter::frontend {

// Bytes of code page 437 (a line of a script, a line typed and converted, a
// message that repeats them) as UTF-8: 20h-7Eh as they are, 80h-FFh as their
// characters, the control bytes 00h-1Fh and 7Fh as \xHH.
std::string shown_cp437(std::string_view bytes);

// Bytes meant as UTF-8 (the :screen directive's lines, a file name): the
// valid characters as they are, control bytes and every byte of a broken or
// overlong sequence, a surrogate or a C1 control character as \xHH.
std::string shown_utf8(std::string_view bytes);

}  // namespace kelter::frontend
