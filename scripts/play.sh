#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it: in a window when there is a display,
# otherwise headless (with the built-in player, printing the game's events) until Ctrl-C.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target tarvo
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/release/app/tarvo "$@"
else
  echo "No display: playing headless with the built-in player (Ctrl-C ends the run)."
  exec build/release/app/tarvo --headless --autoplay --events - "$@"
fi
