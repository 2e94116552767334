// Keyboard lock states (CAPS, NUM, ROLLEN) on the BIOS flag byte, and
// CLEARKEY, which drops every key-to-procedure assignment of the host.
#include "keyboard_display/keyboard_state.hpp"

#include <cstring>

#include "host/extend.hpp"
#include "platform/bus.hpp"
#include "platform/layout.hpp"

namespace kelter::keyboard_display {

using namespace kelter::host;
using namespace kelter::platform;

namespace {

constexpr uint8_t kScrollLockBit = 0x10;
constexpr uint8_t kNumLockBit = 0x20;
constexpr uint8_t kCapsLockBit = 0x40;

// Sets or clears one lock bit when the single argument is a logical passed by
// value, then posts the bit. The read-modify-write runs with interrupts off,
// so a key the keyboard interrupt handles meanwhile cannot be lost: it is
// taken when interrupts come back on, after the new byte is written.
void lock_function(uint8_t bit) {
  if (host_arg_info(0) != 0 && host_arg_info(1) == TYPE_LOGICAL) {
    const bool on = host_arg_logical(1) != 0;
    cpu_cli();
    uint8_t flags = far_read8(kBiosDataSeg, kBdaKeyboardFlags);
    flags = on ? static_cast<uint8_t>(flags | bit) : static_cast<uint8_t>(flags & ~bit);
    far_write8(kBiosDataSeg, kBdaKeyboardFlags, flags);
    cpu_sti();
  }
  host_ret_logical(far_read8(kBiosDataSeg, kBdaKeyboardFlags) & bit);
}

}  // namespace

void CAPS() {
  lock_function(kCapsLockBit);
}
void NUM() {
  lock_function(kNumLockBit);
}
void ROLLEN() {
  lock_function(kScrollLockBit);
}

void CLEARKEY() {
  std::memset(host_key_table(), 0, kKeyTableBytes);
  host_ret_logical(1);
}

}  // namespace kelter::keyboard_display
