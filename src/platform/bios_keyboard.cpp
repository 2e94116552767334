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

  // Ctrl and Alt are also held in 0040:0018 (bits 0 and 1, the left keys),
  // which function 12h reports.
  auto shift_key = [&](uint8_t bit, uint8_t held_bit = 0) {
    flags = release ? static_cast<uint8_t>(flags & ~bit) : static_cast<uint8_t>(flags | bit);
    held = release ? static_cast<uint8_t>(held & ~held_bit) : static_cast<uint8_t>(held | held_bit);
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
      shift_key(kCtrl, 0x01);
      break;
    case 0x38:
      shift_key(kAlt, 0x02);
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

namespace {

// The old functions 00h and 01h know only the keys of the 84-key keyboard:
// a grey key (character E0h) comes with character 0, the keypad's Enter and
// slash (scan code E0h) with the main keys' scan codes, and a key only the
// enhanced keyboard has (F11, F12 and the like, scan codes 85h and up, and
// the filler character F0h) is taken out of the buffer and passed over.
bool old_keyboard_lacks(uint16_t key) {
  return (hi(key) > 0x84 && hi(key) != 0xE0) || (lo(key) == 0xF0 && hi(key) != 0);
}
uint16_t as_old_key(uint16_t key) {
  if (hi(key) == 0xE0) return word(lo(key) == '/' ? 0x35 : 0x1C, lo(key));
  return lo(key) == 0xE0 && hi(key) != 0 ? word(hi(key), 0) : key;
}

}  // namespace

// The head of the buffer without taking it: false when it is empty. For the
// old functions the keys they do not know are dropped on the way.
bool Machine::keyboard_peek(bool extended, uint16_t& key) {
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
  if (!dev_.kbd.typed.empty()) {
    keyboard_refill();
    tail = mem_.read16(kBiosDataSeg, kBdaKbdTail);
  }
  for (; head != tail; head = next_kbd_slot(head)) {
    key = mem_.read16(kBiosDataSeg, head);
    if (extended || !old_keyboard_lacks(key)) break;
  }
  mem_.write16(kBiosDataSeg, kBdaKbdHead, head);
  if (head == tail) return false;
  if (!extended) key = as_old_key(key);
  return true;
}

void Machine::keyboard_wait() {
  // The BIOS waits with interrupts enabled: scan codes still queued at the
  // controller, and the timer, come in meanwhile.
  const bool caller_if = cpu_.interrupts_enabled;
  cpu_.interrupts_enabled = true;
  service_interrupts();
  const uint16_t head = mem_.read16(kBiosDataSeg, kBdaKbdHead);
  const bool arrived = head != mem_.read16(kBiosDataSeg, kBdaKbdTail);
  const bool more =
      arrived || !dev_.kbd.typed.empty() || (dev_.kbd.input_poll && dev_.kbd.input_poll());
  cpu_.interrupts_enabled = caller_if;
  if (!more) throw NoKeyComing();
}

void Machine::bios_keyboard(Regs& r) {
  const bool extended = (r.ah() & 0x10) != 0;
  uint16_t key = 0;
  switch (r.ah()) {
    case 0x00:    // read key: AH scan code, AL character
    case 0x10: {  // read extended key
      while (!keyboard_peek(extended, key)) keyboard_wait();
      const uint16_t head = mem_.read16(kBiosDataSeg, kBdaKbdHead);
      mem_.write16(kBiosDataSeg, kBdaKbdHead, next_kbd_slot(head));
      keyboard_refill();  // a key typed ahead takes the slot at once
      r.ax = key;
      break;
    }
    case 0x01:  // check for key: ZF set when none, else AX = the key, left in the buffer
    case 0x11:
      if (dev_.kbd.status_poll) dev_.kbd.status_poll();
      if (keyboard_peek(extended, key)) {
        r.ax = key;
        r.set_zf(false);
      } else {
        r.set_zf(true);
      }
      break;
    case 0x02:  // shift flags: AL = 0040:0017
      r.set_al(mem_.read8(kBiosDataSeg, kBdaKeyboardFlags));
      break;
    case 0x05:  // store key CH scan code, CL character: AL = 0 stored, 1 buffer full
      r.set_al(keyboard_push(r.ch(), r.cl()) ? 0 : 1);
      break;
    case 0x12: {  // extended shift flags: AL as 02h, AH the keys held down
      // AH: bits 0-1 left Ctrl and Alt and 4-6 the lock keys (0040:0018),
      // bits 2-3 right Ctrl and Alt (0040:0096), bit 7 SysRq (bit 2 of 0018h).
      const uint8_t held = mem_.read8(kBiosDataSeg, kBdaKeyboardFlags2);
      const uint8_t enhanced = mem_.read8(kBiosDataSeg, kBdaKeyboardFlags3);
      r.ax = word(static_cast<uint8_t>((held & 0x73) | ((held & 0x04) << 5) | (enhanced & 0x0C)),
                  mem_.read8(kBiosDataSeg, kBdaKeyboardFlags));
      break;
    }
    default:  // not a keyboard function: the BIOS returns with the registers unchanged
      break;
  }
}

}  // namespace kelter::platform
