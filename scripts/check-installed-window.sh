#!/usr/bin/env bash
# Starts the installed program (INSTALLED_EXE, from check-windows-package.sh)
# on the display of wine-gui-run.sh, waits for its main window, closes it as
# the close button does (WM_CLOSE, sent by taskkill without /f) and expects
# exit code 0.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
: "${INSTALLED_EXE:?}" "${WINE_RUN_DISPLAY:?run under scripts/wine-gui-run.sh}"

bash "$root/scripts/wine-run.sh" "$INSTALLED_EXE" &
program=$!
# taskkill finds nothing to close until the program has its window.
closed=no
for _ in $(seq 150); do
  if bash "$root/scripts/wine-run.sh" taskkill /im mernalt-lirvane.exe >/dev/null 2>&1; then
    closed=yes
    break
  fi
  sleep 0.2
done
if [ $closed = no ]; then
  kill "$program" 2>/dev/null || true
  echo "FAIL: the installed program showed no window" >&2
  exit 1
fi
status=0
wait "$program" || status=$?
[ $status -eq 0 ] || { echo "FAIL: the installed program ended with $status" >&2; exit 1; }
echo "OK: the installed program opened its window and closed with exit code 0"
