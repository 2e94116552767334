#!/usr/bin/env bash
# Installs what is needed, then builds and runs the whole test suite twice:
# a normal build and one with the address and undefined-behaviour sanitizers;
# then the test of two sessions on two threads with the thread sanitizer;
# then builds the fuzz harness with clang, runs its corpus and regression
# inputs and fuzzes for a minute.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
jobs=$(nproc)

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELTER_BENCH=ON
ninja -C build/release
ctest --test-dir build/release --output-on-failure -j "$jobs"

cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKELTER_SANITIZE=ON
ninja -C build/asan
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/asan --output-on-failure -j "$jobs"

# The thread sanitizer: the library and the threads test alone.
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELTER_TSAN=ON
ninja -C build/tsan
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build/tsan --output-on-failure --no-tests=error

# The fuzz harness, built with clang. The seed corpus must be the one
# fuzz/seeds.cpp writes; every seed and regression input runs once; then a
# bounded fuzzing run starts from a scratch copy of them, so that the
# repository's corpus stays as it is. Any finding fails the script, its input
# left in build/fuzz/findings.
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKELTER_FUZZ=ON -DKELTER_SANITIZE=ON -DKELTER_TESTS=OFF
ninja -C build/fuzz kelter_fuzz
fuzzer=build/fuzz/kelter_fuzz
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/seeds" "$scratch/corpus"
"$fuzzer" -kelter_corpus="$scratch/seeds"
if ! diff -r "$scratch/seeds" fuzz/corpus; then
  echo "fuzz/corpus is not what fuzz/seeds.cpp writes now; see fuzz/README.md" >&2
  exit 1
fi
mapfile -t inputs < <(find fuzz/corpus fuzz/regressions -type f 2>/dev/null | sort)
"$fuzzer" "${inputs[@]}"
cp "${inputs[@]}" "$scratch/corpus/"
rm -rf build/fuzz/findings && mkdir -p build/fuzz/findings
"$fuzzer" -fork="$jobs" -max_total_time=60 -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
  -artifact_prefix=build/fuzz/findings/ "$scratch/corpus"
