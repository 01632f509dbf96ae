#!/usr/bin/env bash
# Installs every Debian package chronotap needs to build, run and test. Idempotent: apt-get
# runs only when something is missing. With --content-tools it also installs what
# tools/make-content needs to regenerate res/ (the game itself never needs those). With --web
# it also installs emscripten, chromium and node, and builds the browser build's libraries from
# Debian's source packages (tools/web/build-libs: a cache folder, reused while complete).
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
content_tools=0
web=0
for arg in "$@"; do
  case "$arg" in
    --content-tools) content_tools=1 ;;
    --web) web=1 ;;
    *) echo "usage: $0 [--content-tools] [--web]" >&2; exit 2 ;;
  esac
done
if [[ $content_tools -eq 1 ]]; then
  packages+=(librsvg2-bin sox libsox-fmt-mp3 lame espeak-ng)
fi
if [[ $web -eq 1 ]]; then
  # apt-get source unpacks with dpkg-source (dpkg-dev, xz, bzip2); SQLite's amalgamation is
  # generated with tclsh; chromium loads the page headless.
  packages+=(emscripten nodejs chromium dpkg-dev xz-utils bzip2 tcl make)
fi

sudo=()
if [[ $(id -u) -ne 0 ]]; then
  sudo=(sudo)
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [[ ${#missing[@]} -eq 0 ]]; then
  echo "install-deps: everything is installed"
else
  echo "install-deps: installing ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [[ $web -eq 0 ]]; then
  exit 0
fi

# Source packages come from the mirror the machine already uses: its deb822 entries again,
# as deb-src, in a file of their own.
deb_src=/etc/apt/sources.list.d/chronotap-deb-src.sources
if ! grep -rqs --include='*.list' --include='*.sources' '^Types:.*deb-src\|^deb-src ' \
    /etc/apt/sources.list /etc/apt/sources.list.d/; then
  if [[ -f /etc/apt/sources.list.d/debian.sources ]]; then
    entries=$(sed 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources)
  else
    entries=$(grep -hs '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' || true)
    deb_src=/etc/apt/sources.list.d/chronotap-deb-src.list
  fi
  [[ -n "$entries" ]] || { echo "install-deps: no Debian mirror found for deb-src" >&2; exit 1; }
  echo "install-deps: adding source package entries ($deb_src)"
  printf '%s\n' "$entries" | "${sudo[@]}" tee "$deb_src" >/dev/null
  "${sudo[@]}" apt-get update -qq
elif ! apt-get source --print-uris zlib >/dev/null 2>&1; then
  # Entries without their index (never updated, or the lists cleaned).
  "${sudo[@]}" apt-get update -qq
fi

"$(dirname "$0")/web/build-libs"
