// OSVERS, SYSMEM, EXEFILE, NUMPRINT and PRINTOK, on DOS functions 30h and
// 62h, the environment block, and BIOS interrupts 11h, 12h and 17h.
#include "system/system_queries.hpp"

#include <optional>
#include <vector>

#include "host/extend.hpp"
#include "platform/bus.hpp"
#include "platform/layout.hpp"
#include "system/state.hpp"

namespace kelter::system {

using namespace kelter::host;
using namespace kelter::platform;

namespace {

// An environment block holds at most 32 KiB; a scan stops there.
constexpr uint16_t kEnvironmentLimit = 0x8000;
constexpr uint8_t kPrinterReadyMask = 0x39;  // time-out, I/O error, selected, out of paper
constexpr uint8_t kPrinterSelected = 0x10;

Regs dos_version() {
  Regs r;
  r.ax = 0x3000;  // get DOS version
  int86(kIntDos, r);
  return r;
}

uint16_t equipment_word() {
  Regs r;
  int86(kIntEquipment, r);
  return r.ax;
}

void put_two_digits(uint8_t* p, uint8_t v) {
  p[0] = static_cast<uint8_t>('0' + v / 10);
  p[1] = static_cast<uint8_t>('0' + v % 10);
}

// Offset of the program path in the environment block: past the strings,
// the empty one that ends them and the count word; none when the strings do
// not end within the largest block.
std::optional<uint16_t> program_path_offset(uint16_t env) {
  uint32_t off = 0;
  while (true) {
    while (off < kEnvironmentLimit && far_read8(env, static_cast<uint16_t>(off)) != 0) ++off;
    ++off;  // past the NUL
    if (off >= kEnvironmentLimit) return std::nullopt;
    if (far_read8(env, static_cast<uint16_t>(off)) == 0) break;  // a second NUL: the end
  }
  return static_cast<uint16_t>(off + 3);  // past the second NUL and the count word
}

}  // namespace

void OSVERS() {
  const Regs r = dos_version();
  uint8_t* t = system_state().version_text.data();
  put_two_digits(t, r.al());
  t[2] = '.';
  put_two_digits(t + 3, r.ah());
  t[5] = 0;
  host_ret_string(t);
}

void SYSMEM() {
  Regs r;
  int86(kIntMemorySize, r);
  host_ret_int(static_cast<int16_t>(r.ax));
}

void EXEFILE() {
  if (dos_version().al() <= 2) {
    // DOS 2.x puts no program path into the environment.
    host_ret_string(system_state().empty_text.data());
    return;
  }
  Regs r;
  r.ax = 0x6200;  // get PSP segment
  int86(kIntDos, r);
  const uint16_t env = far_read16(r.bx, kPspEnvironment);
  const auto path = program_path_offset(env);
  const bool name_only = (host_arg_info(1) & TYPE_LOGICAL) != 0 && host_arg_logical(1) != 0;
  std::vector<uint8_t> text;
  if (path) {
    // The path ends at its NUL, or at the end of the segment.
    uint32_t start = *path, end = *path;
    for (; end < 0x10000 && far_read8(env, static_cast<uint16_t>(end)) != 0; ++end) {
      const uint8_t c = far_read8(env, static_cast<uint16_t>(end));
      // The first character never counts as a separator.
      if (name_only && end > *path && (c == ':' || c == '\\')) start = end + 1;
    }
    for (uint32_t i = start; i < end; ++i) text.push_back(far_read8(env, static_cast<uint16_t>(i)));
  }
  text.push_back(0);
  host_ret_string(text.data());
}

void NUMPRINT() {
  host_ret_int(static_cast<int16_t>(equipment_word() >> 14));
}

// A bad argument (not a numeric by value, below 1, or above the printer
// adapters of the equipment word) queries no printer and answers false:
// a printer that was never asked is not known to be ready.
void PRINTOK() {
  uint16_t printer = 0;
  if (host_arg_info(0) != 0) {
    const int16_t adapters = static_cast<int16_t>(equipment_word() >> 14);
    const int16_t n = host_arg_info(1) == TYPE_NUMERIC ? host_arg_int(1) : int16_t{0};
    if (host_arg_info(1) != TYPE_NUMERIC || n < 1 || n > adapters) {
      host_ret_logical(0);
      return;
    }
    printer = static_cast<uint16_t>(n - 1);
  }
  Regs r;
  r.ax = 0x0200;  // read printer status
  r.dx = printer;
  int86(kIntPrinter, r);
  host_ret_logical((r.ah() & kPrinterReadyMask) == kPrinterSelected ? 0x10 : 0);
}

}  // namespace kelter::system
