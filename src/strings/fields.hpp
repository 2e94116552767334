// Text and array utilities: one field of a delimited text (TAKEOUT) and the
// length of the longest text in an array (BIGELEM).
#pragma once

namespace kelter::strings {

void TAKEOUT();
void BIGELEM();

}  // namespace kelter::strings
