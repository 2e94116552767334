// The write permissions of the fuzz harness and the soak test: a table by
// function family, each entry as narrow as what the function is for.
#include "fuzz/allowed_writes.hpp"

#include "menu/screen.hpp"
#include "platform/layout.hpp"
#include "platform/machine.hpp"
#include "platform/mouse_driver.hpp"

namespace kelter::fuzz {

using namespace kelter::platform;

namespace {

constexpr uint32_t lin(uint16_t seg, uint16_t off) {
  return linear(seg, off);
}
constexpr Range bda(uint16_t off, uint32_t n) {
  return Range{lin(kBiosDataSeg, off), n};
}
constexpr Range vector_of(uint8_t n) {
  return Range{n * 4u, 4};
}

// The program's stack: locals, return frames and the frames of interrupts.
constexpr Range kStack = {lin(kStackSeg, 0), 0x10000};
// The host heap: blocks come and go with every call that asks for one.
constexpr Range kHeap = {lin(kHeapSeg, 0), lin(kHeapEndSeg, 0) - lin(kHeapSeg, 0)};
// Both text memories, every page: what a mode set clears and where the
// clock draws on whichever page is active.
constexpr Range kVideo = {lin(kMonoTextSeg, 0), 2 * kTextMemorySize};
constexpr Range kBiosData = bda(0, 0x100);
constexpr Range kKeyboardFlags = bda(kBdaKeyboardFlags, 1);
// Keyboard flags, the second flag byte, head, tail and the buffer.
constexpr Range kKeyboardArea = bda(kBdaKeyboardFlags, kBdaKbdBufferEnd - kBdaKeyboardFlags);
constexpr Range kKeyboardTailAndBuffer = bda(kBdaKbdTail, kBdaKbdBufferEnd - kBdaKbdTail);
constexpr Range kTicks = bda(kBdaTickCount, kBdaMidnight + 1 - kBdaTickCount);
constexpr Range kCursorPositions = bda(kBdaCursorPos, 16);
constexpr Range kCursorType = bda(kBdaCursorType, 2);
// The program's environment block, up to its PSP.
constexpr Range kEnvironment = {lin(kEnvSeg, 0), lin(kPspSeg, 0) - lin(kEnvSeg, 0)};

bool is_one_of(std::string_view name, std::initializer_list<std::string_view> names) {
  for (std::string_view n : names)
    if (name == n) return true;
  return false;
}

// The cell of the mouse pointer before and after the step: hiding, showing,
// moving or resetting the pointer writes there and nowhere else.
void add_pointer_cells(Ranges& r, Machine& m, const Before& before) {
  if (before.pointer_drawn) r.push_back({before.pointer_at, 2});
  const MouseDriver& d = m.dev().mouse;
  if (d.drawn) r.push_back({d.drawn_at.linear(), 2});
}

}  // namespace

bool in_ranges(const Ranges& ranges, uint32_t a) {
  for (const Range& r : ranges)
    if (a >= r.start && a - r.start < r.length) return true;
  return false;
}

Before before_step(library::Session& s) {
  const MouseDriver& d = s.machine.dev().mouse;
  return Before{d.drawn, d.drawn_at.linear()};
}

Ranges allowed_call_writes(library::Session& s, std::string_view name, const Before& before) {
  Ranges r = {kStack, kHeap};
  Machine& m = s.machine;
  if (is_one_of(name, {"ATT", "PRNT", "BXX", "XBXX", "IMBOX"})) {
    // Page 0 of the text screen, in the segment of the mode the BIOS reports.
    const bool mono = m.mem().read8(kBiosDataSeg, kBdaVideoMode) == 7;
    r.push_back({lin(mono ? kMonoTextSeg : kColourTextSeg, 0), kTextPageBytes});
  } else if (name.starts_with("MNU")) {
    // The page the engine found at its MNUINIT, and the pointer it hides
    // and shows around its output.
    const uint16_t seg = s.lib.menu.video_seg;
    if (seg != 0) r.push_back({lin(seg, 0), menu::kPageBytes});
    add_pointer_cells(r, m, before);
    if (name == "MNUHIDCURS" || name == "MNURSTCURS") r.push_back(kCursorType);
  } else if (is_one_of(name, {"RESETMOUSE", "SHOWMOUSE", "HIDEMOUSE", "SETMOUSE", "MOUSCURSOR",
                              "MOUSESPEED", "MOUSEKEY", "WAITMKEY"})) {
    add_pointer_cells(r, m, before);
  } else if (is_one_of(name, {"CAPS", "NUM", "ROLLEN"})) {
    r.push_back(kKeyboardFlags);
  } else if (is_one_of(name, {"DRIVEFREE", "DRIVETOTAL", "DRIVEREADY", "DIRNAME"})) {
    // Under DOS 2.x no handler of the host's answers a critical error: DOS's
    // own prompt appears on the active page through BIOS teletype output,
    // which moves the cursor and may scroll the page.
    if (m.vector_owner(kIntCriticalError) == "dos:critical-error") {
      r.push_back(kVideo);
      r.push_back(kCursorPositions);
    }
  } else if (name == "CLOCK") {
    r.push_back(vector_of(kIntTimer));
  } else if (name == "XLATE") {
    r.push_back(vector_of(kIntPrinter));
  }
  return r;
}

Ranges allowed_event_writes(library::Session& s, EventKind kind, const Before& before) {
  Ranges r = {kStack};
  Machine& m = s.machine;
  switch (kind) {
    case EventKind::Tick:
      r.push_back(kTicks);
      // The clock, while it is on, draws through the BIOS on the active page
      // and puts the cursor back.
      if (s.lib.clock.is_on) {
        r.push_back(kVideo);
        r.push_back(kCursorPositions);
      }
      break;
    case EventKind::TickInCall:  // the call may switch the clock on or off around it
      r.push_back(kTicks);
      r.push_back(kVideo);
      r.push_back(kCursorPositions);
      break;
    case EventKind::TickCount:
      r.push_back(kTicks);
      break;
    case EventKind::ModeSet:
    case EventKind::Adapter:
      r.push_back(kVideo);
      r.push_back(kBiosData);
      break;
    case EventKind::Page:
      r.push_back(bda(kBdaPageStart, 2));
      r.push_back(bda(kBdaActivePage, 1));
      break;
    case EventKind::Scancode:
      r.push_back(kKeyboardArea);
      break;
    case EventKind::KeyPush:
      r.push_back(kKeyboardTailAndBuffer);
      break;
    case EventKind::MouseMove:
      add_pointer_cells(r, m, before);
      break;
    case EventKind::MouseDriver:
      r.push_back(vector_of(kIntMouse));
      add_pointer_cells(r, m, before);
      break;
    case EventKind::DosBoot:
      r.push_back(vector_of(kIntCriticalError));
      r.push_back(kEnvironment);
      break;
    case EventKind::Environment:
      r.push_back(kEnvironment);
      break;
    case EventKind::BiosWords:
      r.push_back(bda(kBdaEquipment, 2));
      r.push_back(bda(kBdaMemorySize, 2));
      break;
    case EventKind::Print:
    case EventKind::MouseButtons:
    case EventKind::Quiet:
      break;
  }
  return r;
}

}  // namespace kelter::fuzz
