// BIOS keyboard: the keyboard interrupt (09h) that turns scan codes into
// shift and lock states and buffered keys, and the keyboard services (16h).
#include <array>

#include "platform/machine.hpp"

namespace kelter::platform {

namespace {

// Shift-state bits of the flag byte at 0040:0017.
constexpr uint8_t kRightShift = 0x01, kLeftShift = 0x02, kCtrl = 0x04, kAlt = 0x08;
constexpr uint8_t kScrollLock = 0x10, kNumLock = 0x20, kCapsLock = 0x40, kInsert = 0x80;

// US layout, unshifted and shifted characters for scan codes 00h-39h.
constexpr std::array<char, 0x3A> kPlain = {
    0,   27,  '1', '2', '3', '4', '5', '6', '7', '8', '9',  '0', '-', '=',  8,
    9,   'q', 'w', 'e', 'r', 't', 'y', 'u', 'i', 'o', 'p',  '[', ']', 13,   0,
    'a', 's', 'd', 'f', 'g', 'h', 'j', 'k', 'l', ';', '\'', '`', 0,   '\\', 'z',
    'x', 'c', 'v', 'b', 'n', 'm', ',', '.', '/', 0,   '*',  0,   ' '};
constexpr std::array<char, 0x3A> kShifted = {
    0,   27,  '!', '@', '#', '$', '%', '^', '&', '*', '(', ')', '_', '+', 8,
    0,   'Q', 'W', 'E', 'R', 'T', 'Y', 'U', 'I', 'O', 'P', '{', '}', 13,  0,
    'A', 'S', 'D', 'F', 'G', 'H', 'J', 'K', 'L', ':', '"', '~', 0,   '|', 'Z',
    'X', 'C', 'V', 'B', 'N', 'M', '<', '>', '?', 0,   '*', 0,   ' '};

}  // namespace

void Machine::bios_keyboard_irq(Regs&) {
  const uint8_t code = port_in(kPortKbdData);
  const bool release = (code & 0x80) != 0;
  const uint8_t key = code & 0x7F;
  uint8_t flags = mem_.read8(kBiosDataSeg, kBdaKeyboardFlags);
  uint8_t held = mem_.read8(kBiosDataSeg, kBdaKeyboardFlags2);

  auto shift_key = [&](uint8_t bit) {
    flags = release ? static_cast<uint8_t>(flags & ~bit) : static_cast<uint8_t>(flags | bit);
  };
  // A lock toggles on the first make code only: the held bit in 0040:0018
  // keeps typematic repeats from toggling it again.
  auto lock_key = [&](uint8_t bit) {
    if (release) {
      held = static_cast<uint8_t>(held & ~bit);
    } else if ((held & bit) == 0) {
      held = static_cast<uint8_t>(held | bit);
      flags = static_cast<uint8_t>(flags ^ bit);
    }
  };

  switch (key) {
    case 0x2A:
      shift_key(kLeftShift);
      break;
    case 0x36:
      shift_key(kRightShift);
      break;
    case 0x1D:
      shift_key(kCtrl);
      break;
    case 0x38:
      shift_key(kAlt);
      break;
    case 0x3A:
      lock_key(kCapsLock);
      break;
    case 0x45:
      lock_key(kNumLock);
      break;
    case 0x46:
      lock_key(kScrollLock);
      break;
    case 0x52:
      if (!(flags & (kLeftShift | kRightShift))) lock_key(kInsert);
      [[fallthrough]];
    default:
      if (!release) {
        uint8_t ascii = 0;
        if (key < kPlain.size()) {
          const bool shifted = (flags & (kLeftShift | kRightShift)) != 0;
          char c = shifted ? kShifted[key] : kPlain[key];
          if (c >= 'a' && c <= 'z' && (flags & kCapsLock))
            c = static_cast<char>(c - 32);
          else if (c >= 'A' && c <= 'Z' && (flags & kCapsLock))
            c = static_cast<char>(c + 32);
          ascii = static_cast<uint8_t>(c);
        }
        keyboard_push(key, ascii);
      }
      break;
  }
  mem_.write8(kBiosDataSeg, kBdaKeyboardFlags, flags);
  mem_.write8(kBiosDataSeg, kBdaKeyboardFlags2, held);
  port_out(kPortPicCommand, 0x20);
}

void Machine::bios_keyboard(Regs& r) {
  uint16_t head = mem_.read16(kBiosDataSeg, kBdaKbdHead);
  uint16_t tail = mem_.read16(kBiosDataSeg, kBdaKbdTail);
  // A head or tail that a program stored outside the buffer's slots would
  // read keys from elsewhere in the data area, and an odd one is never met
  // by the other: a loop that takes keys until none is left would not end.
  // The BIOS then starts the buffer again, empty.
  if (!is_kbd_slot(head) || !is_kbd_slot(tail)) {
    head = tail = kBdaKbdBuffer;
    mem_.write16(kBiosDataSeg, kBdaKbdHead, head);
    mem_.write16(kBiosDataSeg, kBdaKbdTail, tail);
  }
  switch (r.ah()) {
    case 0x00:    // read key
    case 0x10: {  // read extended key
      // The emulated CPU cannot wait for a key that nobody will type: an empty
      // buffer answers AX = 0, which no real key produces.
      if (head == tail) {
        r.ax = 0;
        break;
      }
      r.ax = mem_.read16(kBiosDataSeg, head);
      uint16_t next = static_cast<uint16_t>(head + 2);
      if (next >= kBdaKbdBufferEnd) next = kBdaKbdBuffer;
      mem_.write16(kBiosDataSeg, kBdaKbdHead, next);
      break;
    }
    case 0x01:  // check for key: ZF set when none, else AX = the key, left in the buffer
    case 0x11:
      r.set_zf(head == tail);
      if (head != tail) r.ax = mem_.read16(kBiosDataSeg, head);
      break;
    case 0x02:  // shift flags
    case 0x12:
      r.set_al(mem_.read8(kBiosDataSeg, kBdaKeyboardFlags));
      break;
    default:  // unknown function: registers unchanged
      break;
  }
}

}  // namespace kelter::platform
