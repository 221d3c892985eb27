#!/usr/bin/env bash
# Builds the game in release mode and makes a Debian package of it with CPack; the last line printed
# is the package's path. Options: --build-dir DIR packages a tree that is already built instead (the
# package test packages its own), --output DIR puts the package there (default: BUILD/packages).
set -euo pipefail
cd "$(dirname "$0")/.."

build=""
output=""
while [ $# -gt 0 ]; do
  case "$1" in
    --build-dir) build="${2:?--build-dir needs a folder}"; shift 2 ;;
    --output) output="${2:?--output needs a folder}"; shift 2 ;;
    *) echo "package.sh: unknown option \"$1\" (--build-dir DIR, --output DIR)" >&2; exit 2 ;;
  esac
done

# dpkg-shlibdeps (dpkg-dev) and file work out the package's dependencies.
scripts/setup.sh >&2
if [ -z "$build" ]; then
  cmake --preset package >&2
  cmake --build --preset package >&2
  build=build/package
fi
if [ ! -f "$build/CPackConfig.cmake" ]; then
  echo "package.sh: $build is not a configured build folder (no CPackConfig.cmake)" >&2
  exit 2
fi
output="${output:-$build/packages}"
mkdir -p "$output"
output="$(cd "$output" && pwd)"

log="$output/cpack.log"
if ! cpack --config "$build/CPackConfig.cmake" -B "$output" >"$log" 2>&1; then
  cat "$log" >&2
  echo "package.sh: cpack failed (log above)" >&2
  exit 1
fi
# CPack names the file it wrote.
deb="$(sed -n 's/^CPack: - package: \(.*\.deb\) generated\.$/\1/p' "$log" | tail -n 1)"
if [ -z "$deb" ] || [ ! -f "$deb" ]; then
  cat "$log" >&2
  echo "package.sh: cpack wrote no .deb" >&2
  exit 1
fi
echo "$deb"
