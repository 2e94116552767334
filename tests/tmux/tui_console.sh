#!/usr/bin/env bash
# kelter tui in a terminal larger than it needs: the hint at start, the
# screen centred across, the output pane scrolled back with PgUp, the history
# kept between runs, Tab completion, a block over several lines, keys that go
# to a running READ and to a loop over INKEY(), and Ctrl-C that stops a loop with the session going on.
source "$(dirname "$0")/lib.sh"
state=$(mktemp -d)
trap 'cleanup; rm -rf "$state"' EXIT
# In an interactive shell, as a user runs it: Ctrl-C goes to the whole
# foreground group, and a shell that is not interactive would die of it.
run_tui() {
  start_shell 100 40
  wait_for "$"
  keys "XDG_STATE_HOME=$state $KELTER tui; echo EXITED rc=\$?" Enter
}
pane() { screen | sed -n 26,39p; }  # the output pane: below the screen, above the input line
input_line() { screen | sed -n 40p; }

run_tui
wait_for "kelter tui: type a statement or a :directive"

keys 'PRNT(0, 0, "Erste Zeile", 0x1F)' Enter
wait_line ' {10}Erste Zeile *'  # the screen's first row starts at column 10

# The terminal's mouse is taken back through the screen's origin: its cell
# (15, 3) is the screen's column 5, row 3.
keys 'RESETMOUSE()' Enter
raw $'\e[<0;16;4M\e[<0;16;4m'
keys ':mousestate' Enter
wait_for "pos=40,24 "

keys ':screen' Enter
wait_gone "kelter tui: type"  # its 25 lines push the hint out of the pane
pane | grep -qF "Erste Zeile" && fail ":screen's first line still in view without scrolling"
keys PPage
wait_for "more lines below"
pane | grep -qF "Erste Zeile" || fail "PgUp does not bring back :screen's first line"
keys NPage NPage
wait_gone "more lines below"

keys 'DRIVEF'
wait_for "> DRIVEF"
keys Tab
wait_for "> DRIVEFREE("
[[ $(input_line) == "> DRIVEFREE(" ]] || fail "Tab did not complete: $(input_line)"
keys C-u 'IF 1 < 2' Enter
wait_line '\. ?'  # the continuation prompt (the pane's capture drops its blank)
[[ $(input_line) == "." ]] || fail "no continuation prompt: $(input_line)"
keys 'PRNT(2, 0, "im Block", 0x1F)' Enter 'ENDIF' Enter
wait_line ' {10}im Block *'

keys 'wein := SPACE(8)' Enter '@ 5, 5 GET wein' Enter 'READ' Enter
sleep 0.3
keys 'Mosel' Enter
keys 'wein' Enter
wait_for '"Mosel   "'

# A loop that looks for a key without waiting gets the one typed.
keys 'DO WHILE INKEY() == 0' Enter 'ENDDO' Enter
sleep 0.3
keys x
keys '1 + 2' Enter
wait_line "3"

keys 'DO WHILE .T.' Enter 'ENDDO' Enter
sleep 0.5
keys C-c
wait_for "stopped by Ctrl-C"
keys '6 * 7' Enter
wait_line "42"
keys C-d
wait_for "EXITED rc=0"
[[ $(tty_modes) == "icanon echo" ]] || fail "the terminal is left raw: $(tty_modes)"
cleanup
sleep 0.3

# Restarted with the same state folder, Up brings the last line back.
run_tui
wait_for "kelter tui:"
keys Up
sleep 0.3
[[ $(input_line) == "> 6 * 7" ]] || fail "the history was not kept: $(input_line)"
keys Escape
sleep 0.3

# A line longer than the pane is wide is broken into rows, and broken again
# at the new width when the terminal is resized.
keys 'REPLICATE("ab ", 40)' Enter
wait_line '"(ab ){32}ab ?'
T resize-window -t t -x 130
wait_line '"(ab ){40}"'
keys C-d
wait_for "EXITED rc=0"
echo ok
