#!/usr/bin/env bash
# Builds the game and its tests with the address and undefined-behaviour sanitizers and runs every
# test under them: a use after free, a bad read or write, or undefined behaviour fails the run.
# The sanitizers' options come with the preset (CMakePresets.json). Leak checking is off there: the
# system's OpenGL driver keeps memory to the end of the process that no stack can be told for.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize
ctest --preset sanitize
