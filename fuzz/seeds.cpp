// The seed corpus: one valid session per subsystem and a few that reach the
// odd corners (argument kinds, malformed menus, every machine event),
// written through InputWriter by name, checked by playing each one back.
#include "fuzz/seeds.hpp"

#include <algorithm>
#include <fstream>
#include <limits>
#include <set>

#include "fuzz/input_writer.hpp"
#include "platform/layout.hpp"

namespace kelter::fuzz {

namespace {

using A = Arg;

// A 256-byte translation table: the identity with the umlauts replaced.
std::string xlate_table() {
  std::string t(256, '\0');
  for (int i = 0; i < 256; ++i) t[static_cast<size_t>(i)] = static_cast<char>(i);
  t[0x84] = 'a';
  t[0x94] = 'o';
  t[0x81] = 'u';
  t[0xE1] = 's';
  return t;
}

// The wine cellar's menus: a horizontal bar and two pull-downs.
std::vector<MenuSeed> cellar_menus() {
  MenuSeed bar;
  bar.horizontal = true;
  bar.frame_style = 2;
  bar.colours = 0x1F;
  bar.items = {{"Weine", 1, 1, 10}, {"Lager", 1, 1, 20}, {"Ende", 1, 1, 30}};
  bar.title = "Keller";
  MenuSeed wines;
  wines.shadow = true;
  wines.left = 2;
  wines.top = 3;
  wines.colours = 0x30;
  wines.items = {
      {"Neu", 1, 1, 11}, {"Suchen", 1, 1, 12}, {"L\x94schen", 2, 1, 13}, {"Liste", 0, 2, 14}};
  wines.parent = 1;
  MenuSeed store;
  store.frame_style = 4;
  store.left = 12;
  store.top = 3;
  store.items = {{"Zugang", 1, 1, 21}, {"Abgang", 1, 1, 22}};
  store.title = "Lager";
  store.current = 2;
  store.parent = 1;
  return {bar, wines, store};
}

struct Seed {
  std::string name;
  InputWriter w;
};

std::vector<Seed> seeds(const std::vector<std::string>& names) {
  std::vector<Seed> out;
  auto seed = [&](const std::string& name) -> InputWriter& {
    out.push_back(Seed{name, InputWriter(names)});
    return out.back().w;
  };

  {
    InputWriter& w = seed("keyboard");
    w.call("CAPS").call("CAPS", {A::logical(true)}).call("NUM", {A::logical(false)});
    w.call("ROLLEN", {A::logical(true).byref()}).call("ROLLEN", {A::logical(true)});
    w.event(kEvScancode, 0x3A).event(kEvScancode, 0xBA);  // Caps Lock down and up
    w.event(kEvKeyInCall, 0x45, 2).call("NUM", {A::logical(true)});
    w.event(kEvKeyPush, 0x1C, 0x0D).call("CAPS").call("CLEARKEY", {A::num(1)});
  }
  {
    InputWriter& w = seed("display");
    w.call("FLIP").call("FLIP", {A::num(1)}).call("FLIP", {A::num(2)}).call("ISCGA");
    w.call("CENTER", {A::text("Weinkeller"), A::num(40)});
    w.call("CENTER", {A::text("ab"), A::num(20), A::text("*"), A::logical(true)});
    w.event(kEvModeSet, 1).call("ISCGA").event(kEvAdapter, 3).call("ISCGA");
    w.event(kEvAdapter, 2).call("FLIP", {A::num(0)});
  }
  {
    InputWriter& w = seed("clock_xlate");
    w.call("CLOCK", {A::num(0), A::num(72), A::logical(true), A::text("W+/B")});
    w.event(kEvTick, 3).event(kEvNearMidnight, 0, 40).event(kEvTick, 3).event(kEvTick, 3);
    w.event(kEvPage, 1).event(kEvTick, 3).event(kEvPage, 0);
    w.call("XLATE", {A::text(xlate_table())}).call("ISXLATE", {A::num(0x84)});
    w.event(kEvPrint, 0x84, 0).event(kEvPrint, 'A', 1);
    w.call("ISXLATE", {A::logical(true)}).call("ISXLATE");
    w.event(kEvTickInCall, 1, 0).call("CLOCK", {A::num(24), A::num(0)});
    w.call("XLATE").call("CLOCK").event(kEvTick, 3);
  }
  {
    InputWriter& w = seed("system");
    w.call("DRIVESTR").call("NUMDRIVE").call("DRIVEFREE").call("DRIVEFREE", {A::text("C")});
    w.call("DRIVETOTAL", {A::num(3)}).call("DRIVEREADY", {A::text("A")});
    w.call("DRIVEREADY", {A::text("C")}).call("DIRNAME").call("DIRNAME", {A::text("A")});
    w.call("OSVERS").call("SYSMEM").call("EXEFILE").call("EXEFILE", {A::logical(true)});
    w.call("NUMPRINT").call("PRINTOK").call("PRINTOK", {A::num(2)});
    w.event(kEvDrive, 3, 3).call("DRIVESTR").call("DRIVEFREE", {A::text("D")});
    w.event(kEvPrinter, 0, 0x29).call("PRINTOK", {A::num(1)});
    w.event(kEvAllocFail, 1).call("DRIVEREADY", {A::text("C")}).call("DIRNAME");
    w.event(kEvAllocFail, 0).event(kEvDrive, 3, 7).call("DIRNAME").call("DRIVEFREE");
    w.event(kEvDosVersion, 1, 30).call("OSVERS").call("DRIVEREADY", {A::text("C")});
    w.call("EXEFILE", {A::logical(true)}).event(kEvDosVersion, 0, 11).call("EXEFILE");
    w.call("DRIVEREADY", {A::text("A")}).call("OSVERS").event(kEvDosVersion, 4, 22);
    w.event(kEvProgramPath, 79, 5).call("EXEFILE").call("EXEFILE", {A::logical(true)});
    w.event(kEvEquipment, 0x41, 0xC0).call("NUMDRIVE").call("NUMPRINT");
    w.event(kEvMemorySize, 0x7F, 0x02).call("SYSMEM");
  }
  {
    InputWriter& w = seed("mouse");
    w.call("RESETMOUSE").call("SHOWMOUSE").event(kEvMouseMove, 100, 80);
    w.call("MOUSEKEY").event(kEvButtons, 1).call("MOUSEKEY").call("WAITMKEY", {}, 1);
    w.event(kEvButtons, 0).call("MOUSESPEED", {A::num(5), A::num(5)});
    w.call("SETMOUSE", {A::num(10), A::num(40)});
    w.call("MOUSCURSOR", {A::num(4), A::num(0), A::num(0x70)});
    w.event(kEvMouseMove, 0, 0).call("HIDEMOUSE").call("SHOWMOUSE").call("HIDEMOUSE");
    w.event(kEvMouseDriver, 0).call("RESETMOUSE").call("SHOWMOUSE").call("MOUSEKEY");
    w.event(kEvMouseDriver, 1).call("RESETMOUSE").event(kEvMouseDriver, 2).call("RESETMOUSE");
  }
  {
    // The calling order of the application's menu procedures.
    InputWriter& w = seed("menu_engine");
    w.call("RESETMOUSE").call("SHOWMOUSE").call("MNUINIT").call("MNUCHKMOUS");
    w.call("MNUPUSH", {InputWriter::menus(cellar_menus())});
    const size_t menus = w.slot();
    w.call("MNUWINSIZE").call("MNUSAVEWIN", {A::repeat(4004, " \x07")});
    const size_t saved = w.slot();
    w.call("MNUHIDCURS").call("MNUDRAWWIN").call("MNUDRAWMNU");
    w.call("MNUINCBAR").call("MNUDRAWMNU").call("MNUDECBAR").call("MNUKEYMTCH", {A::num('w')});
    w.call("MNUGETKEY").call("MNUISHORIZ").call("MNUPUSH", {A::kept(menus)});
    w.call("MNUSAVEWIN", {A::repeat(4004, " \x07")});
    const size_t sub_saved = w.slot();
    w.call("MNUDRAWWIN").call("MNUDRAWMNU").call("MNULASTHOR").call("MNUSTACKP");
    // The mouse on the second item of the pull-down (column 5, row 5), then
    // on the bar's second item (column 9, row 1).
    w.event(kEvMouseMove, 14, 40).call("MNUMSMATCH").call("MNUDIFFPOS");
    w.event(kEvMouseMove, 24, 8).call("MNUMSPMTCH", {A::kept(menus)});
    w.call("MNUINCBAR").call("MNUDRAWMNU").call("MNUGETKEY");
    w.call("MNUSELECT", {A::kept(menus), A::num(22)}).call("MNUREDRAW");
    w.call("MNURESTWIN", {A::kept(sub_saved)}).call("MNUPOP", {A::kept(menus)});
    w.call("MNUDRAWMNU").call("MNURESTWIN", {A::kept(saved)}).call("MNURSTCURS");
    w.call("MNUCLOSE").call("MNUACTIVE");
  }
  {
    // Modes, exit keys, the stack's limits and the rest of the entry points.
    InputWriter& w = seed("menu_modes");
    w.event(kEvModeSet, 1).call("MNUINIT").call("MNUACTIVE");
    w.call("MNUASCPOS", {A::text("ABC"), A::num(2)});
    w.call("MNUADDKEY", {A::num(27)}).call("MNUADDKEY", {A::num(-9)});
    w.call("MNUEXITKEY", {A::num(-9)}).call("MNUCLRKEY", {A::num(27)});
    w.call("MNUCLRKEY", {A::num(0)}).call("MNUEXITKEY", {A::num(27)});
    w.call("MNUSETESC", {A::num(256)}).call("MNUGETESC").call("MNUSETMMOD", {A::num(3)});
    w.call("MNUMOUSMOD").call("MNUSETREDR", {A::num(300)}).call("MNUREDRAW");
    w.call("MNUSETMONO", {A::num(1)}).call("MNUCHKMOUS");
    w.call("MNUPUSH", {InputWriter::menus(cellar_menus())});
    const size_t menus = w.slot();
    w.call("MNUDRAWWIN").call("MNUDRAWMNU");
    w.call("MNUDISABLE", {A::kept(menus), A::num(20), A::num(1)});
    w.call("MNUINCBAR").call("MNUDRAWMNU");
    w.call("MNUDISABLE", {A::kept(menus), A::num(20), A::num(0)});
    for (int i = 0; i < 9; ++i) w.call("MNUPUSH", {A::kept(menus)});
    w.call("MNUSTACKP").call("MNUSETMONO", {A::num(0)});
    for (int i = 0; i < 9; ++i) w.call("MNUPOP", {A::kept(menus)});
    w.call("MNUINIT").call("MNUDRAWWIN").call("MNUDRAWMNU").call("MNUINCBAR").call("MNUGETKEY");
  }
  {
    // Descriptors cut short and with bytes changed, and a text for an array.
    InputWriter& w = seed("menu_malformed");
    w.call("MNUINIT");
    w.call("MNUPUSH",
           {InputWriter::menus(cellar_menus(),
                               {{0, 24, 200}, {0, 26, 3}, {1, 0x8000 | 40, 0, true}, {2, 25, 9}})});
    const size_t menus = w.slot();
    w.call("MNUDRAWWIN").call("MNUDRAWMNU").call("MNUINCBAR").call("MNUKEYMTCH", {A::num('l')});
    w.call("MNUPUSH", {A::kept(menus)}).call("MNUDRAWWIN").call("MNUDRAWMNU");
    w.call("MNUSAVEWIN", {A::text("short")}).call("MNURESTWIN", {A::text("\x10\x0F\xFF\xFF")});
    w.call("MNUSELECT", {A::kept(menus), A::num(13)}).call("MNUPOP", {A::kept(menus)});
    w.call("MNUPUSH", {A::text("not an array")}).call("MNUDRAWWIN");
    w.call("MNUPUSH", {A::array({A::text("\x01\x01\x50\x19"), A::num(1)})});
    w.call("MNUDRAWWIN").call("MNUWINSIZE").call("MNUMSPMTCH", {A::num(1)});
  }
  {
    InputWriter& w = seed("regions");
    w.call("ATT", {A::num(0), A::num(0), A::num(24), A::num(79), A::num(0x1F)});
    w.call("ATT", {A::num(5), A::num(5), A::num(10), A::num(30), A::num(0x70), A::text("#")});
    w.call("PRNT", {A::num(2), A::num(3), A::text("Kellerbuch"), A::num(0x1E)});
    w.call("BXX", {A::num(3), A::num(10), A::num(12), A::num(60), A::num(0x17), A::num(3),
                   A::num(0x08), A::text("\xC9\xCD\xBB\xBA\xBC\xCD\xC8\xBA ")});
    w.call("XBXX", {A::num(4), A::num(20), A::num(14), A::num(70), A::num(0x4F), A::num(7),
                    A::num(-1), A::text(""), A::num(2)});
    w.call("IMBOX", {A::num(0), A::num(0), A::num(24), A::num(79),
                     A::repeat(4000, "W\x17i\x17n\x17"), A::num(1)});
    w.event(kEvModeSet, 1).call("PRNT", {A::num(24), A::num(75), A::text("Ende 1989"), A::num(7)});
    w.call("IMBOX", {A::num(10), A::num(10), A::num(12), A::num(14), A::text("ab"), A::num(0)});
  }
  {
    InputWriter& w = seed("strings");
    w.call("ENCRYPT", {A::text("Riesling 1989"), A::text("KEY")});
    w.call("DECRYPT", {A::result(), A::text("KEY")});
    w.call("ENCRYPT", {A::text(std::string("a\0b", 3)), A::text("")});
    w.call("TAKEOUT", {A::text("Mosel,Rhein,Pfalz"), A::text(","), A::num(2)});
    w.call("TAKEOUT",
           {A::text(std::string("x\0y\0z", 5)), A::text(std::string("\0", 1)), A::num(3)});
    w.call(
        "BIGELEM",
        {A::array({A::text("a"), A::text("abc"), A::num(1), A::array({A::text("longer one")})})});
  }
  {
    // Each kind of argument, also where it does not belong.
    InputWriter& w = seed("odd_arguments");
    const std::vector<A> odd = {A::num(1e20),
                                A::num(-1e20),
                                A::num(-2.9),
                                A::num(0.5),
                                A::num(65536),
                                A::num(std::numeric_limits<double>::quiet_NaN()),
                                A::num(std::numeric_limits<double>::infinity()),
                                A::memo("memo"),
                                A::date(12345),
                                A::text(std::string("\0\xFF", 2)).byref()};
    for (const char* name : {"CENTER", "PRNT", "ATT", "MNUASCPOS", "SETMOUSE", "DRIVEFREE",
                             "TAKEOUT", "CLOCK", "ISXLATE", "FLIP"})
      w.call(name, odd);
    w.call("CENTER", {A::text("x"), A::num(-1e20), A::repeat(300, "ab"), A::logical(true)});
    w.call("BIGELEM", {A::num(3), A::undef()})
        .call("XLATE", {A::repeat(256, std::string(1, '\0')).byref()});
    w.call("CLOCK");
  }
  {
    // Every machine event, with calls that see it.
    InputWriter& w = seed("events");
    w.call("CLOCK", {A::num(0), A::num(0), A::logical(true)}).call("XLATE", {A::repeat(256, "X")});
    for (uint8_t op = kFirstEvent; op <= kEvMemorySize; ++op) {
      w.event(op, static_cast<uint8_t>(op * 7), static_cast<uint8_t>(op * 3));
      w.call("MNUINIT").call("ATT", {A::num(0), A::num(0), A::num(0), A::num(9), A::num(0x70)});
    }
    w.event(0xF3, 3).call("XLATE").call("CLOCK").call("RESETMOUSE");
  }
  return out;
}

}  // namespace

std::vector<SeedInput> seed_inputs() {
  library::Session s;
  std::vector<SeedInput> out;
  for (Seed& seed : seeds(s.host.names())) out.push_back({seed.name, seed.w.bytes()});
  return out;
}

std::string write_seed_corpus(const std::string& dir) {
  library::Session s;
  const std::vector<std::string> names = s.host.names();
  std::set<std::string> called;
  for (Seed& seed : seeds(names)) {
    // Played back, each seed must make the steps it was written with.
    s.reset();
    CallStream stream(s);
    std::vector<std::string> steps;
    stream.set_step_log(&steps);
    const std::vector<uint8_t>& bytes = seed.w.bytes();
    Reader r{bytes.data(), bytes.size()};
    stream.run(r);
    if (steps != seed.w.steps()) {
      size_t i = 0;
      while (i < steps.size() && i < seed.w.steps().size() && steps[i] == seed.w.steps()[i]) ++i;
      return seed.name + ": step " + std::to_string(i + 1) + " plays back as " +
             (i < steps.size() ? steps[i] : "nothing") + ", written as " +
             (i < seed.w.steps().size() ? seed.w.steps()[i] : "nothing");
    }
    called.insert(steps.begin(), steps.end());
    std::ofstream f(dir + "/" + seed.name, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
    if (!f) return dir + "/" + seed.name + ": cannot write";
  }
  std::string missing;
  for (const std::string& n : names)
    if (!called.count(n)) missing += " " + n;
  if (!missing.empty()) return "no seed calls" + missing;
  return "";
}

}  // namespace kelter::fuzz
