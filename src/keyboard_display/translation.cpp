// Printer character translation: XLATE takes a 256-byte table and hooks
// printer_handler on the BIOS printer interrupt (vector 17h), which sends
// every printed character's table entry in its place; ISXLATE reports the
// state and reads the table back.
#include "keyboard_display/translation.hpp"

#include <cstring>

#include "host/extend.hpp"
#include "keyboard_display/state.hpp"
#include "keyboard_display/vectors.hpp"
#include "platform/bus.hpp"
#include "platform/layout.hpp"

namespace kelter::keyboard_display {

using namespace kelter::host;
using namespace kelter::platform;

namespace {

constexpr uint32_t kTableBytes = 256;

}  // namespace

void XLATE() {
  TranslationState& t = translation_state();
  if (host_arg_info(0) == 0 && t.is_on == 1) {
    dos_set_vector(kIntPrinter, t.saved_printer_vector);
    t.is_on = 0;
  }
  if ((host_arg_info(1) & TYPE_CHARACTER) != 0 && host_arg_length(1) == kTableBytes) {
    // Off first, so that the hook is never in twice and the handler never
    // translates with a half-copied table.
    if (t.is_on == 1) dos_set_vector(kIntPrinter, t.saved_printer_vector);
    t.saved_printer_vector = dos_get_vector(kIntPrinter);
    std::memcpy(t.xlate_table.data(), host_arg_string(1), kTableBytes);
    dos_set_vector(kIntPrinter, printer_handler_address());
    t.is_on = 1;
  }
  host_ret_logical(t.is_on);
}

void ISXLATE() {
  const TranslationState& t = translation_state();
  if (host_arg_info(0) != 0) {
    const uint16_t type = host_arg_info(1);
    if (type == TYPE_NUMERIC) {
      const auto n = static_cast<uint16_t>(host_arg_int(1));
      if (n < kTableBytes) {
        host_ret_int(t.xlate_table[n]);
        return;
      }
    } else if (type == TYPE_LOGICAL && host_arg_logical(1) != 0) {
      host_ret_string_len(t.xlate_table.data(), t.is_on == 1 ? kTableBytes : 0);
      return;
    }
  }
  host_ret_logical(t.is_on);
}

void printer_handler(Regs& r) {
  const TranslationState& t = translation_state();
  if (r.ah() == 0x00) r.set_al(t.xlate_table[r.al()]);  // print character: translate it
  // The previous handler's registers go back to the caller: AH is the status.
  call_far_interrupt(t.saved_printer_vector, r);
}

}  // namespace kelter::keyboard_display
