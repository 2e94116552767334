#!/usr/bin/env bash
# kelter demo's surroundings that fail before the terminal is taken: a data
# folder that cannot be found, made or locked, a backup folder that is not
# there, a printer file that cannot be opened; each said with status 1 and
# nothing made where it should not be. shot --demo runs the application on
# the emulated drives, types its keys and takes its page when it waits.
set -u
source "$(dirname "$0")/lib.sh"
# No terminal (standard input is /dev/null): a run that gets past its
# surroundings ends at the console, which says so.
no_terminal="kelter demo: standard input and output must be a terminal"

# The default folder: XDG_DATA_HOME/kelter, made with its parents (0700);
# a relative XDG_DATA_HOME is passed over for HOME's.
expect 1 "$no_terminal" -- env XDG_DATA_HOME="$dir/xdg/deep" "$KELTER" demo
[[ $(stat -c %a "$dir/xdg" "$dir/xdg/deep" "$dir/xdg/deep/kelter" 2>&1) == $'700\n700\n700' ]] ||
  fail "XDG_DATA_HOME/kelter not made with mode 0700"
[[ -f $dir/xdg/deep/kelter/kelter.lock ]] || fail "no lock file"
mkdir "$dir/home"
expect 1 "$no_terminal" -- env XDG_DATA_HOME=rel HOME="$dir/home" "$KELTER" demo
[[ -d $dir/home/.local/share/kelter ]] || fail "HOME's folder not used for a relative XDG_DATA_HOME"
[[ ! -e rel ]] || fail "a relative XDG_DATA_HOME was made"
expect 1 "kelter demo: no data folder: neither XDG_DATA_HOME nor HOME" -- \
  env -u XDG_DATA_HOME -u HOME "$KELTER" demo

# A file where the folder should be; a lock file that is a symbolic link.
touch "$dir/file"
expect 1 "kelter demo: cannot make the data folder $dir/file/kelter: $dir/file/kelter: Not a directory" -- \
  "$KELTER" demo --data "$dir/file/kelter"
expect 1 "kelter demo: cannot make the data folder $dir/file: not a folder" -- \
  "$KELTER" demo --data "$dir/file"
mkdir "$dir/linked"
ln -s "$dir/elsewhere" "$dir/linked/kelter.lock"
expect 1 "kelter demo: cannot open the data folder $dir/linked: $dir/linked/kelter.lock:" -- \
  "$KELTER" demo --data "$dir/linked"
[[ ! -e $dir/elsewhere ]] || fail "the lock file's link was followed"

# The backup folder and the printer file.
expect 1 "kelter demo: --backup $dir/nodisk: no such host folder" -- \
  "$KELTER" demo --data "$dir/d" --backup "$dir/nodisk"
expect 1 "kelter demo: cannot open the printer file $dir/no/lpt1.txt: No such file or directory" -- \
  "$KELTER" demo --data "$dir/d" --printer "$dir/no/lpt1.txt"
mkdir "$dir/disk"
expect 1 "$no_terminal" -- "$KELTER" demo --data "$dir/d" --backup "$dir/disk" --printer "$dir/lpt1.txt"
[[ -f $dir/lpt1.txt && ! -s $dir/lpt1.txt ]] || fail "the printer file was not made empty"

# shot --demo: the application waits for its first key, and its page is taken.
expect 0 "" -- "$KELTER" shot --demo "" --text -o "$dir/first.txt"
grep -q "K E L L E R B U C H" "$dir/first.txt" || fail "shot --demo: $(cat "$dir/first.txt")"
[[ ! -e $dir/xdg/deep/kelter/KELLER.DAT ]] || fail "shot --demo wrote into a data folder"

# The keys: single characters (UTF-8: ä), key names in any case, more than
# the BIOS buffer's 15, typed as the application reads them: the form of a
# new wine with its name typed letter by letter.
expect 0 "" -- "$KELTER" shot --text -o "$dir/form.txt" \
  --demo "alt-w n O p p e n h e i m e r SPACE S a c k t r ä g e r Enter"
grep -q "Name       Oppenheimer Sackträger" "$dir/form.txt" || fail "--demo letters: $(cat "$dir/form.txt")"
# #N is the key of INKEY code N (110: n); a quoted text types its characters.
expect 0 "" -- "$KELTER" shot --text -o "$dir/form.txt" --demo 'ALT-W #110 "Rotling rosé" #13'
grep -q "Name       Rotling rosé" "$dir/form.txt" || fail "--demo #N, text: $(cat "$dir/form.txt")"
# A wrong key is named by its place among the words, and nothing is written.
for bad in 'ALT-W n ALT-BOGUS|3 "ALT-BOGUS": unknown key name' \
           '#999|1 "#999": a key code is # and an INKEY code, -47 to 511' \
           'ENTER #x|2 "#x": a key code is # and an INKEY code, -47 to 511' \
           'j "ab c|2 ""ab c": a text without its closing quote' \
           '€|1 "€": a character that code page 437 does not have'; do
  expect 2 "kelter shot: --demo key ${bad#*|}" -- "$KELTER" shot --demo "${bad%%|*}" --text -o "$dir/bad.txt"
  [[ ! -e $dir/bad.txt ]] || fail "--demo ${bad%%|*}: a page was written"
done
# shot -: the script from standard input, as run - reads it.
printf 'PRNT(0, 0, "von stdin", 0x1F)\n' | "$KELTER" shot - --text -o "$dir/stdin.txt" 2> "$dir/err" ||
  fail "shot -: $(cat "$dir/err")"
[[ $(head -1 "$dir/stdin.txt") == "von stdin"* ]] || fail "shot -: $(head -1 "$dir/stdin.txt")"

echo "$failures failed"
[[ $failures == 0 ]]
