// The emulated PC as a whole: memory, CPU state, interrupt dispatch through the
// vector table, native routines at far addresses, I/O ports and the devices.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/clock.hpp"
#include "platform/current.hpp"
#include "platform/devices.hpp"
#include "platform/dos_state.hpp"
#include "platform/fault_log.hpp"
#include "platform/layout.hpp"
#include "platform/memory.hpp"
#include "platform/regs.hpp"

namespace kelter::platform {

// How a native routine returns to its caller: IRET takes the flags word off
// the stack again, RETF leaves it there (as the absolute disk read does).
enum class NativeReturn { Iret, Retf };

using NativeFn = std::function<void(Regs&)>;

struct NativeRoutine {
  std::string name;
  NativeFn fn;
  NativeReturn ret = NativeReturn::Iret;
};

// CPU state that outlives a single interrupt call.
struct Cpu {
  uint16_t ss = kStackSeg;
  uint16_t sp = kStackTop;
  bool interrupts_enabled = true;
  uint64_t bus_cycles = 0;  // memory and port accesses made by the program
  int depth = 0;            // nesting of native routines in progress
  void reset() { *this = Cpu{}; }
};

// Something that enters the machine's code from outside, run through the
// machine's owner (below).
class MachineEvent {
 public:
  virtual void run() = 0;

 protected:
  ~MachineEvent() = default;
};

// Whoever assembled a runtime around a machine (a host and library state on
// it). Every entry into the machine's code runs through it, so that a timer
// tick, a key or an interrupt on this machine works on this runtime whatever
// else is current on the thread.
class MachineOwner {
 public:
  // True when the owner's whole runtime is the one current on this thread.
  virtual bool owner_current() const = 0;
  // Runs the event with the owner's whole runtime current, then puts back
  // what was current before.
  virtual void run_as_current(MachineEvent& event) = 0;

 protected:
  ~MachineOwner() = default;
};

class Machine {
 public:
  using Current = ThreadCurrent<Machine>;

  Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;
  ~Machine();

  // Power-on state: memory cleared, BIOS data area and vectors set up, devices
  // in their default configuration.
  void reset();

  // The machine the running program is on, per thread; library code reaches
  // the PC only through platform/bus.hpp, which uses it. Every entry into
  // the machine's code makes the machine current for its duration (see
  // as_current); make_current() sets it until another is made current or
  // this machine ends.
  static Machine& current() {
    Machine* m = Current::get();
    if (m == nullptr) [[unlikely]]
      no_current();
    return *m;
  }
  static bool has_current() { return Current::get() != nullptr; }
  void make_current() { Current::set(this); }

  // The runtime around this machine, told of every entry into its code; null
  // for a bare machine. Kept over a reset.
  void set_owner(MachineOwner* owner) { owner_ = owner; }
  // Runs f with this machine, and its owner's runtime, current on this
  // thread, and puts back what was current before. Nothing to do in the
  // common case, where they are current already.
  template <typename F>
  void as_current(F&& f) {
    if (Current::get() == this && (owner_ == nullptr || owner_->owner_current())) {
      f();
      return;
    }
    if (owner_ == nullptr) {
      Current::Scope bind(this);
      f();
      return;
    }
    struct Event final : MachineEvent {
      explicit Event(F& g) : fn(g) {}
      void run() override { fn(); }
      F& fn;
    } event(f);
    owner_->run_as_current(event);
  }

  Memory& mem() { return mem_; }
  const Memory& mem() const { return mem_; }
  Cpu& cpu() { return cpu_; }

  // --- What a program running on the PC does -------------------------------
  uint8_t cpu_read8(uint16_t seg, uint16_t off) {
    boundary();
    return mem_.read8(seg, off);
  }
  void cpu_write8(uint16_t seg, uint16_t off, uint8_t v) {
    boundary();
    mem_.write8(seg, off, v);
  }
  // A string instruction over a block (REP MOVSB, REP STOSW and the like): one
  // instruction boundary before it, then the bytes; offsets wrap within the
  // segment as the 8086's index registers do.
  void cpu_write_block(uint16_t seg, uint16_t off, const uint8_t* src, uint32_t n);
  void cpu_read_block(uint16_t seg, uint16_t off, uint8_t* dst, uint32_t n);
  void cpu_fill_stride(uint16_t seg, uint16_t off, uint8_t v, uint32_t count, uint16_t step);
  void cpu_fill16(uint16_t seg, uint16_t off, uint16_t v, uint32_t count);
  // The n bytes from seg:off on as one run of memory, for a string instruction
  // that stores them in place: one instruction boundary, then the caller
  // writes through the pointer before it makes any other bus access. Null
  // when the run would wrap at the segment's or the address space's end; the
  // caller then moves its bytes with cpu_write_block.
  uint8_t* cpu_span(uint16_t seg, uint16_t off, uint32_t n) {
    boundary();
    const uint32_t at = linear(seg, off);
    if (uint64_t{off} + n > 0x10000u || uint64_t{at} + n > kMemorySize) return nullptr;
    return mem_.writable(at, n);
  }
  uint16_t cpu_read16(uint16_t seg, uint16_t off);
  void cpu_write16(uint16_t seg, uint16_t off, uint16_t v);
  uint8_t in8(uint16_t port);
  void out8(uint16_t port, uint8_t v);
  void cli();
  void sti();
  void push16(uint16_t v);
  uint16_t pop16();
  // INT n: through the vector table.
  void interrupt(uint8_t n, Regs& r);
  // PUSHF; CALL FAR target: calls a saved handler "as an interrupt".
  void call_as_interrupt(FarPtr target, Regs& r);

  // --- Vectors and native routines ----------------------------------------
  FarPtr vector(uint8_t n) const;
  void set_vector(uint8_t n, FarPtr p);
  // Places a native routine in segment seg at a fresh offset of its own.
  FarPtr add_native(uint16_t seg, std::string name, NativeFn fn,
                    NativeReturn ret = NativeReturn::Iret);
  const NativeRoutine* native_at(FarPtr p) const;
  // Name of the routine a vector points at ("" when none).
  std::string vector_owner(uint8_t n) const;

  // --- Hardware events -----------------------------------------------------
  // A hardware interrupt request; delivered at the next instruction boundary
  // where interrupts are enabled (at once when they are).
  void raise_irq(uint8_t irq);
  // Delivers pending requests if interrupts are enabled.
  void service_interrupts();
  // Runs event after n further bus accesses of the program: lets a test place
  // a hardware interrupt between any two instructions of a library routine.
  void schedule_after_accesses(uint64_t n, std::function<void()> event);
  // A key goes down (make code) or up (break code, bit 7) at the keyboard
  // controller: IRQ 1, handled by the BIOS keyboard interrupt.
  void keyboard_scancode(uint8_t code);
  // Puts a key straight into the BIOS keyboard buffer (scan code, character),
  // as the BIOS keyboard interrupt and function 05h do. False when the
  // buffer is full.
  bool keyboard_push(uint8_t scan, uint8_t ascii);
  // A key a person types, as the front-ends and `:type` pass them on: into
  // the BIOS buffer, or, while it is full (or keys typed before still
  // wait), behind it, entering it in order as the program reads keys.
  // False, with nothing typed, when kTypedAheadMax keys wait already.
  bool keyboard_type(uint8_t scan, uint8_t ascii);
  // How many more keys keyboard_type takes for certain.
  size_t keyboard_type_room() const { return kTypedAheadMax - dev_.kbd.typed.size(); }
  // Empties the BIOS keyboard buffer and drops the keys typed ahead behind
  // it (CLEAR TYPEAHEAD).
  void keyboard_clear_typeahead();
  // Takes out the n keys typed last that still wait unread, in the buffer or
  // behind it (all of them when fewer wait), oldest first; the keys before
  // them stay as they were.
  std::vector<uint16_t> keyboard_take_newest(size_t n);
  // One timer interrupt (IRQ 0).
  void timer_tick();

  // --- Display --------------------------------------------------------------
  // Puts in that display card as at power-on: its controllers, the BIOS bytes
  // that describe it, both text memories blank, and its default mode (7 for a
  // monochrome card, 3 for a colour one or when there is no card).
  void set_adapter(Adapter a);
  Adapter adapter() const { return dev_.video.adapter; }
  // BIOS video functions 00h (set mode; clear false keeps video memory) and
  // 05h (select display page). False when the card has no such mode or page.
  bool set_video_mode(uint8_t mode, bool clear = true);
  bool set_display_page(uint8_t page);

  Devices& dev() { return dev_; }
  const Devices& dev() const { return dev_; }
  DosState& dos() { return dos_; }
  const DosState& dos() const { return dos_; }

  // --- The clock ------------------------------------------------------------
  ClockState& clock() { return clock_; }
  const ClockState& clock() const { return clock_; }
  // Sets the date DOS keeps and the real-time clock's date.
  void set_date(CivilDate d);
  // Sets the time of day (seconds since midnight): the tick count to the
  // first count that shows that second, the midnight flag cleared, and the
  // real-time clock to the same second.
  void set_time_of_day(uint32_t seconds);
  // What the real-time clock shows now.
  void rtc_now(CivilDate& date, uint32_t& seconds) const;

  // Faults seen by the machine itself (runaway recursion of handlers), each
  // kind held once with a count of its repeats, until cleared.
  const std::vector<std::string>& faults() const { return faults_.messages(); }
  const FaultLog& fault_log() const { return faults_; }
  void clear_faults() { faults_.clear(); }

  // Virtual time in microseconds and pauses. A pause advances virtual time and
  // tells the listener, which an interactive front-end uses to show the screen
  // and wait for real.
  uint64_t now_us() const { return now_us_; }
  void pause_us(uint64_t us);
  void set_pause_listener(std::function<void(uint64_t)> listener) {
    pause_listener_ = std::move(listener);
  }

 private:
  [[noreturn]] static void no_current();
  // Between two instructions: a scheduled test event falls due, pending
  // hardware interrupts are taken. The common case is one test and no call.
  void boundary() {
    ++cpu_.bus_cycles;
    if (event_armed_ || (irq_pending_ != 0 && cpu_.interrupts_enabled)) boundary_slow();
  }
  void boundary_slow();
  void enter(FarPtr target, Regs& r, bool from_int);
  void install_bios();
  void bios_video(Regs& r);
  void bios_keyboard_irq(Regs& r);
  void bios_keyboard(Regs& r);
  void bios_timer_irq(Regs& r);
  void bios_time_of_day(Regs& r);
  void rtc_set(CivilDate date, uint32_t seconds);
  void rtc_tick();
  void keyboard_wait();
  bool keyboard_peek(bool extended, uint16_t& key);
  void keyboard_refill();
  void bios_printer(Regs& r);
  void video_set_mode(uint8_t mode, bool clear);
  void video_power_on();
  void video_map_crtc(uint8_t mode);
  void video_sync_cursor();
  void video_set_cursor_shape(uint16_t shape);
  void video_scroll(const Regs& r, bool up);
  void video_teletype(uint8_t page, uint8_t ch, int attr);
  void video_write_string(Regs& r);
  void video_palette(Regs& r);
  void video_colour_select(const Regs& r);
  void video_pixel(Regs& r, bool write);
  void video_font(Regs& r);
  void video_alternate_select(Regs& r);
  void video_state_info(Regs& r);
  void video_load_default_palette();
  uint8_t port_in(uint16_t port);
  void port_out(uint16_t port, uint8_t v);

  Memory mem_;
  Cpu cpu_;
  Devices dev_;
  DosState dos_;
  ClockState clock_;
  std::unordered_map<uint32_t, NativeRoutine> natives_;
  std::unordered_map<uint16_t, uint16_t> next_native_off_;
  uint8_t irq_pending_ = 0;  // bit per IRQ line
  uint64_t event_at_ = 0;
  std::function<void()> event_;
  bool event_armed_ = false;  // event_ is set
  FaultLog faults_;
  uint64_t now_us_ = 0;
  std::function<void(uint64_t)> pause_listener_;
  MachineOwner* owner_ = nullptr;
};

}  // namespace kelter::platform
