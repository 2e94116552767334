#!/usr/bin/env bash
# kelter demo in a real terminal (tmux, 80 x 25): the application built into
# the command starts on its data folder, made under XDG_DATA_HOME with mode
# 0700 and locked; a second instance on the same folder is told the data is
# only to be read; quitting gives the terminal back as it was.
source "$(dirname "$0")/lib.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"; cleanup' EXIT
env_of="XDG_DATA_HOME=$tmp/xdg XDG_STATE_HOME=$tmp/state"

start 80 25 "env $env_of $KELTER demo"
wait_for "K E L L E R B U C H"
[[ $(flag alternate_on) == 1 ]] || fail "not on the alternate screen"
[[ $(flag mouse_sgr_flag) == 1 ]] || fail "no SGR mouse reporting"
[[ -d $tmp/xdg/kelter && $(stat -c %a "$tmp/xdg" "$tmp/xdg/kelter") == $'700\n700' ]] ||
  fail "the data folder and its parent are not there with mode 0700"
[[ -f $tmp/xdg/kelter/kelter.lock ]] || fail "no lock file in the data folder"

# The second instance, in a window of its own, while the first runs.
T new-window -t t "env $env_of TERM=xterm-256color $KELTER demo; echo SECOND rc=\$?; sleep 30"
second() { T capture-pane -t t:1 -p; }
for _ in $(seq 1 100); do
  second | grep -qF "nur zum Lesen" && break
  sleep 0.1
done
second | grep -qF "nur zum Lesen" || fail "the second instance was not told: $(second)"
T kill-window -t t:1

keys F10
wait_for "EXITED rc=0"
screen | grep -qF "BEFORE-RUN" || fail "the shell's screen is not back"
[[ $(flag alternate_on) == 0 ]] || fail "still on the alternate screen"
[[ $(flag cursor_flag) == 1 ]] || fail "the cursor is still hidden"
[[ $(flag mouse_any_flag) == 0 && $(flag mouse_sgr_flag) == 0 ]] || fail "mouse reporting left on"
echo ok
