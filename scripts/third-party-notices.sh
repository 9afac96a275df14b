#!/usr/bin/env bash
# Checks that the Windows programs link nothing that their
# THIRD-PARTY-NOTICES.txt does not cover. They are linked statically, so they
# carry code from other people's libraries; the notices and licence texts of
# those libraries are committed in packaging/windows/THIRD-PARTY-NOTICES.txt.in,
# and this check is what keeps that text true. cmake/ThirdPartyNotices.cmake
# runs it after each link, before it writes the file.
#
#   scripts/third-party-notices.sh --deps DEPS_INSTALL --build-dir BUILD MAP...
#
# MAP... are the programs' GNU ld map files (-Wl,-Map): what the linker took
# in, read from its own record rather than from a list that could go stale.
# DEPS_INSTALL is scripts/windows-deps.sh's install folder. A linked file that
# no section of the notices covers fails the check, and so does a section
# whose library is no longer linked at all.
set -euo pipefail

usage() {
  echo "usage: $0 --deps DEPS_INSTALL --build-dir BUILD MAP..." >&2
  exit 2
}
deps="" build=""
maps=()
while [ $# -gt 0 ]; do
  case $1 in
    --deps) [ $# -ge 2 ] || usage; deps=$2; shift 2 ;;
    --build-dir) [ $# -ge 2 ] || usage; build=$2; shift 2 ;;
    -*) usage ;;
    *) maps+=("$1"); shift ;;
  esac
done
[ -n "$deps" ] && [ -n "$build" ] && [ ${#maps[@]} -gt 0 ] || usage
deps=$(realpath -m "$deps")
build=$(realpath -m "$build")
fail() { echo "third-party-notices: $*" >&2; exit 1; }

# "archive<TAB>path<TAB>member" for each archive member included and
# "object<TAB>path" for each object file loaded, paths as the linker printed
# them.
read_map() {
  awk '
    /^Archive member included/ { members = 1; next }
    /^(Allocating common symbols|Discarded input sections|Memory Configuration|Linker script and memory map)/ {
      members = 0
    }
    members && /^[^ \t]/ && match($0, /^[^ (]+\([^)]*\)/) {
      entry = substr($0, 1, RLENGTH - 1)
      open = index(entry, "(")
      print "archive\t" substr(entry, 1, open - 1) "\t" substr(entry, open + 1)
    }
    /^LOAD / {
      path = substr($0, 6)
      if (path !~ /\.a$/) print "object\t" path "\t"
    }' "$1"
}

declare -A members_of=()  # linked file from outside the build -> its members
declare -A resolved=()    # path as printed -> real path
for map in "${maps[@]}"; do
  [ -f "$map" ] || fail "missing link map $map (link the programs first)"
  grep -q '^Archive member included' "$map" || fail "$map is not a GNU ld map file"
  while IFS=$'\t' read -r _ printed member; do
    [ "$printed" != "linker stubs" ] || continue
    if [ -z "${resolved[$printed]+set}" ]; then
      # The linker runs in the build folder: relative paths are the build's.
      case $printed in /*) path=$printed ;; *) path=$build/$printed ;; esac
      resolved[$printed]=$(realpath -m "$path")
    fi
    path=${resolved[$printed]}
    case $path in "$build"/*) continue ;; esac  # our own code
    members_of[$path]+="${member:+ $member}"
  done < <(read_map "$map")
done

# An import library holds only the stubs that call into a Windows DLL (the
# member names dlltool gives them), no code of its own.
is_import_library() {
  local member
  [ -n "${members_of[$1]}" ] || return 1
  for member in ${members_of[$1]}; do
    [[ $member =~ ^[A-Za-z0-9_]+(h|t|s[0-9]+)\.o$ ]] || return 1
  done
}

# The section of the notices that covers a linked file, if any: the files
# each section names under "Linked:".
section_of() {
  local path=$1 name=${1##*/}
  case $path in
    "$deps"/lib/libpcre2-8.a | "$deps"/lib/libpcre2-16.a) echo pcre2 ;;
    "$deps"/lib/libcurl.a) echo curl ;;
    /usr/lib/gcc/x86_64-w64-mingw32/*/*)
      case $name in libstdc++.a | libgcc.a | libgcc_eh.a | crtbegin.o | crtend.o) echo gcc ;; esac ;;
    /usr/x86_64-w64-mingw32/lib/*)
      case $name in
        crt2.o | libmingw32.a | libmingwex.a | libmsvcrt.a | libuuid.a) echo mingw-crt ;;
        libwinpthread.a) echo winpthreads ;;
        # MinGW-w64 installs winpthreads under both names.
        libpthread.a) if cmp -s "$path" "${path%/*}/libwinpthread.a"; then echo winpthreads; fi ;;
        *) if is_import_library "$path"; then echo mingw-crt; fi ;;
      esac ;;
  esac
}

declare -A seen=()
for path in "${!members_of[@]}"; do
  section=$(section_of "$path")
  [ -n "$section" ] ||
    fail "$path is linked in, but THIRD-PARTY-NOTICES.txt covers no such file:" \
         "add its notices to packaging/windows/THIRD-PARTY-NOTICES.txt.in and its name to $0"
  seen[$section]=1
done
for section in pcre2 curl gcc mingw-crt winpthreads; do
  [ -n "${seen[$section]:-}" ] ||
    fail "THIRD-PARTY-NOTICES.txt has a section for $section, which the programs no longer link"
done
