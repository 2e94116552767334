// Host runtime: symbol table and calls by name, the heap with its accounting,
// and the host services.
#include "host/host.hpp"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "platform/layout.hpp"

namespace kelter::host {

namespace {
constexpr uint32_t kHeapStart = static_cast<uint32_t>(platform::kHeapSeg) << 4;
constexpr uint32_t kHeapEnd = static_cast<uint32_t>(platform::kHeapEndSeg) << 4;
constexpr uint32_t kGuardBytes = 16;  // after every block, to catch writes past its end
constexpr uint8_t kGuardFill = 0xFD;
constexpr uint8_t kFreshFill = 0xCD;  // a new block holds no useful bytes

constexpr uint32_t round_up16(uint32_t n) {
  return (n + 15) & ~uint32_t{15};
}
}  // namespace

Host::Host(platform::Machine& machine) : machine_(machine) {
  reset();
  if (Current::get() == nullptr) make_current();
}

Host::~Host() {
  Current::forget(this);
}

void Host::no_current() {
  throw std::logic_error("no current host");
}

void Host::reset() {
  frames_.clear();
  depth_ = 0;
  blocks_.clear();
  alloc_fail_ = false;
  faults_.clear();
  warnings_.clear();
  key_table_.fill(0);
  procedures_ = {"HELP"};  // the application's help procedure
  procedure_refs_ = {{"HELP", 1}};
  set_key(kKeyF1, "HELP");
  // The host language's default colours: W/N, N/W, and N/W for unselected.
  set_colours(0x07, 0x70, 0x70);
  cursor_setting_ = 1;
  max_row_ = 24;
  max_col_ = 79;
  dos_startup();
}

// --- Symbol table -------------------------------------------------------------

void Host::define(std::string_view name, NativeFunction fn) {
  if (name.empty() || name.size() > 10) throw std::invalid_argument("bad symbol name");
  for (char c : name)
    if (std::islower(static_cast<unsigned char>(c)))
      throw std::invalid_argument("symbol not upper case");
  if (!symbols_.insert(name, fn)) throw std::length_error("symbol table full");
}

bool Host::defined(std::string_view name) const {
  return symbols_.find(name) != nullptr;
}

std::vector<std::string> Host::names() const {
  std::vector<std::string> out;
  symbols_.for_each([&](const SymbolTable::Entry& e) { out.emplace_back(e.name()); });
  std::sort(out.begin(), out.end());
  return out;
}

std::optional<Value> Host::call(std::string_view name, std::vector<Value>& args,
                                std::vector<bool>& byref) {
  const SymbolTable::Entry* it = symbols_.find(name);
  if (it == nullptr) return std::nullopt;
  if (depth_ == frames_.size()) frames_.push_back(std::make_unique<CallFrame>());
  CallFrame& frame = *frames_[depth_];
  frame.name = it->name();
  // Swapped in rather than assigned, and only when there is something: the
  // frame keeps the capacity of its earlier calls, and a call without
  // arguments moves nothing.
  if (!args.empty()) frame.args.swap(args);
  if (!byref.empty()) frame.byref.swap(byref);
  if (frame.byref.size() != frame.args.size()) frame.byref.resize(frame.args.size(), false);
  frame.posted = false;  // the result of the frame's last call is not looked at
  if (!frame.scratch.empty()) frame.scratch.clear();
  frame.blocks_at_entry = blocks_.size();
  ++depth_;
  std::optional<Scope> bind;  // most calls come with their host current already
  if (Current::get() != this) bind.emplace(*this);
  struct Pop {  // the frame goes, whatever the function does
    size_t& depth;
    CallFrame& f;
    ~Pop() {
      --depth;
      // The values are given up now, as the host's evaluation stack drops them.
      if (!f.args.empty()) f.args.clear();
      if (!f.byref.empty()) f.byref.clear();
    }
  };
  Pop pop{depth_, frame};
  machine_.as_current(it->fn);
  if (blocks_.size() > frame.blocks_at_entry) [[unlikely]]
    faults_.add(std::string(frame.name) + ": " +
                std::to_string(blocks_.size() - frame.blocks_at_entry) +
                " block(s) not given back");
  if (!frame.posted) return Value::logical(false);
  return std::optional<Value>(std::move(frame.result));
}

// --- Heap -------------------------------------------------------------------

uint8_t* Host::alloc(uint16_t size) {
  if (alloc_fail_) return nullptr;
  const uint32_t span = round_up16(size) + kGuardBytes;
  // First fit among the gaps between blocks.
  uint32_t at = kHeapStart;
  for (const auto& [start, b] : blocks_) {
    if (start - at >= span) break;
    at = start + b.span;
  }
  if (at + span > kHeapEnd) return nullptr;
  blocks_[at] = Block{size, span};
  // The block and its guard bytes: the caller writes into them through p.
  uint8_t* p = machine_.mem().writable(at, span);
  std::fill(p, p + size, kFreshFill);
  std::fill(p + size, p + span, kGuardFill);
  return p;
}

void Host::check_guard(uint32_t at, const Block& b, std::string_view what) {
  const uint8_t* p = machine_.mem().data() + at;
  for (uint32_t i = b.size; i < b.span; ++i) {
    if (p[i] != kGuardFill) {
      faults_.add(std::string(what) + ": write past the end of a block of " +
                  std::to_string(b.size) + " bytes");
      return;
    }
  }
}

void Host::free(void* p, uint16_t size) {
  const std::string who =
      depth_ == 0 ? std::string("host") : std::string(frames_[depth_ - 1]->name);
  if (!machine_.mem().contains(p, 1)) {
    faults_.add(who + ": free of a pointer that is no host block");
    return;
  }
  const auto at = static_cast<uint32_t>(static_cast<const uint8_t*>(p) - machine_.mem().data());
  auto it = blocks_.find(at);
  if (it == blocks_.end()) {
    faults_.add(who + ": free of a block that is not allocated (given back twice?)");
    return;
  }
  if (it->second.size != size)
    faults_.add(who + ": block of " + std::to_string(it->second.size) + " bytes given back as " +
                std::to_string(size));
  check_guard(at, it->second, who);
  blocks_.erase(it);
}

// --- Services ------------------------------------------------------------------

bool Host::set_key(int16_t code, std::string_view procedure) {
  if (code == 0) return false;
  // The entry first: a full table takes no new procedure either.
  const auto ucode = static_cast<uint16_t>(code);
  uint8_t* slot = nullptr;
  for (size_t e = 0; e < kKeyTableEntries && slot == nullptr; ++e) {
    uint8_t* entry = key_table_.data() + e * 6;
    if ((entry[0] | (entry[1] << 8)) == ucode) slot = entry;
  }
  for (size_t e = 0; e < kKeyTableEntries && slot == nullptr; ++e) {
    uint8_t* entry = key_table_.data() + e * 6;
    if (entry[0] == 0 && entry[1] == 0) slot = entry;
  }
  if (slot == nullptr) return false;
  auto [it, added] = procedure_refs_.try_emplace(std::string(procedure), 0);
  if (added) {
    procedures_.emplace_back(procedure);
    it->second = static_cast<uint32_t>(procedures_.size());
  }
  const uint32_t ref = it->second;
  slot[0] = static_cast<uint8_t>(ucode & 0xFF);
  slot[1] = static_cast<uint8_t>(ucode >> 8);
  for (int b = 0; b < 4; ++b) slot[2 + b] = static_cast<uint8_t>(ref >> (8 * b));
  return true;
}

std::optional<std::string> Host::key_procedure(int16_t code) const {
  if (code == 0) return std::nullopt;
  const auto ucode = static_cast<uint16_t>(code);
  for (size_t e = 0; e < kKeyTableEntries; ++e) {
    const uint8_t* entry = key_table_.data() + e * 6;
    if ((entry[0] | (entry[1] << 8)) != ucode) continue;
    uint32_t ref = 0;
    for (int b = 0; b < 4; ++b) ref |= static_cast<uint32_t>(entry[2 + b]) << (8 * b);
    if (ref == 0 || ref > procedures_.size()) return std::nullopt;
    return procedures_[ref - 1];
  }
  return std::nullopt;
}

void Host::clear_key(int16_t code) {
  if (code == 0) return;
  const auto ucode = static_cast<uint16_t>(code);
  for (size_t e = 0; e < kKeyTableEntries; ++e) {
    uint8_t* entry = key_table_.data() + e * 6;
    if ((entry[0] | (entry[1] << 8)) == ucode) std::fill(entry, entry + 6, uint8_t{0});
  }
}

void Host::set_colours(uint8_t standard, uint8_t enhanced, uint8_t unselected) {
  colours_[kColourStandard] = HostColourPair::from_attribute(standard);
  colours_[kColourEnhanced] = HostColourPair::from_attribute(enhanced);
  colours_[kColourUnselected] = HostColourPair::from_attribute(unselected);
  use_standard_colour();
}

// Switches the hardware cursor on (the mode's usual two-line shape) or off
// (start line with bit 5 set) through BIOS video function 01h.
void Host::set_cursor(bool on) {
  using namespace platform;
  const bool mono = machine_.mem().read8(kBiosDataSeg, kBdaVideoMode) == 7;
  Regs r;
  r.ax = 0x0100;
  r.cx = on ? (mono ? 0x0B0C : 0x0607) : 0x2000;
  machine_.interrupt(kIntVideo, r);
}

// The handler records the error and answers Fail (AL = 3), so that a DOS
// call on a drive that is not ready comes back with an error at once.
void Host::dos_startup() {
  using namespace platform;
  Regs v;
  v.ax = 0x3000;  // get DOS version
  machine_.interrupt(kIntDos, v);
  dos_major_ = v.al();
  dos_minor_ = v.ah();
  critical_errors_ = 0;
  if (dos_major_ < 3) return;  // DOS 2.x offers no Fail: its own prompt stays
  // The handler lives in the host's own segment, apart from the library's
  // routines, and is placed once per power-on.
  const NativeRoutine* own = machine_.native_at(critical_handler_);
  if (own == nullptr || own->name != "host:critical-error")
    critical_handler_ = machine_.add_native(kHostDataSeg, "host:critical-error", [this](Regs& r) {
      ++critical_errors_;
      r.set_al(3);
    });
  Regs set;
  set.ax = word(0x25, kIntCriticalError);  // set interrupt vector
  set.ds = critical_handler_.seg;
  set.dx = critical_handler_.off;
  machine_.interrupt(kIntDos, set);
}

}  // namespace kelter::host
