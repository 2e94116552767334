#!/usr/bin/env bash
# An install into a scratch prefix holds what the command ships with: the
# command, its manual page and bash completion, the documents with their
# pictures, the examples and the licence; the installed command runs, the
# manual page reads without troff warnings, and the completion completes.
# Usage: install.sh KELTER BUILD_DIR
set -u
source "$(dirname "$0")/lib.sh"
build=$2
prefix=$dir/prefix
cmake --install "$build" --prefix "$prefix" > /dev/null || fail "cmake --install failed"

doc=$prefix/share/doc/kelter
for f in bin/kelter share/man/man1/kelter.1 share/bash-completion/completions/kelter \
         share/doc/kelter/LICENSE share/doc/kelter/CHANGELOG.md share/doc/kelter/cli.md \
         share/doc/kelter/language.md share/doc/kelter/demo.png \
         share/doc/kelter/examples/cellar.kel share/doc/kelter/examples/embed/CMakeLists.txt; do
  [[ -s $prefix/$f ]] || fail "not installed: $f"
done
grep -q "^MIT License" "$doc/LICENSE" || fail "LICENSE is not the MIT licence"

# The installed command runs an installed example.
PATH=$prefix/bin:$PATH kelter run "$doc/examples/cellar.kel" > "$dir/out" 2> "$dir/err" ||
  fail "the installed kelter: $(cat "$dir/err")"

# The manual page: every subcommand and option that --help shows, no troff
# warning.
man=$prefix/share/man/man1/kelter.1
for word in 'kelter run' 'kelter shot' 'kelter demo' '\-\-echo' '\-\-demo' '\-\-colours'; do
  grep -qF -- "$word" "$man" || fail "the manual page lacks $word"
done
if command -v groff > /dev/null; then
  groff -man -ww -z "$man" 2> "$dir/err"
  [[ ! -s $dir/err ]] || fail "troff warnings: $(cat "$dir/err")"
fi

# The completion, sourced in bash and called as bash calls it.
complete_words() {
  bash -c 'source "$1"; shift
    [[ $(complete -p kelter) == "complete -F _kelter kelter" ]] || echo "not registered"
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMPREPLY=(); _kelter; echo "${COMPREPLY[*]}"' \
    _ "$prefix/share/bash-completion/completions/kelter" "$@" 2> /dev/null
}
mkdir "$dir/scripts" && touch "$dir/scripts/a.kel"
while IFS='|' read -r words want; do
  read -ra w <<< "$words"
  [[ $words == *' ' ]] && w+=("")
  got=$(complete_words "${w[@]}")
  [[ $got == "$want" ]] || fail "completion of '$words': '$got', expected '$want'"
done << EOF2
kelter sh|shot
kelter run --e|--echo
kelter tui --colours |auto 16 true
kelter shot -o $dir/scripts/a|$dir/scripts/a.kel
kelter demo --data $dir/scr|$dir/scripts
EOF2
# kelter help: the names of the reference, any case, from the installed
# command's list (where it has one).
if PATH=$prefix/bin:$PATH kelter functions > /dev/null 2>&1; then
  got=$(PATH=$prefix/bin:$PATH complete_words kelter help drivef)
  [[ " $got " == *" DRIVEFREE "* ]] || fail "completion of 'kelter help drivef': '$got'"
fi

echo "$failures failed"
[[ $failures == 0 ]]
