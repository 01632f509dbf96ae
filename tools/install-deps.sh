#!/usr/bin/env bash
# Installs every Debian package chronotap needs to build, run and test. Idempotent: apt-get
# runs only when something is missing. With --content-tools it also installs what
# tools/make-content needs to regenerate res/ (the game itself never needs those).
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev libmpg123-dev
  libsqlite3-dev sqlite3 libpugixml-dev nlohmann-json3-dev
  openjdk-17-jdk-headless
  fonts-dejavu-core
  clang libclang-rt-14-dev clang-format
  python3
  xvfb xauth xdotool
)
if [[ "${1:-}" == "--content-tools" ]]; then
  packages+=(librsvg2-bin sox libsox-fmt-mp3 lame espeak-ng)
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [[ ${#missing[@]} -eq 0 ]]; then
  echo "install-deps: everything is installed"
  exit 0
fi

sudo=()
if [[ $(id -u) -ne 0 ]]; then
  sudo=(sudo)
fi
echo "install-deps: installing ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
