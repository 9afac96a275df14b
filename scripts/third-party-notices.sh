#!/usr/bin/env bash
# Writes THIRD-PARTY-NOTICES.txt for the Windows programs. They are linked
# statically, so they carry code from other people's libraries; the file names
# each library the linker really took in, its exact version and source, and
# its licence texts as found in that very source. cmake/ThirdPartyNotices.cmake
# runs it at build time.
#
#   scripts/third-party-notices.sh --version X.Y.Z --deps DEPS_INSTALL \
#       --build-dir BUILD --output FILE [--depfile FILE.d] MAP...
#
# MAP... are the programs' GNU ld map files (-Wl,-Map): what the linker took
# in, read from its own record rather than from a list that could go stale.
# DEPS_INSTALL is scripts/windows-deps.sh's install folder (its versions.txt
# names the versions); the sources it unpacked, licence files included, are
# kept in its sibling folder sources/. The GCC and MinGW-w64 runtimes come
# from Debian's packages: versions from dpkg, licence texts from their
# copyright files. A linked file that belongs to no known library, or a
# licence text that cannot be found, fails the run and leaves no file.
# --depfile writes every file read, so the build reruns this when one changes.
set -euo pipefail

usage() {
  echo "usage: $0 --version X.Y.Z --deps DEPS_INSTALL --build-dir BUILD --output FILE [--depfile FILE] MAP..." >&2
  exit 2
}
version="" deps="" build="" output="" depfile=""
maps=()
while [ $# -gt 0 ]; do
  case $1 in
    --version) [ $# -ge 2 ] || usage; version=$2; shift 2 ;;
    --deps) [ $# -ge 2 ] || usage; deps=$2; shift 2 ;;
    --build-dir) [ $# -ge 2 ] || usage; build=$2; shift 2 ;;
    --output) [ $# -ge 2 ] || usage; output=$2; shift 2 ;;
    --depfile) [ $# -ge 2 ] || usage; depfile=$2; shift 2 ;;
    -*) usage ;;
    *) maps+=("$1"); shift ;;
  esac
done
[ -n "$version" ] && [ -n "$deps" ] && [ -n "$build" ] && [ -n "$output" ] &&
  [ ${#maps[@]} -gt 0 ] || usage

# A failed run must not leave an older file for the packaging to pick up.
rm -f "$output" ${depfile:+"$depfile"}
fail() { echo "third-party-notices: $*" >&2; exit 1; }

deps=$(realpath -m "$deps")
build=$(realpath -m "$build")
sources=$(realpath -m "$deps/../sources")
inputs=()
need_file() {  # PATH WHAT: the file must be there; it becomes an input
  [ -f "$1" ] || fail "missing $2: $1"
  inputs+=("$1")
}

# --- What the linker took in ------------------------------------------------

# "archive<TAB>member" for each archive member included, "object<TAB>path"
# for each object file loaded; paths as the linker printed them.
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

declare -A members_of=()  # archive -> space-separated members
linked=()                 # files from outside the build, resolved
for map in "${maps[@]}"; do
  need_file "$map" "link map (link the programs first)"
  grep -q '^Archive member included' "$map" || fail "$map is not a GNU ld map file"
  while IFS=$'\t' read -r kind path member; do
    [ "$path" != "linker stubs" ] || continue
    # The linker runs in the build folder: relative paths are the build's.
    case $path in /*) ;; *) path=$build/$path ;; esac
    path=$(realpath -m "$path")
    case $path in "$build"/*) continue ;; esac  # our own code
    if [ -z "${members_of[$path]+set}" ]; then
      members_of[$path]=""
      linked+=("$path")
    fi
    if [ "$kind" = archive ]; then members_of[$path]+=" $member"; fi
  done < <(read_map "$map")
done
[ ${#linked[@]} -gt 0 ] || fail "the link maps name no library at all"

# The Debian package that installed each linked file outside DEPS_INSTALL.
declare -A owner=()
system_files=()
for path in "${linked[@]}"; do
  case $path in "$deps"/*) ;; *) system_files+=("$path") ;; esac
done
if [ ${#system_files[@]} -gt 0 ]; then
  while IFS= read -r line; do
    case $line in diversion*) continue ;; esac
    packages=${line%%: /*}
    owner["/${line#*: /}"]=${packages%%[,:]*}
  done < <(dpkg-query -S "${system_files[@]}" 2>/dev/null || true)
  inputs+=(/var/lib/dpkg/status)
fi

# An import library holds only the stubs that call into a Windows DLL, and
# is worth telling apart from the runtime's real code.
is_import_library() {
  local member
  for member in ${members_of[$1]}; do
    [[ $member =~ ^[A-Za-z0-9_]+(h|t|s[0-9]+)\.o$ ]] || return 1
  done
  [ -n "${members_of[$1]}" ]
}

# Sorts each linked file into the library it belongs to.
declare -A files=()  # library -> file names, one a line
gcc_packages=() mingw_packages=()
add_file() { files[$1]+="$2"$'\n'; }
add_package() {  # ARRAY PACKAGE, once each
  local -n list=$1
  [[ " ${list[*]} " == *" $2 "* ]] || list+=("$2")
}
for path in "${linked[@]}"; do
  name=${path##*/}
  case $path in
    "$deps"/lib/libpcre2-*.a) add_file pcre2 "$name"; continue ;;
    "$deps"/lib/libcurl.a) add_file curl "$name"; continue ;;
    "$deps"/*) fail "$path is linked in, but no notices are known for it" ;;
  esac
  package=${owner[$path]:-}
  case $package in
    gcc-mingw-w64-*|g++-mingw-w64-*)
      add_file gcc "$name"
      add_package gcc_packages "$package" ;;
    mingw-w64-*-dev)
      add_package mingw_packages "$package"
      case $name in
        libwinpthread.a) add_file winpthreads "$name" ;;
        libpthread.a)
          # MinGW-w64 installs winpthreads under both names; say which it is.
          if cmp -s "$path" "${path%/*}/libwinpthread.a"; then
            add_file winpthreads "libwinpthread.a (linked as its copy libpthread.a)"
          else
            fail "$path is not MinGW-w64's libwinpthread.a: no notices are known for it"
          fi ;;
        *)
          if is_import_library "$path"; then
            add_file mingw_imports "$name"
          else
            add_file mingw_crt "$name"
          fi ;;
      esac ;;
    "") fail "$path is linked in, but belongs to no installed package and no known library" ;;
    *) fail "$path (from the package $package) is linked in, but no notices are known for it" ;;
  esac
done
for library in pcre2 curl gcc mingw_crt winpthreads; do
  [ -n "${files[$library]:-}" ] ||
    fail "the link maps show nothing of $library; is this the Windows build?"
done

# "a, b, c" from lines, library names without their ".a".
listing() { sed '/^$/d; s/\.a$//' <<<"$1" | paste -sd, | sed 's/,/, /g'; }

# --- Versions and sources ---------------------------------------------------

need_file "$deps/versions.txt" "versions.txt of scripts/windows-deps.sh"
# The Debian version scripts/windows-deps.sh built, which must be the source
# still kept beside it (a line may appear twice when a step was rerun).
deps_version() {
  local package=$1 listed kept
  listed=$(awk -v p="$package" '$1 == p { print $2 }' "$deps/versions.txt" | sort -u)
  [ -n "$listed" ] || fail "$deps/versions.txt names no version of $package"
  [ "$(wc -l <<<"$listed")" -eq 1 ] ||
    fail "$deps/versions.txt names several versions of $package: $(echo $listed)"
  need_file "$sources/$package/debian/changelog" "the kept $package source"
  kept=$(sed -n '1s/^[^ ]* (\([^)]*\)).*/\1/p' "$sources/$package/debian/changelog")
  [ "$kept" = "$listed" ] ||
    fail "$package: versions.txt says $listed but the kept source is $kept; rerun scripts/windows-deps.sh"
  echo "$listed"
}
upstream() { local v=${1#*:}; echo "${v%-*}"; }  # Debian version without epoch and revision
package_field() { dpkg-query -W -f="\${$2}" "$1" 2>/dev/null || fail "dpkg-query knows no package $1"; }

pcre2_version=$(deps_version pcre2)
curl_version=$(deps_version curl)
inputs+=("$sources/pcre2/debian/changelog" "$sources/curl/debian/changelog")

mapfile -t gcc_packages < <(printf '%s\n' "${gcc_packages[@]}" | sort)
gcc_package=${gcc_packages[0]}
gcc_debian_version=$(package_field "$gcc_package" Version)
gcc_version=$(upstream "${gcc_debian_version%%+*}")
gcc_source="$(package_field "$gcc_package" source:Package)=$(package_field "$gcc_package" source:Version)"
gcc_installed=()
for package in "${gcc_packages[@]}"; do
  gcc_installed+=("$package $(package_field "$package" Version)")
done
# Built-Using names the GCC sources the runtime was compiled from.
gcc_built_using=$(package_field "$gcc_package" Built-Using)
gcc_built_from=""
if [[ $gcc_built_using =~ (^|, )(gcc-[0-9.]+)\ \(=\ ([^\)]+)\) ]]; then
  gcc_built_from="${BASH_REMATCH[2]}=${BASH_REMATCH[3]}"
fi

[ ${#mingw_packages[@]} -eq 1 ] ||
  fail "the MinGW-w64 runtime comes from several packages: ${mingw_packages[*]}"
mingw_package=${mingw_packages[0]}
mingw_debian_version=$(package_field "$mingw_package" Version)
mingw_version=$(upstream "$mingw_debian_version")
mingw_source="$(package_field "$mingw_package" source:Package)=$(package_field "$mingw_package" source:Version)"

# --- Licence texts ----------------------------------------------------------

need_file "$sources/pcre2/LICENCE" "PCRE2's licence in the kept source"
need_file "$sources/curl/COPYING" "curl's licence in the kept source"
gcc_copyright=/usr/share/doc/$gcc_package/copyright
need_file "$gcc_copyright" "the copyright file of $gcc_package"
mingw_copyright=/usr/share/doc/$mingw_package/copyright
need_file "$mingw_copyright" "the copyright file of $mingw_package"
gpl3=/usr/share/common-licenses/GPL-3
need_file "$gpl3" "the text of the GNU GPL version 3 (Debian's base-files)"
grep -q 'Version 3, 29 June 2007' "$gpl3" || fail "$gpl3 is not the GNU GPL version 3"
# The C++ library's templates are compiled into the programs from its
# headers, and the STL's HP and SGI notices come with them.
stl_header=$(dpkg-query -L "${gcc_packages[@]}" 2>/dev/null |
             grep -m1 '/include/c++/bits/stl_algo\.h$' || true)
[ -n "$stl_header" ] || fail "no bits/stl_algo.h among the files of ${gcc_packages[*]}"
need_file "$stl_header" "the C++ library's STL header"

# The lines of FILE from the first matching FROM up to TO (regular
# expressions; TO itself only if INCLUSIVE), which must contain NEEDLE: a
# changed copyright file fails here instead of quietly losing a text.
excerpt() {
  local file=$1 needle=$5 text
  text=$(FROM=$2 TO=$3 INCLUSIVE=$4 awk '
    !on && $0 ~ ENVIRON["FROM"] { on = 1 }
    on && $0 ~ ENVIRON["TO"] { if (ENVIRON["INCLUSIVE"] != "") print; exit }
    on { print }' "$file")
  grep -qF -- "$needle" <<<"$text" || fail "$file no longer has '$needle' where expected"
  printf '%s\n' "$text"
}
trim_blank_lines() { sed -e '/./,$!d' | sed -e ':a' -e '/^\n*$/{$d;N;ba' -e '}'; }

gcc_licence() {
  excerpt "$gcc_copyright" '^GCC is Copyright \(C\)' '^The libbacktrace library' "" \
    'Runtime Library Exception'
  echo
  excerpt "$gcc_copyright" '^GCC RUNTIME LIBRARY EXCEPTION$' \
    'requirements of the license of GCC\.$' yes 'Version 3.1, 31 March 2009'
}
# The first comment block of the header that holds the HP notice, without
# its " * " margin.
stl_notices() {
  local text
  text=$(awk '
    /^\/\*$/ { block = ""; on = 1; next }
    on && /^ \*\/$/ { if (block ~ /Hewlett-Packard/) { printf "%s", block; exit } on = 0; next }
    on { sub(/^ \* ?/, ""); block = block $0 "\n" }' "$stl_header" | trim_blank_lines)
  grep -q 'Silicon Graphics' <<<"$text" || fail "$stl_header no longer has the HP and SGI notices"
  printf '%s\n' "$text"
}

# The paragraphs of a machine-readable Debian copyright file whose Files
# match INCLUDE (an extended regular expression; "*" is the catch-all
# paragraph) and not EXCLUDE, keeping only those file patterns, then the
# stand-alone License paragraphs that they name without giving the text.
dep5_licences() {
  INCLUDE=$2 EXCLUDE=$3 awk '
    BEGIN { RS = ""; FS = "\n"; include = ENVIRON["INCLUDE"]; exclude = ENVIRON["EXCLUDE"] }
    $1 ~ /^License:/ {
      name = $1; sub(/^License: */, "", name)
      standalone[name] = $0
      next
    }
    $1 !~ /^Files:/ { next }
    {
      rest = ""; kept = ""; field = ""; textless = 0
      for (i = 1; i <= NF; i++) {
        line = $i
        if (line ~ /^[^ \t]/) {
          field = line; sub(/:.*/, "", field)
          if (field == "Files") sub(/^Files:/, "", line)
          if (field == "License") {
            licence = line; sub(/^License: */, "", licence)
            textless = (i == NF || $(i + 1) ~ /^[^ \t]/)
          }
        }
        if (field != "Files") { rest = rest line "\n"; continue }
        n = split(line, patterns, /[ \t]+/)
        for (j = 1; j <= n; j++) {
          if (patterns[j] == "" || patterns[j] !~ include || patterns[j] ~ exclude) continue
          kept = kept (kept == "" ? "Files: " : "\n       ") patterns[j]
        }
      }
      if (kept == "") next
      printf "%s\n%s\n", kept, rest
      if (textless) {
        n = split(licence, names, / (and|or) |, */)
        for (j = 1; j <= n; j++)
          if (!(names[j] in wanted)) { wanted[names[j]] = 1; order[++count] = names[j] }
      }
    }
    END {
      for (j = 1; j <= count; j++) {
        if (!(order[j] in standalone)) { print "no text for the licence " order[j] > "/dev/stderr"; exit 1 }
        printf "%s\n\n", standalone[order[j]]
      }
    }' "$1" | trim_blank_lines
}

# Each text once here, so that a missing one fails before anything is written.
pcre2_text=$(cat "$sources/pcre2/LICENCE")
curl_text=$(cat "$sources/curl/COPYING")
gcc_text=$(gcc_licence)
stl_text=$(stl_notices)
gpl3_text=$(cat "$gpl3")
# The CRT's sources (its profiling library aside: that is for -pg only) and
# the catch-all paragraph that covers them where no other does.
mingw_crt_text=$(dep5_licences "$mingw_copyright" '^(\*|mingw-w64-crt/)' '^mingw-w64-crt/profile/') ||
  fail "cannot read the CRT's licences from $mingw_copyright"
winpthreads_text=$(dep5_licences "$mingw_copyright" '^mingw-w64-libraries/winpthreads/' '/tests_pthread/') ||
  fail "cannot read winpthreads' licences from $mingw_copyright"
grep -q '^License: ZPL-2.1$' <<<"$mingw_crt_text" || fail "$mingw_copyright gives the CRT no ZPL-2.1 text"
grep -q '^License: expat$' <<<"$winpthreads_text" || fail "$mingw_copyright gives winpthreads no licence text"

# --- The file ---------------------------------------------------------------

rule() { printf '%.0s=' {1..79}; echo; }
heading() {  # NUMBER TITLE
  printf '\n\n'
  rule
  echo "$1. $2"
  rule
  echo
}
field() {  # LABEL LINE... (the label once, the lines under each other)
  local label=${1:+$1:} line
  shift
  for line in "$@"; do
    printf '%-13s%s\n' "$label" "$line"
    label=""
  done
}
lines() { sed '/^$/d' <<<"$1"; }

pcre2_upstream=$(upstream "$pcre2_version")
curl_upstream=$(upstream "$curl_version")
gcc_names=$(listing "${files[gcc]}")
crt_names=$(listing "${files[mingw_crt]}")
mapfile -t pcre2_files < <(lines "${files[pcre2]}")
mapfile -t curl_files < <(lines "${files[curl]}")
mapfile -t gcc_files < <(lines "${files[gcc]}")
mapfile -t crt_files < <(lines "${files[mingw_crt]}")
mapfile -t import_files < <(lines "${files[mingw_imports]:-}")
mapfile -t winpthreads_files < <(lines "${files[winpthreads]}")
gcc_source_lines=("Debian source package $gcc_source")
if [ -n "$gcc_built_from" ]; then
  gcc_source_lines[0]+=","
  gcc_source_lines+=("built with the GCC sources of Debian's $gcc_built_from")
fi

write() {
  local title="Third-party notices for Mernalt Lirvane $version (Windows)"
  echo "$title"
  printf '%*s\n' ${#title} '' | tr ' ' '='
  cat <<EOF

mernalt-lirvane.exe and mernalt-lirvane-cli.exe are linked statically: beside
Mernalt Lirvane's own code (MIT License, see LICENSE.txt) they contain code from
the libraries below. Each section names one library, its exact version, the
source it was built from and the files the programs were linked with, followed
by its licence texts as they stand in that source.

  1. PCRE2 $pcre2_upstream
  2. libcurl $curl_upstream
  3. GCC $gcc_version runtime: $gcc_names
  4. MinGW-w64 $mingw_version runtime: $crt_names${import_files[0]:+,}
     ${import_files[0]:+import libraries}
  5. MinGW-w64 $mingw_version winpthreads: libwinpthread
EOF

  heading 1 "PCRE2 $pcre2_upstream"
  field Library "PCRE2, Perl-compatible regular expressions (16-bit library)"
  field Version "$pcre2_upstream"
  field Source "Debian source package pcre2=$pcre2_version"
  field Linked "${pcre2_files[@]}"
  field Licence "BSD licence with PCRE2's exemption; LICENCE from the source:"
  echo
  echo "$pcre2_text"

  heading 2 "libcurl $curl_upstream"
  field Library "libcurl, the URL transfer library of curl (built for HTTP only)"
  field Version "$curl_upstream"
  field Source "Debian source package curl=$curl_version"
  field Linked "${curl_files[@]}"
  field Licence "curl licence (MIT/X style); COPYING from the source:"
  echo
  echo "$curl_text"

  heading 3 "GCC $gcc_version runtime: $gcc_names"
  field Library "GCC's C++ standard library (libstdc++), its low-level support" \
    "libraries (libgcc, and libgcc_eh for exception unwinding and" \
    "thread-local storage) and start-up files, which g++ links into" "every program"
  field Version "GCC $gcc_version"
  field Source "${gcc_source_lines[@]}"
  field Installed "${gcc_installed[@]}"
  field Linked "${gcc_files[@]}"
  field Licence "GNU General Public License version 3 or later with the GCC" \
    "Runtime Library Exception version 3.1, which lets programs under" \
    "any licence contain these libraries. From Debian's copyright file" \
    "$gcc_copyright:"
  echo
  echo "$gcc_text"
  echo
  echo "The C++ library's headers, whose templates are compiled into the programs,"
  echo "carry these notices too (from their bits/stl_algo.h):"
  echo
  echo "$stl_text"
  echo
  echo "The GNU General Public License version 3, which the exception above amends"
  echo "(from $gpl3):"
  echo
  echo "$gpl3_text"

  heading 4 "MinGW-w64 $mingw_version runtime: $crt_names"
  field Library "The MinGW-w64 C runtime: start-up code, C library extensions and" \
    "the glue to msvcrt.dll${import_files[0]:+, and the import libraries through}" \
    ${import_files[0]:+"which the programs call the DLLs of Windows"}
  field Version "$mingw_version"
  field Source "Debian source package $mingw_source"
  field Installed "$mingw_package $mingw_debian_version"
  field Linked "${crt_files[@]}"
  if [ ${#import_files[@]} -gt 0 ]; then
    field "Import libs" "$(listing "$(sort <<<"${files[mingw_imports]}")")" |
      fold -s -w 79 | sed 's/ *$//; 2,$s/^/             /'
  fi
  field Licence "Zope Public License 2.1, and for some files the licences they" \
    "name; the CRT's paragraphs of Debian's copyright file" "$mingw_copyright:"
  echo
  echo "$mingw_crt_text"

  heading 5 "MinGW-w64 $mingw_version winpthreads: libwinpthread"
  field Library "winpthreads, MinGW-w64's POSIX threads library, on which" \
    "std::thread and std::mutex run"
  field Version "$mingw_version"
  field Source "Debian source package $mingw_source"
  field Installed "$mingw_package $mingw_debian_version"
  field Linked "${winpthreads_files[@]}"
  field Licence "MIT (Expat) licence, and for some files the licences they" \
    "name; winpthreads' paragraphs of Debian's copyright file" "$mingw_copyright:"
  echo
  echo "$winpthreads_text"
}

mkdir -p "$(dirname "$output")"
write >"$output.tmp"
mv "$output.tmp" "$output"

if [ -n "$depfile" ]; then
  escape() { sed 's/[ #]/\\&/g' <<<"$1"; }
  {
    printf '%s:' "$(escape "$output")"
    printf '%s\n' "${inputs[@]}" | sort -u | while IFS= read -r input; do
      printf ' \\\n  %s' "$(escape "$input")"
    done
    echo
  } >"$depfile"
fi
