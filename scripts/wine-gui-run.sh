#!/usr/bin/env bash
# Runs a Windows program under Wine with a display: a private Xvfb server and
# a Wine prefix of its own (build/wine-gui), so that windows never reach the
# developer's screen and the display-less test runs keep their own prefix.
# Exits 77 (skipped) where Xvfb is missing.
#   scripts/wine-gui-run.sh PROGRAM.exe [ARGS...]
#   scripts/wine-gui-run.sh --command 'SHELL COMMAND'   (whose wine-run.sh calls get the display)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
command -v Xvfb >/dev/null || { echo "Xvfb missing: skipped"; exit 77; }

source "$root/scripts/private-xvfb.sh"
xvfb=""
export WINEPREFIX=${WINE_GUI_PREFIX:-$root/build/wine-gui}
trap 'WINEPREFIX=$WINEPREFIX wineserver -k >/dev/null 2>&1 || true; kill $xvfb 2>/dev/null || true' EXIT
start_private_xvfb

# Xvfb runs no window manager, and Wine waits up to two seconds for one to
# withdraw a managed window it hides: its windows here are unmanaged.
if [ ! -f "$WINEPREFIX/.unmanaged-windows" ]; then
  WINE_RUN_DISPLAY=$display bash "$root/scripts/wine-run.sh" reg add 'HKCU\Software\Wine\X11 Driver' \
    /v Managed /d N /f >/dev/null 2>&1
  touch "$WINEPREFIX/.unmanaged-windows"
fi

export WINE_RUN_DISPLAY=$display
if [ "$1" = --command ]; then
  bash -c "$2"
else
  bash "$root/scripts/wine-run.sh" "$@"
fi
