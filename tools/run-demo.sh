#!/usr/bin/env bash
# Installs what is needed, builds kelter and runs the main job on the
# emulated default machine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELTER_TESTS=OFF
ninja -C build/release kelter
./build/release/kelter run examples/cellar.kel
