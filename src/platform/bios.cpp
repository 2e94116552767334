// BIOS power-on set-up and the general BIOS services: vectors, BIOS data
// area, equipment (11h), memory size (12h), timer IRQ (08h); the time-of-day
// services are in bios_time.cpp.
#include "platform/machine.hpp"

namespace kelter::platform {

namespace {
constexpr uint16_t kDefaultEquipment = 0x4221;  // 1 printer, 1 serial, 80x25 colour, 1 diskette
}  // namespace

void Machine::install_bios() {
  // Every BIOS vector starts at a dummy IRET, as on a real BIOS; the services
  // that exist are then put in place.
  FarPtr dummy = add_native(kBiosRomSeg, "bios:iret", [](Regs&) {});
  for (int n = 0; n < 0x20; ++n) set_vector(static_cast<uint8_t>(n), dummy);
  set_vector(kIntTimer,
             add_native(kBiosRomSeg, "bios:timer", [this](Regs& r) { bios_timer_irq(r); }));
  set_vector(kIntKeyboardIrq, add_native(kBiosRomSeg, "bios:keyboard-irq",
                                         [this](Regs& r) { bios_keyboard_irq(r); }));
  set_vector(kIntVideo, add_native(kBiosRomSeg, "bios:video", [this](Regs& r) { bios_video(r); }));
  set_vector(kIntEquipment, add_native(kBiosRomSeg, "bios:equipment", [this](Regs& r) {
               r.ax = mem_.read16(kBiosDataSeg, kBdaEquipment);  // get equipment list
             }));
  set_vector(kIntMemorySize, add_native(kBiosRomSeg, "bios:memory-size", [this](Regs& r) {
               r.ax = mem_.read16(kBiosDataSeg, kBdaMemorySize);  // get memory size in KiB
             }));
  set_vector(kIntKeyboard,
             add_native(kBiosRomSeg, "bios:keyboard", [this](Regs& r) { bios_keyboard(r); }));
  set_vector(kIntTimeOfDay,
             add_native(kBiosRomSeg, "bios:time-of-day", [this](Regs& r) { bios_time_of_day(r); }));
  set_vector(kIntPrinter,
             add_native(kBiosRomSeg, "bios:printer", [this](Regs& r) { bios_printer(r); }));

  mem_.write16(kBiosDataSeg, kBdaEquipment, kDefaultEquipment);
  mem_.write16(kBiosDataSeg, kBdaMemorySize, 640);
  mem_.write16(kBiosDataSeg, kBdaKbdHead, kBdaKbdBuffer);
  mem_.write16(kBiosDataSeg, kBdaKbdTail, kBdaKbdBuffer);
  mem_.write16(kBiosDataSeg, kBdaPrinterPorts, 0x378);

  video_power_on();
}

void Machine::bios_timer_irq(Regs& r) {
  rtc_tick();  // the real-time clock runs on with every tick
  uint32_t ticks = mem_.read32(kBiosDataSeg, kBdaTickCount) + 1;
  if (ticks >= kTicksPerDay) {  // midnight: start again at 0 and remember it
    ticks = 0;
    mem_.write8(kBiosDataSeg, kBdaMidnight, 1);
  }
  mem_.write32(kBiosDataSeg, kBdaTickCount, ticks);
  Regs user = r;
  interrupt(kIntUserTick, user);  // the user timer hook
  port_out(kPortPicCommand, 0x20);
}

}  // namespace kelter::platform
