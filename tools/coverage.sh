#!/usr/bin/env bash
# Line coverage that the fuzz corpora reach: builds both fuzz targets with
# clang's source-based coverage, runs every input of the call-stream corpus
# and regressions and of the script corpus once, and prints llvm-cov's line
# coverage per folder of src/. Further corpus folders may be given as
# arguments (CALLS=DIR for call-stream inputs, SCRIPTS=DIR for scripts), for
# example a corpus grown by fuzzing. Not part of CI.
#
#   tools/coverage.sh [CALLS=DIR]... [SCRIPTS=DIR]...
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
build=build/coverage
flags="-fprofile-instr-generate -fcoverage-mapping"
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKELTER_FUZZ=ON -DKELTER_TESTS=OFF -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fprofile-instr-generate" >/dev/null
jobs=$(nproc)
((jobs > 8)) && jobs=8
ninja -C "$build" -j "$jobs" kelter_fuzz kelter_script_fuzz >/dev/null

profiles="$build/profiles"
rm -rf "$profiles" && mkdir -p "$profiles"
calls=(fuzz/corpus fuzz/regressions)
scripts=(tests/scripts examples fuzz/script_regressions)
for arg in "$@"; do
  case "$arg" in
    CALLS=*) calls+=("${arg#CALLS=}") ;;
    SCRIPTS=*) scripts+=("${arg#SCRIPTS=}") ;;
    *) echo "usage: $0 [CALLS=DIR]... [SCRIPTS=DIR]..." >&2; exit 2 ;;
  esac
done
mapfile -t call_inputs < <(find "${calls[@]}" -type f 2>/dev/null | sort)
mapfile -t script_inputs < <(find "${scripts[@]}" -type f ! -name '*.out' ! -name '*.cmake' \
  ! -name '*.md' 2>/dev/null | sort)
# Inputs go in groups, so that no command line grows too long.
run_all() {
  local fuzzer=$1
  shift
  printf '%s\0' "$@" | LLVM_PROFILE_FILE="$profiles/%p.profraw" \
    xargs -0 -n 500 "$fuzzer" -runs=1 >/dev/null 2>&1
}
run_all "$build/kelter_fuzz" "${call_inputs[@]}"
run_all "$build/kelter_script_fuzz" "${script_inputs[@]}"
llvm-profdata merge -sparse "$profiles"/*.profraw -o "$build/merged.profdata"

echo "call-stream inputs: ${#call_inputs[@]}, scripts: ${#script_inputs[@]}"
echo
echo "| folder | lines | missed | line coverage |"
echo "|---|---:|---:|---:|"
# llvm-cov report: a row per file, named below src/, with the columns
# regions (3), functions (3), lines, missed lines, cover, branches (3).
llvm-cov report "$build/kelter_fuzz" -object "$build/kelter_script_fuzz" \
  -instr-profile="$build/merged.profdata" "$PWD/src" 2>/dev/null |
  awk '
    $1 ~ /^[a-z_]+\// && NF >= 10 {
      folder = $1
      sub(/\/.*/, "", folder)
      lines["src/" folder] += $8
      missed["src/" folder] += $9
    }
    END { for (f in lines) print f, lines[f], missed[f] }' |
  sort |
  awk '
    function row(name, n, m) {
      printf "| %s | %d | %d | %.1f%% |\n", name, n, m, n ? 100 * (n - m) / n : 0
    }
    { row($1, $2, $3); total += $2; total_missed += $3 }
    END { row("all of src", total, total_missed) }'
