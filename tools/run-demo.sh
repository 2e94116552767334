#!/usr/bin/env bash
# Installs what is needed, builds kelter and starts the wine-cellar demo in
# this terminal (F10 quits). Without a terminal it runs the example call
# script instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
# A build folder of its own, every option given, so that this and
# tools/test.sh may run in either order.
cmake -S . -B build/demo -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELTER_TESTS=OFF \
  -DKELTER_BENCH=OFF -DKELTER_SANITIZE=OFF -DKELTER_FUZZ=OFF -DKELTER_TSAN=OFF -DKELTER_WERROR=OFF
ninja -C build/demo kelter
if [[ -t 0 && -t 1 ]]; then
  exec ./build/demo/kelter demo "$@"
fi
echo "no terminal: running examples/cellar.kel instead of the demo" >&2
exec ./build/demo/kelter run examples/cellar.kel
