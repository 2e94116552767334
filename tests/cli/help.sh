#!/usr/bin/env bash
# kelter help, kelter functions and :help: an entry by name in the forms a
# user types, an unknown name with the close ones, the overview, the listing
# by kind, and the directive in a call script printing what the command does.
set -u
source "$(dirname "$0")/lib.sh"

# An entry: its names first, its examples as indented text, no markdown fences.
expect 0 "" -- "$KELTER" help drivefree
out=$(cat "$dir/out")
[[ $(head -1 <<< "$out") == DRIVEFREE* ]] || fail "help drivefree: first line $(head -1 <<< "$out")"
grep -q '^Example:$' <<< "$out" || fail "help drivefree: no Example: line"
grep -q '^    DRIVEFREE(' <<< "$out" || fail "help drivefree: no indented call"
grep -q '```' <<< "$out" && fail "help drivefree: a code fence is left"

# The words of a name are joined; a directive is found without its colon.
for name in "set color" "SET   COLOR" "@ say" "screen" ":SCREEN"; do
  read -ra words <<< "$name"
  expect 0 "" -- "$KELTER" help "${words[@]}"
  first=$(head -1 "$dir/out")
  case $name in
    *olor*|*OLOR*) want="SET COLOR" ;;
    *say*) want="@ SAY" ;;
    *) want=":screen" ;;
  esac
  [[ $first == "$want"* ]] || fail "help $name: first line '$first', expected $want"
done

# An unknown name: status 1, nothing on standard output, the close names,
# and nothing raw that a terminal would act on.
expect 1 "kelter help: no entry for DRIVEFRE; close names: DRIVEFREE" -- "$KELTER" help DRIVEFRE
[[ -s $dir/out ]] && fail "help DRIVEFRE: output $(cat "$dir/out")"
expect 1 'no entry for \x1B[2J' -- "$KELTER" help $'\e[2J'
expect 1 "kelter functions lists every name" -- "$KELTER" help zzzzzzzzzzzz

# No name: the overview, with each section and its count.
expect 0 "" -- "$KELTER" help
grep -q "kelter functions" "$dir/out" || fail "help: no kelter functions in the overview"
grep -Eq '^  Directives +[1-9][0-9]*$' "$dir/out" || fail "help: no count of the directives"
cp "$dir/out" "$dir/overview"

# The listing: names with their summaries under the section titles; --kind.
expect 0 "" -- "$KELTER" functions
grep -q '^Library functions: drives, DOS and printers$' "$dir/out" || fail "functions: no section"
grep -Eq '^  DRIVEFREE +[A-Z].*\.$' "$dir/out" || fail "functions: no DRIVEFREE line"
expect 0 "" -- "$KELTER" functions --kind Directives
grep -v '^Directives$' "$dir/out" | grep -v '^  :[a-z]* ' &&
  fail "functions --kind directive: a line that is no directive"
expect 2 "--kind" -- "$KELTER" functions --kind procedures
"$KELTER" functions > /dev/full 2> "$dir/err"
[[ $? == 1 ]] && grep -q "cannot write" "$dir/err" || fail "functions > /dev/full: $(cat "$dir/err")"

# :help in a call script prints what kelter help does; an unknown name is a
# script error naming it.
"$KELTER" help drivefree > "$dir/want"
printf ':help DriveFree  // the free space\n:help\n' | "$KELTER" run - > "$dir/got" 2> "$dir/err"
cat "$dir/want" "$dir/overview" | cmp -s - "$dir/got" || fail ":help: output differs from kelter help"
[[ -s $dir/err ]] && fail ":help: $(cat "$dir/err")"
printf ':help drivefre\n' | "$KELTER" run - > /dev/null 2> "$dir/err"
grep -qF "error: line 1: no entry for drivefre; close names: DRIVEFREE" "$dir/err" ||
  fail ":help drivefre: $(cat "$dir/err")"

echo "$failures failed"
[[ $failures == 0 ]]
