// The screen, colours and the printer: CLS, @ ... SAY, CLEAR, TO and BOX,
// SAVE and RESTORE SCREEN, RESTSCREEN, SETCOLOR, the cursor (ROW, COL,
// SETPOS, SETCURSOR), SCROLL, the device (DEVPOS, DEVOUT, PROW, PCOL,
// SETPRC, EJECT) and the console's SET commands. Cells go through the BIOS
// video service; colours are the host's pairs, which FLIP swaps too.
#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "host/host.hpp"
#include "host/screen_image.hpp"
#include "language/builtins_args.hpp"
#include "language/console.hpp"
#include "language/console_output.hpp"
#include "language/values.hpp"

namespace kelter::language {

namespace {

using namespace bi;

// Screen positions far outside the screen draw nothing; they are cut to
// this range before anything loops over them.
constexpr double kFarPosition = 32767;
// The printer's head moves at most this far: the blanks and line ends to
// get there are really sent.
constexpr int kMaxPrinterPosition = 32767;

constexpr uint8_t kDefaultStandard = 0x07, kDefaultEnhanced = 0x70, kDefaultUnselected = 0x70;

// A row or column argument: a number, NIL for the default.
int position(const Value& v, const char* name, int otherwise) {
  if (v.kind == K::Undef) return otherwise;
  return static_cast<int>(std::clamp(whole(v, name), -kFarPosition, kFarPosition));
}

// The colour of a COLOR clause: its first pair, or the standard colour for
// none (NIL, or a text holding no pair).
uint8_t clause_colour(Vm& vm, const Value& k, const char* name) {
  if (k.kind == K::Undef) return colour_attr(vm, Colour::Standard);
  if (!k.is_text()) argument_error(name);
  return colour_list_item(k.str(), 0).value_or(colour_attr(vm, Colour::Standard));
}

// --- Colours -----------------------------------------------------------------------

// A border or background colour is one colour: written as one name ("N",
// "B+") when it has no background half, else as a pair.
std::string single_colour_text(uint8_t attr) {
  const std::string pair = colour_pair_text(attr);
  return (attr & 0xF0) == 0 ? pair.substr(0, pair.find('/')) : pair;
}

// SETCOLOR()'s text: standard, enhanced, border, background, unselected.
std::string colour_setting(Vm& vm) {
  return colour_pair_text(colour_attr(vm, Colour::Standard)) + "," +
         colour_pair_text(colour_attr(vm, Colour::Enhanced)) + "," +
         single_colour_text(colour_attr(vm, Colour::Border)) + "," +
         single_colour_text(colour_attr(vm, Colour::Background)) + "," +
         colour_pair_text(colour_attr(vm, Colour::Unselected));
}

void default_colours(Vm& vm) {
  vm.session().host.set_colours(kDefaultStandard, kDefaultEnhanced, kDefaultUnselected);
  vm.console().set.border = 0;
  vm.console().set.background = 0;
}

// Each pair the text holds replaces its own; an empty place (",,") or a
// missing one keeps what was set.
void apply_colours(Vm& vm, std::string_view text) {
  const uint8_t standard = colour_list_item(text, 0).value_or(colour_attr(vm, Colour::Standard));
  const uint8_t enhanced = colour_list_item(text, 1).value_or(colour_attr(vm, Colour::Enhanced));
  const uint8_t unselected =
      colour_list_item(text, 4).value_or(colour_attr(vm, Colour::Unselected));
  ConsoleSettings& set = vm.console().set;
  set.border = colour_list_item(text, 2).value_or(set.border);
  set.background = colour_list_item(text, 3).value_or(set.background);
  vm.session().host.set_colours(standard, enhanced, unselected);
}

// SETCOLOR([text]): the setting before, as text; a text changes the pairs
// it holds (an empty one none: unlike SET COLOR TO, SETCOLOR never goes
// back to the defaults).
Value f_setcolor(Vm& vm, Args a) {
  std::string old = colour_setting(vm);
  const Value& v = arg(a, 0);
  if (v.is_text())
    apply_colours(vm, v.str());
  else if (v.kind != K::Undef)
    argument_error("SETCOLOR");
  return Value::character(old);
}

// --- The screen ----------------------------------------------------------------------

Value f_cls(Vm& vm, Args) {
  clear_area(vm, 0, 0, max_row(vm), max_col(vm), colour_attr(vm, Colour::Standard));
  set_cursor_pos(vm, 0, 0);
  return {};
}

// The text @ ... SAY shows: the value as ? shows it, or formatted by the
// picture as TRANSFORM does. An empty picture is none.
std::string say_text(Vm& vm, const Value& e, const Value& picture) {
  if (picture.kind == K::Undef || (picture.is_text() && picture.text->length() == 0))
    return display(e, vm.settings());
  if (!picture.is_text()) argument_error("SAY");
  // What TRANSFORM takes: a text, number, date or logical.
  if (!e.is_text() && e.kind != K::Numeric && e.kind != K::Date && e.kind != K::Logical)
    argument_error("SAY");
  std::array<Var, 2> args{Var(e), Var(picture)};
  return find_builtin("TRANSFORM")->fn(vm, args).str();
}

int printer_position(const Value& v, const char* name, int otherwise) {
  if (v.kind == K::Undef) return otherwise;
  const double t = whole(v, name);
  if (t < 0 || t > kMaxPrinterPosition)
    Vm::fault(std::string(name) + ": printer position out of range", name);
  return static_cast<int>(t);
}

// On the printer (SET DEVICE TO PRINTER) the head moves to the row and
// column first; on the screen the text is written there, cut at the edges,
// and the cursor is left after it.
void device_out(Vm& vm, const Value& r, const Value& c, const std::string& text, uint8_t attr,
                const char* name) {
  Console& con = vm.console();
  if (con.set.device_printer) {
    printer_move(vm, printer_position(r, name, con.prow), printer_position(c, name, con.pcol));
    printer_write(vm, text);
    return;
  }
  put_text(vm, position(r, name, cursor_row(vm)), position(c, name, cursor_col(vm)), text, attr);
}

Value f_say(Vm& vm, Args a) {
  const std::string text = say_text(vm, arg(a, 2), arg(a, 3));
  device_out(vm, arg(a, 0), arg(a, 1), text, clause_colour(vm, arg(a, 4), "SAY"), "SAY");
  return {};
}

// DEVPOS(row, col): the cursor, or the printer's head with SET DEVICE TO
// PRINTER.
Value f_devpos(Vm& vm, Args a) {
  if (vm.console().set.device_printer) {
    printer_move(vm, printer_position(arg(a, 0), "DEVPOS", vm.console().prow),
                 printer_position(arg(a, 1), "DEVPOS", vm.console().pcol));
    return {};
  }
  set_cursor_pos(vm, position(arg(a, 0), "DEVPOS", cursor_row(vm)),
                 position(arg(a, 1), "DEVPOS", cursor_col(vm)));
  return {};
}

// DEVOUT(value [, colour]): the value where the cursor (or the head) is.
Value f_devout(Vm& vm, Args a) {
  const std::string text = display(arg(a, 0), vm.settings());
  device_out(vm, Value{}, Value{}, text, clause_colour(vm, arg(a, 1), "DEVOUT"), "DEVOUT");
  return {};
}

// __CLEARAT(top, left, bottom, right): blanks in the standard colour, the
// cursor at the top left corner.
Value f_clearat(Vm& vm, Args a) {
  const int top = position(arg(a, 0), "CLEAR", 0);
  const int left = position(arg(a, 1), "CLEAR", 0);
  const int bottom = position(arg(a, 2), "CLEAR", max_row(vm));
  const int right = position(arg(a, 3), "CLEAR", max_col(vm));
  clear_area(vm, top, left, bottom, right, colour_attr(vm, Colour::Standard));
  set_cursor_pos(vm, top, left);
  return {};
}

// The frames of code page 437, in the dialect's order: top left, top, top
// right, right, bottom right, bottom, bottom left, left.
constexpr char kSingleFrame[] = "\xDA\xC4\xBF\xB3\xD9\xC4\xC0\xB3";
constexpr char kDoubleFrame[] = "\xC9\xCD\xBB\xBA\xBC\xCD\xC8\xBA";

// __BOXAT(top, left, bottom, right, frame, colour): frame 1 or 2 draws the
// single or double line, a text its own characters (a ninth fills the
// inside; a text shorter than eight repeats its last character, an empty
// one draws blanks). Corners given the wrong way round are swapped. A frame
// one row high is a line of the top character, one column wide a line of
// the left one. The cursor ends inside the top left corner.
Value f_boxat(Vm& vm, Args a) {
  // Cut far outside the screen, but one cell beyond it kept so that an edge
  // off the screen stays off it.
  const auto cut = [&](int v, int last) { return std::clamp(v, -1, last + 1); };
  int top = cut(position(arg(a, 0), "BOX", 0), max_row(vm));
  int left = cut(position(arg(a, 1), "BOX", 0), max_col(vm));
  int bottom = cut(position(arg(a, 2), "BOX", max_row(vm)), max_row(vm));
  int right = cut(position(arg(a, 3), "BOX", max_col(vm)), max_col(vm));
  if (top > bottom) std::swap(top, bottom);
  if (left > right) std::swap(left, right);
  std::string frame;
  bool fill = false;
  const Value& s = arg(a, 4);
  if (s.is_text()) {
    frame = s.str();
    fill = frame.size() >= 9;
    // An empty text draws blanks. (resize rather than assigning " ": GCC
    // 12's -O3 takes that assignment for an overlapping copy, -Wrestrict.)
    frame.resize(9, frame.empty() ? ' ' : frame.back());
  } else if (s.kind == K::Numeric || s.kind == K::Undef) {
    const bool dbl = s.kind == K::Numeric && whole(s, "BOX") == 2;
    frame.append(dbl ? std::string_view(kDoubleFrame) : std::string_view(kSingleFrame));
    frame.push_back(' ');
  } else {
    argument_error("BOX");
  }
  const uint8_t attr = clause_colour(vm, arg(a, 5), "BOX");
  const auto width = static_cast<size_t>(right - left + 1);
  if (top == bottom) {
    put_text(vm, top, left, std::string(width, left == right ? frame[0] : frame[1]), attr);
  } else if (left == right) {
    for (int r = top; r <= bottom; ++r) put_text(vm, r, left, std::string(1, frame[7]), attr);
  } else {
    const std::string inner(width - 2, frame[1]);
    put_text(vm, top, left, frame[0] + inner + frame[2], attr);
    for (int r = top + 1; r < bottom; ++r) {
      put_text(vm, r, left, std::string(1, frame[7]), attr);
      if (fill) put_text(vm, r, left + 1, std::string(width - 2, frame[8]), attr);
      put_text(vm, r, right, std::string(1, frame[3]), attr);
    }
    put_text(vm, bottom, left, frame[6] + std::string(width - 2, frame[5]) + frame[4], attr);
  }
  set_cursor_pos(vm, top + 1, left + 1);
  return {};
}

// Puts a screen image (two bytes a cell, rows packed, as SAVESCREEN makes
// it) back into the rectangle, cut to the screen the way SAVESCREEN cuts
// it; an image shorter than the rectangle fills what it holds. The cursor
// stays where it was.
void restore_image(Vm& vm, int top, int left, int bottom, int right, std::string_view image) {
  top = std::max(top, 0);
  left = std::max(left, 0);
  bottom = std::min(bottom, max_row(vm));
  right = std::min(right, max_col(vm));
  const int row = cursor_row(vm), col = cursor_col(vm);
  size_t at = 0;
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right && at + 1 < image.size(); ++c, at += 2)
      put_text(vm, r, c, image.substr(at, 1), static_cast<uint8_t>(image[at + 1]));
  set_cursor_pos(vm, row, col);
}

Value f_restscreen(Vm& vm, Args a) {
  const Value& image = arg(a, 4);
  if (!image.is_text()) argument_error("RESTSCREEN");
  restore_image(vm, position(arg(a, 0), "RESTSCREEN", 0), position(arg(a, 1), "RESTSCREEN", 0),
                position(arg(a, 2), "RESTSCREEN", max_row(vm)),
                position(arg(a, 3), "RESTSCREEN", max_col(vm)), image.str());
  return {};
}

Value f_savescr(Vm& vm, Args) {
  Console& con = vm.console();
  con.saved_screen = host::host_save_screen(vm.session().machine, 0, 0, max_row(vm), max_col(vm));
  con.has_saved_screen = true;
  return {};
}

// RESTORE SCREEN without a SAVE SCREEN before it changes nothing.
Value f_restscr(Vm& vm, Args) {
  const Console& con = vm.console();
  if (con.has_saved_screen) {
    const std::string image = con.saved_screen;
    restore_image(vm, 0, 0, max_row(vm), max_col(vm), image);
  }
  return {};
}

// SCROLL([top, left, bottom, right, n]): the rectangle n rows up (down for
// a negative n); 0, or more rows than it has, clears it. The new rows are
// in the standard colour.
Value f_scroll(Vm& vm, Args a) {
  const int top = std::max(position(arg(a, 0), "SCROLL", 0), 0);
  const int left = std::max(position(arg(a, 1), "SCROLL", 0), 0);
  const int bottom = std::min(position(arg(a, 2), "SCROLL", max_row(vm)), max_row(vm));
  const int right = std::min(position(arg(a, 3), "SCROLL", max_col(vm)), max_col(vm));
  const int n = position(arg(a, 4), "SCROLL", 0);
  if (top > bottom || left > right) return {};
  const int rows = std::abs(n) > bottom - top ? 0 : std::abs(n);
  platform::Regs r;
  r.ax = static_cast<uint16_t>((n < 0 ? 0x0700 : 0x0600) | rows);
  r.bx = static_cast<uint16_t>(colour_attr(vm, Colour::Standard) << 8);
  r.cx = static_cast<uint16_t>(top << 8 | left);
  r.dx = static_cast<uint16_t>(bottom << 8 | right);
  vm.session().machine.interrupt(platform::kIntVideo, r);
  return {};
}

// --- The cursor ----------------------------------------------------------------------

Value f_row(Vm& vm, Args) {
  return Value::number(cursor_row(vm));
}
Value f_col(Vm& vm, Args) {
  return Value::number(cursor_col(vm));
}
Value f_maxrow(Vm& vm, Args) {
  return Value::number(max_row(vm));
}
Value f_maxcol(Vm& vm, Args) {
  return Value::number(max_col(vm));
}

// SETPOS(row, col): the cursor moved, kept on the screen.
Value f_setpos(Vm& vm, Args a) {
  set_cursor_pos(vm, position(arg(a, 0), "SETPOS", cursor_row(vm)),
                 position(arg(a, 1), "SETPOS", cursor_col(vm)));
  return {};
}

// The cursor on or off, in the host's setting (the one the library's menus
// save and put back) and on the screen.
void cursor_on(Vm& vm, bool on) {
  vm.console().set.cursor = on;
  vm.session().host.cursor_setting() = on ? 1 : 0;
  show_cursor(vm, on);
}

// SETCURSOR([n]): 1 when the cursor was on, 0 when off; n 0 hides it, any
// other shape shows it (the emulated screen has the one shape).
Value f_setcursor(Vm& vm, Args a) {
  // The host's setting is the one to read: the library's menus change it too.
  const bool was = vm.session().host.cursor_setting() != 0;
  const Value& v = arg(a, 0);
  if (v.kind != K::Undef) cursor_on(vm, whole(v, "SETCURSOR") != 0);
  return Value::number(was ? 1 : 0);
}

// --- The printer ---------------------------------------------------------------------

Value f_prow(Vm& vm, Args) {
  return Value::number(vm.console().prow);
}
Value f_pcol(Vm& vm, Args) {
  return Value::number(vm.console().pcol);
}

// SETPRC(row, col): PROW() and PCOL() set, nothing sent.
Value f_setprc(Vm& vm, Args a) {
  const int row = printer_position(arg(a, 0), "SETPRC", vm.console().prow);
  const int col = printer_position(arg(a, 1), "SETPRC", vm.console().pcol);
  vm.console().prow = row;
  vm.console().pcol = col;
  return {};
}

// EJECT: a form feed to the printer, whatever SET PRINTER says.
Value f_eject(Vm& vm, Args) {
  printer_eject(vm);
  return {};
}

// --- SET ----------------------------------------------------------------------------

[[noreturn]] void set_error(const std::string& name) {
  Vm::fault("argument error: SET " + name, "SET " + name);
}

bool set_flag(const Value& v, const std::string& name) {
  if (v.kind != K::Logical) set_error(name);
  return v.log;
}

std::string upper_trimmed(const Value& v) {
  std::string s = v.str();
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

void set_printer(Vm& vm, const Value& v) {
  if (v.kind == K::Logical)
    vm.console().set.printer = v.log;
  else if (v.kind == K::Undef)
    printer_to(vm, "");
  else if (v.is_text())
    printer_to(vm, v.str());
  else
    set_error("PRINTER");
}

// SET DEVICE TO PRINTER or SCREEN (either cut to four letters).
void set_device(Vm& vm, const Value& v) {
  if (!v.is_text()) set_error("DEVICE");
  const std::string d = upper_trimmed(v);
  if (d.size() >= 4 && std::string_view("PRINTER").starts_with(d))
    vm.console().set.device_printer = true;
  else if (d.size() >= 4 && std::string_view("SCREEN").starts_with(d))
    vm.console().set.device_printer = false;
  else
    set_error("DEVICE");
}

// SET DELIMITERS ON/OFF, TO "cc" (one character stands for both sides), TO
// DEFAULT or TO with nothing (the colons).
void set_delimiters(Vm& vm, const Value& v) {
  ConsoleSettings& set = vm.console().set;
  if (v.kind == K::Logical) {
    set.delimiters = v.log;
  } else if (v.kind == K::Undef || (v.is_text() && upper_trimmed(v) == "DEFAULT")) {
    set.delimiter_chars = "::";
  } else if (v.is_text() && v.text->length() == 2) {
    set.delimiter_chars = v.str();
  } else if (v.is_text() && v.text->length() == 1) {
    set.delimiter_chars = v.str() + v.str();
  } else {
    set_error("DELIMITERS");
  }
}

// SET MESSAGE TO row [CENTER]: row 0 (or none) shows no messages.
void set_message(Vm& vm, const Value& row, const Value& center) {
  ConsoleSettings& set = vm.console().set;
  if (row.kind == K::Undef) {
    set.message_row = 0;
    set.message_center = false;
    return;
  }
  if (row.kind != K::Numeric) set_error("MESSAGE");
  const double r = whole(row, "SET MESSAGE");
  if (r < 0 || r > max_row(vm)) set_error("MESSAGE");
  if (center.kind != K::Undef && center.kind != K::Logical) set_error("MESSAGE");
  set.message_row = static_cast<int>(r);
  set.message_center = center.kind == K::Logical && center.log;
}

// SET KEY n TO name assigns the procedure in the host's key table; TO
// nothing takes the assignment out.
void set_key(Vm& vm, const Value& key, const Value& proc) {
  if (key.kind != K::Numeric) set_error("KEY");
  const double code = whole(key, "SET KEY");
  if (code < -32768 || code > 32767 || code == 0) set_error("KEY");
  const auto k = static_cast<int16_t>(code);
  if (proc.kind == K::Undef) {
    vm.session().host.clear_key(k);
    return;
  }
  if (!proc.is_text()) set_error("KEY");
  const std::string name = upper_trimmed(proc);
  if (name.empty()) {
    vm.session().host.clear_key(k);
    return;
  }
  if (!vm.session().host.set_key(k, name)) Vm::fault("SET KEY: the key table is full", "SET KEY");
}

// __SET(name, value [, extra]): the console settings the SET commands
// change, by their full names.
Value f_set(Vm& vm, Args a) {
  const std::string name = text_arg(a, 0, "SET").str();
  const Value& v = arg(a, 1);
  ConsoleSettings& set = vm.console().set;
  struct Flag {
    const char* name;
    bool ConsoleSettings::*field;
  };
  static constexpr Flag kFlags[] = {
      {"BELL", &ConsoleSettings::bell},           {"CONFIRM", &ConsoleSettings::confirm},
      {"CONSOLE", &ConsoleSettings::console},     {"ESCAPE", &ConsoleSettings::escape},
      {"INTENSITY", &ConsoleSettings::intensity}, {"SCOREBOARD", &ConsoleSettings::scoreboard},
      {"WRAP", &ConsoleSettings::wrap},
  };
  for (const Flag& f : kFlags)
    if (name == f.name) {
      set.*f.field = set_flag(v, name);
      return {};
    }
  if (name == "COLOR") {
    // SET COLOR TO with nothing after it, or a text with no pair in it
    // (SET COLOR TO (cEmpty)), goes back to the defaults.
    if (v.kind == K::Undef || (v.is_text() && v.str().find_first_not_of(" ,") == std::string::npos))
      default_colours(vm);
    else if (v.is_text())
      apply_colours(vm, v.str());
    else
      set_error(name);
  } else if (name == "CURSOR") {
    cursor_on(vm, set_flag(v, name));
  } else if (name == "PRINTER") {
    set_printer(vm, v);
  } else if (name == "DEVICE") {
    set_device(vm, v);
  } else if (name == "DELIMITERS") {
    set_delimiters(vm, v);
  } else if (name == "MESSAGE") {
    set_message(vm, v, arg(a, 2));
  } else if (name == "TYPEAHEAD") {
    // Kept for the program to read back; the BIOS buffer keeps its 15 keys.
    if (v.kind != K::Numeric) set_error(name);
    const double n = whole(v, "SET TYPEAHEAD");
    if (n < 0 || n > 32767) set_error(name);
    set.typeahead = static_cast<int>(n);
  } else if (name == "KEY") {
    set_key(vm, v, arg(a, 2));
  } else {
    Vm::fault("unknown setting " + name, "SET");
  }
  return {};
}

// Sorted by name, byte by byte.
const Builtin kTable[] = {
    {"COL", f_col},           {"DEVOUT", f_devout},
    {"DEVPOS", f_devpos},     {"MAXCOL", f_maxcol},
    {"MAXROW", f_maxrow},     {"PCOL", f_pcol},
    {"PROW", f_prow},         {"RESTSCREEN", f_restscreen},
    {"ROW", f_row},           {"SCROLL", f_scroll},
    {"SETCOLOR", f_setcolor}, {"SETCURSOR", f_setcursor},
    {"SETPOS", f_setpos},     {"SETPRC", f_setprc},
    {"__BOXAT", f_boxat},     {"__CLEARAT", f_clearat},
    {"__CLS", f_cls},         {"__EJECT", f_eject},
    {"__RESTSCR", f_restscr}, {"__SAVESCR", f_savescr},
    {"__SAY", f_say},         {"__SET", f_set},
};

}  // namespace

BuiltinTable screen_builtins() {
  return kTable;
}

}  // namespace kelter::language
