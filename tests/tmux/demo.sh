#!/usr/bin/env bash
# kelter demo in a real terminal (tmux, 80 x 25): the application built into
# the command starts on its data folder, made under XDG_DATA_HOME with mode
# 0700 and locked for the run; a second instance on the same folder is told
# the data is only to be read and changes nothing there; quitting gives the
# terminal back as it was, and the lock with it.
source "$(dirname "$0")/lib.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"; cleanup' EXIT
env_of="XDG_DATA_HOME=$tmp/xdg XDG_STATE_HOME=$tmp/state"
data=$tmp/xdg/kelter
# press_until WINDOW KEY TEXT: KEY until the window shows TEXT, 10 s at
# most. A key during a box's closing animation only cuts the animation
# short and goes no further.
press_until() {
  for _ in $(seq 1 50); do
    T send-keys -t "t:$1" "$2"
    sleep 0.2
    T capture-pane -t "t:$1" -p | grep -qF -- "$3" && return 0
  done
  fail "window $1 never showed $3 after $2"
}
# wait_window WINDOW TEXT: until the window shows TEXT, 10 s at most.
wait_window() {
  for _ in $(seq 1 100); do
    T capture-pane -t "t:$1" -p | grep -qF -- "$2" && return 0
    sleep 0.1
  done
  fail "window $1 never showed $2"
}
# quit WINDOW: Esc until the application asks, then yes.
quit() {
  press_until "$1" Escape "Kellerbuch beenden?"
  T send-keys -t "t:$1" j
}
# The folder's names, sizes, times and contents.
folder_state() { ls -l --time-style=+%s.%N "$data"; md5sum "$data"/*; }

start 80 25 "env $env_of $KELTER demo"
wait_for "K E L L E R B U C H"  # the desktop
[[ $(flag alternate_on) == 1 ]] || fail "not on the alternate screen"
[[ $(flag mouse_sgr_flag) == 1 ]] || fail "no SGR mouse reporting"
[[ $(stat -c %a "$tmp/xdg" "$data") == $'700\n700' ]] ||
  fail "the data folder and its parent are not there with mode 0700"
flock -n "$data/kelter.lock" true && fail "the data folder is not locked"

# The second instance, in a window of its own, while the first runs.
sleep 0.5  # whatever the first writes at its start is written
before=$(folder_state)
T new-window -t t "env $env_of TERM=xterm-256color $KELTER demo; echo SECOND rc=\$?; sleep 30"
wait_window 1 "nur zum Lesen"
T send-keys -t t:1 Enter
quit 1
wait_window 1 "SECOND rc=0"
T kill-window -t t:1
[[ $(folder_state) == "$before" ]] || fail "the second instance changed the data folder"

# Quitting: the terminal as it was, the lock free.
quit 0
wait_for "EXITED rc=0"
screen | grep -qF "BEFORE-RUN" || fail "the shell's screen is not back"
[[ $(flag alternate_on) == 0 ]] || fail "still on the alternate screen"
[[ $(flag cursor_flag) == 1 ]] || fail "the cursor is still hidden"
[[ $(flag mouse_any_flag) == 0 && $(flag mouse_sgr_flag) == 0 ]] || fail "mouse reporting left on"
flock -n "$data/kelter.lock" true || fail "the lock was not given up"
echo ok
