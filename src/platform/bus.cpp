// The program's view of the PC, implemented on the current machine.
#include "platform/bus.hpp"

#include "platform/machine.hpp"

namespace kelter::platform {

namespace {
// The machine is looked up again on each call and no reference is kept, so these functions follow
// whatever Machine::current() returns at that moment.
Machine& pc() {
  return Machine::current();
}
}  // namespace

uint8_t far_read8(uint16_t seg, uint16_t off) {
  return pc().cpu_read8(seg, off);
}
uint16_t far_read16(uint16_t seg, uint16_t off) {
  return pc().cpu_read16(seg, off);
}
void far_write8(uint16_t seg, uint16_t off, uint8_t v) {
  pc().cpu_write8(seg, off, v);
}
void far_write16(uint16_t seg, uint16_t off, uint16_t v) {
  pc().cpu_write16(seg, off, v);
}
void far_write_block(uint16_t seg, uint16_t off, const uint8_t* src, uint32_t n) {
  pc().cpu_write_block(seg, off, src, n);
}
void far_read_block(uint16_t seg, uint16_t off, uint8_t* dst, uint32_t n) {
  pc().cpu_read_block(seg, off, dst, n);
}
void far_fill_stride(uint16_t seg, uint16_t off, uint8_t v, uint32_t count, uint16_t step) {
  pc().cpu_fill_stride(seg, off, v, count, step);
}
void far_fill16(uint16_t seg, uint16_t off, uint16_t v, uint32_t count) {
  pc().cpu_fill16(seg, off, v, count);
}
uint8_t* far_span(uint16_t seg, uint16_t off, uint32_t n) {
  return pc().cpu_span(seg, off, n);
}
// The offset word lies first and the segment word two bytes on. The cast wraps that step within
// the segment: with off FFFEh the segment word is read at 0000h.
FarPtr far_read_ptr(uint16_t seg, uint16_t off) {
  const uint16_t o = far_read16(seg, off);
  return FarPtr{far_read16(seg, static_cast<uint16_t>(off + 2)), o};
}
uint8_t port_in8(uint16_t port) {
  return pc().in8(port);
}
void port_out8(uint16_t port, uint8_t v) {
  pc().out8(port, v);
}
void int86(uint8_t n, Regs& r) {
  pc().interrupt(n, r);
}
void call_far_interrupt(FarPtr p, Regs& r) {
  pc().call_as_interrupt(p, r);
}
void cpu_cli() {
  pc().cli();
}
void cpu_sti() {
  pc().sti();
}
bool cpu_interrupts_enabled() {
  return pc().cpu().interrupts_enabled;
}
void cpu_push16(uint16_t v) {
  pc().push16(v);
}
uint16_t cpu_pop16() {
  return pc().pop16();
}
void cpu_delay(uint32_t us) {
  pc().pause_us(us);
}

FarPtr far_address_of(const void* p) {
  Memory& m = pc().mem();
  // This test must precede the subtraction, which is defined only for pointers into the same
  // block.
  if (!m.contains(p, 1)) return FarPtr{};
  return FarPtr::normalized(static_cast<uint32_t>(static_cast<const uint8_t*>(p) - m.data()));
}

uint8_t* far_bytes(FarPtr p, uint32_t n) {
  Memory& m = pc().mem();
  const uint32_t a = p.linear();
  // Testing n first keeps kMemorySize - n from wrapping below zero, and a + n, which could
  // overflow, is never formed.
  if (n > kMemorySize || a > kMemorySize - n) return nullptr;
  return m.writable(a, n);
}

StackBuffer::StackBuffer(uint16_t size) : size_(size) {
  Cpu& c = pc().cpu();
  saved_sp_ = c.sp;
  // Clearing bit 0 keeps SP even: from SP 0100h a size of 5 gives 00FBh, then 00FAh, so six bytes
  // are taken while size() still says 5.
  c.sp = static_cast<uint16_t>((c.sp - size) & 0xFFFE);
  ptr_ = FarPtr{c.ss, c.sp};
}

// Puts back the saved SP instead of adding size_, which would miss the rounding. Buffers must
// therefore end in reverse order of creation, as nested locals do.
StackBuffer::~StackBuffer() {
  pc().cpu().sp = saved_sp_;
}

}  // namespace kelter::platform
