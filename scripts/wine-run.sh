#!/usr/bin/env bash
# Runs a Windows program under Wine in this build's own Wine prefix, quietly
# and without any Wine dialog. CMake uses it as the cross-compiling emulator,
# so CTest and the test discovery run the Windows test programs through it.
#
#   scripts/wine-run.sh PROGRAM.exe [ARGS...]
#
# WINEPREFIX defaults to build/wine next to this script's project; the first
# run creates it (some seconds), later runs reuse it and a wineserver that
# stays up between them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX=${WINEPREFIX:-$root/build/wine}
export WINEARCH=win64
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko installers, no crash dialog, no menu entries on the host.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml,winemenubuilder.exe=}
# Programs run without a display unless one is named for them: a test of the
# window sets WINE_RUN_DISPLAY to its own private X server.
unset DISPLAY WAYLAND_DISPLAY
if [ -n "${WINE_RUN_DISPLAY:-}" ]; then export DISPLAY=$WINE_RUN_DISPLAY; fi

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  # Two CTest jobs may both find the prefix missing; one makes it.
  exec 9>"$WINEPREFIX.lock"
  flock 9
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wine wineboot --init >/dev/null 2>&1 || true
  fi
  flock -u 9
fi
wineserver -p 60 >/dev/null 2>&1 || true  # keep the server up between test programs
# Wine starts its services (services.exe, winedevice.exe) from the first
# program that runs while they are down, and they keep that program's output
# open for as long as the server lives: CTest, waiting for a test's output to
# end, would wait for them too. A program with no output of ours starts them.
wine cmd /c exit 0 </dev/null >/dev/null 2>&1 || true
exec wine "$@"
