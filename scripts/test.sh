#!/usr/bin/env bash
# Installs what is missing, builds everything (game, tests, benchmarks) in debug mode, checks the
# content and runs every test through CTest. Window tests run under a virtual display.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset debug >/dev/null
cmake --build --preset debug
build/debug/app/tarvo --check-content
scripts/format-content.sh --check
ctest --preset debug
