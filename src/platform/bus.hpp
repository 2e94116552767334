// What a program sees of the PC: far memory by segment and offset, I/O ports,
// software interrupts, the interrupt flag and the stack. Library code reaches
// the machine only through these.
#pragma once

#include <cstdint>

#include "platform/memory.hpp"
#include "platform/regs.hpp"

namespace kelter::platform {

uint8_t far_read8(uint16_t seg, uint16_t off);
uint16_t far_read16(uint16_t seg, uint16_t off);
void far_write8(uint16_t seg, uint16_t off, uint8_t v);
void far_write16(uint16_t seg, uint16_t off, uint16_t v);
FarPtr far_read_ptr(uint16_t seg, uint16_t off);
// Block moves and fills, as the string instructions do them: n bytes (or
// count cells) from seg:off on, the offset wrapping within the segment.
void far_write_block(uint16_t seg, uint16_t off, const uint8_t* src, uint32_t n);
void far_read_block(uint16_t seg, uint16_t off, uint8_t* dst, uint32_t n);
// The byte v at seg:off and then every step bytes on, count times (for
// example the attribute bytes of a run of text cells, with step 2).
void far_fill_stride(uint16_t seg, uint16_t off, uint8_t v, uint32_t count, uint16_t step);
// count words of v from seg:off on (REP STOSW).
void far_fill16(uint16_t seg, uint16_t off, uint16_t v, uint32_t count);
// n bytes from seg:off on to be stored in place (see Machine::cpu_span); null
// when they wrap.
uint8_t* far_span(uint16_t seg, uint16_t off, uint32_t n);
uint8_t port_in8(uint16_t port);
void port_out8(uint16_t port, uint8_t v);
// INT n with the register block.
void int86(uint8_t n, Regs& r);
// PUSHF; CALL FAR p: calls a saved interrupt handler.
void call_far_interrupt(FarPtr p, Regs& r);
void cpu_cli();
void cpu_sti();
bool cpu_interrupts_enabled();
void cpu_push16(uint16_t v);
uint16_t cpu_pop16();
// The program busy-waits for us microseconds of processor time. The machine
// counts it as a pause: virtual time in batch runs, a real wait in the
// interactive front-end, and a point where a front-end may show the screen.
void cpu_delay(uint32_t us);
// The far address of a byte inside the emulated memory (a host block), in
// normalised form; the null pointer for anything outside it.
FarPtr far_address_of(const void* p);
// A pointer to n bytes of emulated memory from p on, for block moves; null
// when the range would run past the end of the address space.
uint8_t* far_bytes(FarPtr p, uint32_t n);

// A buffer on the program's stack for the duration of a routine, as a local
// array in a DOS program is: DOS calls can be pointed at it.
class StackBuffer {
 public:
  explicit StackBuffer(uint16_t size);
  ~StackBuffer();
  StackBuffer(const StackBuffer&) = delete;
  StackBuffer& operator=(const StackBuffer&) = delete;
  FarPtr ptr() const { return ptr_; }
  uint16_t size() const { return size_; }

 private:
  FarPtr ptr_;
  uint16_t size_;
  uint16_t saved_sp_;
};

}  // namespace kelter::platform
