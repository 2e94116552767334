#!/usr/bin/env bash
# Makes the pictures of the wine-cellar application in docs/ with kelter
# shot --demo: in virtual time on the emulated drives, with the clock of
# examples/demo_shot.kel, so they come out the same on every machine.
# Usage: tools/pictures.sh [KELTER] (default build/release/kelter).
set -euo pipefail
cd "$(dirname "$0")/.."
kelter=${1:-build/release/kelter}
shot() { "$kelter" shot examples/demo_shot.kel --demo "$1" -o "docs/$2"; }
shot 'ALT-W UP UP ENTER' demo.png                  # the menus: Weine and its Rebsorten
shot 'ALT-W l' cellar-list.png                     # the wine list
shot 'ALT-W n "Oppenheimer Sackträger" ENTER "Silvaner" ENTER "1990Rheinhessen" ENTER' \
  cellar-form.png                                  # the form of a new wine
shot 'ALT-B b' cellar-report.png                   # the stock report in the viewer
