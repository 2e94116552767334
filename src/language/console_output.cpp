// The ? and ?? stream and the printer: characters written at the cursor in
// the standard colour through the BIOS video service, with the console's
// line breaks and scrolling; printer bytes through int 17h on LPT1 (where a
// translation hook on that vector sees them, as on DOS) or through DOS into
// the file SET PRINTER TO names, untranslated; PROW() and PCOL() follow.
#include "language/console_output.hpp"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>

#include "host/host.hpp"
#include "language/console.hpp"
#include "language/heap_block.hpp"
#include "language/vm.hpp"
#include "platform/layout.hpp"
#include "platform/machine.hpp"
#include "platform/memory.hpp"
#include "platform/regs.hpp"

namespace kelter::language {

namespace {

using platform::Regs;

// Printer status bits that mean the byte was not taken: time-out, I/O
// error, out of paper.
constexpr uint8_t kPrinterFailed = 0x29;
// One DOS write moves at most this much of the host heap at a time.
constexpr uint16_t kChunk = 0x4000;
constexpr uint16_t kPathRoom = 129;
// The step budget counts output by 4 KiB, as the VM does for ? itself.
constexpr size_t kBytesPerStep = 4096;
// PROW() and PCOL() stop counting here.
constexpr int kMaxHead = 0x7FFF0000;

void video(Vm& vm, Regs& r) {
  vm.session().machine.interrupt(platform::kIntVideo, r);
}

void charge(Vm& vm, size_t bytes) {
  if (vm.limits().budget != 0 && bytes >= kBytesPerStep)
    vm.limits().spend(bytes / kBytesPerStep, "output");
}

bool dos(Vm& vm, Regs& r) {
  vm.session().machine.interrupt(platform::kIntDos, r);
  return !r.cf();
}

[[noreturn]] void printer_fault(const std::string& message) {
  Vm::fault(message, "PRINTER");
}

void close_file(Vm& vm) {
  Console& con = vm.console();
  if (con.printer_handle == 0) return;
  Regs r;
  r.ax = 0x3E00;
  r.bx = con.printer_handle;
  dos(vm, r);
  con.printer_handle = 0;
  con.printer_file.clear();
}

void file_write(Vm& vm, std::string_view bytes) {
  Console& con = vm.console();
  HeapBlock buf(vm, kChunk);
  if (buf.bytes() == nullptr) printer_fault("printer file: no memory for the write");
  while (!bytes.empty()) {
    const size_t n = std::min(bytes.size(), size_t{kChunk});
    std::memcpy(buf.bytes(), bytes.data(), n);
    Regs r;
    r.ax = 0x4000;
    r.bx = con.printer_handle;
    r.cx = static_cast<uint16_t>(n);
    r.ds = buf.far().seg;
    r.dx = buf.far().off;
    if (!dos(vm, r))
      printer_fault("printer file " + con.printer_file + ": write error (DOS error " +
                    std::to_string(r.ax) + ")");
    if (r.ax < n) printer_fault("printer file " + con.printer_file + ": disk full");
    bytes.remove_prefix(n);
  }
}

// Each byte through int 17h function 00h on port 0: a printer that does not
// take it (not ready, no paper, an error) is a runtime error at once, where
// DOS would have waited and asked. A port without an adapter takes nothing
// and reports nothing, as the BIOS leaves the registers then.
void port_write(Vm& vm, std::string_view bytes) {
  for (const char c : bytes) {
    Regs r;
    r.ax = static_cast<uint16_t>(static_cast<uint8_t>(c));
    r.dx = 0;
    vm.session().machine.interrupt(platform::kIntPrinter, r);
    if ((r.ah() & kPrinterFailed) != 0) printer_fault("printer not ready");
  }
}

void send(Vm& vm, std::string_view bytes) {
  charge(vm, bytes.size());
  if (vm.console().printer_handle != 0)
    file_write(vm, bytes);
  else
    port_write(vm, bytes);
}

// The whole screen up one row, the new bottom row in the standard colour.
void scroll_up(Vm& vm) {
  Regs r;
  r.ax = 0x0601;
  r.bx = static_cast<uint16_t>(colour_attr(vm, Colour::Standard) << 8);
  r.cx = 0;
  r.dx = static_cast<uint16_t>(max_row(vm) << 8 | max_col(vm));
  video(vm, r);
}

}  // namespace

// --- The screen stream ---------------------------------------------------------

// The cursor is the BIOS cursor of page 0, read once and put back at the
// end. A character in the last column takes the cursor to the next line
// at once (the teletype's way), so a full line leaves no blank line.
void screen_stream(Vm& vm, std::string_view bytes) {
  const int last_row = max_row(vm), last_col = max_col(vm);
  const uint8_t attr = colour_attr(vm, Colour::Standard);
  int row = cursor_row(vm), col = cursor_col(vm);
  const auto line_feed = [&] {
    if (row < last_row)
      ++row;
    else
      scroll_up(vm);
  };
  for (const char byte : bytes) {
    switch (byte) {
      case '\r':
        col = 0;
        continue;
      case '\n':
        line_feed();
        continue;
      case '\b':
        if (col > 0) --col;
        continue;
      case '\a': {
        Regs r;
        r.ax = 0x0E07;  // the BIOS teletype rings the bell and moves nothing
        video(vm, r);
        continue;
      }
      default:
        break;
    }
    set_cursor_pos(vm, row, col);
    Regs r;
    r.ax = static_cast<uint16_t>(0x0900 | static_cast<uint8_t>(byte));
    r.bx = attr;
    r.cx = 1;
    video(vm, r);
    if (++col > last_col) {
      col = 0;
      line_feed();
    }
  }
  set_cursor_pos(vm, row, col);
}

void console_print(Vm& vm, std::string_view text, bool newline) {
  const ConsoleSettings& set = vm.console().set;
  if (set.console) {
    if (newline) screen_stream(vm, "\r\n");
    screen_stream(vm, text);
  }
  if (set.printer) {
    if (newline) printer_newline(vm);
    printer_write(vm, text);
  }
}

// --- The printer -----------------------------------------------------------------

void printer_write(Vm& vm, std::string_view bytes) {
  send(vm, bytes);
  // Counted up to a bound that keeps PCOL() a plain number.
  const int64_t pcol =
      int64_t{vm.console().pcol} + static_cast<int64_t>(std::min(bytes.size(), size_t{kMaxHead}));
  vm.console().pcol = static_cast<int>(std::min(pcol, int64_t{kMaxHead}));
}

void printer_newline(Vm& vm) {
  send(vm, "\r\n");
  Console& con = vm.console();
  if (con.prow < kMaxHead) ++con.prow;
  con.pcol = 0;
}

void printer_eject(Vm& vm) {
  send(vm, "\f");
  vm.console().prow = 0;
  vm.console().pcol = 0;
}

void printer_move(Vm& vm, int row, int col) {
  Console& con = vm.console();
  if (row < con.prow) printer_eject(vm);
  if (row > con.prow) {
    std::string down;
    for (int r = con.prow; r < row; ++r) down += "\r\n";
    send(vm, down);
    con.prow = row;
    con.pcol = 0;
  }
  if (col < con.pcol) {
    send(vm, "\r");
    con.pcol = 0;
  }
  if (col > con.pcol) {
    send(vm, std::string(static_cast<size_t>(col - con.pcol), ' '));
    con.pcol = col;
  }
}

// A name without an extension gets .PRN, as the dialect gives printer
// files. PRN and LPT1 (with or without a colon) name the port itself.
void printer_to(Vm& vm, std::string_view name) {
  close_file(vm);
  std::string n(name);
  while (!n.empty() && n.back() == ' ') n.pop_back();
  while (!n.empty() && n.front() == ' ') n.erase(n.begin());
  std::string upper = n;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (!upper.empty() && upper.back() == ':') upper.pop_back();
  if (upper.empty() || upper == "PRN" || upper == "LPT1") return;
  const size_t base = n.find_last_of("\\/:");
  if (n.find('.', base == std::string::npos ? 0 : base + 1) == std::string::npos) n += ".PRN";
  if (n.size() >= kPathRoom || n.find('\0') != std::string::npos)
    printer_fault("SET PRINTER TO: bad file name");
  HeapBlock path(vm, kPathRoom);
  if (path.bytes() == nullptr) printer_fault("SET PRINTER TO: no memory for the name");
  std::memcpy(path.bytes(), n.data(), n.size());
  path.bytes()[n.size()] = 0;
  Regs r;
  r.ax = 0x3C00;  // create or truncate, normal attribute
  r.cx = 0;
  r.ds = path.far().seg;
  r.dx = path.far().off;
  if (!dos(vm, r))
    printer_fault("SET PRINTER TO " + n + ": cannot create the file (DOS error " +
                  std::to_string(r.ax) + ")");
  vm.console().printer_handle = r.ax;
  vm.console().printer_file = n;
}

}  // namespace kelter::language
