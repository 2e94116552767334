#!/usr/bin/env bash
# Installs the Debian packages kelter needs to build and test (as root, or
# through sudo when it is there). Packages already present are left alone.
# The list is tools/packages.txt, which CI installs from as well.
set -euo pipefail
mapfile -t packages < "$(dirname "$0")/packages.txt"
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo_cmd=()
  [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
