#!/usr/bin/env bash
# kelter tui and the text it shows: messages that repeat a script's control
# bytes show them as \xHH (a title sequence does not retitle the terminal),
# a directive's code page 437 bytes as their characters; the script's UTF-8
# text literals reach the screen as code page 437; α (E0h) can be typed.
source "$(dirname "$0")/lib.sh"
script=$(mktemp)
trap 'rm -f "$script"; cleanup' EXIT

printf ':bad\033]2;PWNED\007\n' > "$script"
start 80 30 "$KELTER tui $script"
wait_for 'unknown directive :bad\x1B]2;PWNED\x07'
[[ $(flag pane_title) != *PWNED* ]] || fail "the message retitled the terminal"
keys C-d
wait_for "EXITED rc=0"
cleanup
sleep 0.5

printf 'PRNT(0, 0, "K\303\244se", 0x1F)\n:K\204se\n' > "$script"
start 80 30 "$KELTER tui $script"
wait_for "unknown directive :Käse"
screen | sed -n 1p | grep -q "^Käse" || fail "the script's text is not on the screen"

keys 'PRNT(1, 0, "αß", 0x4F)' Enter
wait_for '> PRNT(1, 0, "αß", 0x4F)'
wait_line 'αß.*'  # on the screen's second row, as the check below says
screen | sed -n 2p | grep -q "^αß" || fail "α did not reach the screen"
keys 'ASC("α")' Enter
wait_for "224"
keys 'x := "α' Left BSpace
wait_for '> x := α'  # α was typed and the cursor moves over it
keys C-d
keys Escape C-d
wait_for "EXITED rc=0"
echo ok
