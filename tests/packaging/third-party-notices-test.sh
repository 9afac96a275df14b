#!/usr/bin/env bash
# scripts/third-party-notices.sh over the Windows programs' link maps: it
# accepts them as linked, and refuses them once the linker took in anything
# that THIRD-PARTY-NOTICES.txt does not cover, or no longer took in a library
# that it does.
#
#   tests/packaging/third-party-notices-test.sh SCRIPT DEPS_INSTALL BUILD
set -uo pipefail
script=$1
deps=$(realpath -m "$2")
build=$(realpath -m "$3")
maps=("$build"/link-maps/*.map)
[ -f "${maps[0]}" ] || { echo "no link maps under $build/link-maps: build the programs first"; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# A map of one more link, in GNU ld's layout, that took in MEMBER of an
# archive ("archive(member)") or loaded OBJECT.
extra_map() {  # FILE MEMBER OBJECT
  {
    echo 'Archive member included to satisfy reference by file (symbol)'
    echo
    [ -z "$2" ] || printf '%s\n%30s main.cpp.obj (symbol)\n' "$2" ''
    echo
    echo 'Linker script and memory map'
    echo
    [ -z "$3" ] || echo "LOAD $3"
  } >"$1"
}

failures=0
# Runs the check on MAP...; EXPECTED is "accepted" or the start of its message.
check() {  # NAME EXPECTED MAP...
  local name=$1 expected=$2 output status
  shift 2
  output=$(bash "$script" --deps "$deps" --build-dir "$build" "$@" 2>&1)
  status=$?
  if [ "$expected" = accepted ]; then
    [ $status -eq 0 ] && return
  elif [ $status -ne 0 ] && grep -qF -- "third-party-notices: $expected" <<<"$output"; then
    return
  fi
  echo "case '$name': expected $expected; exit status $status, said: $output"
  failures=$((failures + 1))
}

check "the programs as linked" accepted "${maps[@]}"

mingw=/usr/x86_64-w64-mingw32/lib
gcc=/usr/lib/gcc/x86_64-w64-mingw32/12-posix
while IFS='|' read -r name member object culprit; do
  extra_map "$scratch/extra.map" "$member" "$object"
  check "$name" "$culprit is linked in, but THIRD-PARTY-NOTICES.txt covers no such file" \
    "${maps[@]}" "$scratch/extra.map"
done <<CASES
a library of the built dependencies without notices|$deps/lib/libbrotlidec.a(decode.c.obj)||$deps/lib/libbrotlidec.a
a MinGW-w64 library with code of its own|$mingw/libz.a(deflate.o)||$mingw/libz.a
a GCC runtime library the notices do not name|$gcc/libssp.a(ssp.o)||$gcc/libssp.a
an object file from elsewhere||/opt/elsewhere/start.o|/opt/elsewhere/start.o
an object file beside the build folder||../elsewhere/start.o|${build%/*}/elsewhere/start.o
CASES

# A section whose every library has gone: PCRE2 links two (8- and 16-bit).
for section_libraries in 'pcre2|libpcre2-(8|16)' 'curl|libcurl'; do
  section=${section_libraries%%|*} libraries=${section_libraries#*|}
  without=()
  for map in "${maps[@]}"; do
    grep -Ev "$libraries\.a" "$map" >"$scratch/${map##*/}"
    without+=("$scratch/${map##*/}")
  done
  check "$section's libraries no longer linked" "THIRD-PARTY-NOTICES.txt has a section for $section" "${without[@]}"
done

[ $failures -eq 0 ] || exit 1
echo "third-party notices: every case passed"
