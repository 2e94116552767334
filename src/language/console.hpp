// The console of a running program: the state that the screen, key, printer,
// data-entry and menu commands share (one per VM, reset with it), and the
// primitives they all go through. The screen is page 0 of text memory,
// reached through the BIOS video service (int 10h); keys come from the BIOS
// keyboard buffer (int 16h); the printer is LPT1 through the BIOS printer
// service (int 17h) or a file through DOS (int 21h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/value.hpp"

namespace kelter::language {

class Vm;

// One @ ... GET waiting for its READ, in the order the GETs were given.
struct GetEntry {
  int row = 0;
  int col = 0;
  // Reads and writes the variable: called with (NIL, .F.) it gives the
  // value, with (value, .T.) it assigns it.
  host::Value block;
  std::string name;     // the variable as written, upper case (READVAR())
  host::Value picture;  // a text, or NIL
  host::Value valid;    // a code block, or NIL
  host::Value when;     // a code block, or NIL
  bool has_range = false;
  host::Value range_lo;  // RANGE lo, hi (either may be NIL: no bound on that side)
  host::Value range_hi;
  host::Value colour;  // a colour text "standard, enhanced" for this GET, or NIL
};

// One @ ... PROMPT waiting for its MENU TO.
struct PromptEntry {
  int row = 0;
  int col = 0;
  std::string text;
  std::string message;
  bool has_message = false;
};

// The SET state of the console, with the dialect's defaults.
struct ConsoleSettings {
  bool console = true;                 // SET CONSOLE: ? and ?? write on the screen
  bool printer = false;                // SET PRINTER ON: ? and ?? write to the printer too
  bool device_printer = false;         // SET DEVICE TO PRINTER: @ ... SAY goes to the printer
  bool intensity = true;               // SET INTENSITY: GETs and PROMPTs in the enhanced colour
  bool delimiters = false;             // SET DELIMITERS: GETs shown between two characters
  std::string delimiter_chars = "::";  // SET DELIMITERS TO "[]" (DEFAULT: "::")
  bool scoreboard = true;              // SET SCOREBOARD: "Ins" and range messages on row 0
  int message_row = 0;                 // SET MESSAGE TO n: PROMPT messages on row n; 0 none
  bool message_center = false;         // SET MESSAGE TO n CENTER
  bool wrap = false;                   // SET WRAP: MENU TO wraps at its ends
  bool escape = true;                  // SET ESCAPE: Esc ends a READ
  bool bell = false;                   // SET BELL: a bell at a GET's end and a wrong character
  bool confirm = false;                // SET CONFIRM: a full GET waits for Enter
  bool cursor = true;                  // SET CURSOR
  int typeahead = 0;                   // SET TYPEAHEAD TO n, kept as given
  // SETCOLOR's border and background pairs, which the host has no pairs
  // for: kept as attributes so that SETCOLOR() gives them back.
  uint8_t border = 0x00;
  uint8_t background = 0x00;
};

struct Console {
  ConsoleSettings set;
  int last_key = 0;  // LASTKEY()
  // The printer's head, as PROW() and PCOL() report it.
  int prow = 0;
  int pcol = 0;
  // SET PRINTER TO file: the DOS handle of the open file, 0 for LPT1.
  uint16_t printer_handle = 0;
  std::string printer_file;
  // SAVE SCREEN without TO keeps the image here for RESTORE SCREEN.
  std::string saved_screen;
  bool has_saved_screen = false;
  // Data entry: the GETs of the next READ, and the state of the one running.
  std::vector<GetEntry> gets;
  std::string readvar;     // READVAR(): the variable of the GET being edited
  bool updated = false;    // UPDATED(): the last READ changed a value
  int read_exit = 0;       // the key that ended the last READ (for READKEY())
  bool kill_read = false;  // CLEAR GETS ran inside the READ: it ends
  int read_depth = 0;      // READs running, one inside another (a VALID, a key procedure)
  // Menus: the PROMPTs of the next MENU TO.
  std::vector<PromptEntry> prompts;
  void reset() { *this = Console{}; }
};

// --- Colours -------------------------------------------------------------------
// The host's colour pairs that the console draws with.
enum class Colour { Standard, Enhanced, Unselected, Border, Background };
uint8_t colour_attr(Vm& vm, Colour c);
// One colour pair of the dialect ("W+/B", "N/W*", "GR+/RB", "W/N" ...; a
// letter U for underline and I for inverse as the dialect has them) as an
// attribute byte; nullopt for a text that holds none (empty or blanks), so
// that a caller keeps that pair as it is.
std::optional<uint8_t> parse_colour_pair(std::string_view text);
// The i-th (0-based) comma-separated pair of a colour text, parsed.
std::optional<uint8_t> colour_list_item(std::string_view text, size_t i);
// An attribute as the dialect writes a colour pair ("W+/B", "N/W", "GR*/N").
std::string colour_pair_text(uint8_t attr);

// --- The screen ----------------------------------------------------------------
// The last row and column of the screen (the host's, 24 and 79).
int max_row(Vm& vm);
int max_col(Vm& vm);
// The cursor of display page 0, and moving it (clipped to the screen).
int cursor_row(Vm& vm);
int cursor_col(Vm& vm);
void set_cursor_pos(Vm& vm, int row, int col);
// Writes bytes at row, col in attr, clipped to the screen (nothing outside
// it is written: a negative or too large row writes nothing), and leaves the
// cursor after the last byte written.
void put_text(Vm& vm, int row, int col, std::string_view bytes, uint8_t attr);
// Fills a rectangle with blanks in attr (clipped to the screen).
void clear_area(Vm& vm, int top, int left, int bottom, int right, uint8_t attr);
// The hardware cursor shown or hidden (the host's cursor service).
void show_cursor(Vm& vm, bool on);

// --- Keys --------------------------------------------------------------------------
// Waits for a key in one of the dialect's wait states (READ, MENU TO,
// ACHOICE, MEMOEDIT, WAIT): a key that SET KEY assigned a procedure to calls
// that procedure with the program's PROCNAME, PROCLINE and readvar as its
// three arguments, and the wait goes on; any other key is returned as its
// host key code and becomes LASTKEY(). Without an input source and with no
// key left, the program ends (platform::NoKeyComing) as INKEY(0) does.
int wait_key(Vm& vm, std::string_view readvar = {});

}  // namespace kelter::language
