// Machine: reset, CPU-level access with instruction boundaries, interrupt
// dispatch through the vector table, native routines, ports and IRQ delivery.
#include "platform/machine.hpp"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "platform/dos.hpp"
#include "platform/mouse_driver.hpp"

namespace kelter::platform {

namespace {
// A routine that calls itself through its own vector would recurse without
// end; the dispatcher refuses to nest deeper than this.
constexpr int kMaxNativeDepth = 64;
constexpr uint16_t kCallerIp = 0x0000;  // return address pushed for calls from the program
}  // namespace

Machine::Machine() {
  reset();
  if (Current::get() == nullptr) Current::set(this);
}

Machine::~Machine() {
  Current::forget(this);
}

void Machine::no_current() {
  throw std::logic_error("no current machine");
}

void Machine::reset() {
  mem_.reset();
  cpu_.reset();
  dev_.reset();
  natives_.clear();
  next_native_off_.clear();
  irq_pending_ = 0;
  event_at_ = 0;
  event_ = nullptr;
  event_armed_ = false;
  faults_.clear();
  now_us_ = 0;
  clock_.reset();
  install_bios();
  dos_.reset();
  install_dos(*this);
  install_mouse_driver(*this);
}

// --- CPU-level access -------------------------------------------------------

void Machine::boundary_slow() {
  if (event_armed_ && cpu_.bus_cycles >= event_at_) {
    auto ev = std::move(event_);
    event_ = nullptr;
    event_armed_ = false;
    as_current(ev);
  }
  service_interrupts();
}

void Machine::cpu_write_block(uint16_t seg, uint16_t off, const uint8_t* src, uint32_t n) {
  boundary();
  if (n == 0) return;  // a count of 0 moves nothing; src may then be null
  const uint32_t at = linear(seg, off);
  // The checks in 64 bits: a count near 4 GiB must not wrap them into a yes.
  if (uint64_t{off} + n <= 0x10000u && uint64_t{at} + n <= kMemorySize) {
    std::memcpy(mem_.writable(at, n), src, n);
    return;
  }
  for (uint32_t i = 0; i < n; ++i) mem_.write8(seg, static_cast<uint16_t>(off + i), src[i]);
}

void Machine::cpu_read_block(uint16_t seg, uint16_t off, uint8_t* dst, uint32_t n) {
  boundary();
  if (n == 0) return;
  const uint8_t* mem = mem_.data();
  const uint32_t at = linear(seg, off);
  if (uint64_t{off} + n <= 0x10000u && uint64_t{at} + n <= kMemorySize) {
    std::memcpy(dst, mem + at, n);
    return;
  }
  for (uint32_t i = 0; i < n; ++i) dst[i] = mem_.read8(seg, static_cast<uint16_t>(off + i));
}

void Machine::cpu_fill_stride(uint16_t seg, uint16_t off, uint8_t v, uint32_t count,
                              uint16_t step) {
  boundary();
  const uint32_t at = linear(seg, off);
  const uint64_t span = count == 0 ? 0 : uint64_t{count - 1} * step + 1;
  if (off + span <= 0x10000u && at + span <= kMemorySize) {
    uint8_t* mem = mem_.writable(at, static_cast<uint32_t>(span)) - at;
    if (step == 2) {  // the attribute bytes of a run of cells: eight at a time
      const uint64_t lanes = 0x00FF00FF00FF00FFull, pattern = 0x0001000100010001ull * v;
      uint32_t i = 0;
      // Sixteen bytes hold eight attributes and the characters between and
      // after them; the last cell is left to the byte loop, so that no byte
      // past the span is touched.
      for (; i + 8 < count; i += 8) {
        uint64_t w[2];
        std::memcpy(w, mem + at + 2 * i, 16);
        w[0] = (w[0] & ~lanes) | pattern;
        w[1] = (w[1] & ~lanes) | pattern;
        std::memcpy(mem + at + 2 * i, w, 16);
      }
      for (; i < count; ++i) mem[at + 2 * i] = v;
      return;
    }
    for (uint32_t i = 0; i < count; ++i) mem[at + i * step] = v;
    return;
  }
  for (uint32_t i = 0; i < count; ++i) mem_.write8(seg, static_cast<uint16_t>(off + i * step), v);
}

void Machine::cpu_fill16(uint16_t seg, uint16_t off, uint16_t v, uint32_t count) {
  boundary();
  const uint32_t at = linear(seg, off);
  if (off + 2 * uint64_t{count} <= 0x10000u && at + 2 * uint64_t{count} <= kMemorySize) {
    uint8_t* mem = mem_.writable(at, 2 * count) - at;
    const uint8_t cell[2] = {static_cast<uint8_t>(v & 0xFF), static_cast<uint8_t>(v >> 8)};
    for (uint32_t i = 0; i < count; ++i) std::memcpy(mem + at + 2 * i, cell, 2);
    return;
  }
  for (uint32_t i = 0; i < count; ++i) mem_.write16(seg, static_cast<uint16_t>(off + 2 * i), v);
}

uint16_t Machine::cpu_read16(uint16_t seg, uint16_t off) {
  boundary();
  return mem_.read16(seg, off);
}
void Machine::cpu_write16(uint16_t seg, uint16_t off, uint16_t v) {
  boundary();
  mem_.write16(seg, off, v);
}
uint8_t Machine::in8(uint16_t port) {
  boundary();
  return port_in(port);
}
void Machine::out8(uint16_t port, uint8_t v) {
  boundary();
  port_out(port, v);
}
void Machine::cli() {
  cpu_.interrupts_enabled = false;
}
void Machine::sti() {
  cpu_.interrupts_enabled = true;
  service_interrupts();
}

void Machine::push16(uint16_t v) {
  cpu_.sp = static_cast<uint16_t>(cpu_.sp - 2);
  mem_.write16(cpu_.ss, cpu_.sp, v);
}
uint16_t Machine::pop16() {
  uint16_t v = mem_.read16(cpu_.ss, cpu_.sp);
  cpu_.sp = static_cast<uint16_t>(cpu_.sp + 2);
  return v;
}

void Machine::interrupt(uint8_t n, Regs& r) {
  boundary();
  enter(vector(n), r, true);
}

void Machine::call_as_interrupt(FarPtr target, Regs& r) {
  boundary();
  enter(target, r, false);
}

// Pushes the flags and a return address, runs the routine found at the
// target, and returns as that routine does. A target with no routine behaves
// like an IRET: registers and flags come back unchanged.
void Machine::enter(FarPtr target, Regs& r, bool from_int) {
  const bool caller_if = cpu_.interrupts_enabled;
  auto it = natives_.find(target.linear());
  if (target.is_null() || it == natives_.end()) return;
  if (cpu_.depth >= kMaxNativeDepth) {
    faults_.add("interrupt handlers nested too deeply at " + it->second.name);
    return;
  }
  uint16_t flags =
      static_cast<uint16_t>((r.flags & ~kFlagInterrupt) | (caller_if ? kFlagInterrupt : 0));
  push16(flags);
  push16(kProgramCodeSeg);
  push16(kCallerIp);
  const uint16_t frame_sp = cpu_.sp;
  if (from_int) cpu_.interrupts_enabled = false;  // INT clears IF; PUSHF/CALL does not
  ++cpu_.depth;
  NativeReturn ret = it->second.ret;
  NativeFn fn = it->second.fn;  // the routine may replace natives while it runs
  // The routine may be the program's own (a hook on the timer, the printer):
  // it runs on this machine's runtime, whichever was current when the event
  // came from outside.
  try {
    as_current([&] { fn(r); });
  } catch (...) {
    // A routine that gives up (a wait for a key that cannot come) or does
    // not return (the program ended inside it) unwinds through here: the
    // machine is left as a return would leave it.
    --cpu_.depth;
    cpu_.sp = static_cast<uint16_t>(frame_sp + (ret == NativeReturn::Iret ? 6 : 4));
    cpu_.interrupts_enabled = caller_if;
    throw;
  }
  --cpu_.depth;
  // Back to the frame this call pushed, whatever the routine left on the stack.
  cpu_.sp = frame_sp;
  pop16();
  pop16();
  if (ret == NativeReturn::Iret) pop16();
  // Arithmetic flags come back as the routine set them (the RETF 2 habit of
  // BIOS and DOS services); the interrupt flag is the caller's again.
  r.flags = static_cast<uint16_t>((r.flags & ~kFlagInterrupt) | (caller_if ? kFlagInterrupt : 0));
  cpu_.interrupts_enabled = caller_if;
  if (caller_if) service_interrupts();
}

// --- Vectors and natives ----------------------------------------------------

FarPtr Machine::vector(uint8_t n) const {
  return mem_.read_far(kIvtSeg, static_cast<uint16_t>(n * 4));
}
void Machine::set_vector(uint8_t n, FarPtr p) {
  mem_.write_far(kIvtSeg, static_cast<uint16_t>(n * 4), p);
}

FarPtr Machine::add_native(uint16_t seg, std::string name, NativeFn fn, NativeReturn ret) {
  uint16_t& next = next_native_off_[seg];
  if (seg == kBiosRomSeg && next == 0) next = 0xE000;
  FarPtr at{seg, next};
  next = static_cast<uint16_t>(next + 16);
  mem_.write8(at.seg, at.off, 0xCF);  // an IRET opcode, so the code bytes look as they should
  natives_[at.linear()] = NativeRoutine{std::move(name), std::move(fn), ret};
  return at;
}

const NativeRoutine* Machine::native_at(FarPtr p) const {
  auto it = natives_.find(p.linear());
  return it == natives_.end() ? nullptr : &it->second;
}

std::string Machine::vector_owner(uint8_t n) const {
  const NativeRoutine* r = native_at(vector(n));
  return r ? r->name : std::string{};
}

// --- Hardware events --------------------------------------------------------

void Machine::raise_irq(uint8_t irq) {
  irq_pending_ = static_cast<uint8_t>(irq_pending_ | (1u << (irq & 7)));
  service_interrupts();
}

void Machine::service_interrupts() {
  while (cpu_.interrupts_enabled && irq_pending_ != 0 && cpu_.depth < kMaxNativeDepth) {
    uint8_t irq = 0;
    while ((irq_pending_ & (1u << irq)) == 0) ++irq;
    irq_pending_ = static_cast<uint8_t>(irq_pending_ & ~(1u << irq));
    Regs r;  // a handler saves and restores what it uses: the interrupted code sees nothing
    enter(vector(static_cast<uint8_t>(0x08 + irq)), r, true);
    if (irq == 1 && !dev_.kbd.full && !dev_.kbd.waiting.empty()) {
      dev_.kbd.data = dev_.kbd.waiting.front();
      dev_.kbd.waiting.pop_front();
      dev_.kbd.full = true;
      irq_pending_ = static_cast<uint8_t>(irq_pending_ | 2u);
    }
  }
}

void Machine::schedule_after_accesses(uint64_t n, std::function<void()> event) {
  event_at_ = cpu_.bus_cycles + n;
  event_ = std::move(event);
  event_armed_ = static_cast<bool>(event_);
}

void Machine::keyboard_scancode(uint8_t code) {
  if (dev_.kbd.full) {
    dev_.kbd.waiting.push_back(code);
    return;
  }
  dev_.kbd.data = code;
  dev_.kbd.full = true;
  raise_irq(1);
}

bool Machine::keyboard_push(uint8_t scan, uint8_t ascii) {
  uint16_t tail = mem_.read16(kBiosDataSeg, kBdaKbdTail);
  // A head or tail outside the buffer's slots: the buffer starts again
  // empty, so that the key goes into the buffer and nowhere else.
  if (!is_kbd_slot(tail) || !is_kbd_slot(mem_.read16(kBiosDataSeg, kBdaKbdHead))) {
    tail = kBdaKbdBuffer;
    mem_.write16(kBiosDataSeg, kBdaKbdHead, tail);
    mem_.write16(kBiosDataSeg, kBdaKbdTail, tail);
  }
  uint16_t next = static_cast<uint16_t>(tail + 2);
  if (next >= kBdaKbdBufferEnd) next = kBdaKbdBuffer;
  if (next == mem_.read16(kBiosDataSeg, kBdaKbdHead)) return false;  // full
  mem_.write16(kBiosDataSeg, tail, word(scan, ascii));
  mem_.write16(kBiosDataSeg, kBdaKbdTail, next);
  return true;
}

bool Machine::keyboard_type(uint8_t scan, uint8_t ascii) {
  std::deque<uint16_t>& typed = dev_.kbd.typed;
  if (typed.empty() && keyboard_push(scan, ascii)) return true;
  if (typed.size() >= kTypedAheadMax) return false;
  typed.push_back(word(scan, ascii));
  keyboard_refill();  // a program may have emptied the buffer meanwhile
  return true;
}

// Keys typed ahead enter the buffer while it has room, oldest first.
void Machine::keyboard_refill() {
  std::deque<uint16_t>& typed = dev_.kbd.typed;
  while (!typed.empty() && keyboard_push(hi(typed.front()), lo(typed.front()))) typed.pop_front();
}

// Every key typed so far is typeahead, also those that have not entered the
// buffer yet: a program that clears it wants none of them.
void Machine::keyboard_clear_typeahead() {
  dev_.kbd.typed.clear();
  mem_.write16(kBiosDataSeg, kBdaKbdHead, kBdaKbdBuffer);
  mem_.write16(kBiosDataSeg, kBdaKbdTail, kBdaKbdBuffer);
}

std::vector<uint16_t> Machine::keyboard_take_newest(size_t n) {
  std::vector<uint16_t> waiting;
  uint16_t head = mem_.read16(kBiosDataSeg, kBdaKbdHead);
  const uint16_t tail = mem_.read16(kBiosDataSeg, kBdaKbdTail);
  if (is_kbd_slot(head) && is_kbd_slot(tail))
    for (; head != tail; head = next_kbd_slot(head))
      waiting.push_back(mem_.read16(kBiosDataSeg, head));
  const std::deque<uint16_t>& typed = dev_.kbd.typed;
  waiting.insert(waiting.end(), typed.begin(), typed.end());
  n = std::min(n, waiting.size());
  if (n == 0) return {};
  const size_t keep = waiting.size() - n;
  std::vector<uint16_t> taken(waiting.begin() + static_cast<std::ptrdiff_t>(keep), waiting.end());
  keyboard_clear_typeahead();
  for (size_t i = 0; i < keep; ++i) (void)keyboard_type(hi(waiting[i]), lo(waiting[i]));
  return taken;
}

void Machine::timer_tick() {
  raise_irq(0);
}

void Machine::pause_us(uint64_t us) {
  now_us_ += us;
  if (pause_listener_) as_current([&] { pause_listener_(us); });
}

// --- Ports ------------------------------------------------------------------

uint8_t Machine::port_in(uint16_t port) {
  switch (port) {
    case kPortKbdData:  // keyboard controller output latch
      dev_.kbd.full = false;
      return dev_.kbd.data;
    case kPortKbdStatus:  // bit 0: output buffer full
      return dev_.kbd.full ? 0x01 : 0x00;
    case kPortMonoCrtcData:
    case kPortColourCrtcData: {
      Crtc& c = port == kPortMonoCrtcData ? dev_.mono_crtc : dev_.colour_crtc;
      return c.present ? c.read_data() : 0xFF;
    }
    case kPortMonoCrtcIndex:
    case kPortColourCrtcIndex: {
      Crtc& c = port == kPortMonoCrtcIndex ? dev_.mono_crtc : dev_.colour_crtc;
      return c.present ? c.read_index() : 0xFF;
    }
    case kPortMonoStatus:  // answered by the card whose controller sits at 3B4h
      return dev_.mono_crtc.present ? dev_.video.read_status(true) : 0xFF;
    case kPortColourStatus:  // answered by the card whose controller sits at 3D4h
      return dev_.colour_crtc.present ? dev_.video.read_status(false) : 0xFF;
    default:
      return 0xFF;  // nothing answers: the bus floats high
  }
}

void Machine::port_out(uint16_t port, uint8_t v) {
  switch (port) {
    case kPortPicCommand:  // end of interrupt: nothing to clear, requests are edge-triggered
      break;
    case kPortMonoCrtcIndex:
    case kPortColourCrtcIndex: {
      Crtc& c = port == kPortMonoCrtcIndex ? dev_.mono_crtc : dev_.colour_crtc;
      if (c.present) c.write_index(v);
      break;
    }
    case kPortMonoCrtcData:
    case kPortColourCrtcData: {
      Crtc& c = port == kPortMonoCrtcData ? dev_.mono_crtc : dev_.colour_crtc;
      if (c.present) c.write_data(v);
      break;
    }
    default:
      break;  // writes to nothing are lost
  }
}

}  // namespace kelter::platform
