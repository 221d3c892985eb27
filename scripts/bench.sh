#!/usr/bin/env bash
# Installs what is missing, builds in release mode and runs every benchmark; each ends with lines
# "figure NAME VALUE". Window benchmarks run under a virtual display.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release
status=0
for bench in build/release/bench/bench_*; do
  [ -x "$bench" ] || continue
  echo "== $(basename "$bench")"
  if [ "$(basename "$bench")" = bench_render ] && [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1280x2048x24" "$bench" || status=1
  else
    "$bench" || status=1
  fi
done
exit $status
