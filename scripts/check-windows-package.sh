#!/usr/bin/env bash
# Checks the Windows installer end to end under Wine: a silent install, then
# the program, its uninstaller, the Start-menu shortcut and the uninstall
# entry in HKCU; optionally a start of the installed program; then a silent
# uninstall, after which all of it must be gone.
#
#   scripts/check-windows-package.sh OUT_DIR [--start CMD]
#
# OUT_DIR holds one mernalt-lirvane-VERSION-setup.exe (and the zip) from
# scripts/windows-package.sh. --start CMD: after the install, CMD runs
# through bash in the project root, with the installed program's Linux path
# as $1 and in INSTALLED_EXE, its Windows path in INSTALLED_EXE_WIN, and
# WINEPREFIX exported; it must exit 0. For example
#   --start 'WINE_RUN_DISPLAY=:99 timeout 10 bash scripts/wine-run.sh "$1" || [ $? = 124 ]'
# Runs in wine-run.sh's prefix (build/wine) unless WINEPREFIX is set.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

usage() { echo "usage: $0 OUT_DIR [--start CMD]" >&2; exit 2; }
[ $# -ge 1 ] || usage
out=$1
shift
start=""
while [ $# -gt 0 ]; do
  case $1 in
    --start) [ $# -ge 2 ] || usage; start=$2; shift 2 ;;
    *) usage ;;
  esac
done

shopt -s nullglob
setups=("$out"/mernalt-lirvane-*-setup.exe)
[ ${#setups[@]} -eq 1 ] || { echo "want exactly one mernalt-lirvane-*-setup.exe in $out" >&2; exit 1; }
setup=${setups[0]}
version=${setup##*/mernalt-lirvane-}
version=${version%-setup.exe}
zip=$out/mernalt-lirvane-$version-windows-x64.zip

export WINEPREFIX=${WINEPREFIX:-$root/build/wine}
# No Wine program here should take long; a hung one must not hang CI.
wine_run() { timeout 300 bash "$root/scripts/wine-run.sh" "$@"; }
winenv() { wine_run cmd /c echo "%$1%" | tr -d '\r'; }
unixpath() { wine_run winepath -u "$1" | tr -d '\r'; }
fail() { echo "FAIL: $*" >&2; exit 1; }

key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\MernaltLirvane'
instdir_win="$(winenv LOCALAPPDATA)\\Programs\\Mernalt Lirvane"
instdir=$(unixpath "$instdir_win")
lnk="$(unixpath "$(winenv APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs")/Mernalt Lirvane.lnk"
exe=$instdir/mernalt-lirvane.exe

# An earlier run that failed half-way must not make this one pass.
if [ -e "$instdir" ] || [ -e "$lnk" ] || wine_run reg query "$key" >/dev/null 2>&1; then
  echo "removing what an earlier run left in $WINEPREFIX"
  rm -rf "$instdir" "$lnk"
  wine_run reg delete "$key" /f >/dev/null 2>&1 || true
fi

echo "installing ${setup##*/} silently"
wine_run "$setup" /S || fail "the installer exited with $?"
[ -f "$exe" ] || fail "no $exe"
# One small program with nothing beside it.
size=$(stat -c %s "$exe")
[ "$size" -le $((3 * 1024 * 1024)) ] || fail "the program is $size bytes, more than 3 MB"
[ -f "$instdir/Uninstall.exe" ] || fail "no uninstaller in $instdir"
[ -f "$lnk" ] || fail "no Start-menu shortcut $lnk"
reg=$(wine_run reg query "$key" | tr -d '\r') || fail "no registry key $key"
for value in DisplayName DisplayVersion Publisher DisplayIcon UninstallString \
             QuietUninstallString NoModify NoRepair EstimatedSize; do
  grep -q "^ *$value " <<<"$reg" || fail "$key has no $value"
done
grep -q "^ *DisplayVersion *REG_SZ *$version\$" <<<"$reg" || fail "DisplayVersion is not $version"
if [ -f "$zip" ]; then
  unzip -p "$zip" "Mernalt Lirvane/mernalt-lirvane.exe" | cmp -s - "$exe" ||
    fail "the installer and the zip carry different programs"
fi
echo "installed: $instdir_win, shortcut, uninstall entry"

if [ -n "$start" ]; then
  echo "starting the installed program: $start"
  (cd "$root" && INSTALLED_EXE=$exe INSTALLED_EXE_WIN="$instdir_win\\mernalt-lirvane.exe" \
     bash -c "$start" check-windows-package "$exe") || fail "--start command exited with $?"
fi

# An NSIS uninstaller copies itself to %TEMP% and returns at once, unless
# _?=DIR, last on the line and unquoted, makes it run in place and wait. Wine
# quotes an argument that has spaces, so the path goes in as separate words.
echo "uninstalling silently"
read -ra in_place <<<"_?=$instdir_win"
wine_run "$instdir/Uninstall.exe" /S "${in_place[@]}" || fail "the uninstaller exited with $?"
[ ! -e "$lnk" ] || fail "the shortcut is still there"
! wine_run reg query "$key" >/dev/null 2>&1 || fail "$key is still there"
# Running in place, the uninstaller cannot delete itself: that is our job.
[ -d "$instdir" ] || fail "the uninstaller did not run in place"
leftover=$(find "$instdir" -mindepth 1 ! -name Uninstall.exe)
[ -z "$leftover" ] || fail "left after uninstalling: $leftover"
rm -f "$instdir/Uninstall.exe"
rmdir "$instdir"
echo "uninstalled: nothing left"
echo "OK: ${setup##*/}"
