#!/usr/bin/env bash
# Runs every example of the reference (docs/functions.md): each ```kel block
# is a call script run by `kelter run -` on a fresh machine, and the ```out
# block after it is its standard output, byte for byte. An ```err block after
# that is its standard error; without one the script must run to its end
# with nothing on standard error. Usage: reference.sh KELTER [REFERENCE.md]
set -u
source "$(dirname "$0")/lib.sh"
ref=${2:-$(dirname "$0")/../../docs/functions.md}
[[ -r $ref ]] || { echo "FAIL: cannot read $ref"; exit 1; }

# Splits the examples into $dir/N.kel, N.out and N.err (when given), and N.at:
# the entry's heading and the line of the example.
awk -v dir="$dir" '
  function fail(msg) { print "FAIL: " FILENAME ":" NR ": " msg; bad = 1 }
  /^### / { entry = substr($0, 5) }
  /^```/ {
    if (!inblock) {
      kind = substr($0, 4)
      if (kind == "kel") {
        if (want != "") fail("a kel block without its out block before it")
        n++; want = "out"; file = dir "/" n ".kel"; printf "" > file
        print entry " (line " NR ")" > (dir "/" n ".at")
      } else if (kind == "out" || kind == "err") {
        if (want == "" && kind == "out") fail("an out block without a kel block")
        else if (kind == "err" && lastkind != "out") fail("an err block not after an out block")
        file = dir "/" n "." kind; printf "" > file
        want = ""
      } else file = ""
      lastkind = kind; inblock = 1; next
    }
    inblock = 0; if (file != "") close(file); next
  }
  inblock && file != "" { print > file; next }
  !inblock && NF > 0 { if (want != "") fail("text between a kel block and its out block"); lastkind = "" }
  END { if (want != "") fail("the last kel block has no out block"); print n + 0 > (dir "/count"); exit bad }
' "$ref" || exit 1

count=$(cat "$dir/count")
[[ $count -gt 0 ]] || fail "no examples in $ref"
for ((i = 1; i <= count; i++)); do
  at=$(cat "$dir/$i.at")
  "$KELTER" run - < "$dir/$i.kel" > "$dir/got.out" 2> "$dir/got.err"
  rc=$?
  if [[ -e $dir/$i.err ]]; then
    cmp -s "$dir/got.err" "$dir/$i.err" ||
      fail "$at: standard error differs:$(diff "$dir/$i.err" "$dir/got.err" | sed 's/^/  /')"
  elif [[ $rc != 0 || -s $dir/got.err ]]; then
    fail "$at: exit $rc: $(cat "$dir/got.err")"
  fi
  cmp -s "$dir/got.out" "$dir/$i.out" ||
    fail "$at: output differs (< wanted, > got):
$(diff "$dir/$i.out" "$dir/got.out" | sed 's/^/  /')"
done
echo "$count examples"
[[ $failures == 0 ]]
