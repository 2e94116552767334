// BIOS printer services (int 17h): print a byte, initialise the port, read
// the status, for the three parallel ports whose base ports the BIOS data
// area lists.
#include "platform/machine.hpp"

namespace kelter::platform {

namespace {
constexpr uint8_t kPrinterTimeOut = 0x01;
constexpr uint8_t kPrinterIoError = 0x08;
// A printer takes a byte when it is not busy (80h) and selected (10h), with
// no time-out (01h), I/O error (08h) or paper out (20h).
constexpr uint8_t kAcceptMask = 0xB9;
constexpr uint8_t kAcceptReady = 0x90;
}  // namespace

void Machine::bios_printer(Regs& r) {
  // DX names the port, 0 to 2. With no such port, or no adapter at it (base
  // port 0 in the BIOS data area), the BIOS returns at once and every
  // register comes back as it was.
  if (r.dx >= kPrinterPorts) return;
  const uint16_t base =
      mem_.read16(kBiosDataSeg, static_cast<uint16_t>(kBdaPrinterPorts + 2 * r.dx));
  if (base == 0) return;
  PrinterPort& p = dev_.printers[r.dx];
  switch (r.ah()) {
    case 0x00:  // print the byte in AL; AH = status
      if ((p.status & kAcceptMask) == kAcceptReady) {
        if (!p.sink) {
          p.received.push_back(static_cast<char>(r.al()));
        } else if (!p.sink(r.al())) {
          // The byte is lost and the printer out of order from now on,
          // as one whose cable has come loose.
          p.status = static_cast<uint8_t>(p.status | kPrinterIoError);
          r.set_ah(static_cast<uint8_t>(p.status | kPrinterTimeOut));
          break;
        }
        r.set_ah(p.status);
      } else {
        // The BIOS waits for the busy line until its time-out runs out.
        r.set_ah(static_cast<uint8_t>(p.status | kPrinterTimeOut));
      }
      break;
    case 0x01:  // initialise the port; AH = status
      r.set_ah(p.status);
      break;
    case 0x02:  // read the status into AH
      r.set_ah(p.status);
      break;
    default:  // unknown function: nothing changes
      break;
  }
}

}  // namespace kelter::platform
