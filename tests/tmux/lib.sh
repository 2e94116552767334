# Helpers of the tmux-driven tests: a private tmux server, a pane of a fixed
# size running a command, waiting for text, and the pane's state.
set -euo pipefail
KELTER=${1:?usage: $0 KELTER}
SOCK="kelter-test-$$"
T() { tmux -L "$SOCK" "$@"; }
cleanup() { T kill-server 2>/dev/null || true; }
trap cleanup EXIT

# start COLS ROWS COMMAND: a detached session whose shell prints a marker,
# runs the command, and reports its exit status.
start() {
  local cols=$1 rows=$2 cmd=$3
  T -f /dev/null new-session -d -s t -x "$cols" -y "$rows" \
    "env -u COLORTERM TERM=xterm-256color sh -c 'echo BEFORE-RUN; $cmd; echo EXITED rc=\$?; sleep 30'"
}
screen() { T capture-pane -t t -p; }
screen_e() { T capture-pane -t t -p -e; }
fail() {
  echo "FAIL: $*" >&2
  echo "--- pane:" >&2
  screen >&2 || true
  exit 1
}
# wait_for TEXT: until the pane shows TEXT (plain), 10 s at most.
wait_for() {
  for _ in $(seq 1 100); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "never saw: $1"
}
# wait_line REGEX: until a whole line of the pane matches REGEX (grep -E).
wait_line() {
  for _ in $(seq 1 100); do
    screen | grep -qxE -- "$1" && return 0
    sleep 0.1
  done
  fail "no line matches: $1"
}
wait_gone() {
  for _ in $(seq 1 100); do
    screen | grep -qF -- "$1" || return 0
    sleep 0.1
  done
  fail "still there: $1"
}
# expect_e REGEX: the pane with its attributes (SGR sequences) matches.
expect_e() {
  screen_e | grep -qE -- "$1" || fail "no match in the attributed pane: $1"
}
keys() { T send-keys -t t "$@"; }
raw() { T send-keys -t t -l "$1"; }
flag() { T display -p -t t "#{$1}"; }
# start_shell COLS ROWS: an interactive shell with job control (prompt "$ ",
# no line editing of its own, so the terminal keeps the modes it was given),
# for stopping a command and bringing it back with fg.
start_shell() {
  T -f /dev/null new-session -d -s t -x "$1" -y "$2" \
    "env -u COLORTERM TERM=xterm-256color PS1='$ ' bash --norc --noprofile --noediting -i"
}
# The process the pane's shell runs (the command started in it).
child_pid() { pgrep -P "$(flag pane_pid)"; }
# The pane terminal's local modes that raw mode switches off, as stty names
# them: "icanon echo" when they are back, "-icanon -echo" in raw mode.
tty_modes() {
  stty -a -F "$(flag pane_tty)" | tr ' ' '\n' | grep -xE -- '-?(icanon|echo)' | tr '\n' ' ' |
    sed 's/ $//'
}
