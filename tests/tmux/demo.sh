#!/usr/bin/env bash
# kelter demo in a real terminal (tmux, 80 x 25): a submenu by hot key, the
# bar by arrow keys, Enter, a mouse click sent as SGR report, a message box
# opened and closed, F10; the terminal as it was afterwards.
source "$(dirname "$0")/lib.sh"
start 80 25 "$KELTER demo"
wait_for "Weine   Lager   Berichte"
[[ $(flag alternate_on) == 1 ]] || fail "not on the alternate screen"
[[ $(flag mouse_sgr_flag) == 1 ]] || fail "no SGR mouse reporting"

keys l  # hot key of Lager
wait_for "Bestände"
# The bar (black on light grey) on the first item of the pull-down.
expect_e $'\e\\[30m\e\\[47m Bestände'
keys Down
sleep 0.3
expect_e $'\e\\[30m\e\\[47m Einlagern'
keys Enter
wait_for "Diese Funktion ist in der Vorführung"
expect_e $'\e\\[97m\e\\[41m║' # the box: bright white on red
keys Enter
wait_gone "Diese Funktion"

# A click on Extras in the main menu (column 32, row 1 of the terminal).
raw $'\e[<0;32;1M'
raw $'\e[<0;32;1m'
wait_for "Systeminformation"
# and on its first item: the information box
raw $'\e[<0;34;3M'
raw $'\e[<0;34;3m'
wait_for "DOS-Version:        06.22"
wait_for "640 KB"
keys Enter
wait_gone "DOS-Version"
# A key during the box's closing animation only cuts it short: F10 waits
# until the animation is over.
sleep 1

keys F10
wait_for "EXITED rc=0"
screen | grep -qF "BEFORE-RUN" || fail "the shell's screen is not back"
[[ $(flag alternate_on) == 0 ]] || fail "still on the alternate screen"
[[ $(flag cursor_flag) == 1 ]] || fail "the cursor is still hidden"
[[ $(flag mouse_any_flag) == 0 && $(flag mouse_sgr_flag) == 0 ]] || fail "mouse reporting left on"
echo ok
