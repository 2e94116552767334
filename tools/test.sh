#!/usr/bin/env bash
# Installs what is needed, then builds and runs the whole test suite twice:
# a normal build and one with the address and undefined-behaviour sanitizers;
# then builds the two fuzz targets with clang, runs their corpora and
# regression inputs and fuzzes each for a minute (KELTER_FUZZ_SECONDS).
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

# The two fuzz targets, built with clang: the call stream over the exported
# functions and the call-script language. The call-stream seed corpus and
# both dictionaries must be what the harnesses write now; every seed and
# regression input runs once; then each target fuzzes for a bounded time on
# every core, from a scratch copy of its inputs, so that the repository's
# corpora stay as they are. Any finding fails the script, its input left in
# build/fuzz/findings (fuzz/README.md says how it becomes a regression input).
fuzz_seconds=${KELTER_FUZZ_SECONDS:-60}
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKELTER_FUZZ=ON -DKELTER_SANITIZE=ON -DKELTER_TESTS=OFF
ninja -C build/fuzz kelter_fuzz kelter_script_fuzz
calls=build/fuzz/kelter_fuzz
scripts=build/fuzz/kelter_script_fuzz
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/seeds" "$scratch/calls" "$scratch/scripts"
"$calls" -kelter_corpus="$scratch/seeds"
if ! diff -r "$scratch/seeds" fuzz/corpus; then
  echo "fuzz/corpus is not what fuzz/seeds.cpp writes now; see fuzz/README.md" >&2
  exit 1
fi
for dict in call_stream:"$calls" script:"$scripts"; do
  if ! "${dict#*:}" -kelter_dict | diff - "fuzz/${dict%%:*}.dict"; then
    echo "fuzz/${dict%%:*}.dict is not what -kelter_dict writes now; see fuzz/README.md" >&2
    exit 1
  fi
done
mapfile -t call_inputs < <(find fuzz/corpus fuzz/regressions -type f 2>/dev/null | sort)
mapfile -t script_inputs < <(find tests/scripts examples fuzz/script_regressions -type f \
  -name '*.kel' 2>/dev/null | sort)
"$calls" "${call_inputs[@]}"
"$scripts" "${script_inputs[@]}"
cp "${call_inputs[@]}" "$scratch/calls/"
cp "${script_inputs[@]}" "$scratch/scripts/"
rm -rf build/fuzz/findings && mkdir -p build/fuzz/findings/calls build/fuzz/findings/scripts
# In fork mode libFuzzer would go on past a timeout or running out of
# memory: both are findings here.
fuzz_options=(-fork="$jobs" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2048
  -max_len=4096 -ignore_timeouts=0 -ignore_ooms=0 -ignore_crashes=0)
status=0
"$calls" "${fuzz_options[@]}" -dict=fuzz/call_stream.dict \
  -artifact_prefix=build/fuzz/findings/calls/ "$scratch/calls" || status=1
"$scripts" "${fuzz_options[@]}" -dict=fuzz/script.dict \
  -artifact_prefix=build/fuzz/findings/scripts/ "$scratch/scripts" || status=1
# A forked run can end with status 0 after a finding: the files tell.
mapfile -t findings < <(find build/fuzz/findings -type f | sort)
if ((status != 0 || ${#findings[@]} != 0)); then
  echo "fuzzing found inputs that break the harness:" "${findings[@]}" >&2
  exit 1
fi
