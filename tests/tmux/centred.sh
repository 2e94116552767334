#!/usr/bin/env bash
# kelter demo in a terminal larger than the screen: the screen centred
# across and top to bottom, a dim status line in the row below it, and a
# resize that places it afresh.
source "$(dirname "$0")/lib.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"; cleanup' EXIT
start 100 31 "XDG_DATA_HOME=$tmp/xdg XDG_STATE_HOME=$tmp/state $KELTER demo"
wait_for "K E L L E R B U C H"  # the desktop
# Origin (3, 10): the screen's first row is the terminal's fourth.
screen | sed -n 1,3p | grep -q '[^ ]' && fail "something above the screen"
screen | sed -n 4p | grep -qE '^ {10} +Weine' || fail "the screen's first row is not at (3, 10)"
screen | sed -n 29p | grep -qE '^ {10}kelter demo · mode 03h · Ctrl-C quits$' ||
  fail "no status line below the screen"
expect_e $'\e\\[0?;?2m'  # dim
T resize-window -t t -x 80 -y 25
sleep 0.5
screen | sed -n 1p | grep -qE '^ {0,3}Weine' || fail "not at the corner of an 80 x 25 terminal"
screen | grep -qF "kelter demo ·" && fail "a status line over the screen"
for _ in $(seq 1 30); do  # Esc until the application asks, then yes
  keys Escape
  sleep 0.2
  screen | grep -qF "Kellerbuch beenden?" && break
done
keys j
wait_for "EXITED rc=0"
echo ok
