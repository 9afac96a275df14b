#!/usr/bin/env bash
# Checks what a screen reader is told about the window, through the real
# AT-SPI bus: the status bar must have the role "status bar" with its five
# parts as named children, and the result list's column headers must carry
# their captions. Builds nothing; runs the given program on a private X
# server (Xvfb) with a private session bus and accessibility bus.
#
# Usage: scripts/check-accessibility.sh PATH/TO/mernalt-lirvane
# Exit status: 0 passed, 1 a role or name is wrong, 2 usage or setup error,
# 77 skipped because Xvfb, D-Bus, AT-SPI or pyatspi is missing.
# Debian: apt-get install xvfb dbus-bin at-spi2-core python3-pyatspi
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
walker="$here/check_accessibility.py"

skip() {
  echo "check-accessibility: skipped: $*" >&2
  exit 77
}

fail_setup() {
  echo "check-accessibility: $*" >&2
  exit 2
}

find_bus_launcher() {
  local candidate
  for candidate in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher \
    /usr/lib/at-spi-bus-launcher /usr/lib/at-spi2/at-spi-bus-launcher; do
    if [[ -x "$candidate" ]]; then
      echo "$candidate"
      return 0
    fi
  done
  return 1
}

# pyatspi comes from the distribution; a python3 of its own (pyenv, venv)
# earlier on PATH usually lacks it.
find_python() {
  local candidate
  for candidate in /usr/bin/python3 "$(command -v python3 || true)"; do
    if [[ -n "$candidate" && -x "$candidate" ]] && "$candidate" -c 'import pyatspi' 2>/dev/null; then
      echo "$candidate"
      return 0
    fi
  done
  return 1
}

# Runs inside dbus-run-session: X server, accessibility bus, program, walk.
# Globals rather than locals: the exit trap runs after in_session returns.
tmp="" xvfb_pid="" launcher_pid="" program_pid=""
cleanup() {
  local pid
  for pid in "$program_pid" "$launcher_pid" "$xvfb_pid"; do
    if [[ -n "$pid" ]] && kill "$pid" 2>/dev/null; then wait "$pid" 2>/dev/null || true; fi
  done
  [[ -z "$tmp" ]] || rm -rf "$tmp"
}

in_session() {
  local program="$1" launcher="$2" python="$3" status=0
  tmp="$(mktemp -d)"
  trap cleanup EXIT

  # Xvfb picks a free display number and writes it to fd 3.
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [[ -s "$tmp/display" ]] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  [[ -s "$tmp/display" ]] || { cat "$tmp/xvfb.log" >&2; fail_setup "Xvfb did not start"; }
  export DISPLAY=":$(head -n 1 "$tmp/display")"

  mkdir -m 700 "$tmp/runtime"
  export XDG_RUNTIME_DIR="$tmp/runtime"
  "$launcher" --launch-immediately >"$tmp/bus.log" 2>&1 &
  launcher_pid=$!
  # Wait until the launcher owns its name; asking the bus for it instead
  # would start a second launcher through D-Bus activation.
  if command -v dbus-send >/dev/null; then
    for _ in $(seq 100); do
      dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null |
        grep -q 'boolean true' && break
      sleep 0.1
    done
  else
    sleep 1
  fi

  # Qt talks to the accessibility bus only when asked to, or when a screen
  # reader has switched it on; nobody has here.
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8 \
    "$program" >"$tmp/program.log" 2>&1 &
  program_pid=$!

  timeout 60 "$python" "$walker" "$program_pid" 20 || status=$?
  if [[ $status -ne 0 ]] && ! kill -0 "$program_pid" 2>/dev/null; then
    echo "check-accessibility: the program exited early; its output:" >&2
    cat "$tmp/program.log" >&2
  fi
  # The walker's 2 (never appeared) is a setup problem too; anything else
  # but 0 is a failed check.
  case $status in
    0 | 2) return $status ;;
    *) return 1 ;;
  esac
}

if [[ "${1:-}" == --in-session ]]; then
  shift
  in_session "$@"
  exit $?
fi

[[ $# -eq 1 ]] || fail_setup "usage: $0 PATH/TO/mernalt-lirvane"
program="$(realpath -- "$1" 2>/dev/null)" || fail_setup "no such program: $1"
[[ -f "$program" && -x "$program" ]] || fail_setup "not an executable: $1"

command -v Xvfb >/dev/null || skip "Xvfb not found (Debian: xvfb)"
command -v dbus-run-session >/dev/null || skip "dbus-run-session not found (Debian: dbus-bin)"
launcher="$(find_bus_launcher)" || skip "at-spi-bus-launcher not found (Debian: at-spi2-core)"
python="$(find_python)" || skip "no python3 with pyatspi (Debian: python3-pyatspi)"

exec dbus-run-session -- bash "${BASH_SOURCE[0]}" --in-session "$program" "$launcher" "$python"
