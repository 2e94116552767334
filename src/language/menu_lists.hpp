// What the menu and list functions share: ACHOICE and MEMOEDIT (each in a
// file of its own, listed with MENU TO in builtins_menu.cpp), the letter a
// key selects by, and the look into the keyboard buffer.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "host/value.hpp"

namespace kelter::language {

class Vm;
struct Var;

host::Value achoice(Vm& vm, std::span<Var> args);
host::Value memoedit(Vm& vm, std::span<Var> args);

// The upper-case letter an item is picked by: its first character that is
// not a blank (" Neu " answers to N), 0 for an item of blanks. Letters of
// code page 437 with an upper-case form (the German umlauts) are folded too.
int item_letter(std::string_view text);
// The same folding of a key: its character in upper case, 0 for a key that
// is no character (a navigation key, a control character).
int key_letter(int key);
// The name of a user function as a program gives it ("pick", " Pick "): in
// upper case, without the blanks around it, as names are looked up.
std::string function_name(std::string_view text);
// Whether a key waits in the BIOS keyboard buffer (int 16h, 01h).
bool key_waiting(Vm& vm);

}  // namespace kelter::language
