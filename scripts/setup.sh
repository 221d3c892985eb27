#!/usr/bin/env bash
# Installs what the game needs to build, run and test on Debian 12, from Debian's packages.
# Runs apt only when something is missing; as root, or through sudo.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  libbullet-dev nlohmann-json3-dev libglm-dev
  libsdl2-dev libsdl2-ttf-dev libepoxy-dev libpng-dev zlib1g-dev
  fonts-comfortaa fonts-dejavu-core
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth
  python3
  dpkg-dev file
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
elif command -v sudo >/dev/null; then
  sudo apt-get update -qq
  sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
else
  echo "Missing packages (${missing[*]}); run this script as root or install sudo." >&2
  exit 1
fi
