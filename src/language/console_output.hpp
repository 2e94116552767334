// The output stream of ? and ?? (the screen at the cursor and, with SET
// PRINTER ON, the printer) and the printer itself: LPT1 through the BIOS
// printer service, or the file SET PRINTER TO names, through DOS.
#pragma once

#include <string_view>

namespace kelter::language {

class Vm;

// What ? (newline set: a new line first) and ?? write: on the screen unless
// SET CONSOLE is OFF, and on the printer too while SET PRINTER is ON.
void console_print(Vm& vm, std::string_view text, bool newline);
// Bytes on the screen at the cursor in the standard colour, as the console
// writes them: CR, LF, BS and BEL move or ring, the rest are characters; the
// line wraps at the right edge and the screen scrolls at the bottom row.
void screen_stream(Vm& vm, std::string_view bytes);

// Bytes to the printer; PCOL() counts every one of them.
void printer_write(Vm& vm, std::string_view bytes);
// CR LF: PROW() one on, PCOL() 0.
void printer_newline(Vm& vm);
// A form feed: PROW() and PCOL() 0.
void printer_eject(Vm& vm);
// Moves the head to row, col as @ ... SAY does with SET DEVICE TO PRINTER:
// a form feed first for a row above PROW(), CR LF down to the row, a CR
// back for a column left of PCOL(), blanks right to the column.
void printer_move(Vm& vm, int row, int col);
// SET PRINTER TO name: the printer is that file, created through DOS; an
// empty name (or PRN, LPT1) closes it and goes back to LPT1.
void printer_to(Vm& vm, std::string_view name);

}  // namespace kelter::language
