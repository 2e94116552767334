// The wine-cellar application's menu procedures. Everything reaches the
// library by name through the host, with host values as arguments, in the
// engine's calling order: MNUINIT, MNUPUSH, MNUSAVEWIN, MNUDRAWWIN,
// MNUDRAWMNU, the bar moves and matches, MNUPOP, MNURESTWIN, MNUCLOSE.
#include "demo/cellar.hpp"

#include <stdexcept>
#include <string>
#include <vector>

#include "host/keys.hpp"
#include "host/screen_image.hpp"
#include "menu/builder.hpp"
#include "platform/cp437.hpp"

namespace kelter::demo {

namespace {

using host::Value;
using menu::build_menu;
using menu::MenuAttributes;
using menu::MenuDef;

// Host key codes the procedures test.
constexpr int kEnter = 13, kEsc = 27, kUp = 5, kDown = 24, kLeft = 19, kRight = 4;
constexpr int kF10 = -9;
constexpr int kClockRow = 0, kClockCol = 72;

// Menu array indexes.
enum Menu : uint8_t { kRoot = 1, kWeine, kLager, kBerichte, kExtras, kRebsorten };

// Item keys: what each item means to the application.
enum Item : uint16_t {
  kItemWeine = 1,
  kItemLager,
  kItemBerichte,
  kItemExtras,
  kItemEnde,
  kNeuerWein = 101,
  kWeinSuchen,
  kWeinliste,
  kRebsortenItem,
  kWeinLoeschen,
  kEtiketten,
  kRotweine = 111,
  kWeissweine,
  kRoseweine,
  kSchaumweine,
  kBestaende = 201,
  kEinlagern,
  kAuslagern,
  kInventur,
  kBestandsliste = 301,
  kJahrgaenge,
  kTrinkreife,
  kDrucken,
  kSysteminfo = 401,
  kFarbeMono,
  kUhr,
  kUeber,
};

// Texts are written here in UTF-8 and handed to the library in code page
// 437, as the application's own texts are stored.
std::string cp(std::string_view utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<uint8_t>(utf8[i]);
    auto cont = [&](size_t k) {
      return i + k < utf8.size() ? static_cast<char32_t>(utf8[i + k] & 0x3F) : char32_t{0};
    };
    char32_t c = b;
    size_t n = 1;
    if (b >= 0xE0) {
      c = static_cast<char32_t>(b & 0x0F) << 12 | cont(1) << 6 | cont(2);
      n = 3;
    } else if (b >= 0xC0) {
      c = static_cast<char32_t>(b & 0x1F) << 6 | cont(1);
      n = 2;
    }
    i += n;
    if (auto x = platform::unicode_to_cp437(c)) {
      out += static_cast<char>(*x);
      continue;
    }
    // The arrows and other glyphs of the control codes.
    char ch = '?';
    for (int g = 1; g < 0x20; ++g)
      if (platform::cp437_to_unicode(static_cast<uint8_t>(g)) == c) ch = static_cast<char>(g);
    out += ch;
  }
  return out;
}

struct ItemSpec {
  const char* text;  // UTF-8; the hot key is the character after '~'
  uint16_t key;
  uint8_t submenu = 0;
  bool disabled = false;
};

// A vertical framed pull-down with a shadow, its top-left corner at (row, col).
MenuDef pulldown(uint8_t parent, uint8_t row, uint8_t col, std::vector<ItemSpec> items,
                 const MenuAttributes& colour, const MenuAttributes& mono) {
  MenuDef m;
  m.orientation = 0;
  m.frame_style = 0;
  m.shadow = 1;
  m.colour = colour;
  m.mono = mono;
  m.parent = parent;
  size_t widest = 0;
  uint8_t pos = 1;
  for (const auto& it : items) {
    std::string text = cp(it.text);
    const size_t mark = text.find('~');
    uint8_t hot = 1;
    if (mark != std::string::npos) {
      text.erase(mark, 1);
      hot = static_cast<uint8_t>(mark + 1);
    }
    widest = std::max(widest, text.size());
    m.items.push_back(
        {text, it.key, pos++, hot, static_cast<uint8_t>(it.disabled ? 2 : 1), it.submenu});
  }
  m.left = col;
  m.top = row;
  // The bar covers columns left + 1 .. right - 1: a blank, the text, a blank.
  m.right = static_cast<uint8_t>(col + widest + 3);
  m.bottom = static_cast<uint8_t>(row + items.size() + 1);
  return m;
}

class Cellar {
 public:
  Cellar(library::Session& s, DemoSurroundings& around, const DemoOptions& o)
      : s_(s), around_(around), opt_(o), mono_(o.mono) {}

  void run() {
    const std::string screen = host::host_save_screen(s_.machine, 0, 0, 24, 79);
    build_menus();
    call("MNUINIT");
    mouse_ = call("RESETMOUSE").log;
    call("MNUHIDCURS");
    call("MNUADDKEY", {num(kF10)});
    call("MNUADDKEY", {num(kEsc)});
    clock_on_ = call("CLOCK", {num(kClockRow), num(kClockCol), Value::logical(true),
                               txt(mono_ ? "N/W" : "N/W")})
                    .log;
    bool quit = false;
    while (!quit) {
      call("MNUSETMONO", {num(mono_ ? 1 : 0)});
      draw_desktop();
      if (mouse_) {
        call("SHOWMOUSE");
        call("MNUCHKMOUS");  // the engine hides the pointer around its output
      }
      quit = menus();
      if (mouse_) call("HIDEMOUSE");
    }
    call("CLOCK");  // off; the vector goes back to what it was
    call("MNUCLRKEY", {num(0)});
    call("MNUCLOSE");
    // The whole screen back as it was found, at once (no pause).
    call("IMBOX", {num(0), num(0), num(24), num(79), Value::character(screen), num(0)});
    call("MNURSTCURS");
  }

 private:
  Value call(std::string_view name, std::vector<Value> args = {}) {
    auto r = s_.call(name, std::move(args));
    if (!r) throw std::logic_error("the library has no function " + std::string(name));
    return *r;
  }
  static Value num(double d) { return Value::number(d); }
  static Value txt(std::string_view utf8) { return Value::character(cp(utf8)); }

  // --- The menu tree -------------------------------------------------------
  void build_menus() {
    // Attribute slots: frame, title, normal, selected, hot key, reserved,
    // disabled, shadow.
    const MenuAttributes bar_colour = {0x70, 0x70, 0x70, 0x1F, 0x74, 0x00, 0x78, 0x08};
    const MenuAttributes bar_mono = {0x70, 0x70, 0x70, 0x0F, 0x70, 0x00, 0x70, 0x00};
    const MenuAttributes pd_colour = {0x1F, 0x1E, 0x17, 0x70, 0x1E, 0x00, 0x18, 0x08};
    const MenuAttributes pd_mono = {0x0F, 0x0F, 0x07, 0x70, 0x0F, 0x00, 0x01, 0x00};

    MenuDef root;
    root.left = 0;
    root.top = 0;
    root.right = 79;
    root.bottom = 0;
    root.orientation = 1;
    root.frame_style = 10;  // no frame: the bar is the top row
    root.colour = bar_colour;
    root.mono = bar_mono;
    struct Top {
      const char* text;
      uint8_t col, hot;
      uint16_t key;
      uint8_t sub;
    };
    const Top tops[] = {{" Weine ", 2, 2, kItemWeine, kWeine},
                        {" Lager ", 10, 2, kItemLager, kLager},
                        {" Berichte ", 18, 2, kItemBerichte, kBerichte},
                        {" Extras ", 29, 3, kItemExtras, kExtras},
                        {" Ende ", 38, 2, kItemEnde, 0}};
    for (const auto& t : tops)
      root.items.push_back({cp(t.text), t.key, static_cast<uint8_t>(t.col + 1), t.hot, 1, t.sub});

    std::vector<MenuDef> defs(6);
    defs[kRoot - 1] = root;
    defs[kWeine - 1] = pulldown(kRoot, 1, 2,
                                {{"~Neuer Wein ...", kNeuerWein},
                                 {"Wein ~suchen ...", kWeinSuchen},
                                 {"Wein~liste", kWeinliste},
                                 {"~Rebsorten", kRebsortenItem, kRebsorten},
                                 {"Wein l~öschen", kWeinLoeschen},
                                 {"~Etiketten drucken", kEtiketten, 0, true}},
                                pd_colour, pd_mono);
    defs[kLager - 1] = pulldown(kRoot, 1, 10,
                                {{"Best~ände", kBestaende},
                                 {"~Einlagern", kEinlagern},
                                 {"~Auslagern", kAuslagern},
                                 {"~Inventur", kInventur, 0, true}},
                                pd_colour, pd_mono);
    defs[kBerichte - 1] = pulldown(kRoot, 1, 18,
                                   {{"~Bestandsliste", kBestandsliste},
                                    {"Nach ~Jahrgängen", kJahrgaenge},
                                    {"~Trinkreife", kTrinkreife},
                                    {"~Drucken ...", kDrucken}},
                                   pd_colour, pd_mono);
    defs[kExtras - 1] = pulldown(kRoot, 1, 29,
                                 {{"~Systeminformation", kSysteminfo},
                                  {"~Farbe/Monochrom", kFarbeMono},
                                  {"~Uhr ein/aus", kUhr},
                                  {"~Über Kellerbuch", kUeber}},
                                 pd_colour, pd_mono);
    // Two levels deep: hangs off the Rebsorten item of the Weine menu.
    defs[kRebsorten - 1] = pulldown(kWeine, 5, 21,
                                    {{"~Rotweine", kRotweine},
                                     {"~Weißweine", kWeissweine},
                                     {"R~oséweine", kRoseweine},
                                     {"~Schaumweine", kSchaumweine}},
                                    pd_colour, pd_mono);
    host::ArrayStore elements;
    for (const auto& d : defs) elements.push_back(Value::character(build_menu(d)));
    menus_ = Value::make_array(std::move(elements));
  }

  // --- The desktop under the menus ----------------------------------------
  uint8_t attr(uint8_t colour, uint8_t mono) const { return mono_ ? mono : colour; }

  void draw_desktop() {
    call("ATT",
         {num(1), num(0), num(23), num(79), num(attr(0x17, 0x07)), Value::character("\xB1")});
    // The bar row under the clock, in the bar's colour.
    call("ATT", {num(0), num(0), num(0), num(79), num(attr(0x70, 0x70)), txt(" ")});
    call("XBXX", {num(8), num(19), num(14), num(60), num(attr(0x1E, 0x0F)), num(3),
                  num(attr(0x08, 0x00)), txt("╔═╗║╝═╚║ "), num(0)});
    centre(10, 19, 60, "K E L L E R B U C H", attr(0x1F, 0x0F));
    centre(11, 19, 60, "Weinkeller-Verwaltung", attr(0x1E, 0x07));
    centre(12, 19, 60, "Vorführung der Menüs", attr(0x1B, 0x07));
    status("F10 Ende   Esc zurück   ←→↑↓ wählen   Enter öffnen   Alt+Buchstabe Menü");
  }

  void centre(int row, int left, int right, std::string_view utf8, uint8_t a) {
    const std::string t = cp(utf8);
    const int col = left + (right - left + 1 - static_cast<int>(t.size())) / 2;
    call("PRNT", {num(row), num(col), Value::character(t), num(a)});
  }

  void status(std::string_view utf8) {
    std::string t(1, ' ');
    t += cp(utf8);
    t.resize(80, ' ');
    call("PRNT", {num(24), num(0), Value::character(t), num(attr(0x70, 0x70))});
  }

  // --- Input ---------------------------------------------------------------
  struct Input {
    enum Kind { Key, Click, Stop } kind = Key;
    int key = 0;
  };

  Input next_input() {
    for (;;) {
      if (around_.stop()) return {Input::Stop, 0};
      const int k = host::host_inkey(s_.machine);  // the host's INKEY()
      if (k != 0) return {Input::Key, k};
      if (mouse_ && (static_cast<int>(call("MOUSEKEY").num) & 1) != 0) {
        call("WAITMKEY");  // until it is let go: a click acts on release
        return {Input::Click, 0};
      }
      around_.idle();
    }
  }

  // Alt+letter: the letter of its key, 0 for other codes.
  static char alt_letter(int code) {
    for (char c = 'A'; c <= 'Z'; ++c) {
      auto k = host::alt_key(c);
      if (k && host::host_key_code(*k) == code) return c;
    }
    return 0;
  }

  // --- Opening and closing menus -------------------------------------------
  // Makes the current item's submenu (or, at the start, the root) current,
  // saves the screen under its window and draws it.
  bool open_menu() {
    if (!call("MNUPUSH", {menus_}).log) return false;
    const auto size = static_cast<size_t>(call("MNUWINSIZE").num);
    Value buffer = Value::character(std::string(size, ' '));
    call("MNUSAVEWIN", {buffer});
    call("MNUDRAWWIN");
    call("MNUDRAWMNU");
    saved_.push_back(buffer);
    return true;
  }

  void close_menu() {
    call("MNUPOP", {menus_});
    call("MNURESTWIN", {saved_.back()});
    saved_.pop_back();
  }

  size_t depth() const { return saved_.size(); }

  // The current item chosen: open its submenu, or carry out what it stands for.
  // True when the program is to end.
  bool choose() {
    if (open_menu()) return false;
    return act(static_cast<uint16_t>(call("MNUGETKEY").num));
  }

  void bar(bool forward) {
    call(forward ? "MNUINCBAR" : "MNUDECBAR");
    call("MNUDRAWMNU");
  }

  // The main loop of the pull-down menus. True when the user quits, false
  // when everything must be drawn again (the colour switch).
  bool menus() {
    open_menu();  // the root
    redraw_all_ = false;
    bool quit = false;
    while (!quit && !redraw_all_) {
      const Input in = next_input();
      if (in.kind == Input::Stop) {
        quit = true;
      } else if (in.kind == Input::Click) {
        quit = click();
      } else {
        quit = key(in.key);
      }
    }
    while (depth() > 0) close_menu();
    return quit;
  }

  bool key(int k) {
    if (call("MNUEXITKEY", {num(k)}).log) {
      if (k == kF10) return true;
      if (depth() > 1) {
        close_menu();
        return false;
      }
      return confirm_quit();
    }
    if (const char letter = alt_letter(k)) {
      while (depth() > 1) close_menu();
      if (call("MNUKEYMTCH", {num(letter)}).num == kEnter) return choose();
      return false;
    }
    const bool horizontal = call("MNUISHORIZ").log;
    if (horizontal) {
      if (k == kLeft || k == kRight) {
        bar(k == kRight);
        return false;
      }
      if (k == kEnter || k == kDown) return choose();
    } else {
      if (k == kUp || k == kDown) {
        bar(k == kDown);
        return false;
      }
      if (k == kEnter) return choose();
      if (k == kLeft || k == kRight) {
        // Beside a pull-down of the main menu: on to the neighbour's.
        if (call("MNULASTHOR").log) {
          close_menu();
          bar(k == kRight);
          return choose();
        }
        if (k == kLeft) close_menu();
        return false;
      }
    }
    if (k > 0 && k < 256 && k != kEnter && call("MNUKEYMTCH", {num(k)}).num == kEnter)
      return choose();  // a hot key: the bar is on its item, redrawn
    return false;
  }

  bool click() {
    if (call("MNUMSMATCH").log) {
      call("MNUDRAWMNU");
      return choose();
    }
    // On the main menu above an open pull-down: that item's pull-down.
    if (depth() > 1 && call("MNUMSPMTCH", {menus_}).log) {
      close_menu();
      call("MNUDRAWMNU");
      return choose();
    }
    // Elsewhere: the pull-downs close one by one, up to one the mouse is on.
    while (depth() > 1) {
      close_menu();
      if (call("MNUMSMATCH").log) {
        call("MNUDRAWMNU");
        return choose();
      }
    }
    return false;
  }

  // --- What the items do ---------------------------------------------------
  bool act(uint16_t item) {
    switch (item) {
      case kItemEnde:
        return confirm_quit();
      case kSysteminfo:
        info_box();
        return false;
      case kFarbeMono:
        mono_ = !mono_;
        redraw_all_ = true;
        return false;
      case kUhr:
        if (clock_on_)
          clock_on_ = call("CLOCK").log;
        else
          clock_on_ =
              call("CLOCK", {num(kClockRow), num(kClockCol), Value::logical(true), txt("N/W")}).log;
        message({clock_on_ ? "Die Uhr ist eingeschaltet." : "Die Uhr ist ausgeschaltet."});
        return false;
      case kUeber:
        message({"Kellerbuch – Weinkeller-Verwaltung", "", "Eine Vorführung der Menüs, Fenster und",
                 "Kästen der Bibliothek."});
        return false;
      case kDrucken:
        message({call("PRINTOK", {num(1)}).log ? "Der Drucker ist bereit."
                                               : "Der Drucker ist nicht bereit."});
        return false;
      default:
        message({"Diese Funktion ist in der Vorführung", "nicht enthalten."});
        return false;
    }
  }

  // A box opened from its centre, closed again by restoring what lay under
  // it; the key that closed it (0 for a click).
  int box(const std::vector<std::string>& lines, const std::string& footer) {
    size_t width = footer.size();
    for (const auto& l : lines) width = std::max(width, l.size());
    const int w = static_cast<int>(width) + 6;
    const int h = static_cast<int>(lines.size()) + 4;
    const int top = 12 - h / 2, left = 40 - w / 2;
    const int bottom = top + h - 1, right = left + w - 1;
    if (mouse_) call("HIDEMOUSE");  // the pointer must not be drawn over
    // What lies under the box and its shadow (one row below, one column right).
    const Value under =
        Value::character(host::host_save_screen(s_.machine, top, left, bottom + 1, right + 1));
    call("XBXX", {num(top), num(left), num(bottom), num(right), num(attr(0x4F, 0x70)), num(3),
                  num(attr(0x08, 0x00)), txt("╔═╗║╝═╚║ "), num(opt_.box_speed)});
    for (size_t i = 0; i < lines.size(); ++i)
      call("PRNT", {num(top + 1 + static_cast<int>(i)), num(left + 3), Value::character(lines[i]),
                    num(attr(0x4F, 0x70))});
    const std::string f = footer;
    call("PRNT", {num(bottom - 1), num(left + (w - static_cast<int>(f.size())) / 2),
                  Value::character(f), num(attr(0x4E, 0x70))});
    if (mouse_) call("SHOWMOUSE");
    const Input in = next_input();
    if (mouse_) call("HIDEMOUSE");
    call("IMBOX",
         {num(top), num(left), num(bottom + 1), num(right + 1), under, num(opt_.restore_delay)});
    if (mouse_) call("SHOWMOUSE");
    return in.kind == Input::Key ? in.key : 0;
  }

  void message(const std::vector<std::string>& utf8_lines) {
    std::vector<std::string> lines;
    for (const auto& l : utf8_lines) lines.push_back(cp(l));
    box(lines, cp("[ OK ]"));
  }

  bool confirm_quit() {
    const int k = box({cp("Kellerbuch beenden?")}, cp("[J]a  [N]ein"));
    return k == 'j' || k == 'J' || k == kEnter || k == 0;
  }

  void info_box() {
    auto text = [&](std::string_view name, std::vector<Value> args = {}) {
      return call(name, std::move(args)).str();
    };
    auto number = [&](std::string_view name, std::vector<Value> args = {}) {
      return static_cast<long long>(call(name, std::move(args)).num);
    };
    const long long free_bytes = number("DRIVEFREE");
    const long long printers = number("NUMPRINT");
    std::vector<std::string> lines = {
        cp("DOS-Version:        ") + text("OSVERS"),
        cp("Arbeitsspeicher:    ") + std::to_string(number("SYSMEM")) + " KB",
        cp("Frei auf Laufwerk:  ") +
            (free_bytes < 0 ? cp("nicht bereit") : std::to_string(free_bytes) + " Bytes"),
        cp("Verzeichnis:        ") + text("DIRNAME"),
        cp("Programm:           ") + text("EXEFILE"),
        cp("Drucker:            ") + std::to_string(printers) +
            (printers > 0 ? (call("PRINTOK", {num(1)}).log ? cp(", bereit") : cp(", nicht bereit"))
                          : std::string()),
    };
    box(lines, cp("[ OK ]"));
  }

  library::Session& s_;
  DemoSurroundings& around_;
  DemoOptions opt_;
  bool mono_;
  bool mouse_ = false;
  bool clock_on_ = false;
  bool redraw_all_ = false;
  Value menus_;
  std::vector<Value> saved_;  // the screen under each open menu's window
};

}  // namespace

void run_cellar(library::Session& s, DemoSurroundings& around, const DemoOptions& o) {
  Cellar c(s, around, o);
  c.run();
}

}  // namespace kelter::demo
