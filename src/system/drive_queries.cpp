// DRIVESTR, NUMDRIVE, DRIVEFREE, DRIVETOTAL, DRIVEREADY and DIRNAME, on DOS
// functions 0Eh, 19h, 36h and 47h, the absolute disk read (int 25h) and the
// BIOS equipment word (int 11h).
#include "system/drive_queries.hpp"

#include <array>

#include "host/extend.hpp"
#include "platform/bus.hpp"
#include "platform/layout.hpp"
#include "system/interrupt_call.hpp"
#include "system/state.hpp"

namespace kelter::system {

using namespace kelter::host;
using namespace kelter::platform;

namespace {

constexpr uint16_t kDirNameBytes = 66;      // backslash, then 65 bytes for DOS's path
constexpr uint16_t kAbsPacketBytes = 10;    // dword sector, word count, far buffer
constexpr uint16_t kDriveInvalid = 0xFFFF;  // AX from function 36h for a drive it cannot use

uint8_t current_drive() {
  Regs r;
  r.ax = 0x1900;  // get current disk
  int86(kIntDos, r);
  return r.al();
}

void select_drive(uint8_t drive) {
  Regs r;
  r.ax = 0x0E00;  // select disk
  r.set_dl(drive);
  int86(kIntDos, r);
}

}  // namespace

int16_t drive_from_argument() {
  const uint16_t count = host_arg_info(0);
  if (count > 1) return -1;
  if (count == 0) return 0;
  const uint16_t type = host_arg_info(1);
  if ((type & (TYPE_CHARACTER | TYPE_NUMERIC)) == 0) return -1;
  if (type & TYPE_CHARACTER) {
    if (host_arg_length(1) == 0) return 0;
    const uint8_t c = host_arg_string(1)[0];
    return static_cast<int16_t>(c > 96 ? c - 96 : c - 64);
  }
  return static_cast<int16_t>(static_cast<uint16_t>(host_arg_int(1)) & 0xFF);
}

uint32_t disk_space_bytes(uint8_t free_space) {
  const int16_t drive = drive_from_argument();
  InterruptBlocks b;
  b.set_byte(kRegAH, 0x36);  // get disk free space
  b.set_byte(kRegDL, lo(static_cast<uint16_t>(drive)));
  call_interrupt(kIntDos, b.regs(), b.regs());
  if (b.get(kRegAX) == kDriveInvalid) return 0xFFFFFFFF;
  const uint32_t clusters = free_space == 1 ? b.get(kRegBX) : b.get(kRegDX);
  return clusters * b.get(kRegAX) * b.get(kRegCX);
}

int drive_ready_test() {
  int16_t drive = drive_from_argument();
  if (drive == -1) return 0;
  InterruptBlocks b;
  if (drive == 0) {
    b.set_byte(kRegAH, 0x19);  // get current disk
    call_interrupt(kIntDos, b.regs(), b.regs());
    drive = static_cast<int16_t>(b.get_byte(kRegAL) + 1);
  }
  b.set_byte(kRegAH, 0x36);  // get disk free space
  b.set_byte(kRegDL, lo(static_cast<uint16_t>(drive)));
  call_interrupt(kIntDos, b.regs(), b.regs());
  if (b.get(kRegAX) == kDriveInvalid) return 0;
  const uint16_t sectors_per_cluster = b.get(kRegAX);
  const uint16_t sector_bytes = b.get(kRegCX);
  const uint16_t total_clusters = b.get(kRegDX);

  uint8_t* sector = host_alloc(sector_bytes);
  if (sector == nullptr) return 0;
  const FarPtr buffer = far_address_of(sector);
  // The first sector of the last cluster: always inside the drive. Only the
  // low 16 bits of the product are kept.
  const auto at = static_cast<uint16_t>(
      (static_cast<uint32_t>(static_cast<uint16_t>(total_clusters - 1)) * sectors_per_cluster) &
      0xFFFF);

  StackBuffer packet(kAbsPacketBytes);
  if (host_dos_major() >= 4) {
    // DOS 4.0 and later: the packet form, which every partition size takes.
    far_write16(packet.ptr().seg, packet.ptr().off, at);
    far_write16(packet.ptr().seg, static_cast<uint16_t>(packet.ptr().off + 2), 0);
    far_write16(packet.ptr().seg, static_cast<uint16_t>(packet.ptr().off + 4), 1);
    far_write16(packet.ptr().seg, static_cast<uint16_t>(packet.ptr().off + 6), buffer.off);
    far_write16(packet.ptr().seg, static_cast<uint16_t>(packet.ptr().off + 8), buffer.seg);
    b.set(kRegCX, 0xFFFF);
    b.set(kRegBX, packet.ptr().off);
    b.set_seg(kSegDS, packet.ptr().seg);
  } else {
    b.set(kRegCX, 1);
    b.set(kRegDX, at);
    b.set(kRegBX, buffer.off);
    b.set_seg(kSegDS, buffer.seg);
  }
  b.set_byte(kRegAL, static_cast<uint8_t>(drive - 1));
  call_interrupt_seg(kIntAbsRead, b.regs(), b.regs(), b.segs());
  const int ready = b.carry() ? 0 : 1;
  host_free(sector, sector_bytes);
  return ready;
}

void DRIVESTR() {
  SystemState& s = system_state();
  s.entry_drive = current_drive();
  size_t n = 0;
  for (uint8_t d = 0; d < 26; ++d) {
    // Selecting a drive that does not exist leaves the previous one current.
    select_drive(d);
    if (current_drive() == d) s.drive_letters[n++] = static_cast<uint8_t>('A' + d);
  }
  s.drive_letters[n] = 0;
  select_drive(s.entry_drive);
  host_ret_string(s.drive_letters.data());
}

void NUMDRIVE() {
  Regs r;
  int86(kIntEquipment, r);
  host_ret_int(static_cast<int16_t>(((r.ax >> 6) & 3) + 1));
}

void DRIVEFREE() {
  host_ret_long(static_cast<int32_t>(disk_space_bytes(1)));
}

void DRIVETOTAL() {
  host_ret_long(static_cast<int32_t>(disk_space_bytes(0)));
}

void DRIVEREADY() {
  host_ret_logical(drive_ready_test());
}

void DIRNAME() {
  const int16_t drive = drive_from_argument();
  StackBuffer name(kDirNameBytes);
  const FarPtr p = name.ptr();
  far_write8(p.seg, p.off, 0);
  InterruptBlocks b;
  b.set_byte(kRegAH, 0x47);  // get current directory
  b.set_byte(kRegDL, lo(static_cast<uint16_t>(drive)));
  b.set(kRegSI, static_cast<uint16_t>(p.off + 1));
  b.set_seg(kSegDS, p.seg);
  call_interrupt_seg(kIntDos, b.regs(), b.regs(), b.segs());
  if (!b.carry()) far_write8(p.seg, p.off, '\\');
  // The text is taken up to its NUL, and never past the buffer's end.
  std::array<uint8_t, kDirNameBytes> text{};
  for (uint16_t i = 0; i + 1 < kDirNameBytes; ++i) {
    text[i] = far_read8(p.seg, static_cast<uint16_t>(p.off + i));
    if (text[i] == 0) break;
  }
  host_ret_string(text.data());
}

}  // namespace kelter::system
