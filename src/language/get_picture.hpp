// The edit field of one GET: the value as a row of characters laid out by
// its picture, which positions take which characters, and the value read
// back from the characters when the GET is left.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "host/value.hpp"
#include "language/settings.hpp"

namespace kelter::language {

class Vm;

struct EditField {
  char type = 'C';                   // C (a text or memo), N, D or L
  std::string functions;             // the picture's functions, upper case, without the @
  std::string buffer;                // the characters shown and edited
  std::string slots;                 // per position: its template symbol, or 0 for a literal
  size_t point = std::string::npos;  // a number's decimal point in the buffer
  size_t scroll = 0;                 // @S<n>: the columns shown while editing, 0 for all
  bool has(char f) const { return functions.find(f) != std::string::npos; }
};

// The field of a value (a text, memo, number, date or logical) under a
// picture ("" for none) under the VM's SET DATE and DECIMALS; nullopt for a value of another kind.
std::optional<EditField> make_edit_field(Vm& vm, const host::Value& v, std::string_view picture);

// The positions the cursor can take: the first, the last, and the next and
// previous from pos (npos when there is none).
size_t first_slot(const EditField& f);
size_t last_slot(const EditField& f);
size_t next_slot(const EditField& f, size_t pos);
size_t prev_slot(const EditField& f, size_t pos);

// The character that typing c at pos stores, or nullopt when the symbol
// there does not take it.
std::optional<char> accept_char(const EditField& f, size_t pos, char c);

// The editing operations on the run of positions from pos to the next
// literal: a character inserted (false when the run's last character is not
// a blank: nothing is pushed out and lost), count deleted, and the positions
// from pos to the field's end blanked.
bool insert_at(EditField& f, size_t pos, char c);
void delete_at(EditField& f, size_t pos, size_t count = 1);
void clear_from(EditField& f, size_t pos);
// Every editable position blank (the first typed character of a number or
// an @K GET starts it afresh).
void clear_field(EditField& f);
// A number's point typed at pos: the digits before the point move to its
// left edge; the position after the point, or npos without one.
size_t number_point(EditField& f);

// The value the characters stand for, of the original's kind (a number with
// its width and decimals, a text of at least its length); false for a date
// that is no date.
bool field_value(const EditField& f, const host::Value& original, const Settings& s,
                 host::Value& out);

// The value as a GET shows it when it is not being edited: TRANSFORM's
// text of it under the picture.
std::string field_display(Vm& vm, const host::Value& v, std::string_view picture);

}  // namespace kelter::language
