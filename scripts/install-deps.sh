#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need,
# but only those that are missing, so a second run costs nothing.
#   scripts/install-deps.sh            for the Linux build
#   scripts/install-deps.sh windows    also the MinGW-w64 cross compiler and Wine
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libgl-dev
  libcurl4-openssl-dev libpcre2-dev libicu-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  python3 fonts-wqy-microhei curl
  clang libclang-rt-14-dev
  dpkg-dev file scdoc
  xvfb dbus-bin at-spi2-core python3-pyatspi
)
if [ "${1:-}" = windows ]; then
  # The cross compiler with POSIX threads (std::thread), Wine to run what it
  # builds; Debian's source packages are unpacked with dpkg-source (dpkg-dev).
  packages+=(g++-mingw-w64-x86-64-posix wine wine64 xz-utils)
  # The program's .ico (rendered from the SVG), the installer, the zip.
  packages+=(librsvg2-bin icoutils nsis zip unzip)
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = installed ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "need root or sudo to install packages" >&2; exit 1; }
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
