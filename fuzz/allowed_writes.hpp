// What each exported function and each machine event may change in emulated
// memory: a table by function family, narrowed by what the machine shows
// before and after the step (the engine's page, the mode's segment, the cell
// under the mouse pointer). Shared by the fuzz harness and the soak test.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "library/session.hpp"

namespace kelter::fuzz {

struct Range {
  uint32_t start;  // linear address
  uint32_t length;
  friend bool operator==(const Range&, const Range&) = default;
  friend auto operator<=>(const Range&, const Range&) = default;
};
using Ranges = std::vector<Range>;

bool in_ranges(const Ranges& ranges, uint32_t linear);

// The kinds of machine event, as far as their writes differ.
enum class EventKind {
  Tick,          // timer interrupts (the clock may draw)
  TickInCall,    // a timer interrupt in the middle of a call (the clock may draw)
  TickCount,     // the BIOS tick count set, as a program or DOS may
  ModeSet,       // BIOS video mode set
  Page,          // BIOS display page select
  Scancode,      // a key at the keyboard controller, taken by the BIOS
  KeyPush,       // a key put straight into the BIOS keyboard buffer
  Print,         // a character printed through interrupt 17h
  MouseMove,     // the mouse moves (the pointer follows)
  MouseButtons,  // buttons go down or up
  Adapter,       // another display card put in
  MouseDriver,   // another mouse driver put in (vector 33h)
  DosBoot,       // DOS as booted in another version: vector 24h, the environment
  Environment,   // another program path in the environment block
  BiosWords,     // the equipment word and the memory size set
  Quiet,         // host or device settings that live outside emulated memory
};

// Where the mouse pointer stood before a step: the driver puts the cell it
// covered back there when it hides or moves the pointer.
struct Before {
  bool pointer_drawn = false;
  uint32_t pointer_at = 0;
};
Before before_step(library::Session& s);

// The areas a call of name may write, given the machine before it and as it
// stands after it.
Ranges allowed_call_writes(library::Session& s, std::string_view name, const Before& before);
// The areas an event may write.
Ranges allowed_event_writes(library::Session& s, EventKind kind, const Before& before);

}  // namespace kelter::fuzz
