#!/usr/bin/env bash
# Packs a Windows build for users: a per-user NSIS installer and a portable
# zip, both carrying the stripped program.
#
#   scripts/windows-package.sh BUILD_DIR OUT_DIR [PROGRAM.exe]
#
# PROGRAM.exe defaults to BUILD_DIR/src/win32/mernalt-lirvane.exe; the icon
# comes from the same build (cmake/WindowsResources.cmake renders it). The
# version is CMAKE_PROJECT_VERSION from BUILD_DIR/CMakeCache.txt unless
# VERSION is set. Makes, in OUT_DIR:
#   mernalt-lirvane-VERSION-setup.exe
#   mernalt-lirvane-VERSION-windows-x64.zip   (a "Mernalt Lirvane" folder)
# Both carry LICENSE.txt (which the installer shows on its licence page) and
# THIRD-PARTY-NOTICES.txt, which the build writes once it has checked it
# against what the programs link (cmake/ThirdPartyNotices.cmake): build all
# of BUILD_DIR first.
# Needs makensis (nsis), zip and the MinGW-w64 binutils.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

if [ $# -lt 2 ] || [ $# -gt 3 ]; then
  echo "usage: $0 BUILD_DIR OUT_DIR [PROGRAM.exe]" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
exe=${3:-$build/src/win32/mernalt-lirvane.exe}
ico=$build/packaging/windows/mernalt-lirvane.ico
for f in "$exe" "$ico"; do
  [ -f "$f" ] || { echo "missing $f: build the windows preset first" >&2; exit 1; }
done

version=${VERSION:-$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt" 2>/dev/null || true)}
if ! [[ $version =~ ^[0-9]+(\.[0-9]+){0,3}$ ]]; then
  echo "no usable version ('$version'): set VERSION=X.Y.Z" >&2
  exit 1
fi
# The installer's own version resource wants exactly four numbers.
IFS=. read -ra parts <<<"$version"
while [ ${#parts[@]} -lt 4 ]; do parts+=(0); done
vi_version=$(IFS=.; echo "${parts[*]}")

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
dir="$stage/Mernalt Lirvane"
mkdir "$dir"

x86_64-w64-mingw32-strip -o "$dir/mernalt-lirvane.exe" "$exe"
cli=$(find "$build" -name mernalt-lirvane-cli.exe -not -path '*/CMakeFiles/*' -print -quit)
if [ -n "$cli" ]; then
  x86_64-w64-mingw32-strip -o "$dir/mernalt-lirvane-cli.exe" "$cli"
fi

# Texts go in as .txt with CRLF, so a double click opens them in Notepad,
# old versions included.
add_text() { sed 's/\r*$/\r/' "$1" >"$dir/$2"; }
[ -f "$root/LICENSE" ] || { echo "missing $root/LICENSE" >&2; exit 1; }
add_text "$root/LICENSE" LICENSE.txt
# The notices must have been checked against the very link that made the
# programs, not an earlier one.
notices=$build/THIRD-PARTY-NOTICES.txt
[ -f "$notices" ] || { echo "missing $notices: build all of $build first" >&2; exit 1; }
for program in "$exe" "$cli"; do
  case $program in
    "$build"/*)
      if [ "$program" -nt "$notices" ]; then
        echo "$notices is older than $program: build all of $build again" >&2
        exit 1
      fi ;;
  esac
done
add_text "$notices" THIRD-PARTY-NOTICES.txt
# An optional read-me, from the source tree, else from the build.
for readme in "$root/packaging/windows/README.txt" "$build/packaging/windows/README.txt"; do
  if [ -f "$readme" ]; then add_text "$readme" README.txt; break; fi
done

setup=$out/mernalt-lirvane-$version-setup.exe
zip=$out/mernalt-lirvane-$version-windows-x64.zip

makensis -V2 -WX -INPUTCHARSET UTF8 \
  "-DVERSION=$version" "-DVI_VERSION=$vi_version" \
  "-DSTAGE=$dir" "-DICON=$ico" "-DOUTFILE=$setup" \
  "$root/packaging/windows/installer.nsi"

rm -f "$zip"  # zip adds to an existing archive
(cd "$stage" && zip -q -r -X -9 "$zip" "Mernalt Lirvane")

ls -l "$setup" "$zip"
