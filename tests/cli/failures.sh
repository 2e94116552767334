#!/usr/bin/env bash
# The command's exit statuses and messages when a script cannot be read, the
# output cannot be written, the reader of a pipe goes away, or the script's
# input or an option carries control bytes: never a silent success, never a
# raw escape.
set -u
source "$(dirname "$0")/lib.sh"

mkdir "$dir/folder"
printf '1\n' > "$dir/ok.kel"
expect 1 "cannot read $dir/folder: Is a directory" -- "$KELTER" run "$dir/folder"
expect 1 "cannot read standard input: Is a directory" -- sh -c '"$0" run < "$1"' "$KELTER" "$dir/folder"
expect 1 "cannot read /proc/self/mem: Input/output error" -- "$KELTER" run /proc/self/mem
expect 1 "cannot read $dir/none.kel: No such file" -- "$KELTER" run "$dir/none.kel"
expect 1 "cannot read $dir/folder: Is a directory" -- \
  "$KELTER" shot "$dir/folder" -o "$dir/o.txt" --text
[[ ! -e $dir/o.txt ]] || fail "shot of a folder wrote a picture"
expect 1 "cannot write the output: No space left on device" -- \
  sh -c '"$0" run "$1" > /dev/full' "$KELTER" "$dir/ok.kel"
expect 0 "" -- "$KELTER" run "$dir/ok.kel"

# Usage errors: status 2, the word that is wrong named with the subcommands;
# --version and --help are no errors.
expect 0 "" -- "$KELTER" --version
[[ $(cat "$dir/out") == "kelter "[0-9]* ]] || fail "--version printed $(cat "$dir/out")"
for args in "bogus:unknown subcommand bogus" "--bogus:unknown option --bogus" \
  ":a subcommand is required"; do
  expect 2 "${args#*:}" -- "$KELTER" ${args%%:*}
  grep -qF "the subcommands: run, tui" "$dir/err" || fail "${args%%:*}: no list of subcommands"
done
expect 2 "files is required" -- "$KELTER" check

# A reader that leaves after one line of an endless script: the run ends
# quietly with 141.
yes 1 | timeout 120 "$KELTER" run - 2> "$dir/err" | head -1 > "$dir/out"
rc=${PIPESTATUS[1]}
[[ $rc == 141 ]] || fail "closed pipe: exit $rc, expected 141"
[[ ! -s $dir/err ]] || fail "closed pipe: message $(cat "$dir/err")"
[[ $(cat "$dir/out") == 1 ]] || fail "closed pipe: head read $(cat "$dir/out")"

# Keys that are no keys, here and in the demo.
printf ':type F99999999999\n' > "$dir/key.kel"
expect 2 "error: line 1: unknown key F99999999999" -- "$KELTER" run "$dir/key.kel"
expect 2 'kelter shot: --demo key 1 "F99999999999": unknown key name' -- \
  "$KELTER" shot --demo "F99999999999" -o "$dir/o.txt" --text

# Control bytes of the script are shown escaped, never sent raw.
printf ':bad\033]2;PWNED\007\n' > "$dir/esc.kel"
expect 2 'unknown directive :bad\x1B]2;PWNED\x07' -- "$KELTER" run "$dir/esc.kel"
if LC_ALL=C grep -q $'\033' "$dir/err"; then fail "an escape byte reached stderr"; fi
"$KELTER" tui --colours $'\033]2;PWNED\007' 2> "$dir/err"
grep -qF '\x1B]2;PWNED\x07' "$dir/err" || fail "option message: $(cat "$dir/err")"
if LC_ALL=C grep -q $'\033' "$dir/err"; then fail "an option's escape byte reached stderr"; fi

# A byte-order mark before the first statement.
printf '\357\273\2771\n2\n' > "$dir/bom.kel"
expect 0 "" -- "$KELTER" run "$dir/bom.kel"
[[ $(cat "$dir/out") == $'1\n2' ]] || fail "byte-order mark: printed $(cat "$dir/out")"

# A hook that faults on every tick of a whole day: a few summed-up lines on
# the line that caused them, nothing on the lines after.
printf ':poke 0000:0020 00 00 10 08\nCLOCK(0, 0)\n:tick %s\n1\n2\n' "${TICKS:-1573040}" > "$dir/flood.kel"
expect 0 "more like this" -- "$KELTER" run "$dir/flood.kel"
[[ $(wc -l < "$dir/err") -lt 20 ]] || fail "flood: $(wc -l < "$dir/err") warning lines"
if grep -qv '^warning: line 3: ' "$dir/err"; then fail "flood: a warning off line 3"; fi

if ((failures > 0)); then
  echo "$failures failed"
  exit 1
fi
echo ok
