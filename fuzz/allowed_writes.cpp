// The write permissions of the fuzz harness: a table by function family.
#include "fuzz/allowed_writes.hpp"

#include "platform/layout.hpp"
#include "platform/machine.hpp"
#include "platform/mouse_driver.hpp"

using namespace kelter::platform;

namespace {

constexpr uint32_t lin(uint16_t seg, uint16_t off) {
  return linear(seg, off);
}

// Written by any call: the program's stack (locals, return frames), the host
// heap (blocks come and go), and the BIOS cursor fields, which BIOS video
// calls update.
const std::vector<Range> kAlways = {
    {lin(kStackSeg, 0), 0x10000},
    {lin(kHeapSeg, 0), lin(kHeapEndSeg, 0) - lin(kHeapSeg, 0)},
    {lin(kBiosDataSeg, kBdaCursorPos), 0x12},
};
const Range kVideo = {lin(kMonoTextSeg, 0), 0x10000};
// The screen region functions write page 0 of the 80 x 25 text screen only,
// in whichever segment the mode selects.
const Range kMonoPage0 = {lin(kMonoTextSeg, 0), kTextPageBytes};
const Range kColourPage0 = {lin(kColourTextSeg, 0), kTextPageBytes};
const Range kKeyboardFlags = {lin(kBiosDataSeg, kBdaKeyboardFlags), 1};
const Range kTimerVector = {kIntTimer * 4u, 4};
const Range kPrinterVector = {kIntPrinter * 4u, 4};
// DOS's own data, below the resident drivers: current drive, error state.
const Range kDosData = {lin(kDosSeg, 0), lin(kDriverSeg, 0) - lin(kDosSeg, 0)};

bool starts_with(const std::string& s, const char* p) {
  return s.rfind(p, 0) == 0;
}

}  // namespace

bool in_ranges(const std::vector<Range>& ranges, uint32_t a) {
  for (const Range& r : ranges)
    if (a >= r.start && a - r.start < r.length) return true;
  return false;
}

std::vector<Range> allowed_writes(kelter::library::Session&, const std::string& name) {
  std::vector<Range> r = kAlways;
  static const char* kRegion[] = {"ATT", "PRNT", "BXX", "XBXX", "IMBOX"};
  for (const char* n : kRegion)
    if (name == n) {
      r.push_back(kMonoPage0);
      r.push_back(kColourPage0);
    }
  static const char* kScreen[] = {"RESETMOUSE", "SHOWMOUSE",  "HIDEMOUSE",
                                  "SETMOUSE",   "MOUSCURSOR", "MOUSESPEED"};
  for (const char* n : kScreen)
    if (name == n) r.push_back(kVideo);
  if (starts_with(name, "MNU")) r.push_back(kVideo);
  if (name == "CAPS" || name == "NUM" || name == "ROLLEN") r.push_back(kKeyboardFlags);
  if (name == "CLOCK") r.push_back(kTimerVector);
  if (name == "XLATE") r.push_back(kPrinterVector);
  static const char* kDos[] = {"DRIVESTR", "NUMDRIVE", "DRIVEFREE", "DRIVETOTAL", "DRIVEREADY",
                               "DIRNAME",  "OSVERS",   "SYSMEM",    "EXEFILE",    "NUMPRINT",
                               "PRINTOK",  "CLOCK",    "XLATE"};
  for (const char* n : kDos)
    if (name == n) r.push_back(kDosData);
  return r;
}

std::vector<Range> allowed_event_writes(kelter::library::Session&) {
  std::vector<Range> r = kAlways;
  r.push_back(kVideo);                         // the clock, the mouse pointer, a mode set
  r.push_back({lin(kBiosDataSeg, 0), 0x100});  // ticks, keys, video fields
  return r;
}

void prepare_call(kelter::library::Session& s, const std::string& name, uint8_t seed) {
  // WAITMKEY waits for the buttons to come up: give it button reads that do.
  if (name == "WAITMKEY") mouse_queue_buttons(s.machine, {static_cast<uint16_t>(seed & 7), 0});
}

std::string machine_event(kelter::library::Session& s, uint8_t op, uint8_t a, uint8_t b) {
  Machine& m = s.machine;
  switch (op) {
    case 0xE1: {  // a mode set through BIOS video, as another program might do
      static const uint8_t kModes[] = {3, 7, 2, 1, 0};
      Regs r;
      r.ax = kModes[a % sizeof kModes];
      m.interrupt(kIntVideo, r);
      return "mode set";
    }
    case 0xE2: {  // display page
      Regs r;
      r.ax = static_cast<uint16_t>(0x0500 | (a & 7));
      m.interrupt(kIntVideo, r);
      return "page change";
    }
    case 0xE3:  // a key at the keyboard controller
      m.keyboard_scancode(a);
      return "scancode";
    case 0xE4: {  // a character to the printer through the BIOS
      Regs r;
      r.ax = a;
      r.dx = b % 3;
      m.interrupt(kIntPrinter, r);
      return "print";
    }
    case 0xE5:  // the mouse moves
      mouse_move(m, a * 3, b);
      return "mouse move";
    case 0xE6:  // buttons go down or up
      mouse_set_buttons(m, a & 7);
      return "mouse buttons";
    default:  // timer ticks
      for (int i = 0; i <= (a & 3); ++i) m.timer_tick();
      return "tick";
  }
}
