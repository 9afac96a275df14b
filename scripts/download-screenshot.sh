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

display=""
for number in $(seq 90 130); do
  [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ] || { display=":$number"; break; }
done
[ -n "$display" ] || { echo "no free X display number" >&2; exit 1; }
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
wm=""
trap 'kill $wm $xvfb 2>/dev/null || true' EXIT
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.05; done
DISPLAY=$display openbox >/dev/null 2>&1 &
wm=$!
sleep 1  # openbox takes the screen before the windows map

DISPLAY=$display QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8 \
  "$build/tests/app/download_screenshot" "$root/docs/download.png"
echo "wrote $root/docs/download.png"
