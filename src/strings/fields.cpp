// TAKEOUT cuts one field out of a text whose fields are separated by a
// delimiter character; BIGELEM measures the longest character element of an
// array.
#include "strings/fields.hpp"

#include <array>
#include <cstdint>
#include <cstring>

#include "host/extend.hpp"

namespace kelter::strings {

using namespace kelter::host;

namespace {
constexpr uint16_t kFieldBufferSize = 1000;  // 999 characters and a NUL
}  // namespace

// TAKEOUT(text, delimiters, n): field n, counted from 1, of the text cut at
// every occurrence of the first character of delimiters. The arguments are
// taken without a type test: a non-character argument reads as the empty
// text and a non-numeric occurrence as 0.
void TAKEOUT() {
  const uint8_t* text = host_arg_string(1);
  const uint32_t length = host_arg_length(1);
  const uint8_t delimiter = host_arg_string(2)[0];  // NUL when empty: one field
  const int16_t n = host_arg_int(3);
  const uint8_t* empty = reinterpret_cast<const uint8_t*>("");
  if (n < 1) return host_ret_string_len(empty, 0);

  // Pass n - 1 delimiters; the field starts after the last of them.
  uint32_t start = 0;
  for (int passed = 0; passed < n - 1; ++start) {
    if (text[start] == 0) return host_ret_string_len(empty, 0);  // no such field
    if (text[start] == delimiter) ++passed;
  }
  // The field runs to the next delimiter, or to the end of the text by its
  // length when none comes before the NUL.
  uint32_t end = start;
  while (text[end] != 0 && text[end] != delimiter) ++end;
  if (text[end] == 0) end = length;

  const uint32_t count = end - start;
  std::array<uint8_t, kFieldBufferSize> field;
  if (count < kFieldBufferSize) {
    std::memcpy(field.data(), text + start, count);
    field[count] = 0;
    host_ret_string_len(field.data(), count);
  } else {
    // A field longer than 999 characters does not fit the work area; it is
    // delivered whole from the text itself (the host copies it at once).
    host_ret_string_len(text + start, count);
  }
}

// BIGELEM(array): the greatest length of an element of type character, 0 if
// none or if the argument is no array. Memo elements and nested arrays are
// passed over. The host compares lengths as signed words, so a length of
// 32768 or more never counts; the whole length is tested for that, as a
// longer text cut to 16 bits would pass for a short one.
void BIGELEM() {
  constexpr uint32_t kFirstLengthNotCounted = 0x8000;
  uint32_t greatest = 0;
  if ((host_arg_info(1) & TYPE_ARRAY) != 0) {
    const uint16_t count = host_arg_array_info(1, 0);
    for (int i = 1; i <= count; ++i) {
      if (host_arg_array_info(1, i) != TYPE_CHARACTER) continue;
      const uint32_t len = host_arg_length(1, i);
      if (len < kFirstLengthNotCounted && len > greatest) greatest = len;
    }
  }
  host_ret_int(static_cast<int16_t>(greatest));
}

}  // namespace kelter::strings
