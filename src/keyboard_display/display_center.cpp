// CENTER: a text centred in a field of given width, padded with a fill text.
#include "host/extend.hpp"
#include "keyboard_display/display.hpp"

namespace kelter::keyboard_display {

using namespace kelter::host;

namespace {

// Type tests by bit: TYPE_CHARACTER also holds for a memo, and every test
// holds for an argument passed by reference.
bool arg_is(int n, uint16_t bit) {
  return (host_arg_info(n) & bit) != 0;
}

// Writes count bytes of the fill text, repeated from its first byte.
uint8_t* pad(uint8_t* out, uint32_t count, const uint8_t* fill, uint32_t fill_len) {
  for (uint32_t i = 0; i < count; ++i) *out++ = fill[i % fill_len];
  return out;
}

}  // namespace

void CENTER() {
  if (!arg_is(1, TYPE_CHARACTER)) {
    host_ret_string("");
    return;
  }
  const uint8_t* text = host_arg_string(1);
  uint32_t len = host_arg_length(1);
  // Optional arguments are recognised by their type: one of another type is
  // not consumed, and the next is looked for at the same position.
  int pos = 2;
  uint32_t width = 80;
  if (arg_is(pos, TYPE_NUMERIC)) width = static_cast<uint16_t>(host_arg_int(pos++));
  static constexpr uint8_t kBlank[] = " ";
  const uint8_t* fill = kBlank;
  uint32_t fill_len = 1;
  if (arg_is(pos, TYPE_CHARACTER)) {
    if (host_arg_length(pos) != 0) {
      fill = host_arg_string(pos);
      fill_len = host_arg_length(pos);
    }
    ++pos;
  }
  const bool right_fill = arg_is(pos, TYPE_LOGICAL) && host_arg_logical(pos) != 0;

  if (len > width) len = width;
  const uint32_t room = width - len;
  const uint32_t left = room - room / 2;
  const uint32_t right = (right_fill && width != 0) ? room / 2 : 0;
  const uint32_t total = left + len + right;
  // The block size is a 16-bit number and holds the terminating NUL as well.
  uint8_t* block = total + 1 <= 0xFFFF ? host_alloc(static_cast<uint16_t>(total + 1)) : nullptr;
  if (block == nullptr) {
    host_ret_string(text);
    return;
  }
  uint8_t* out = pad(block, left, fill, fill_len);
  for (uint32_t i = 0; i < len; ++i) *out++ = text[i];
  out = pad(out, right, fill, fill_len);
  *out = 0;
  host_ret_string_len(block, total);
  host_free(block, static_cast<uint16_t>(total + 1));
}

}  // namespace kelter::keyboard_display
