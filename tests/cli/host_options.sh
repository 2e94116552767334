#!/usr/bin/env bash
# The front-ends' host options: --drive mounts a folder as :drive L mount=
# does, --sandbox refuses every host folder, the two together are a usage
# error; and the statuses of a run that the program or Ctrl-C ended.
set -u
source "$(dirname "$0")/lib.sh"

mkdir -p "$dir/with space/DATA"
printf ':drive D cwd=DATA\n' > "$dir/cwd.kel"
printf ':drive D cwd=NONE\n' > "$dir/none.kel"
printf ':drive D mount=%s\n' "$dir" > "$dir/mount.kel"

# The folder is mounted: its directories are there, no others.
expect 0 "" -- "$KELTER" run --drive "D=$dir/with space" "$dir/cwd.kel"
expect 2 "no directory 'NONE' in the mounted folder" -- \
  "$KELTER" run --drive "d=$dir/with space" "$dir/none.kel"
expect 0 "" -- "$KELTER" shot --drive "D=$dir/with space" "$dir/cwd.kel" -o "$dir/o.txt" --text
[[ -s $dir/o.txt ]] || fail "shot with --drive wrote no page"
# A drive mounted read-only: its files open, nothing can be created, and
# the folder is left as it was.
echo kept > "$dir/with space/A.TXT"
printf '%s\n' ':poke 5000:0000 44 3A 5C 41 2E 54 58 54 00' ':int 21 AX=3D00 DS=5000 DX=0000' \
  ':poke 5000:0000 44 3A 5C 4E 2E 54 58 54 00' ':int 21 AX=3C00 CX=0000 DS=5000 DX=0000' \
  > "$dir/ro.kel"
"$KELTER" run --drive "D=$dir/with space,ro" "$dir/ro.kel" > "$dir/ro.out" 2>&1
grep -q '^AX=0005 .* CF=0$' "$dir/ro.out" || fail "read-only drive: the file did not open: $(cat "$dir/ro.out")"
grep -q '^AX=0005 .* CF=1$' "$dir/ro.out" || fail "read-only drive: create did not fail with 5: $(cat "$dir/ro.out")"
[[ ! -e "$dir/with space/N.TXT" ]] || fail "read-only drive: a file was created"
rm -f "$dir/with space/A.TXT"
for cmd in run tui "demo --data $dir/data"; do
  expect 2 "kelter: --drive D=$dir/missing: no such host folder" -- \
    "$KELTER" $cmd --drive "D=$dir/missing"
done
for bad in "1=$dir" "D" "D=" "D=,ro" "DD=$dir"; do
  expect 2 "expected L=DIR or L=DIR,ro" -- "$KELTER" run --drive "$bad"
done

# The sandbox: no directive reaches a host folder, and --drive is refused.
expect 0 "" -- "$KELTER" run --sandbox "$dir/cwd.kel"
expect 2 "error: line 1: host folders are not allowed in this run" -- \
  "$KELTER" run --sandbox "$dir/mount.kel"
expect 2 "error: line 1: host folders are not allowed in this run" -- \
  "$KELTER" shot --sandbox "$dir/mount.kel" -o "$dir/s.txt" --text
[[ ! -e $dir/s.txt ]] || fail "shot in the sandbox wrote a page after the error"
for cmd in run tui shot; do
  expect 2 "--drive excludes --sandbox" -- "$KELTER" $cmd --sandbox --drive "D=$dir" -o x
done

# The program's end: 4Ch's code is the status, the lines after it do not run;
# Ctrl-C read by DOS ends the run with 130 and says so.
printf '1\n:int 21 AX=4C00\n2\n' > "$dir/end0.kel"
expect 0 "" -- "$KELTER" run "$dir/end0.kel"
[[ $(cat "$dir/out") == 1 ]] || fail "4Ch 00h: output $(cat "$dir/out")"
printf ':int 21 AX=4CFF\n' > "$dir/end255.kel"
expect 255 "" -- "$KELTER" run "$dir/end255.kel"
printf ':type "a" CTRL-C\n:int 21 AX=0800\n:int 21 AX=0800\n"not run"\n' > "$dir/ctrlc.kel"
expect 130 "line 3: the program was ended by Ctrl-C" -- "$KELTER" run "$dir/ctrlc.kel"
grep -q "not run" "$dir/out" && fail "Ctrl-C: a line after the end ran"
# shot takes the page the program left.
printf ':poke 5000:0000 42 79 65 24\n:int 21 AX=0900 DS=5000\n:int 21 AX=4C05\n' > "$dir/shot.kel"
expect 0 "AX=0924" -- "$KELTER" shot "$dir/shot.kel" -o "$dir/end.txt" --text
head -1 "$dir/end.txt" | grep -q '^Bye' || fail "shot after 4Ch: $(head -1 "$dir/end.txt")"

echo "$failures failed"
[[ $failures == 0 ]]
