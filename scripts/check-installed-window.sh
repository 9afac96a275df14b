#!/usr/bin/env bash
# Starts the installed program (INSTALLED_EXE, from check-windows-package.sh)
# on the display of wine-gui-run.sh, waits for its main window, closes it as
# the close button does (WM_CLOSE, sent by taskkill without /f) and expects
# exit code 0. Every step has a deadline: a program that never shows its
# window, or never ends, fails the check instead of hanging it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
: "${INSTALLED_EXE:?}" "${WINE_RUN_DISPLAY:?run under scripts/wine-gui-run.sh}"
limit=60

wine_run() { timeout 30 bash "$root/scripts/wine-run.sh" "$@"; }
running() { kill -0 "$program" 2>/dev/null; }
fail() {
  echo "FAIL: $*" >&2
  wine_run tasklist 2>/dev/null | tr -d '\r' | grep -i lirvane >&2 || true
  kill "$program" 2>/dev/null || true
  exit 1
}

bash "$root/scripts/wine-run.sh" "$INSTALLED_EXE" &
program=$!
# taskkill finds nothing to close until the program has a window. Its first
# WM_CLOSE may also reach only a hidden window made before the main one (the
# input method's), so it asks again while the program is still running.
asked=no
requests=0
deadline=$((SECONDS + limit))
while running; do
  [ $SECONDS -lt $deadline ] || fail "the installed program was still running after $limit s (asked to close: $asked)"
  if wine_run taskkill /im mernalt-lirvane.exe >/dev/null 2>&1; then
    asked=yes
    requests=$((requests + 1))
    for _ in $(seq 20); do running || break; sleep 0.1; done
  else
    sleep 0.2
  fi
done
status=0
wait "$program" || status=$?
[ $asked = yes ] || fail "the installed program ended with $status before it was asked to close"
[ $status -eq 0 ] || fail "the installed program ended with $status"
echo "OK: the installed program opened its window and closed with exit code 0 ($requests close request(s))"
