#!/usr/bin/env bash
# The wine-cellar application's menus in a real terminal (tmux, 80 x 25), used
# as a person would: Alt-letters, arrows and the wrap past the ends of the
# main menu, hot keys, F1 help, a click on a disabled item, the information
# box, the mouse pointer that covers nothing before the mouse is used, the
# mono switch, a colour scheme chosen and found again after a restart, and
# quitting. Each run has its own data and state folders.
source "$(dirname "$0")/lib.sh"
export LC_ALL=C.UTF-8  # the pane's cells counted as characters
work=$(mktemp -d)
trap 'rm -rf "$work"; cleanup' EXIT
data=$work/data
mkdir -p "$data" "$work/xdg-data" "$work/xdg-state"
export XDG_DATA_HOME=$work/xdg-data XDG_STATE_HOME=$work/xdg-state

run_app() {
  start 80 25 "env XDG_DATA_HOME=$XDG_DATA_HOME XDG_STATE_HOME=$XDG_STATE_HOME $KELTER demo --data $data $*"
}

# stop: the tmux server ended and its socket gone, so that the next start
# does not reach the server that is going away.
stop() {
  cleanup
  local sock
  sock="${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$SOCK"
  for _ in $(seq 1 100); do
    [[ -e $sock ]] || return 0
    sleep 0.05
  done
}
# wait_e REGEX: until the pane with its attributes matches, 10 s at most.
wait_e() {
  for _ in $(seq 1 100); do
    screen_e | grep -qE -- "$1" && return 0
    sleep 0.1
  done
  fail "never matched in the attributed pane: $1"
}
# The character at row 5, column 12 of the screen (from 0).
pointer_cell() {
  local line
  line=$(screen | sed -n 6p)
  echo "${line:12:1}"
}
# row_e N: row N (from 1) of the pane with its attributes.
row_e() { screen_e | sed -n "$1p"; }
click() { # column and row of the terminal, from 1
  raw $'\e[<0;'"$1;$2M"
  raw $'\e[<0;'"$1;$2m"
}
# A box closes by restoring what lay under it, its rows closing in on the
# middle, row 12 or 13 (the title box's last two inner rows), and a key typed
# before it is done only cuts that short. It is done when both rows are whole
# in the Standard colours (frame, inside, frame, shadow, desktop) and then the
# pointer, hidden while the box closes, is back on its cell (row 5, column
# 12, where the first click left it).
box_closed() {
  local end=$'║\e\\[90m\e\\[40m▒\e\\[37m\e\\[44m(▒){18}$' r13 r14
  r13=$'\e\\[93m║          \e\\[96mVorführung der Menüs\e\\[93m          '$end
  r14=$'\e\\[93m║ {40}'$end
  for _ in $(seq 1 100); do
    if [[ $(row_e 13) =~ $r13 && $(row_e 14) =~ $r14 && $(pointer_cell) == "♦" ]]; then
      return 0
    fi
    sleep 0.1
  done
  fail "the box did not close"
}
DESK_BLUE=$'\e\\[37m\e\\[44m▒'  # the desktop: grey on blue
DESK_RED=$'\e\\[37m\e\\[41m▒'   # the Weinrot scheme's desktop
DESK_MONO=$'\e\\[37m\e\\[40m▒'  # the mono set's desktop: grey on black

run_app
wait_for "K E L L E R B U C H"
wait_for "F1 Hilfe  F10 Ende"
# The pointer sits at the screen's centre (row 12, column 40) and covers
# nothing there until the mouse is used.
wait_for "Vorführung der Menüs"
[[ $(row_e 13) =~ $DESK_BLUE ]] || fail "the desktop is not grey on blue"

# A click on the disabled Inventur (row 5 of the screen, from 0) leaves the
# Lager pull-down open; the pointer shows from that first click on.
keys M-l
wait_for "Inventur"
click 13 6
wait_for "♦nventur"
wait_for "Bestände"
wait_for "Auslagern"
keys Escape
wait_gone "Inventur"

# Alt-W opens Weine; Down moves the bar (black on grey) over the items.
keys M-w
wait_for "Neuer Wein ..."
wait_e $'\e\\[30m\e\\[47m Neuer Wein'
keys Down
wait_e $'\e\\[30m\e\\[47m Wein suchen'
# Right and Left go to the neighbours' pull-downs; Left past Weine wraps
# past Ende to Extras, Right past Extras back to Weine, the pull-down open.
keys Right
wait_for "Einlagern"
wait_gone "Neuer Wein"
keys Left Left
wait_for "Systeminformation"
wait_gone "Neuer Wein"
keys Right
wait_for "Neuer Wein ..."
wait_gone "Systeminformation"
keys Left
wait_for "Systeminformation"

# F1: help for the item under the bar.
keys F1
wait_for "Systeminformation: DOS, Speicher,"
keys Enter
box_closed
# A hot key chooses: the information box names the drive it measures.
keys s
wait_for "Frei auf Laufwerk C:"
wait_for "DOS-Version:"
wait_for "Verzeichnis:          C:\\"
keys Enter
box_closed
# Up from the first item wraps to the last: the About box, with a hyphen.
keys Up Enter
wait_for "Kellerbuch - Weinkeller-Verwaltung"
keys Enter
box_closed
# The clock off and on again.
keys u
wait_for "Die Uhr ist ausgeschaltet."
keys Enter
box_closed
keys u
wait_for "Die Uhr ist eingeschaltet."
keys Enter
box_closed

# The grapes' menu hangs off Weine by its hot key; Left closes it alone.
keys M-w r
wait_for "Schaumweine"
keys Left
wait_gone "Schaumweine"
wait_for "Wein löschen"

# A click on Extras in the main menu above the open pull-down: its own.
keys M-l
wait_for "Auslagern"
click 32 1
wait_for "Systeminformation"
wait_gone "Auslagern"

# The mono switch: the desktop in the mono set, and back.
keys m
wait_e "$DESK_MONO"
keys M-x m
wait_e "$DESK_BLUE"

keys F10
wait_for "EXITED rc=0"
stop

# On a drive that takes no writes the chosen colours hold for the run, and a
# message says they could not be stored.
before=$(ls "$data")
run_app --drive "C=$data,ro"
wait_for "K E L L E R B U C H"
keys M-x f
wait_for "Farbschema wählen:"
keys Down Enter
wait_for "Die Farben konnten nicht in C:\KELLER.CFG"
keys Enter
wait_e "$DESK_RED"
keys F10
wait_for "EXITED rc=0"
stop
[[ $(ls "$data") == "$before" ]] || fail "files written on a read-only drive: $(ls "$data")"

# The colour set-up stored: Weinrot chosen, written to KELLER.CFG, found
# again after a restart. Storing needs the file functions that delete and
# rename files; a build without them leaves this part out.
probe=$work/probe.kel
printf 'FRENAME("X.TXT", "Y.TXT")\n' > "$probe"
if [[ $("$KELTER" run "$probe" 2>&1 || true) != *"unknown function"* ]]; then
  run_app
  wait_for "K E L L E R B U C H"
  keys M-x f
  wait_for "Farbschema wählen:"
  keys Down Enter
  wait_e "$DESK_RED"
  keys F10
  wait_for "EXITED rc=0"
  stop
  [[ $(cat "$data/KELLER.CFG") == $'FARBEN=Weinrot\r' ]] || fail "KELLER.CFG: $(cat -A "$data/KELLER.CFG")"
  [[ ! -e $data/KELLER.CFN ]] || fail "the new settings file was left behind"
  run_app
  wait_for "K E L L E R B U C H"
  wait_e "$DESK_RED"
  keys F10
  wait_for "EXITED rc=0"
  stop
else
  echo "skipped: storing the colours (no FRENAME in this build)"
fi

# Quitting: Ende asks, N stays, Esc on the main menu asks again, J quits.
# (A data folder of its own: the Standard colours.)
data=$work/data2
mkdir -p "$data"
run_app
wait_for "K E L L E R B U C H"
click 13 6  # on the desktop: nothing to do there, the pointer shows
wait_for "♦"
keys M-e
wait_for "Kellerbuch beenden?"
keys n
box_closed
keys Escape
wait_for "Kellerbuch beenden?"
wait_for "[J]a  [N]ein"
keys j
wait_for "EXITED rc=0"
[[ $(flag alternate_on) == 0 ]] || fail "still on the alternate screen"
echo ok
