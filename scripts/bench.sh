#!/usr/bin/env bash
# Installs what is missing, builds in release mode and runs every benchmark; each ends with lines
# "figure NAME VALUE". The process benchmark opens windows, so without a display it runs under a
# virtual one (Mesa's software renderer).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release
status=0
for bench in build/release/bench/bench_*; do
  [ -x "$bench" ] || continue
  echo "== $(basename "$bench")"
  if [ "$(basename "$bench")" = bench_game_process ] && [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1280x2048x24" "$bench" || status=1
  else
    "$bench" || status=1
  fi
done
exit $status
