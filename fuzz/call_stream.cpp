// The call stream: decoding of calls, values and machine events, and the
// invariant checks after every step.
#include "fuzz/call_stream.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>

#include "menu/builder.hpp"
#include "platform/dos.hpp"
#include "platform/layout.hpp"
#include "platform/machine.hpp"
#include "platform/mouse_driver.hpp"
#include "script/format.hpp"

namespace kelter::fuzz {

using host::Value;
using namespace kelter::platform;

namespace {

constexpr int kMaxDepth = 2;  // arrays nest this deep
constexpr uint32_t kTicksPerDay = 0x1800B0;

char menu_char(uint8_t b) {
  return kMenuChars[b % kMenuCharCount];
}

std::string menu_text(Reader& r, size_t len) {
  std::string t;
  for (size_t i = 0; i < len; ++i) t += menu_char(r.byte());
  return t;
}

uint8_t fit(uint8_t b, int room) {
  return static_cast<uint8_t>(room <= 1 ? 0 : b % room);
}

// How a call may change the bytes of a text it is given.
enum class Change {
  None,
  Any,
  // The clock's colour code: the first seven bytes of 61h to 7Fh
  // upper-cased in place, as the colour parser writes them back.
  ColourUpperCase,
};

// The texts an argument holds (its own, or its elements' down the nesting),
// with their bytes before the call and how the call may change them.
struct ArgText {
  std::shared_ptr<host::TextStore> store;
  std::vector<uint8_t> bytes;
  Change change;
};

// Functions that write into their arguments' bytes: MNUSAVEWIN into its
// buffer, the selection entry points into the descriptors (current item,
// item states) of the menu array they are given, CLOCK into its colour.
Change argument_change(std::string_view name, size_t arg, int depth) {
  if (name == "CLOCK" && depth == 0) return Change::ColourUpperCase;
  if (arg != 1) return Change::None;
  if (name == "MNUSAVEWIN" && depth == 0) return Change::Any;
  if (depth == 1 && (name == "MNUSELECT" || name == "MNUDISABLE" || name == "MNUMSPMTCH"))
    return Change::Any;
  return Change::None;
}

bool change_allowed(const ArgText& t) {
  const std::vector<uint8_t>& now = t.store->bytes;
  if (now == t.bytes || t.change == Change::Any) return true;
  if (t.change == Change::None) return false;
  for (size_t i = 0; i < now.size(); ++i) {
    if (now[i] == t.bytes[i]) continue;
    const bool upcased = t.bytes[i] >= 0x61 && t.bytes[i] <= 0x7F && now[i] == (t.bytes[i] & ~0x20);
    if (i >= 7 || !upcased) return false;
  }
  return true;
}

void collect_texts(std::string_view name, const Value& v, size_t arg, int depth,
                   std::vector<ArgText>& out) {
  if (v.is_text()) {
    const Change c = argument_change(name, arg, depth);
    for (ArgText& t : out)
      if (t.store == v.text) {  // the same text twice: the wider permission
        if (c == Change::Any || t.change == Change::None) t.change = c;
        return;
      }
    out.push_back({v.text, v.text->bytes, c});
  } else if (v.kind == Value::Kind::Array) {
    for (const Value& e : *v.array) collect_texts(name, e, arg, depth + 1, out);
  }
}

}  // namespace

const std::vector<double>& special_numbers() {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  static const std::vector<double> kSpecial = {
      0,    1,   -1,  2.9, -2.9,  65535, 65536,        65537,  -32768, -32769, 1e20, -1e20, 0.5,
      -0.5, 255, 256, 300, 32767, 32768, 4294967296.0, 1e-300, -0.0,   kNaN,   kInf, -kInf};
  return kSpecial;
}

std::string describe(const Value& v) {
  if (v.is_text() && v.text->length() > 40) {
    std::string s = script::format_text(v.text->str().substr(0, 40));
    s.insert(s.size() - 1, "...");
    s += "[" + std::to_string(v.text->length()) + "]";
    return v.kind == Value::Kind::Memo ? "MEMO(" + s + ")" : s;
  }
  if (v.kind == Value::Kind::Memo) return "MEMO(" + script::format_value(v) + ")";
  if (v.kind == Value::Kind::Date) return "DATE(" + std::to_string(v.date) + ")";
  if (v.kind == Value::Kind::Array) {
    std::string s = "{";
    for (size_t i = 0; i < v.array->size(); ++i) s += (i ? ", " : "") + describe((*v.array)[i]);
    return s + "}";
  }
  return script::format_value(v);
}

CallStream::CallStream(library::Session& s)
    : s_(s), names_(s.host.names()), before_(Memory::size()) {
  restart();
}

void CallStream::restart() {
  pool_.clear();
  pool_next_ = 0;
  results_.clear();
  in_call_ = InCall::None;
  snapshot();
}

void CallStream::snapshot() {
  std::memcpy(before_.data(), s_.machine.mem().data(), Memory::size());
  s_.machine.mem().clear_dirty();
}

void CallStream::run(Reader& r) {
  while (step(r)) {
  }
}

bool CallStream::step(Reader& r) {
  if (r.done()) return false;
  const uint8_t op = r.byte();
  if (op < kFirstEvent)
    call(r, op);
  else
    event(r, op);
  return true;
}

Value CallStream::number_value(Reader& r) {
  const uint8_t cls = r.byte();
  if (cls < kNumInt16) return Value::number(static_cast<int8_t>(r.byte()));
  if (cls < kNumSpecial) return Value::number(static_cast<int16_t>(r.word()));
  if (cls < kNumDouble) {
    const auto& sp = special_numbers();
    return Value::number(sp[r.byte() % sp.size()]);
  }
  uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(r.byte()) << (8 * i);
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return Value::number(d);
}

Value CallStream::text_value(Reader& r, bool memo) {
  const uint8_t m = r.byte();
  std::string t;
  if (m < kTextRepeat || m == kTextLong) {
    const uint32_t len = m == kTextLong ? r.word() % kMaxTextLength : m;
    const size_t take = std::min<size_t>(len, r.n - r.at);  // up to the end of the input
    t.assign(reinterpret_cast<const char*>(r.p + r.at), take);
    r.at += take;
  } else {
    // A long text from a short pattern: a buffer, a table, a screen image.
    const uint32_t len = r.word();  // up to 65535: past what a 16-bit size holds with its NUL
    std::string pattern;
    for (int i = kTextRepeat; i <= m; ++i) pattern += static_cast<char>(r.byte());
    t.resize(len);
    for (size_t done = 0; done < len;) {  // the pattern, then the filled part doubled
      const size_t n =
          done == 0 ? std::min<size_t>(pattern.size(), len) : std::min(done, len - done);
      std::memcpy(t.data() + done, done == 0 ? pattern.data() : t.data(), n);
      done += n;
    }
  }
  return memo ? Value::memo(t) : Value::character(t);
}

// A menu array of well-formed descriptors, written by the application's
// descriptor builder from a few bytes of the input; the damage byte may then
// change or cut some of their bytes, to make them malformed.
Value CallStream::menu_array(Reader& r) {
  const int count = 1 + r.byte() % 4;
  const uint8_t damage = r.byte();
  std::vector<menu::MenuDef> menus(static_cast<size_t>(count));
  for (int k = 0; k < count; ++k) {
    menu::MenuDef& m = menus[static_cast<size_t>(k)];
    const uint8_t shape = r.byte();
    const uint8_t left = r.byte();
    const uint8_t top = r.byte();
    const uint8_t colours = r.byte();
    const int items = r.byte() % 6;
    m.orientation = shape & 1;
    m.shadow = (shape >> 1) & 1;
    m.frame_style = static_cast<uint8_t>((shape >> 2) & 15);  // 10 and above: no frame
    for (size_t i = 0; i < m.colour.size(); ++i) {
      m.colour[i] = static_cast<uint8_t>(colours + 0x11 * i);
      m.mono[i] = static_cast<uint8_t>(colours ^ (0x70 >> (i & 3)));
    }
    int longest = 1, column = 1;
    for (int i = 0; i < items; ++i) {
      menu::MenuItemDef it;
      const size_t len = 1 + r.byte() % 12;
      it.text = menu_text(r, len);
      const uint8_t flags = r.byte();
      static const uint8_t kStates[] = {1, 1, 2, 0};
      it.state = kStates[flags & 3];
      it.hotkey = static_cast<uint8_t>(1 + (flags >> 2) % len);
      it.key = static_cast<uint16_t>(1 + r.byte());
      if (m.orientation) {
        it.position = static_cast<uint8_t>(column);
        column += static_cast<int>(len) + 2;
      } else {
        it.position = static_cast<uint8_t>(i + 1);
      }
      longest = std::max(longest, static_cast<int>(len));
      m.items.push_back(it);
    }
    m.title = menu_text(r, r.byte() % 12);
    m.current = static_cast<uint8_t>(1 + r.byte() % std::max(items, 1));
    if (k > 0) m.parent = static_cast<uint8_t>(1 + r.byte() % k);
    // The window around the items, placed where it and its shadow fit.
    const bool framed = m.frame_style < 10;
    const int frame = framed ? 2 : 0;
    int w = m.orientation ? std::max(column - 3, 1) + frame : longest + (framed ? 4 : 0);
    int h = (m.orientation ? 1 : std::max(items, 1)) + frame;
    w = std::max<int>(w, static_cast<int>(m.title.size()) + frame);
    const int shadow = m.shadow ? 1 : 0;
    m.left = fit(left, 80 - w - 2 * shadow + 1);
    m.top = fit(top, 25 - h - shadow + 1);
    m.right = static_cast<uint8_t>(m.left + w - 1);
    m.bottom = static_cast<uint8_t>(m.top + h - 1);
  }
  // Each menu but the root hangs from an item of its parent that opens no
  // other menu yet.
  for (int k = 1; k < count; ++k) {
    menu::MenuDef& parent = menus[menus[static_cast<size_t>(k)].parent - 1u];
    for (menu::MenuItemDef& it : parent.items)
      if (it.submenu == 0) {
        it.submenu = static_cast<uint8_t>(k + 1);
        break;
      }
  }
  std::vector<std::string> bytes;
  for (const menu::MenuDef& m : menus) bytes.push_back(menu::build_menu(m));
  if (damage >= 0xC0) {
    for (int j = 0; j <= (damage & 7); ++j) {
      std::string& d = bytes[r.byte() % bytes.size()];
      const uint16_t off = r.word();
      const uint8_t v = r.byte();
      if (v == 0 && (off & 0x8000))
        d.resize((off & 0x7FFF) % (d.size() + 1));  // cut short
      else if (!d.empty())
        d[off % d.size()] = static_cast<char>(v);
    }
  }
  host::ArrayStore elements;
  for (const std::string& d : bytes) elements.push_back(Value::character(d));
  return Value::make_array(std::move(elements));
}

Value CallStream::value(Reader& r, int depth) {
  switch (r.byte() % kValueKinds) {
    case kValUndef:
      return Value::undef();
    case kValNumber:
      return number_value(r);
    case kValCharacter:
      return text_value(r, false);
    case kValLogical:
      return Value::logical(r.byte() & 1);
    case kValMemo:
      return text_value(r, true);
    case kValDate:
      return Value::make_date(r.word());
    case kValArray: {  // an array, possibly nested
      host::ArrayStore items;
      const int count = depth >= kMaxDepth ? 0 : r.byte() % 6;
      for (int i = 0; i < count; ++i) items.push_back(value(r, depth + 1));
      return Value::make_array(std::move(items));
    }
    case kValKept: {  // a value kept from before: a buffer an earlier call filled
      const uint8_t pick = r.byte();
      if (!pool_.empty()) return pool_[pick % pool_.size()];
      return Value::character("");
    }
    case kValMenuArray:
      return menu_array(r);
    case kValResult: {  // a text an earlier call gave back; 0 picks the last one
      const uint8_t pick = r.byte();
      if (!results_.empty()) return results_[results_.size() - 1 - pick % results_.size()];
      return Value::character("");
    }
  }
  return Value::undef();
}

void CallStream::keep(const Value& v) {
  if (!v.is_text() && v.kind != Value::Kind::Array) return;
  ++kept_total_;
  if (pool_.size() < kPoolSize) {
    pool_.push_back(v);
    return;
  }
  pool_[pool_next_] = v;
  pool_next_ = (pool_next_ + 1) % kPoolSize;
}

void CallStream::fail(const std::string& message) {
  if (fail_) return fail_(message);
  std::fprintf(stderr, "%s\n", message.c_str());
  std::abort();
}

// The comparison is the harness's own bookkeeping, not code under test:
// clang leaves it without coverage counters, which would only add noise
// features and cost time on every step.
#if defined(__clang__)
__attribute__((no_sanitize("coverage")))
#endif
void CallStream::check_memory(const std::string& what, const Ranges& allowed) {
  // Only the chunks written since the last look can differ from the snapshot;
  // a chunk that lies wholly inside an allowed area needs no comparison.
  Memory& mem = s_.machine.mem();
  const uint8_t* now = mem.data();
  uint8_t* was = before_.data();
  const uint8_t* dirty = mem.dirty();
  for (uint32_t w = 0; w < Memory::kChunks; w += 8) {
    uint64_t any;
    std::memcpy(&any, dirty + w, 8);
    if (any == 0) continue;
    for (uint32_t c = w; c < w + 8; ++c) {
      if (dirty[c] == 0) continue;
      mem.clear_dirty(c);
      const uint32_t start = c << Memory::kChunkShift;
      const uint32_t end = start + Memory::kChunkSize;
      bool covered = false;
      for (const Range& x : allowed)
        if (start >= x.start && end - x.start <= x.length) covered = true;
      if (!covered && std::memcmp(now + start, was + start, Memory::kChunkSize) != 0) {
        for (uint32_t a = start; a < end; ++a) {
          if (now[a] == was[a] || in_ranges(allowed, a)) continue;
          char buf[96];
          std::snprintf(buf, sizeof buf, " wrote %05X (%02X -> %02X)", a, was[a], now[a]);
          std::memcpy(was + start, now + start, Memory::kChunkSize);
          return fail(what + buf);
        }
      }
      std::memcpy(was + start, now + start, Memory::kChunkSize);
    }
  }
}

Ranges CallStream::take_allowed() {
  Ranges merged;
  for (const Range& r : collected_) {
    if (!merged.empty() && r.start <= merged.back().start + merged.back().length) {
      const uint32_t end = std::max(merged.back().start + merged.back().length, r.start + r.length);
      merged.back().length = end - merged.back().start;
    } else {
      merged.push_back(r);
    }
  }
  collected_.clear();
  return merged;
}

void CallStream::check(const std::string& what, const Ranges& allowed) {
  if (check_memory_)
    check_memory(what, allowed);
  else
    collected_.insert(allowed.begin(), allowed.end());
  if (!s_.host.faults().empty()) {
    const std::string f = s_.host.faults().front();
    s_.host.clear_faults();
    return fail(what + ": host fault: " + f);
  }
  if (s_.host.blocks() != 0)
    return fail(what + ": " + std::to_string(s_.host.blocks()) + " host blocks left");
  if (!s_.machine.faults().empty())
    return fail(what + ": machine fault: " + s_.machine.faults().front());
  const Cpu& cpu = s_.machine.cpu();
  if (!cpu.interrupts_enabled) return fail(what + ": interrupts left disabled");
  if (cpu.ss != kStackSeg || cpu.sp != kStackTop || cpu.depth != 0)
    return fail(what + ": stack not back where it was");
}

void CallStream::call(Reader& r, uint8_t op) {
  const std::string& name = names_[op % names_.size()];
  const int argc = r.byte() % kMaxArgs;
  std::vector<Value> args;
  std::vector<bool> byref;
  for (int i = 0; i < argc; ++i) {
    const uint8_t flags = r.byte();
    args.push_back(value(r, 0));
    byref.push_back((flags & kByRef) != 0);
  }
  Machine& m = s_.machine;
  // WAITMKEY waits for the buttons to come up: its button reads end.
  if (name == "WAITMKEY") mouse_queue_buttons(m, {static_cast<uint16_t>(r.byte() & 7), 0});
  for (const Value& v : args) keep(v);
  std::string line;
  if (trace_) {
    line = name + "(";
    for (size_t i = 0; i < args.size(); ++i)
      line += (i ? ", " : "") + std::string(byref[i] ? "@" : "") + describe(args[i]);
    line += ")";
  }
  std::vector<ArgText> texts;
  for (size_t i = 0; i < args.size(); ++i) collect_texts(name, args[i], i + 1, 0, texts);
  const std::shared_ptr<host::TextStore> current_before = s_.lib.menu.current;
  const int visibility_before = m.dev().mouse.visibility;
  const uint8_t visible_before = s_.lib.mouse.pointer_visible;
  const Before before = before_step(s_);
  const InCall in_call = in_call_;
  in_call_ = InCall::None;
  if (in_call == InCall::Tick)
    m.schedule_after_accesses(in_call_after_, [&m] { m.timer_tick(); });
  else if (in_call == InCall::Key)
    m.schedule_after_accesses(in_call_after_,
                              [&m, code = in_call_code_] { m.keyboard_scancode(code); });
  const std::optional<Value> result = s_.call(name, std::move(args), std::move(byref));
  m.schedule_after_accesses(0, nullptr);  // one that did not come in time does not come later
  ++calls_;
  if (step_log_) step_log_->push_back(name);
  if (trace_)
    std::fprintf(trace_, "%s -> %s\n", line.c_str(), result ? describe(*result).c_str() : "?");
  if (result && result->is_text()) {
    results_.push_back(*result);
    if (results_.size() > kResultsKept) results_.pop_front();
  }
  Ranges allowed = allowed_call_writes(s_, name, before);
  if (in_call != InCall::None) {
    const EventKind k = in_call == InCall::Tick ? EventKind::TickInCall : EventKind::Scancode;
    for (const Range& x : allowed_event_writes(s_, k, before)) allowed.push_back(x);
  }
  check(name, allowed);
  // Texts are the application's: only the menu engine writes into them, into
  // its current descriptor and where the table above says.
  for (const ArgText& t : texts) {
    if (change_allowed(t)) continue;
    const bool current = t.store == current_before || t.store == s_.lib.menu.current;
    if (name.starts_with("MNU") && current) continue;
    return fail(name + " changed the bytes of a text argument");
  }
  // Only the mouse services show and hide the pointer for good; the menu
  // engine hides it around its output and shows it again.
  const bool shows_hides = name == "RESETMOUSE" || name == "SHOWMOUSE" || name == "HIDEMOUSE";
  if (!shows_hides && (m.dev().mouse.visibility != visibility_before ||
                       s_.lib.mouse.pointer_visible != visible_before))
    return fail(name + " left the mouse pointer shown or hidden");
}

void CallStream::event(Reader& r, uint8_t op) {
  const uint8_t a = r.byte();
  const uint8_t b = r.byte();
  Machine& m = s_.machine;
  const Before before = before_step(s_);
  EventKind kind = EventKind::Quiet;
  std::string what;
  auto bios = [&m](uint8_t n, uint16_t ax, uint16_t dx = 0) {
    Regs regs;
    regs.ax = ax;
    regs.dx = dx;
    m.interrupt(n, regs);
  };
  switch (op) {
    case kEvModeSet: {  // a mode set through BIOS video, as another program might do
      static const uint8_t kModes[] = {3, 7, 2, 1, 0};
      const uint8_t mode = kModes[a % sizeof kModes];
      bios(kIntVideo, mode);
      kind = EventKind::ModeSet;
      what = "mode " + std::to_string(mode);
      break;
    }
    case kEvPage:
      bios(kIntVideo, static_cast<uint16_t>(0x0500 | (a & 7)));
      kind = EventKind::Page;
      what = "page " + std::to_string(a & 7);
      break;
    case kEvScancode:
      m.keyboard_scancode(a);
      kind = EventKind::Scancode;
      what = "scancode " + script::hex2(a);
      break;
    case kEvPrint:  // through whatever is on vector 17h
      bios(kIntPrinter, a, b % 3);
      kind = EventKind::Print;
      what = "print " + script::hex2(a) + " on port " + std::to_string(b % 3);
      break;
    case kEvMouseMove:
      mouse_move(m, a * 3, b);
      kind = EventKind::MouseMove;
      what = "mouse to " + std::to_string(a * 3) + "," + std::to_string(b);
      break;
    case kEvButtons:
      mouse_set_buttons(m, a & 7);
      kind = EventKind::MouseButtons;
      what = "buttons " + std::to_string(a & 7);
      break;
    case kEvTickInCall:
      in_call_ = InCall::Tick;
      in_call_after_ = a * 8u + b % 8u;
      what = "tick in the next call after " + std::to_string(in_call_after_);
      break;
    case kEvKeyInCall:
      in_call_ = InCall::Key;
      in_call_code_ = a;
      in_call_after_ = b * 4u;
      what = "scancode " + script::hex2(a) + " in the next call after " +
             std::to_string(in_call_after_);
      break;
    case kEvKeyPush:
      m.keyboard_push(a, b);
      kind = EventKind::KeyPush;
      what = "key " + script::hex2(a) + "/" + script::hex2(b);
      break;
    case kEvAdapter:
      m.set_adapter(static_cast<Adapter>(a % 9));
      kind = EventKind::Adapter;
      what = "adapter " + std::to_string(a % 9);
      break;
    case kEvMouseDriver:
      set_mouse_driver(m, static_cast<MouseDriverKind>(a % 3));
      kind = EventKind::MouseDriver;
      what = "mouse driver " + std::to_string(a % 3);
      break;
    case kEvAllocFail:
      s_.host.set_alloc_fail(a & 1);
      what = std::string("host_alloc ") + (a & 1 ? "fails" : "works");
      break;
    case kEvDrive: {
      // The current drive stays present, as DOS keeps it.
      DosState& dos = m.dos();
      const auto n = static_cast<uint8_t>(a % kDriveCount);
      DriveState& d = dos.drives[n];
      d.present = (b & 1) || n == dos.current_drive;
      d.ready = b & 2;
      if ((b & 4) && d.present) dos.current_drive = n;
      what = "drive " + std::string(1, static_cast<char>('A' + n)) + " present " +
             std::to_string(d.present) + " ready " + std::to_string(d.ready) +
             (dos.current_drive == n ? " current" : "");
      break;
    }
    case kEvDosVersion: {
      const auto major = static_cast<uint8_t>(2 + a % 6), minor = static_cast<uint8_t>(b % 100);
      dos_set_version(m, major, minor);
      s_.host.dos_startup();
      kind = EventKind::DosBoot;
      what = "DOS " + std::to_string(major) + "." + std::to_string(minor);
      break;
    }
    case kEvProgramPath: {
      // Characters DOS takes in a path, with a backslash now and then.
      static const char kPathChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-$~!.\\:";
      std::string path;
      for (unsigned i = 0; i < a % 80u; ++i)
        path += kPathChars[(b * 7u + i * (b | 1u)) % (sizeof kPathChars - 1)];
      m.dos().program_path = path;
      dos_write_environment(m);
      kind = EventKind::Environment;
      what = "program path " + script::format_text(path);
      break;
    }
    case kEvEquipment:
      m.mem().write16(kBiosDataSeg, kBdaEquipment, static_cast<uint16_t>(a | b << 8));
      kind = EventKind::BiosWords;
      what = "equipment " + script::hex4(static_cast<uint16_t>(a | b << 8));
      break;
    case kEvMemorySize: {
      const auto kib = static_cast<uint16_t>(1 + (a | b << 8) % 1024);
      m.mem().write16(kBiosDataSeg, kBdaMemorySize, kib);
      kind = EventKind::BiosWords;
      what = "memory " + std::to_string(kib) + " KiB";
      break;
    }
    case kEvPrinter:
      m.dev().printers[a % 3].status = b;
      what = "printer " + std::to_string(a % 3) + " status " + script::hex2(b);
      break;
    case kEvNearMidnight: {
      const uint32_t before_midnight = static_cast<uint32_t>(a << 8 | b);
      m.mem().write32(kBiosDataSeg, kBdaTickCount, kTicksPerDay - 1 - before_midnight);
      kind = EventKind::TickCount;
      what = "ticks before midnight " + std::to_string(before_midnight);
      break;
    }
    default:  // kEvTick and 0xF4 on: timer interrupts
      for (int i = 0; i <= (a & 3); ++i) m.timer_tick();
      kind = EventKind::Tick;
      what = std::to_string((a & 3) + 1) + " tick(s)";
      break;
  }
  ++events_;
  if (step_log_) step_log_->push_back(":");
  if (trace_) std::fprintf(trace_, ": %s\n", what.c_str());
  check(what, allowed_event_writes(s_, kind, before));
}

}  // namespace kelter::fuzz
