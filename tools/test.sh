#!/usr/bin/env bash
# Installs what is needed, then builds kelter in every configuration CI
# checks, warnings as errors in each (KELTER_WERROR=OFF in the environment
# turns that off), and runs the tests:
#   build/release      GCC, RelWithDebInfo, benchmarks too: the whole suite
#   build/asan         GCC, address and undefined-behaviour sanitizers at -O2:
#                      the whole suite
#   build/tsan         GCC, the thread sanitizer: the library's threads test
#   build/gcc-o3       GCC, Release (-O3): built, not run
#   build/clang-o3     clang, Release (-O3): built, not run
#   build/fuzz         clang, the sanitizers at -O2 and the fuzz harness:
#                      everything built (the suite is the GCC builds' to run);
#                      the harness runs its corpus and regression inputs,
#                      then fuzzes for a minute
# Every option is given on every configure, so that a build folder another
# command configured (tools/run-demo.sh has build/demo of its own) changes
# nothing here, and a run that finds no tests fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
jobs=$(nproc)

# configure DIR BUILD_TYPE [OPTION=VALUE...]: every kelter option, off unless given.
configure() {
  local dir=$1 type=$2
  shift 2
  local -A opt=([KELTER_TESTS]=ON [KELTER_BENCH]=OFF [KELTER_SANITIZE]=OFF [KELTER_FUZZ]=OFF
                [KELTER_TSAN]=OFF [KELTER_WERROR]=${KELTER_WERROR:-ON})
  for kv in "$@"; do opt[${kv%%=*}]=${kv#*=}; done
  local args=()
  for k in "${!opt[@]}"; do args+=("-D$k=${opt[$k]}"); done
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "${args[@]}"
}
sanitizer_env=(ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
               UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1)

configure build/release RelWithDebInfo KELTER_BENCH=ON
ninja -C build/release
ctest --test-dir build/release --output-on-failure --no-tests=error -j "$jobs"

configure build/asan RelWithDebInfo KELTER_SANITIZE=ON
ninja -C build/asan
env "${sanitizer_env[@]}" ctest --test-dir build/asan --output-on-failure --no-tests=error -j "$jobs"

configure build/tsan RelWithDebInfo KELTER_TSAN=ON
ninja -C build/tsan
ctest --test-dir build/tsan --output-on-failure --no-tests=error

# Optimisations that only -O3 makes, and the other compiler's warnings.
configure build/gcc-o3 Release KELTER_BENCH=ON
ninja -C build/gcc-o3
CC=clang CXX=clang++ configure build/clang-o3 Release KELTER_BENCH=ON
ninja -C build/clang-o3

# The fuzz harness, built with clang, and with it everything else. The seed
# corpus must be the one fuzz/seeds.cpp writes; every seed and regression
# input runs once; then a bounded fuzzing run starts from a scratch copy of
# them, so that the repository's corpus stays as it is. Any finding fails
# the script, its input left in build/fuzz/findings.
CC=clang CXX=clang++ configure build/fuzz RelWithDebInfo KELTER_FUZZ=ON KELTER_SANITIZE=ON
ninja -C build/fuzz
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
