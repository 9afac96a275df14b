#!/usr/bin/env bash
# Remakes docs/download.png: the real Qt windows, a download part-way, on a
# private X server (Xvfb) with a window manager (openbox) for the frames and
# titles, served by loopback stand-ins (see tests/app/download_screenshot.cpp).
#   scripts/download-screenshot.sh [BUILD_DIR]   (default build/dev, built first)
# Debian: apt-get install xvfb openbox
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/dev}
command -v Xvfb >/dev/null || { echo "Xvfb missing (apt-get install xvfb)" >&2; exit 2; }
command -v openbox >/dev/null || { echo "openbox missing (apt-get install openbox)" >&2; exit 2; }
cmake --build "$build" --target download_screenshot

source "$root/scripts/private-xvfb.sh"
xvfb="" wm=""
trap 'kill $wm $xvfb 2>/dev/null || true' EXIT
start_private_xvfb
DISPLAY=$display openbox >/dev/null 2>&1 &
wm=$!
sleep 1  # openbox takes the screen before the windows map

DISPLAY=$display QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8 \
  "$build/tests/app/download_screenshot" "$root/docs/download.png"
echo "wrote $root/docs/download.png"
