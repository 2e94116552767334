#!/usr/bin/env bash
# kelter run --echo: each line before its output, "> " for a statement's
# first line and ". " for the lines that continue it, blank lines left out,
# the line escaped as messages are.
set -u
source "$(dirname "$0")/lib.sh"
examples=$(dirname "$0")/../../examples

# The example script: a call, then its value; a directive, then what it prints.
"$KELTER" run --echo "$examples/cellar.kel" > "$dir/out" 2> "$dir/err" || fail "cellar.kel --echo: $(cat "$dir/err")"
grep -A1 -xF '> CAPS(.T.)' "$dir/out" | tail -1 | grep -qxF '.T.' || fail "no CAPS(.T.) then .T.: $(head -8 "$dir/out")"
grep -A1 -xF '> :keyproc 28' "$dir/out" | sed -n 2p | grep -qxF '"HELP"' || fail "no :keyproc 28 then \"HELP\""
# Without --echo the output is the values alone.
"$KELTER" run "$examples/cellar.kel" > "$dir/plain" 2>&1
grep -v '^> ' "$dir/out" | cmp -s - "$dir/plain" || fail "--echo changed what the lines print"

# A block and a continued line, a blank line, a CR LF line end, a control
# byte; the echo of the line that fails comes before its error.
printf 'IF .T.\n\n  x := 1 + ;\n  2\nENDIF\r\nx\n"\033"\nNOSUCH()\n' > "$dir/s.kel"
"$KELTER" run --echo "$dir/s.kel" > "$dir/out" 2> "$dir/err"
[[ $? == 2 ]] || fail "the failing script did not end with status 2"
want=$'> IF .T.\n.   x := 1 + ;\n.   2\n. ENDIF\n> x\n3\n> "\\x1B"\n"\\x1B"\n> NOSUCH()'
[[ $(cat "$dir/out") == "$want" ]] || fail "echo of the block: $(cat -A "$dir/out")"
grep -qF "error: line 8:" "$dir/err" || fail "no error on line 8: $(cat "$dir/err")"

echo "$failures failed"
[[ $failures == 0 ]]
