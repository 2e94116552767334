// Helpers of the system-query tests: booting another DOS version, configuring
// drives, and spies that record the interrupts a call issues before passing
// them on to the handler they replaced.
#pragma once

#include <vector>

#include "fixture.hpp"
#include "platform/dos.hpp"
#include "platform/layout.hpp"
#include "platform/machine.hpp"

namespace kelter::testing {

class SystemTest : public SessionTest {
 protected:
  // As the :dos directive does: DOS boots that version and the host starts.
  void boot_dos(uint8_t major, uint8_t minor) {
    platform::dos_set_version(s.machine, major, minor);
    s.host.dos_startup();
  }
  platform::DriveState& drive(char letter) {
    return s.machine.dos().drives[static_cast<size_t>(letter - 'A')];
  }
  void set_equipment(uint16_t w) {
    mem().write16(platform::kBiosDataSeg, platform::kBdaEquipment, w);
  }
};

// Records every call of interrupt n (registers on entry, and the bytes of an
// absolute-read packet at DS:BX) and chains to the handler it found; with
// fail set it answers with the carry flag instead.
struct InterruptSpy {
  InterruptSpy(platform::Machine& m, uint8_t n,
               platform::NativeReturn ret = platform::NativeReturn::Iret)
      : machine(m), number(n), saved(m.vector(n)) {
    m.set_vector(
        n, m.add_native(
               platform::kProgramCodeSeg, "spy",
               [this](platform::Regs& r) {
                 calls.push_back(r);
                 packets.push_back({machine.mem().read32(r.ds, r.bx),
                                    machine.mem().read16(r.ds, static_cast<uint16_t>(r.bx + 4)),
                                    machine.mem().read_far(r.ds, static_cast<uint16_t>(r.bx + 6))});
                 if (fail) {
                   r.ax = 0x8002;
                   r.set_cf(true);
                   return;
                 }
                 machine.call_as_interrupt(saved, r);
               },
               ret));
  }
  // The handler it replaced is on the vector again: nothing calls a spy that
  // has gone.
  ~InterruptSpy() { machine.set_vector(number, saved); }
  InterruptSpy(const InterruptSpy&) = delete;
  InterruptSpy& operator=(const InterruptSpy&) = delete;
  struct Packet {
    uint32_t start;
    uint16_t count;
    platform::FarPtr buffer;
  };
  platform::Machine& machine;
  uint8_t number;
  platform::FarPtr saved;
  bool fail = false;
  std::vector<platform::Regs> calls;
  std::vector<Packet> packets;
};

}  // namespace kelter::testing
