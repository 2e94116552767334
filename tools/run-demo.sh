#!/usr/bin/env bash
# Installs what is needed, builds kelter and starts the wine-cellar demo in
# this terminal (F10 quits). Without a terminal it runs the example call
# script instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELTER_TESTS=OFF
ninja -C build/release kelter
if [[ -t 0 && -t 1 ]]; then
  exec ./build/release/kelter demo "$@"
fi
echo "no terminal: running examples/cellar.kel instead of the demo" >&2
exec ./build/release/kelter run examples/cellar.kel
