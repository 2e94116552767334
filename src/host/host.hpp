// The emulated host runtime: call frames and the symbol table for calls by
// name, the host heap inside the emulated memory with its accounting, and the
// host services (key assignments, colour pairs, cursor setting, screen size).
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/symbols.hpp"
#include "host/value.hpp"
#include "platform/fault_log.hpp"
#include "platform/machine.hpp"

namespace kelter::host {

// One call of a native function: its arguments, whether each was passed by
// reference, and the value posted so far.
struct CallFrame {
  std::string_view name;  // the symbol table's own copy of the name
  std::vector<Value> args;
  std::vector<bool> byref;
  Value result = Value::logical(false);
  bool posted = false;
  // Stand-in texts handed out for arguments that are not character: writes
  // into them change nothing else.
  std::deque<std::array<uint8_t, 4>> scratch;
  size_t blocks_at_entry = 0;
};

// A colour pair in the host's encoding: foreground and background words.
struct HostColourPair {
  uint16_t fg = 7;
  uint16_t bg = 0;
  uint8_t attribute() const { return static_cast<uint8_t>(((bg & 0x0F) << 4) | (fg & 0x0F)); }
  static HostColourPair from_attribute(uint8_t a) {
    return HostColourPair{static_cast<uint16_t>(a & 0x0F), static_cast<uint16_t>(a >> 4)};
  }
  friend bool operator==(const HostColourPair&, const HostColourPair&) = default;
};

constexpr int kColourStandard = 0, kColourEnhanced = 1, kColourUnselected = 2;
constexpr size_t kKeyTableEntries = 32;
constexpr size_t kKeyTableBytes = kKeyTableEntries * 6;
constexpr int16_t kKeyF1 = 28;

class Host {
 public:
  using Current = platform::ThreadCurrent<Host>;
  // Makes a host current on this thread for the scope's lifetime, with the
  // registry its arrays go into, and then puts back what was current before.
  class Scope {
   public:
    explicit Scope(Host& h) : host_(&h), arrays_(&h.arrays_) {}

   private:
    Current::Scope host_;
    platform::ThreadCurrent<ArrayRegistry>::Scope arrays_;
  };

  explicit Host(platform::Machine& machine);
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;
  ~Host();

  // The host at program start: no blocks, default colours and key table.
  void reset();

  // The host native code works on, per thread. A call by name makes its
  // host current for its duration; make_current() sets it until another is
  // made current or this host ends.
  static Host& current() {
    Host* h = Current::get();
    if (h == nullptr) [[unlikely]]
      no_current();
    return *h;
  }
  void make_current() {
    Current::set(this);
    platform::ThreadCurrent<ArrayRegistry>::set(&arrays_);
  }
  platform::Machine& machine() { return machine_; }

  // --- Symbol table --------------------------------------------------------
  void define(std::string_view name, NativeFunction fn);
  bool defined(std::string_view name) const;
  std::vector<std::string> names() const;
  // Calls a native function by name, with this host and its machine (and the
  // machine's owner) current; nullopt when the name is unknown.
  // The argument vectors are taken over: they come back holding whatever
  // the frame held before.
  std::optional<Value> call(std::string_view name, std::vector<Value>& args,
                            std::vector<bool>& byref);
  CallFrame* frame() { return depth_ == 0 ? nullptr : frames_[depth_ - 1].get(); }

  // --- Heap ----------------------------------------------------------------
  uint8_t* alloc(uint16_t size);
  void free(void* p, uint16_t size);
  size_t blocks() const { return blocks_.size(); }
  void set_alloc_fail(bool fail) { alloc_fail_ = fail; }
  bool alloc_fail() const { return alloc_fail_; }

  // Faults of the native code seen by the host: blocks not given back, given
  // back twice or with another size, writes past a block's end. Each kind is
  // held once with a count of its repeats, until cleared.
  const std::vector<std::string>& faults() const { return faults_.messages(); }
  const platform::FaultLog& fault_log() const { return faults_; }
  void clear_faults() { faults_.clear(); }
  // Calls the library cannot honour as made (an argument of a type it
  // passes over), which go on as the library always did them: no fault of
  // the native code, but a warning for whoever runs the program. Held as
  // the faults are, each kind once with a count, until cleared.
  void warn(std::string message) { warnings_.add(std::move(message)); }
  const platform::FaultLog& warning_log() const { return warnings_; }
  void clear_warnings() { warnings_.clear(); }

  // --- Services ------------------------------------------------------------
  uint8_t* key_table() { return key_table_.data(); }
  // Assigns key code to the application procedure name (created if new);
  // false when the table is full or the code is 0.
  bool set_key(int16_t code, std::string_view procedure);
  std::optional<std::string> key_procedure(int16_t code) const;
  // Takes the assignment of key code out of the table (the procedure's name
  // stays known); nothing for a key without one.
  void clear_key(int16_t code);
  // Application procedures named so far (each a key assignment once took).
  size_t procedure_count() const { return procedures_.size(); }

  HostColourPair* colour_pairs() { return colours_.data(); }
  void use_standard_colour() { current_colour_ = colours_[kColourStandard]; }
  HostColourPair current_colour() const { return current_colour_; }
  void set_colours(uint8_t standard, uint8_t enhanced, uint8_t unselected);

  uint16_t& cursor_setting() { return cursor_setting_; }
  void set_cursor(bool on);

  uint8_t max_row() const { return max_row_; }
  uint8_t max_col() const { return max_col_; }

  // --- Start-up with DOS -----------------------------------------------------
  // What the runtime does with DOS when the program starts (called by
  // reset()): records the DOS version (function 30h) and, from DOS 3.0 on,
  // puts its critical-error handler on vector 24h (function 25h).
  void dos_startup();
  uint8_t dos_major() const { return dos_major_; }
  uint8_t dos_minor() const { return dos_minor_; }
  // Critical errors the handler has answered with Fail.
  uint32_t critical_errors() const { return critical_errors_; }

 private:
  [[noreturn]] static void no_current();
  struct Block {
    uint16_t size;
    uint32_t span;  // bytes taken including the guard
  };
  void check_guard(uint32_t at, const Block& b, std::string_view what);

  platform::Machine& machine_;
  // The arrays made while this host is current; they may outlive it.
  ArrayRegistry arrays_;
  SymbolTable symbols_;
  // Frames are kept for reuse: a call takes the next one and gives it back on
  // return, so a call allocates nothing for its frame once the depth was reached.
  std::vector<std::unique_ptr<CallFrame>> frames_;
  size_t depth_ = 0;
  std::map<uint32_t, Block> blocks_;  // by linear address
  bool alloc_fail_ = false;
  platform::FaultLog faults_;
  platform::FaultLog warnings_;
  std::array<uint8_t, kKeyTableBytes> key_table_{};
  std::vector<std::string> procedures_;  // a procedure reference is its index + 1
  // The reference of each name, so that naming a procedure does not search
  // every name before it.
  std::unordered_map<std::string, uint32_t> procedure_refs_;
  std::array<HostColourPair, 3> colours_{};
  HostColourPair current_colour_{};
  uint16_t cursor_setting_ = 1;
  uint8_t max_row_ = 24;
  uint8_t max_col_ = 79;
  uint8_t dos_major_ = 0;
  uint8_t dos_minor_ = 0;
  uint32_t critical_errors_ = 0;
  platform::FarPtr critical_handler_;
};

}  // namespace kelter::host
