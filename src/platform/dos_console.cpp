// DOS's character functions on the console (int 21h 01h-0Ch): keys are read
// through the BIOS keyboard service (int 16h), so that DOS and the program
// share one keyboard buffer, and characters are written through the BIOS
// teletype (int 10h 0Eh) on the active page. Ctrl-C raises interrupt 23h.
#include <optional>

#include "platform/dos.hpp"
#include "platform/machine.hpp"

namespace kelter::platform {

namespace {

constexpr uint8_t kCtrlC = 0x03, kBell = 0x07, kBackspace = 0x08, kTab = 0x09;
constexpr uint8_t kLineFeed = 0x0A, kReturn = 0x0D, kEscape = 0x1B;
// A tab on the console moves to the next column that is a multiple of 8.
constexpr uint8_t kTabStop = 8;
// At most this many keys are taken from the buffer by a flush (it holds 15).
constexpr int kMaxFlush = 32;

struct Key {
  uint8_t ascii = 0;
  uint8_t scan = 0;
  bool none = false;  // no key came (see read_key)
};

// Waits for the next key (int 16h 00h). No real key reads as 0000h: a BIOS
// that has none to give and cannot wait answers so, and DOS takes it as the
// end of input rather than read again for ever.
Key bios_read_key(Machine& m) {
  Regs r;
  r.ax = 0x0000;
  m.interrupt(kIntKeyboard, r);
  return Key{r.al(), r.ah(), r.ax == 0};
}

// A key waiting in the buffer (int 16h 01h), left there; nullopt when none.
std::optional<Key> bios_peek_key(Machine& m) {
  Regs r;
  r.ax = 0x0100;
  m.interrupt(kIntKeyboard, r);
  if (r.zf()) return std::nullopt;
  return Key{r.al(), r.ah(), false};
}

// One character through the BIOS teletype on the active page.
void teletype(Machine& m, uint8_t c) {
  Regs r;
  r.ax = word(0x0E, c);
  r.bx = word(m.mem().read8(kBiosDataSeg, kBdaActivePage), 0x07);
  m.interrupt(kIntVideo, r);
}

uint8_t cursor_column(Machine& m) {
  const uint8_t page = m.mem().read8(kBiosDataSeg, kBdaActivePage) & 7;
  return lo(m.mem().read16(kBiosDataSeg, static_cast<uint16_t>(kBdaCursorPos + 2 * page)));
}

// A character as the console device writes it: a tab becomes spaces up to
// the next tab stop, everything else goes to the teletype as it is.
void console_write(Machine& m, uint8_t c) {
  if (c != kTab) {
    teletype(m, c);
    return;
  }
  do teletype(m, ' ');
  while (cursor_column(m) % kTabStop != 0);
}

// Ctrl-C: DOS shows ^C, starts a new line and raises interrupt 23h. A handler
// that returns lets the function go on.
void ctrl_c(Machine& m) {
  for (uint8_t c : {uint8_t{'^'}, uint8_t{'C'}, kReturn, kLineFeed}) teletype(m, c);
  Regs r;
  m.interrupt(kIntCtrlBreak, r);
}

// The check DOS makes on output and status calls: a Ctrl-C waiting in the
// buffer is taken out and raises interrupt 23h; any other key stays.
void check_ctrl_c(Machine& m) {
  if (auto k = bios_peek_key(m); k && k->ascii == kCtrlC) {
    bios_read_key(m);
    ctrl_c(m);
  }
}

// A character read as 01h, 07h and 08h give it: an extended key comes as 00h,
// and its scan code at the next call. check: Ctrl-C raises interrupt 23h.
uint8_t read_char(Machine& m, bool check) {
  DosState& d = m.dos();
  if (d.pending_scan != 0) {
    const uint8_t scan = d.pending_scan;
    d.pending_scan = 0;
    return scan;
  }
  // A Ctrl-C handler that returns has DOS read again; each turn takes a key.
  for (;;) {
    const Key k = bios_read_key(m);
    if (k.none) return 0;
    if (k.ascii == 0 || k.ascii == 0xE0) {
      if (k.ascii == 0xE0 && k.scan == 0) return 0xE0;  // the character E0h itself
      d.pending_scan = k.scan;
      return 0;
    }
    if (!check || k.ascii != kCtrlC) return k.ascii;
    ctrl_c(m);
  }
}

// 06h: DL = FFh reads a key if one is there (ZF clear, AL the character) or
// answers ZF set and AL 00h at once; any other DL is written. No Ctrl-C check.
void direct_console(Machine& m, Regs& r) {
  if (r.dl() != 0xFF) {
    console_write(m, r.dl());
    r.set_al(r.dl());
    return;
  }
  const bool ready = m.dos().pending_scan != 0 || bios_peek_key(m).has_value();
  r.set_zf(!ready);
  r.set_al(ready ? read_char(m, false) : 0);
}

// 09h: the string at DS:DX up to its '$'. The scan stays within the segment:
// a string with no '$' before the segment's end is not written at all, where
// DOS would run on through memory.
void write_string(Machine& m, Regs& r) {
  check_ctrl_c(m);
  uint32_t end = r.dx;
  while (end <= 0xFFFF && m.mem().read8(r.ds, static_cast<uint16_t>(end)) != '$') ++end;
  if (end <= 0xFFFF)
    for (uint32_t off = r.dx; off < end; ++off)
      console_write(m, m.mem().read8(r.ds, static_cast<uint16_t>(off)));
  r.set_al('$');
}

// Rubs out the last character of the line on the screen: two cells for one
// that was echoed as ^X.
void rub_out(Machine& m, uint8_t c) {
  const int cells = c < 0x20 && c != kTab ? 2 : 1;
  for (int i = 0; i < cells; ++i)
    for (uint8_t e : {kBackspace, uint8_t{' '}, kBackspace}) teletype(m, e);
}

// 0Ah: a line into the buffer at DS:DX: byte 0 its size (with the CR), byte 1
// the count of characters read, then the characters and a CR. Backspace
// takes back a character, Esc starts the line again, a character past the
// size rings the bell; control characters are echoed as ^X. Extended keys
// (DOS's template keys) are not taken.
void buffered_input(Machine& m, Regs& r) {
  Memory& mem = m.mem();
  const uint8_t size = mem.read8(r.ds, r.dx);
  if (size == 0) return;
  const auto at = [&](uint32_t i) { return static_cast<uint16_t>(r.dx + 2 + i); };
  uint8_t count = 0;
  m.dos().pending_scan = 0;
  for (;;) {
    const Key k = bios_read_key(m);
    if (k.none || k.ascii == kReturn) break;
    if (k.ascii == 0 || (k.ascii == 0xE0 && k.scan != 0)) continue;
    if (k.ascii == kCtrlC) {
      ctrl_c(m);
      count = 0;  // a handler that returns has the line typed again
      continue;
    }
    if (k.ascii == kBackspace) {
      if (count > 0) rub_out(m, mem.read8(r.ds, at(--count)));
      continue;
    }
    if (k.ascii == kEscape) {
      for (uint8_t e : {uint8_t{'\\'}, kReturn, kLineFeed}) teletype(m, e);
      count = 0;
      continue;
    }
    if (count + 1 >= size) {  // the last byte is kept for the CR
      teletype(m, kBell);
      continue;
    }
    mem.write8(r.ds, at(count++), k.ascii);
    if (k.ascii < 0x20 && k.ascii != kTab) {
      teletype(m, '^');
      teletype(m, static_cast<uint8_t>(k.ascii + 0x40));
    } else {
      console_write(m, k.ascii);
    }
  }
  mem.write8(r.ds, at(count), kReturn);
  mem.write8(r.ds, static_cast<uint16_t>(r.dx + 1), count);
  teletype(m, kReturn);
}

// 0Ch: empties the keyboard buffer, then runs the input function in AL.
// The keys typed ahead behind the buffer go too: they were typed before the
// program asked, as those in it were.
void flush_and_read(Machine& m, Regs& r) {
  m.dos().pending_scan = 0;
  m.dev().kbd.typed.clear();
  for (int i = 0; i < kMaxFlush && bios_peek_key(m); ++i) bios_read_key(m);
  const uint8_t fn = r.al();
  if (fn == 0x01 || fn == 0x06 || fn == 0x07 || fn == 0x08 || fn == 0x0A) {
    r.set_ah(fn);
    dos_console(m, r);
    r.set_ah(0x0C);
  } else {
    r.set_al(0);
  }
}

}  // namespace

void dos_console(Machine& m, Regs& r) {
  switch (r.ah()) {
    case 0x01:  // read a character with echo; Ctrl-C checked
      r.set_al(read_char(m, true));
      console_write(m, r.al());
      break;
    case 0x02:  // write the character DL; Ctrl-C checked
      check_ctrl_c(m);
      console_write(m, r.dl());
      r.set_al(r.dl());
      break;
    case 0x03:  // auxiliary input: no serial device, nothing comes: AL = 00h
      r.set_al(0);
      break;
    case 0x04:  // auxiliary output: no serial device, the character goes nowhere
      break;
    case 0x05: {  // printer output of DL on PRN (LPT1) through int 17h
      // DOS's printer device takes no answer back from the port: a printer
      // that is off or out of paper loses the character, as on a PC without
      // a critical-error prompt for it.
      Regs p;
      p.ax = word(0x00, r.dl());
      p.dx = 0;
      m.interrupt(kIntPrinter, p);
      break;
    }
    case 0x06:  // direct console input or output
      direct_console(m, r);
      break;
    case 0x07:  // direct input without echo, no Ctrl-C check
      r.set_al(read_char(m, false));
      break;
    case 0x08:  // input without echo; Ctrl-C checked
      r.set_al(read_char(m, true));
      break;
    case 0x09:  // write the '$'-terminated string at DS:DX
      write_string(m, r);
      break;
    case 0x0A:  // buffered line input into DS:DX
      buffered_input(m, r);
      break;
    case 0x0B: {  // input status: AL = FFh when a character is ready, else 00h
      check_ctrl_c(m);
      const bool ready = m.dos().pending_scan != 0 || bios_peek_key(m).has_value();
      r.set_al(ready ? 0xFF : 0x00);
      break;
    }
    case 0x0C:  // flush the keyboard buffer, then input function AL
      flush_and_read(m, r);
      break;
    default:
      break;
  }
}

}  // namespace kelter::platform
