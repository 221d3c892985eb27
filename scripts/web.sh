#!/usr/bin/env bash
# The game for the browser: builds build/web/ (index.html, tarvo.js, tarvo.wasm, tarvo.data) with
# Debian's emscripten. SDL2, Bullet and FreeType are built for the web once, from Debian's source packages,
# into build/web-deps/ (emscripten's own ports would download from the internet).
#
#   scripts/web.sh            build
#   scripts/web.sh --serve    build if needed, then serve build/web/ on http://127.0.0.1:8080/
#   scripts/web.sh --test     build if needed, then play it in headless Chromium (tests/web/)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
deps=$root/build/web-deps
out=$root/build/web
mode=${1:-build}
case "$mode" in build | --serve | --test) ;; *)
  echo "usage: scripts/web.sh [--serve | --test]" >&2
  exit 2
  ;;
esac

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
install_missing() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
}

# Debian's emscripten finds Debian's acorn (its JavaScript optimiser needs it) only this way.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# SDL2, Bullet and FreeType from Debian's sources, through an apt configuration of our own: the
# machine's apt sources stay as they are. apt checks every file against Debian's signed index.
fetch_source() { # PACKAGE: prints the unpacked source folder
  local package=$1 apt=$deps/apt
  if ! ls -d "$deps/src/${package}_"*/ >/dev/null 2>&1; then
    mkdir -p "$apt/etc/sources.list.d" "$apt/etc/preferences.d" "$apt/state/lists/partial" \
      "$apt/cache/archives/partial" "$deps/src"
    echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main" \
      >"$apt/etc/sources.list"
    cat >"$apt/apt.conf" <<CONF
Dir::Etc::SourceList "$apt/etc/sources.list";
Dir::Etc::SourceParts "$apt/etc/sources.list.d";
Dir::Etc::Preferences "$apt/etc/preferences";
Dir::Etc::PreferencesParts "$apt/etc/preferences.d";
Dir::State "$apt/state";
Dir::Cache "$apt/cache";
CONF
    [ -f "$apt/state/lists/lock" ] || APT_CONFIG=$apt/apt.conf apt-get update -qq >&2
    (cd "$deps/src" && APT_CONFIG=$apt/apt.conf apt-get source -qq --download-only "$package" >&2)
    local dsc
    dsc=$(ls "$deps/src/${package}_"*.dsc | head -1)
    dpkg-source --no-check -x "$dsc" "$deps/src/$(basename "$dsc" .dsc)" >/dev/null
  fi
  ls -d "$deps/src/${package}_"*/ | head -1
}

build_dep() { # NAME PACKAGE LIBRARY CMAKE-OPTIONS...
  local name=$1 package=$2 library=$3
  shift 3
  local prefix=$deps/prefix log=$deps/$name-build.log
  [ -f "$prefix/lib/$library" ] && return 0
  local source
  source=$(fetch_source "$package")
  echo "Building $name for the web from $source"
  emcmake cmake -S "$source" -B "$deps/$name-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >"$log"
  cmake --build "$deps/$name-build" -j8 >>"$log"
  # SDL2's install trips over a file it does not build for the web; the library and headers are in.
  cmake --install "$deps/$name-build" >>"$log" 2>&1 || true
  [ -f "$prefix/lib/$library" ] || { echo "$name did not build; see $log" >&2; exit 1; }
}

build_deps() {
  build_dep sdl libsdl2 libSDL2.a -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
  build_dep bullet bullet libBulletDynamics.a -DBUILD_SHARED_LIBS=OFF -DBUILD_BULLET2_DEMOS=OFF \
    -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF \
    -DBUILD_PYBULLET=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF -DBUILD_BULLET3=OFF -DINSTALL_LIBS=ON
  # Only the TrueType core: the UI measures its texts with it.
  build_dep freetype freetype libfreetype.a -DBUILD_SHARED_LIBS=OFF -DFT_DISABLE_ZLIB=ON \
    -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}

# The header-only libraries are the system's own Debian packages.
copy_headers() {
  local include=$deps/prefix/include
  mkdir -p "$include"
  rm -rf "$include/nlohmann" "$include/glm" "$include/stb"
  cp -r /usr/include/nlohmann /usr/include/glm /usr/include/stb "$include/"
}

build_game() {
  emcmake cmake -S "$root" -B "$root/build/web-cmake" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DTARVO_WEB_DEPS="$deps/prefix" >/dev/null
  cmake --build "$root/build/web-cmake" -j8 --target tarvo
  mkdir -p "$out"
  local app=$root/build/web-cmake/app
  cp "$app/tarvo.html" "$out/index.html"
  cp "$app/tarvo.js" "$app/tarvo.wasm" "$app/tarvo.data" "$out/"
  echo "The page is in $out (scripts/web.sh --serve serves it)"
}

test_tools() {
  install_missing chromium
  command -v npm >/dev/null || install_missing npm
  if [ ! -d tests/web/node_modules/puppeteer-core ]; then
    # No browser download: the test drives the system's Chromium.
    (cd tests/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund)
  fi
}

if [ "$mode" = build ] || [ ! -f "$out/index.html" ]; then
  install_missing emscripten cmake ninja-build dpkg-dev libstb-dev nlohmann-json3-dev libglm-dev fonts-comfortaa
  build_deps
  copy_headers
  build_game
fi

case "$mode" in
  --serve)
    test_tools
    exec node tests/web/serve.mjs "$out" "${PORT:-8080}"
    ;;
  --test)
    test_tools
    exec node tests/web/play.test.mjs "$out"
    ;;
esac
