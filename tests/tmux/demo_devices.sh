#!/usr/bin/env bash
# kelter demo's drives and printer in a real terminal (tmux, 80 x 25): the
# stock report printed into the --printer file, translated for a printer
# without umlauts; a printer file that cannot be written told by the
# application and by the command; drive A: without --backup has no
# diskette; a --backup folder is a 1.44 MB diskette, too full for the data
# while a large file takes all but one of its clusters, and then holds the
# backup.
source "$(dirname "$0")/lib.sh"
# Printing and backup are items of the application's menus: a tree without
# them, or without the files that carry them out, has nothing to drive.
apps=$(dirname "$0")/../../apps/cellar
if [[ ! -f $apps/berichte.prg || ! -f $apps/sichern.prg ]] ||
  ! grep -q "Datensicherung" "$apps/kellerbuch.prg"; then
  echo "skipped: the application has no printing and backup"
  exit 77
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"; cleanup' EXIT
export XDG_DATA_HOME=$tmp/xdg XDG_STATE_HOME=$tmp/state
mkdir -p "$tmp/disk"
# press_until KEY TEXT: KEY until the pane shows TEXT, 10 s at most (a key
# during a box's closing animation only cuts the animation short).
press_until() {
  for _ in $(seq 1 50); do
    keys "$1"
    sleep 0.2
    screen | grep -qF -- "$2" && return 0
  done
  fail "never showed $2 after $1"
}

# Printed: the report's rows in the file, umlauts and accents translated,
# nothing above 127, ended by a form feed; no diskette in A:.
echo "already there" > "$tmp/lpt1.txt"
start 80 25 "$KELTER demo --data $tmp/data --printer $tmp/lpt1.txt"
wait_for "F1 Hilfe  F10 Ende"
press_until M-b "Drucken"
keys d
wait_for "Die Bestandsliste ist gedruckt."
head -1 "$tmp/lpt1.txt" | grep -qx "already there" || fail "the printer file was not appended to"
grep -qaF "Chateau Lynch-Bages" "$tmp/lpt1.txt" || fail "no translated row: $(cat -v "$tmp/lpt1.txt")"
grep -qaF "R}desheimer Berg" "$tmp/lpt1.txt" || fail "ü not printed as }: $(cat -v "$tmp/lpt1.txt")"
LC_ALL=C grep -qaP '[\x80-\xff]' "$tmp/lpt1.txt" && fail "bytes above 127 reached the printer"
[[ $(tail -c 1 "$tmp/lpt1.txt" | od -An -tx1) == " 0c" ]] || fail "no form feed at the end"
keys Enter
press_until M-x "Datensicherung"
keys d
wait_for "Bitte eine Diskette in Laufwerk A: einlegen."
keys Enter
press_until F10 "EXITED rc=0"
cleanup
sleep 0.3

# A printer file that cannot be written: the application hears of it.
start 80 25 "$KELTER demo --data $tmp/data --printer /dev/full"
wait_for "F1 Hilfe  F10 Ende"
press_until M-b "Drucken"
keys d
wait_for "Der Drucker hat mitten im Druck aufgehört."
keys Enter
press_until F10 "EXITED rc=0"
wait_for "kelter demo: cannot write the printer file /dev/full: No space left on device"
cleanup
sleep 0.3

# The diskette: 2847 clusters of 512 bytes; a file of 2846 of them leaves
# one, too few for the data.
head -c $((2846 * 512)) /dev/zero > "$tmp/disk/FUELLE.BIN"
start 80 25 "$KELTER demo --data $tmp/data --backup $tmp/disk"
wait_for "F1 Hilfe  F10 Ende"
press_until M-x "Datensicherung"
keys d
wait_for "Die Diskette in Laufwerk A: ist zu voll"
wait_for "(512 Bytes frei, $(stat -c %s "$tmp/data/KELLER.DAT") Bytes nötig)."
[[ ! -e $tmp/disk/KELLER.DAT ]] || fail "a backup was written to the full diskette"
keys Enter
rm "$tmp/disk/FUELLE.BIN"
press_until M-x "Datensicherung"
keys d
wait_for "Die Daten sind auf der Diskette in A: gesichert:"
cmp -s "$tmp/data/KELLER.DAT" "$tmp/disk/KELLER.DAT" || fail "the backup differs from the data"
keys Enter
press_until F10 "EXITED rc=0"
echo ok
