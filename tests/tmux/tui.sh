#!/usr/bin/env bash
# kelter tui in a real terminal: a typed call changes the screen above and
# prints its result below; the history brings a line back; the program's
# end is said and the session goes on; Ctrl-D leaves.
source "$(dirname "$0")/lib.sh"
script=$(mktemp)
trap 'rm -f "$script"; cleanup' EXIT
printf 'PRNT(20, 5, "aus dem Skript", 0x1F)\n' > "$script"
start 80 30 "$KELTER tui $script"
wait_for "aus dem Skript"  # the script ran first
keys 'BXX(2, 10, 6, 40, 0x1E, 3, 8, "")' Enter
wait_for "┌"
wait_for "> BXX(2, 10, 6, 40, 0x1E, 3, 8, \"\")"
screen | sed -n 3p | grep -qF "┌─────" || fail "no box on row 2"
expect_e $'\e\\[93m\e\\[44m┌'  # yellow on blue
# BXX yields the video mode number
screen | sed -n 26,29p | grep -qx "3" || fail "no result line"
keys 'PRNT(0, 0, "Käse", 0x4F)' Enter
wait_for "Käse"
keys Up
wait_for '> PRNT(0, 0, "Käse", 0x4F)'
keys Escape
# The program's end is said, and the session goes on.
keys ':int 21 AX=4C05' Enter
wait_for "the program ended with return code 5; the session goes on"
keys 'LEN("abcd") + 38' Enter
wait_for "42"
sleep 0.2
keys C-d
wait_for "EXITED rc=0"
[[ $(flag alternate_on) == 0 ]] || fail "still on the alternate screen"
echo ok
