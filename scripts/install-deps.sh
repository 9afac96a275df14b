#!/usr/bin/env bash
# Installs the Debian packages that one task needs, but only those that are
# missing, so a second run costs nothing.
#
#   scripts/install-deps.sh [SET...]        (default: run)
#
#   run      build the program and open its window
#   test     run, plus the test suite's tools (also for the sanitizers, the
#            soak and the benchmarks)
#   package  run, plus what the Debian package and its documents are made with
#   fuzz     run, plus clang and its libFuzzer runtime
#   windows  the cross build for Windows, its libraries, Wine and the packers
set -euo pipefail

declare -A sets=(
  # The compiler and build tools; Qt 6 Widgets (qt6-base-dev pulls in the X11
  # platform plugin and the OpenGL headers Qt's CMake files look for); the
  # libraries the core links; and a CJK font, since the window's labels and
  # most song titles are Chinese and show as empty boxes without one.
  [run]="build-essential cmake ninja-build pkg-config qt6-base-dev
         libcurl4-openssl-dev libpcre2-dev libicu-dev fonts-wqy-microhei"
  # GoogleTest for the core's tests (no test uses GoogleMock); Google
  # Benchmark, Python and the curl tool for make bench and its peers; a
  # private X server, a D-Bus session and AT-SPI for the screen-reader check
  # (app.accessibility_bus).
  [test]="libgtest-dev libbenchmark-dev python3 curl
          xvfb dbus-bin at-spi2-core python3-pyatspi"
  # Python writes the metainfo, changelog and copyright, scdoc the manual
  # pages; CPack's Depends come from dpkg-shlibdeps (dpkg-dev) and file.
  [package]="python3 scdoc dpkg-dev file"
  [fuzz]="clang libclang-rt-14-dev"
  # The cross compiler with POSIX threads (std::thread); Debian's source
  # packages unpacked with dpkg-source (dpkg-dev); Wine on a private X server,
  # with a CJK font, to run what it builds; the program's .ico (rendered from
  # the SVG), the installer and the zip, and Python to read the installer back.
  [windows]="cmake ninja-build g++-mingw-w64-x86-64-posix dpkg-dev xz-utils
             wine wine64 xvfb fonts-wqy-microhei
             librsvg2-bin icoutils nsis zip unzip python3"
)
# Every set but windows builds the Linux program too.
for set in test package fuzz; do sets[$set]+=" ${sets[run]}"; done

[ $# -gt 0 ] || set -- run
packages=()
for set in "$@"; do
  [ -n "${sets[$set]+set}" ] || {
    echo "install-deps: no set '$set' (run, test, package, fuzz, windows)" >&2
    exit 2
  }
  # shellcheck disable=SC2206  # package names: split on blanks, nothing to glob
  packages+=(${sets[$set]})
done

missing=()
for p in $(printf '%s\n' "${packages[@]}" | sort -u); do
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
