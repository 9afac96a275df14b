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
# old versions included. Taken from the source tree, else from the build.
add_text() {
  local src
  for src in "$root/$1" "$build/$1"; do
    if [ -f "$src" ]; then
      sed 's/\r*$/\r/' "$src" >"$dir/$2"
      return
    fi
  done
}
add_text LICENSE LICENSE.txt
add_text THIRD-PARTY-NOTICES.txt THIRD-PARTY-NOTICES.txt
add_text packaging/windows/README.txt README.txt

setup=$out/mernalt-lirvane-$version-setup.exe
zip=$out/mernalt-lirvane-$version-windows-x64.zip

makensis -V2 -WX -INPUTCHARSET UTF8 \
  "-DVERSION=$version" "-DVI_VERSION=$vi_version" \
  "-DSTAGE=$dir" "-DICON=$ico" "-DOUTFILE=$setup" \
  "$root/packaging/windows/installer.nsi"

rm -f "$zip"  # zip adds to an existing archive
(cd "$stage" && zip -q -r -X -9 "$zip" "Mernalt Lirvane")

ls -l "$setup" "$zip"
