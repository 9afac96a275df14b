#!/usr/bin/env bash
# Checks the Windows installer end to end under Wine: a silent install, then
# the program, its uninstaller, the Start-menu shortcut, the uninstall entry
# in HKCU, the licence and the third-party notices (the same in the zip, the
# licence also on the installer's licence page); optionally a start of the
# installed program; then a silent uninstall, after which all of it must be
# gone.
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

# Prints the text of the installer's licence page, read from the installer
# itself since a silent install never shows it. Knows the layout that
# packaging/windows/installer.nsi makes: NSIS 3, amd64-unicode, /SOLID lzma.
licence_page_text() {
  python3 - "$1" <<'EOF'
import lzma, struct, sys
data = open(sys.argv[1], "rb").read()
at = data.find(b"\xef\xbe\xad\xdeNullsoftInst")
if at < 4:
    sys.exit("no NSIS data in the installer")
header_size = struct.unpack_from("<i", data, at + 16)[0]
stream = data[at + 24:]
props, dict_size = stream[0], struct.unpack_from("<I", stream, 1)[0]
lzma1 = {"id": lzma.FILTER_LZMA1, "dict_size": dict_size,
         "lc": props % 9, "lp": props // 9 % 5, "pb": props // 45}
try:
    plain = lzma.LZMADecompressor(lzma.FORMAT_RAW, filters=[lzma1]).decompress(
        stream[5:], 4 + header_size)
except lzma.LZMAError as error:
    sys.exit(f"cannot unpack the installer's header (not solid LZMA?): {error}")
header = plain[4:4 + header_size]
# After the flags, a table of blocks (64-bit offset, count): the pages
# first, the strings fourth.
pages_at, pages = struct.unpack_from("<qi", header, 4)
strings_at, _ = struct.unpack_from("<qi", header, 4 + 3 * 12)
for page in range(pages):
    fields = struct.unpack_from("<16i", header, pages_at + 64 * page)
    if fields[1] != 0:  # not the licence page's window procedure
        continue
    start = end = strings_at + 2 * fields[12]  # its text, a UTF-16 string
    while end < len(header) and header[end:end + 2] != b"\0\0":
        end += 2
    text = header[start:end].decode("utf-16-le")
    # The first character says plain text or RTF.
    sys.stdout.write(text[1:])
    sys.exit(0)
sys.exit("the installer has no licence page")
EOF
}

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
[ -f "$instdir/mernalt-lirvane-cli.exe" ] || fail "no mernalt-lirvane-cli.exe in $instdir"
cli_version=$(wine_run "$instdir/mernalt-lirvane-cli.exe" --version | tr -d '\r') || fail "the installed mernalt-lirvane-cli.exe failed"
[ "$cli_version" = "mernalt-lirvane-cli $version" ] || fail "the installed mernalt-lirvane-cli.exe says: $cli_version"
# --download through the proxy of Internet Options, a server on 127.0.0.1
# that answers for the service and the songs' host.
python3 "$root/tests/cli/check_download_program.py" --wine "$root/scripts/wine-run.sh" \
  "$instdir/mernalt-lirvane-cli.exe" || fail "the installed mernalt-lirvane-cli.exe --download failed"
[ -f "$lnk" ] || fail "no Start-menu shortcut $lnk"
reg=$(wine_run reg query "$key" | tr -d '\r') || fail "no registry key $key"
for value in DisplayName DisplayVersion Publisher DisplayIcon UninstallString \
             QuietUninstallString NoModify NoRepair EstimatedSize; do
  grep -q "^ *$value " <<<"$reg" || fail "$key has no $value"
done
grep -q "^ *DisplayVersion *REG_SZ *$version\$" <<<"$reg" || fail "DisplayVersion is not $version"
if [ -f "$zip" ]; then
  for program in mernalt-lirvane.exe mernalt-lirvane-cli.exe; do
    unzip -p "$zip" "Mernalt Lirvane/$program" | cmp -s - "$instdir/$program" ||
      fail "the installer and the zip carry different $program"
  done
fi

# The licence, and the notices of every library linked in statically, by the
# names the notices give them (packaging/windows/THIRD-PARTY-NOTICES.txt.in),
# with the licence texts. CRLF line ends, for Notepad.
license=$instdir/LICENSE.txt
notices=$instdir/THIRD-PARTY-NOTICES.txt
[ -f "$license" ] || fail "no LICENSE.txt in $instdir"
[ -f "$notices" ] || fail "no THIRD-PARTY-NOTICES.txt in $instdir"
grep -q '^MIT License' "$license" || fail "LICENSE.txt does not say MIT License"
for text in "$license" "$notices"; do
  ! grep -qv $'\r$' "$text" || fail "${text##*/} has lines without CRLF"
done
grep -qF "Mernalt Lirvane $version" "$notices" || fail "THIRD-PARTY-NOTICES.txt is not for version $version"
# The files each section's "Linked:" field names, one a line.
linked=$(tr -d '\r' <"$notices" | awk '
  /^[A-Z][A-Za-z ]*: / { on = /^Linked: / }
  /^$/ { on = 0 }
  on { sub(/^(Linked:)? +/, ""); print }')
for library in libpcre2-8.a libpcre2-16.a libcurl.a libstdc++.a libgcc.a libgcc_eh.a crtbegin.o crtend.o \
               libmingw32.a libmingwex.a libmsvcrt.a crt2.o libwinpthread.a; do
  awk -v file="$library" '$1 == file { found = 1 } END { exit !found }' <<<"$linked" ||
    fail "THIRD-PARTY-NOTICES.txt names no linked $library"
done
for library in PCRE2 libcurl; do
  grep -qwF -- "$library" "$notices" || fail "THIRD-PARTY-NOTICES.txt does not name $library"
done
for licence in 'PCRE2 LICENCE' 'COPYRIGHT AND PERMISSION NOTICE' 'GCC RUNTIME LIBRARY EXCEPTION' \
               'GNU GENERAL PUBLIC LICENSE' 'License: ZPL-2.1' 'License: expat'; do
  grep -qF -- "$licence" "$notices" || fail "THIRD-PARTY-NOTICES.txt lacks the licence text '$licence'"
done
if [ -f "$zip" ]; then
  for text in LICENSE.txt THIRD-PARTY-NOTICES.txt; do
    unzip -p "$zip" "Mernalt Lirvane/$text" | cmp -s - "$instdir/$text" ||
      fail "the installer and the zip carry different copies of $text"
  done
fi
page=$(licence_page_text "$setup") || fail "cannot read the installer's licence page"
[ "$(tr -d '\r' <<<"$page")" = "$(tr -d '\r' <"$license")" ] ||
  fail "the installer's licence page does not show LICENSE.txt"
echo "installed: $instdir_win, the command-line program, shortcut, uninstall entry"
echo "licences: LICENSE.txt (also on the licence page) and THIRD-PARTY-NOTICES.txt, in the zip alike"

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
