#!/usr/bin/env bash
# Draws the plan of every shipped floor into docs/floors/floorN.png with `tarvo --map` (headless,
# no window), from the content in content/. Builds the debug tree first if it is not there.
#   scripts/floor-plans.sh [OUTPUT_FOLDER]        (default docs/floors)
# Set TARVO_BIN to use another binary.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/floors}
bin=${TARVO_BIN:-build/debug/app/tarvo-headless}
if [ ! -x "$bin" ]; then
  scripts/setup.sh
  cmake --preset debug >/dev/null
  cmake --build --preset debug --target tarvo-headless
fi
mkdir -p "$out"
for n in $(ls content/scenes | sed -n 's/^SCN_Level_\([0-9]*\)\.json$/\1/p' | sort -n); do
  "$bin" --content content --map "$n" "$out/floor$n.png"
done
