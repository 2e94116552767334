// A session: one emulated PC with the host runtime and the library on it.
// An embedding program calls the library's functions by name, reads and
// writes the screen and memory, sends keys, mouse events and timer ticks,
// configures the machine and runs call scripts.
//
// Exceptions: the members throw std::invalid_argument when they are misused
// (a cell off the screen, a printer port other than 1 to 3, a session that
// was moved from, the value of a failed Result) and std::bad_alloc when
// memory runs out; nothing else. What the library or a script does comes
// back as a Result or a ScriptRun: no exception ever crosses a library
// function.
//
// Threads: a session is used by one thread at a time; different sessions
// may be used in different threads at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "kelter/result.hpp"
#include "kelter/value.hpp"

namespace kelter {

// An argument of a call: a value, or a reference to a value of the caller's
// that the function may change (as @var passes it in the host language).
class Arg {
 public:
  template <typename T>
  requires std::is_constructible_v<Value, T> Arg(T&& v) : value_(std::forward<T>(v)) {}

  const Value& value() const { return value_; }
  Value* target() const { return target_; }

 private:
  friend Arg ref(Value& v);
  Value value_;
  Value* target_ = nullptr;
};

// Passes v by reference: after the call it holds what the function left in it.
Arg ref(Value& v);

// A character cell of the screen: code page 437 character and attribute.
struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};

struct Cursor {
  int row = 0;
  int col = 0;
  friend bool operator==(const Cursor&, const Cursor&) = default;
};

enum class DisplayCard { None, Mda, Hercules, Cga, Ega, EgaMono, Mcga, Vga, VgaMono };
enum class MouseDriver { None, Silent, Working };

// The settings of a drive; those left empty keep what the drive has.
struct DriveSettings {
  std::optional<bool> present;
  std::optional<bool> ready;
  std::optional<int> sectors_per_cluster;
  std::optional<int> bytes_per_sector;
  std::optional<int> total_clusters;
  std::optional<int> free_clusters;
  std::optional<std::string> cwd;    // the current directory, "\" or "\DIR\SUB"
  std::optional<std::string> mount;  // a host folder the drive shows; "" for none
};

// What a call script did: its status (0 when every line ran, 2 after a
// script error, as `kelter run` gives it when the program ended: the return
// code of DOS function 4Ch, 130 after Ctrl-C), what it printed, and its
// errors and warnings.
struct ScriptRun {
  int status = 0;
  std::string output;
  std::string errors;
};

class Session {
 public:
  // A machine as at power-on with DOS, the host and the library on it.
  Session();
  ~Session();
  Session(Session&&) noexcept;
  Session& operator=(Session&&) noexcept;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Machine, host and library back to their state at program start.
  void reset();

  // --- Calls ---------------------------------------------------------------
  // Calls an exported function or a host built-in by name, in any case
  // ("osvers" is OSVERS). Unknown names, arguments the language refuses and
  // faults of the native code come back as the Result's error.
  Result call(std::string_view name, std::initializer_list<Arg> args = {});
  Result call(std::string_view name, const std::vector<Arg>& args);
  // The exported functions' names, in upper case and in order.
  std::vector<std::string> functions() const;
  // Faults the native code or the machine logged outside a call (in a timer
  // tick, a key or a mouse event), each once; taken, they are forgotten.
  std::vector<std::string> take_faults();

  // --- Screen and memory ---------------------------------------------------
  // The text screen of the active display page in the current mode.
  int rows() const;
  int columns() const;
  Cell cell(int row, int col) const;
  void set_cell(int row, int col, Cell c);
  // The text of a row as code page 437 bytes.
  std::string row_text(int row) const;
  Cursor cursor() const;
  void set_cursor(Cursor c);
  int video_mode() const;
  // Sets the mode as BIOS function 00h does; BadSetting when the display
  // card has no such mode.
  Result set_video_mode(int mode);
  // Memory at segment:offset; addresses wrap at 1 MiB as on the PC.
  uint8_t peek(uint16_t seg, uint16_t off) const;
  void poke(uint16_t seg, uint16_t off, uint8_t v);
  std::vector<uint8_t> read(uint16_t seg, uint16_t off, size_t n) const;
  void write(uint16_t seg, uint16_t off, const std::vector<uint8_t>& bytes);

  // --- Events --------------------------------------------------------------
  // A key into the BIOS keyboard buffer, given as the host language's key
  // code (what INKEY returns: 13 Enter, 28 F1, 5 Up ...), by name (ENTER,
  // F1, CTRL-LEFT, ALT-X ...), or as scan code and character. BadSetting
  // for a code or name no key gives; ScriptError when the buffer is full.
  Result key(int host_code);
  Result key(std::string_view name);
  Result key(uint8_t scan, uint8_t ch);
  // Each character of a code page 437 text as a key.
  Result type(std::string_view text);
  // A make code (or, with bit 7, a break code) at the keyboard controller.
  void scan_code(uint8_t code);
  // The mouse moves to pixel x, y (clamped by the driver) with the buttons
  // held (bit 0 left, bit 1 right, bit 2 middle).
  void mouse(int x, int y, unsigned buttons = 0);
  // n timer interrupts.
  void tick(unsigned n = 1);

  // --- Machine configuration -------------------------------------------------
  // Each checks its settings as the call script's directives do; a setting
  // the machine cannot take is a BadSetting error and changes nothing.
  Result set_drive(char letter, const DriveSettings& settings);
  Result set_current_drive(char letter);
  Result set_dos_version(int major, int minor);
  Result set_display_card(DisplayCard card);
  Result set_mouse_driver(MouseDriver driver);
  // The status byte of printer port 1 to 3, as int 17h reports it.
  Result set_printer(int port, uint8_t status);
  // Every byte printer port 1 to 3 has received.
  std::string printed(int port) const;

  // --- Scripts -------------------------------------------------------------
  // Runs a call script on this session; each run has variables of its own,
  // the machine keeps what the script did to it.
  ScriptRun run_script(std::string_view text);
  ScriptRun run_script(std::istream& in);
  // The same with the output and errors written as they come; the status.
  int run_script(std::istream& in, std::ostream& out, std::ostream& err);
  // Procedure files of the application will be run by a member next to
  // these, on the same session.

  struct Impl;

 private:
  friend struct SessionAccess;
  Impl& impl() const;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kelter
