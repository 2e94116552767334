// Soak test: one long-lived session takes a long run of random calls of the
// exported functions, interleaved with machine events, through the fuzz call
// stream and without a reset. Most calls are the kind an application makes
// (the right arguments in plausible ranges, one menu array used on and on,
// saved windows restored, the mouse moved onto the menu's window); the rest
// are machine events and steps from random bytes. Every step is checked
// for host blocks, faults, the stack and the interrupt flag; every thousand
// steps, and once more over the whole run, memory outside what the steps may
// write is compared with what it was. At the end the clock and the printer
// translation are switched off, the mouse driver and DOS put back as they
// were at program start, and every interrupt vector must be as it was then.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "fuzz/call_stream.hpp"
#include "fuzz/input_writer.hpp"
#include "library/session.hpp"
#include "menu/state.hpp"
#include "platform/dos.hpp"
#include "platform/layout.hpp"
#include "platform/mouse_driver.hpp"

#ifndef KELTER_SOAK_CALLS
#define KELTER_SOAK_CALLS 1000000
#endif

namespace {

using namespace kelter;
using fuzz::Arg;
using fuzz::Range;
using fuzz::Ranges;

constexpr uint64_t kSeed = 0x6B656C746572ull;  // the same run every time, unless told
constexpr uint64_t kStepsPerMemoryCheck = 1000;
constexpr size_t kRandomStepBytes = 256;

uint64_t soak_seed() {
  if (const char* e = std::getenv("KELTER_SOAK_SEED")) return std::strtoull(e, nullptr, 0);
  return kSeed;
}

uint64_t soak_calls() {
  if (const char* e = std::getenv("KELTER_SOAK_CALLS")) return std::strtoull(e, nullptr, 10);
  return KELTER_SOAK_CALLS;
}

// What an application passes, argument by argument.
enum class K {
  Row,
  Col,
  Attr,
  Small,
  Key,
  ItemKey,
  State,
  Logical,
  Text,
  Colour,
  Table,
  Drive,
  Frame,
  Image,
  Array,
  Result,
  Menus,
  SaveBuffer,
  SavedWindow,
  Shadow,
  Delimiter,
};

const std::map<std::string, std::vector<K>>& signatures() {
  static const std::map<std::string, std::vector<K>> kSignatures = {
      {"CAPS", {K::Logical}},
      {"NUM", {K::Logical}},
      {"ROLLEN", {K::Logical}},
      {"FLIP", {K::Small}},
      {"CENTER", {K::Text, K::Col, K::Text, K::Logical}},
      {"CLOCK", {K::Row, K::Col, K::Logical, K::Colour}},
      {"XLATE", {K::Table}},
      {"ISXLATE", {K::Attr}},
      {"DRIVEFREE", {K::Drive}},
      {"DRIVETOTAL", {K::Drive}},
      {"DRIVEREADY", {K::Drive}},
      {"DIRNAME", {K::Drive}},
      {"EXEFILE", {K::Logical}},
      {"PRINTOK", {K::Small}},
      {"MOUSESPEED", {K::Small, K::Small}},
      {"SETMOUSE", {K::Row, K::Col}},
      {"MOUSCURSOR", {K::Attr, K::Attr, K::Attr}},
      {"MNUASCPOS", {K::Result, K::Small}},
      {"MNUSAVEWIN", {K::SaveBuffer}},
      {"MNURESTWIN", {K::SavedWindow}},
      {"MNUKEYMTCH", {K::Key}},
      {"MNUMSPMTCH", {K::Menus}},
      {"MNUSELECT", {K::Menus, K::ItemKey}},
      {"MNUDISABLE", {K::Menus, K::ItemKey, K::State}},
      {"MNUPUSH", {K::Menus}},
      {"MNUPOP", {K::Menus}},
      {"MNUADDKEY", {K::Key}},
      {"MNUCLRKEY", {K::Key}},
      {"MNUEXITKEY", {K::Key}},
      {"MNUSETESC", {K::Small}},
      {"MNUSETMMOD", {K::Small}},
      {"MNUSETMONO", {K::Small}},
      {"MNUSETREDR", {K::Small}},
      {"ATT", {K::Row, K::Col, K::Row, K::Col, K::Attr, K::Text}},
      {"PRNT", {K::Row, K::Col, K::Text, K::Attr}},
      {"BXX", {K::Row, K::Col, K::Row, K::Col, K::Attr, K::Shadow, K::Attr, K::Frame}},
      {"XBXX", {K::Row, K::Col, K::Row, K::Col, K::Attr, K::Shadow, K::Attr, K::Frame, K::Small}},
      {"IMBOX", {K::Row, K::Col, K::Row, K::Col, K::Image, K::Small}},
      {"ENCRYPT", {K::Text, K::Text}},
      {"DECRYPT", {K::Result, K::Text}},
      {"TAKEOUT", {K::Text, K::Delimiter, K::Small}},
      {"BIGELEM", {K::Array}},
  };
  return kSignatures;
}

// Writes the application's kind of calls, one at a time, for the stream.
class Application {
 public:
  Application(fuzz::CallStream& stream, std::mt19937_64& rng)
      : stream_(stream), rng_(rng), w_(stream.names()) {}

  const std::vector<uint8_t>& next_call() {
    w_.sync(stream_);
    const std::vector<std::string>& names = stream_.names();
    // One call in eight from the steps of a menu session with the mouse, so
    // that the engine's mouse use is on now and then while the pointer shows.
    static const std::vector<std::string> kMenuSession = {
        "SHOWMOUSE",  "MNUCHKMOUS", "MNUMSMATCH", "MNUMSPMTCH", "MNUDIFFPOS",
        "MNUDRAWMNU", "MNUPUSH",    "MNUPOP",     "MNUKEYMTCH", "MNUINCBAR"};
    const std::string& name =
        pick(8) == 0 ? kMenuSession[pick(kMenuSession.size())] : names[pick(names.size())];
    std::vector<Arg> args;
    auto sig = signatures().find(name);
    if (sig != signatures().end())
      for (K k : sig->second) args.push_back(arg(k));
    // Now and then an argument too few or too many.
    if (pick(10) == 0) {
      if (!args.empty() && pick(2) == 0)
        args.pop_back();
      else
        args.push_back(arg(static_cast<K>(pick(static_cast<size_t>(K::Delimiter) + 1))));
    }
    w_.call(name, args, static_cast<uint8_t>(pick(8)));
    const bool menus = !args.empty() && (args[0].bytes[1] == fuzz::kValMenuArray ||
                                         (args[0].bytes[1] == fuzz::kValKept &&
                                          args[0].bytes[2] == menus_slot_ && name != "MNURESTWIN"));
    // The first text or array of the call is its first argument then.
    if (menus) mark(menus_slot_, menus_at_);
    if (name == "MNUSAVEWIN" && args.size() == 1) mark(saved_slot_, saved_at_);
    return w_.bytes();
  }

 private:
  size_t pick(size_t n) { return static_cast<size_t>(rng_() % n); }
  int64_t between(int64_t lo, int64_t hi) {
    return lo + static_cast<int64_t>(pick(static_cast<size_t>(hi - lo + 1)));
  }
  std::string letters(size_t n) {
    std::string t;
    for (size_t i = 0; i < n; ++i) t += static_cast<char>(between('A', 'Z') + 32 * between(0, 1));
    return t;
  }
  // A kept value is gone once the pool has gone round; before that it is
  // still where it was put.
  bool still_kept(uint64_t at) const { return at != 0 && stream_.kept_total() - at < 8; }
  void mark(size_t& slot, uint64_t& at) {
    slot = w_.slots().front();
    at = stream_.kept_total() + 1;  // counted once the stream has played the call
  }

  Arg number(int64_t lo, int64_t hi) {
    // One in twenty anywhere in 16 bits, or one of the odd numbers.
    if (pick(20) == 0)
      return pick(2) ? Arg::num(static_cast<double>(between(-32768, 32767))) : Arg::num(1e20);
    return Arg::num(static_cast<double>(between(lo, hi)));
  }

  fuzz::MenuSeed menu(size_t k) {
    fuzz::MenuSeed m;
    m.horizontal = k == 0 && pick(2) == 0;
    m.shadow = pick(2) == 0;
    m.frame_style = static_cast<uint8_t>(pick(12));
    m.left = static_cast<uint8_t>(pick(80));
    m.top = static_cast<uint8_t>(pick(25));
    m.colours = static_cast<uint8_t>(pick(256));
    const size_t items = pick(6);
    for (size_t i = 0; i < items; ++i) {
      fuzz::MenuSeed::Item it;
      it.text = letters(1 + pick(10));
      it.state = static_cast<uint8_t>(pick(5) == 0 ? 2 : pick(6) == 0 ? 0 : 1);
      it.hotkey = static_cast<uint8_t>(1 + pick(it.text.size()));
      it.key = static_cast<uint16_t>(1 + pick(256));
      m.items.push_back(it);
    }
    m.title = letters(pick(8));
    m.current = static_cast<uint8_t>(1 + pick(std::max<size_t>(items, 1)));
    if (k > 0) m.parent = static_cast<uint8_t>(1 + pick(k));
    return m;
  }

  Arg arg(K k) {
    switch (k) {
      case K::Row:
        return number(0, 24);
      case K::Col:
        return number(0, 79);
      case K::Attr:
        return number(0, 255);
      case K::Small:
        return number(-1, 10);
      case K::Key:
        return pick(4) == 0 ? number(-60, 300) : Arg::num(static_cast<double>(between('A', 'z')));
      case K::ItemKey:
        return number(1, 256);
      case K::State:
        return number(-1, 1);
      case K::Logical:
        return Arg::logical(pick(2) == 0);
      case K::Text:
        return Arg::text(letters(pick(30)));
      case K::Colour: {
        static const char* kSpecs[] = {"W/B", "GR+/N", "w+/r*", "N/W", "BG*/R", "x", ""};
        return Arg::text(kSpecs[pick(7)]);
      }
      case K::Table: {
        std::string t(256, '\0');
        for (char& c : t) c = static_cast<char>(pick(256));
        return Arg::text(pick(8) == 0 ? t.substr(0, pick(300)) : t);
      }
      case K::Drive:
        return pick(2) ? Arg::text(std::string(1, static_cast<char>(between('A', 'F'))))
                       : number(0, 6);
      case K::Frame:
        return Arg::text(letters(pick(10)));
      case K::Image:
        return Arg::repeat(static_cast<uint16_t>(pick(4200)), letters(1 + pick(8)));
      case K::Array: {
        std::vector<Arg> e;
        for (size_t i = pick(6); i > 0; --i)
          e.push_back(pick(3) ? Arg::text(letters(pick(20))) : Arg::num(1));
        return Arg::array(e);
      }
      case K::Result:
        return Arg::result(static_cast<uint8_t>(pick(3)));
      case K::Menus: {
        // The same array for a good while, as an application keeps its menus.
        if (still_kept(menus_at_) && pick(50) != 0) return Arg::kept(menus_slot_);
        const size_t count = 1 + pick(4);
        std::vector<fuzz::MenuSeed> menus;
        for (size_t i = 0; i < count; ++i) menus.push_back(menu(i));
        return fuzz::InputWriter::menus(menus);
      }
      case K::SaveBuffer:
        return Arg::repeat(static_cast<uint16_t>(pick(4200)), " \x07");
      case K::SavedWindow:
        if (still_kept(saved_at_) && pick(4) != 0) return Arg::kept(saved_slot_);
        return Arg::text(letters(pick(12)));
      case K::Shadow: {
        static const int kCorners[] = {0, 1, 3, 7, 9, 5};
        return Arg::num(kCorners[pick(6)]);
      }
      case K::Delimiter:
        return Arg::text(pick(4) ? "," : "");
    }
    return Arg::undef();
  }

  fuzz::CallStream& stream_;
  std::mt19937_64& rng_;
  fuzz::InputWriter w_;
  size_t menus_slot_ = 0, saved_slot_ = 0;
  uint64_t menus_at_ = 0, saved_at_ = 0;
};

TEST(Soak, RandomCallsThroughOneSession) {
  library::Session s;
  const std::vector<uint8_t> start(s.machine.mem().data(),
                                   s.machine.mem().data() + platform::Memory::size());
  const uint8_t dos_major = s.machine.dos().major, dos_minor = s.machine.dos().minor;
  std::vector<platform::FarPtr> vectors;
  for (int n = 0; n < 256; ++n) vectors.push_back(s.machine.vector(static_cast<uint8_t>(n)));

  fuzz::CallStream stream(s);
  stream.set_memory_check(false);
  stream.set_failure_handler([](const std::string& m) { throw std::runtime_error(m); });
  // KELTER_SOAK_TRACE=FILE writes every step to FILE, for reading a failure back.
  std::FILE* trace = nullptr;
  if (const char* t = std::getenv("KELTER_SOAK_TRACE")) trace = std::fopen(t, "w");
  stream.set_trace(trace);
  std::mt19937_64 rng(soak_seed());
  Application app(stream, rng);
  std::set<Range> whole_run;
  std::vector<uint8_t> random(kRandomStepBytes);
  const uint64_t target = soak_calls();
  uint64_t steps = 0, last_check = 0;
  try {
    while (stream.calls() < target) {
      const uint64_t kind = rng() % 16;
      if (kind < 10) {  // a call as the application makes it
        const std::vector<uint8_t>& bytes = app.next_call();
        fuzz::Reader r{bytes.data(), bytes.size()};
        stream.run(r);
      } else if (kind == 10) {  // the mouse moved onto the current menu's window
        const menu::HeaderCopy& h = s.lib.menu.header;
        const unsigned w = static_cast<uint8_t>(h.right - h.left) + 2u;
        const unsigned hgt = static_cast<uint8_t>(h.bottom - h.top) + 2u;
        const auto col = static_cast<unsigned>((h.left + rng() % w) % 80);
        const auto row = static_cast<unsigned>((h.top + rng() % hgt) % 25);
        const uint8_t ev[3] = {fuzz::kEvMouseMove, static_cast<uint8_t>(col * 8 / 3 + 1),
                               static_cast<uint8_t>(row * 8)};
        fuzz::Reader r{ev, sizeof ev};
        stream.step(r);
      } else if (kind < 13) {  // a machine event
        const uint8_t ev[3] = {static_cast<uint8_t>(fuzz::kFirstEvent + rng() % 20),
                               static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng())};
        fuzz::Reader r{ev, sizeof ev};
        stream.step(r);
      } else {  // a step from random bytes
        for (uint8_t& b : random) b = static_cast<uint8_t>(rng());
        fuzz::Reader r{random.data(), random.size()};
        stream.step(r);
      }
      if (++steps - last_check < kStepsPerMemoryCheck) continue;
      const Ranges allowed = stream.take_allowed();
      whole_run.insert(allowed.begin(), allowed.end());
      stream.check_memory(
          "steps " + std::to_string(last_check + 1) + " to " + std::to_string(steps), allowed);
      last_check = steps;
    }
    const Ranges allowed = stream.take_allowed();
    whole_run.insert(allowed.begin(), allowed.end());
    stream.check_memory("the last steps", allowed);
  } catch (const std::runtime_error& e) {
    FAIL() << "after " << stream.calls() << " calls and " << stream.events()
           << " events: " << e.what();
  }
  if (trace) std::fclose(trace);
  EXPECT_GE(stream.calls(), target);
  EXPECT_GT(stream.events(), target / 10);

  // Over the whole run, memory outside every area some step could write.
  const uint8_t* now = s.machine.mem().data();
  const Ranges areas(whole_run.begin(), whole_run.end());
  for (uint32_t a = 0; a < platform::Memory::size(); ++a)
    if (now[a] != start[a] && !fuzz::in_ranges(areas, a)) {
      ADD_FAILURE() << "byte " << std::hex << a << " changed over the run";
      break;
    }

  // The clock and the translation off, the working mouse driver and the DOS
  // of program start back: every vector is the one of program start, 08h
  // and 17h the BIOS's own again.
  s.call("CLOCK");
  s.call("XLATE");
  platform::set_mouse_driver(s.machine, platform::MouseDriverKind::Working);
  platform::dos_set_version(s.machine, dos_major, dos_minor);
  s.host.dos_startup();
  EXPECT_EQ(s.machine.vector_owner(platform::kIntTimer), "bios:timer");
  EXPECT_EQ(s.machine.vector_owner(platform::kIntPrinter), "bios:printer");
  for (int n = 0; n < 256; ++n)
    EXPECT_EQ(s.machine.vector(static_cast<uint8_t>(n)), vectors[static_cast<size_t>(n)])
        << "vector " << std::hex << n;
  EXPECT_EQ(s.host.blocks(), 0u);
  EXPECT_TRUE(s.host.faults().empty()) << s.host.faults().front();
  EXPECT_TRUE(s.machine.faults().empty()) << s.machine.faults().front();
}

}  // namespace
