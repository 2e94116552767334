#!/usr/bin/env bash
# The program-file commands: kelter check lists every error with its place
# and warns about names nothing defines, kelter compile --list prints the
# bytecode, kelter app refuses a program that does not compile before it
# takes the terminal; and :load as a script's directive.
set -u
source "$(dirname "$0")/lib.sh"

cat > "$dir/bad.prg" <<'PRG'
FUNCTION Main()
   IF x >
      ? "a"
   RETURN 1
FUNCTION Main()
   RETURN 2
PRG
cat > "$dir/good.prg" <<'PRG'
* Calls a helper that another file defines, and one nothing defines.
FUNCTION Main()
   DO Helper WITH 1
   RETURN Nowhere()
PRG
cat > "$dir/helper.prg" <<'PRG'
PROCEDURE Helper
   PARAMETERS n
   RETURN
PRG
printf 'FUNCTION Kaese()\n   RETURN "K\x84se"\n' > "$dir/cp437.prg"

# check: every error, file:line:column, status 1; names nothing defines.
"$KELTER" check "$dir/bad.prg" > "$dir/out" 2> "$dir/err"
[[ $? == 1 ]] || fail "check of a file with errors: status not 1"
grep -qF "$dir/bad.prg:2:" "$dir/out" || fail "check: no error at line 2: $(cat "$dir/out")"
grep -qF "expected ENDIF for the IF of line 2" "$dir/out" || fail "check: no ENDIF error: $(cat "$dir/out")"
grep -qF "MAIN is defined twice" "$dir/out" || fail "check: no double definition: $(cat "$dir/out")"
expect 0 "" -- "$KELTER" check "$dir/good.prg" "$dir/helper.prg"
grep -qF "warning: nothing defines NOWHERE" "$dir/out" || fail "check: no warning for NOWHERE: $(cat "$dir/out")"
grep -qF "HELPER" "$dir/out" && fail "check: HELPER is defined by helper.prg: $(cat "$dir/out")"
expect 0 "" -- "$KELTER" check "$dir/good.prg"
grep -qF "warning: nothing defines HELPER" "$dir/out" || fail "check: no warning for HELPER alone"
# A code page 437 file needs --cp437; as UTF-8 it is an error.
expect 1 "" -- "$KELTER" check "$dir/cp437.prg"
grep -qF "invalid UTF-8" "$dir/out" || fail "check: cp437 bytes read as UTF-8 passed: $(cat "$dir/out")"
expect 0 "" -- "$KELTER" check --cp437 "$dir/cp437.prg"
expect 1 "kelter check: cannot read $dir/none.prg" -- "$KELTER" check "$dir/none.prg"

# compile --list: a header per procedure, one line per instruction.
expect 0 "" -- "$KELTER" compile --list "$dir/helper.prg"
grep -q "^PROCEDURE HELPER" "$dir/out" || fail "listing: no header: $(cat "$dir/out")"
grep -q "RETURN" "$dir/out" || fail "listing: no RETURN: $(cat "$dir/out")"
expect 1 "expected ENDIF" -- "$KELTER" compile --list "$dir/bad.prg"
expect 2 "--list is required" -- "$KELTER" compile "$dir/helper.prg"

# app: a program with errors never takes the terminal.
expect 1 "expected ENDIF for the IF of line 2" -- "$KELTER" app "$dir/bad.prg"
expect 1 "kelter app: cannot read $dir/none.prg" -- "$KELTER" app "$dir/none.prg"

# :load: relative to the script's folder, errors listed, a replacement warned.
printf ':load helper.prg\nDO Helper WITH 1\n:load helper.prg\n' > "$dir/load.kel"
expect 0 "warning: line 3: helper.prg:1:1: HELPER replaces the procedure of helper.prg" -- \
  "$KELTER" run "$dir/load.kel"
printf ':load bad.prg\n' > "$dir/loadbad.kel"
expect 2 "error: line 1: bad.prg:2:" -- "$KELTER" run "$dir/loadbad.kel"
expect 2 "error: line 1: host files are not allowed in this run" -- \
  "$KELTER" run --sandbox "$dir/load.kel"

exit $((failures > 0))
