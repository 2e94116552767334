#!/usr/bin/env bash
# kelter tui and the calls that wait: WAITMKEY ends when the emulated hand
# lets go of a button a script pressed, and on Esc while the terminal's own
# mouse holds one; a long animation cut short by a key jumps to its end and
# the key goes no further; a BIOS read of a key waits for the terminal's
# next key, which goes to it and not to the input line.
source "$(dirname "$0")/lib.sh"
start 80 30 "$KELTER tui"
wait_for ">"
input_line() { screen | sed -n 30p; }

keys 'RESETMOUSE()' Enter 'SHOWMOUSE()' Enter ':mouse 100 50 1' Enter
keys 'w := WAITMKEY()' Enter 'w + 1000' Enter
wait_for "1001"  # the button a script holds is let go of

# The terminal's left button pressed and never released: the wait goes on
# (the line typed meanwhile waits), until Esc.
raw $'\e[<0;10;5M'
keys 'w := WAITMKEY()' Enter
sleep 0.3
keys '2 + w'
sleep 1
screen | grep -qF "> 2 + w" && fail "WAITMKEY ended with the button held"
keys Escape
wait_for "> 2 + w"
[[ $(input_line) == "> 2 + w" ]] || fail "the Esc reached the input line: $(input_line)"
keys Enter
wait_for "3"
screen | sed -n 26,29p | grep -qx "3" || fail "WAITMKEY did not give the left button"

# IMBOX at its slowest: about 160 ms a cell, minutes for the screen.
keys 'PRNT(0, 0, "Anfang", 0x1F)' Enter 's := SAVESCREEN(0, 0, 24, 79)' Enter
keys 'BXX(0, 0, 24, 79, 0x1E, 3, 8, "")' Enter
wait_for "┘"
wait_gone "Anfang"
keys 'IMBOX(0, 0, 24, 79, s, 32767)' Enter
sleep 1
screen | grep -qF "┘" || fail "the animation did not take its time"
keys q
wait_for "Anfang"
wait_gone "┘"
[[ $(input_line) == ">" ]] || fail "the key reached the input line: $(input_line)"
keys '40 + 2' Enter
wait_for "42"

keys ':int 16 AX=1000' Enter
sleep 0.5
screen | grep -qF "AX=1E61" && fail "the read did not wait for a key"
keys a
wait_for "AX=1E61 BX=0000"
[[ $(input_line) == ">" ]] || fail "the key reached the input line: $(input_line)"
keys C-d
wait_for "EXITED rc=0"
echo ok
