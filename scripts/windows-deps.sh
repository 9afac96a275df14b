#!/usr/bin/env bash
# Builds the libraries the Windows programs link statically: PCRE2 (16-bit,
# with JIT), libcurl (HTTP and HTTPS, TLS through Schannel), GoogleTest and
# Google Benchmark, each from Debian's own source package, with the MinGW-w64
# cross compiler.
#
#   scripts/windows-deps.sh [PREFIX]        (default build/windows-deps)
#   scripts/windows-deps.sh --print-lock [PREFIX]   lock lines for what the mirror serves
#
# Which sources may be used is pinned in scripts/windows-deps.lock: for each
# package the versions accepted and the SHA-256 of every file of each. The
# newest accepted version that the mirror still serves is downloaded, its
# files are checked against the lock before anything is unpacked, and any
# other version or hash stops the build: two builds of one commit link the
# same code. --print-lock downloads the newest version of each package that
# the mirror serves whole and prints its lines for the lock, to be read and committed
# when the mirror stops serving every version listed.
#
# Source packages come through a private apt configuration under PREFIX, so
# the machine's own apt set-up is left alone. The result is cached: once
# PREFIX/install holds a build made by this very script and lock, a run costs
# nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
lock="$root/scripts/windows-deps.lock"
toolchain="$root/cmake/toolchains/mingw-w64-x86_64.cmake"
packages=(pcre2 curl googletest benchmark)

print_lock=false
if [ "${1:-}" = --print-lock ]; then
  print_lock=true
  shift
fi
prefix=$(realpath -m "${1:-build/windows-deps}")
install="$prefix/install"
stamp="$install/.built-by-$(cat "$0" "$toolchain" "$lock" | sha256sum | cut -c1-16)"
if ! $print_lock && [ -f "$stamp" ]; then exit 0; fi

fail() { echo "windows-deps: $*" >&2; exit 1; }
one_line() { paste -sd' ' -; }
jobs=$(nproc)
apt_dir="$prefix/apt"
sources="$prefix/sources"

# --- Debian source packages, through apt options that point only under PREFIX
mkdir -p "$apt_dir/state/lists/partial" "$apt_dir/cache/archives/partial"
cat >"$apt_dir/sources.list" <<'EOF'
deb-src http://deb.debian.org/debian bookworm main
deb-src http://deb.debian.org/debian bookworm-updates main
deb-src http://deb.debian.org/debian-security bookworm-security main
EOF
apt_options=(
  -o "Dir::Etc::SourceList=$apt_dir/sources.list" -o Dir::Etc::SourceParts=/dev/null
  -o "Dir::State=$apt_dir/state" -o "Dir::Cache=$apt_dir/cache"
  -o Debug::NoLocking=1 -o APT::Sandbox::User="$(id -un)"
)
apt-get "${apt_options[@]}" -qq update

# The versions of PACKAGE that the mirror's index lists, newest first.
served_versions() {
  apt-cache "${apt_options[@]}" showsrc "$1" | sed -n 's/^Version: //p' | sort -u | sort -r -V
}
# The versions of PACKAGE that the lock accepts, in the lock's order.
locked_versions() {
  awk -v p="$1" '!/^#/ && $1 == p && !seen[$2]++ { print $2 }' "$lock"
}

# Downloads PACKAGE=VERSION's files (.dsc and tarballs) into DIR, unchecked.
download() {
  local package=$1 version=$2 dir=$3
  rm -rf "$dir"
  mkdir -p "$dir"
  (cd "$dir" && apt-get "${apt_options[@]}" -qq source --download-only "$package=$version" \
    >/dev/null 2>&1)
}

# Downloads the first version of PACKAGE in the lock that the mirror still
# serves, checks that its files are exactly the lock's, each with the lock's
# SHA-256, and only then unpacks it, Debian's patches applied, into
# $sources/<package>. Prints the version.
fetch_source() {
  local package=$1 version dir="$sources/download" expected sent listed
  local accepted
  accepted=$(locked_versions "$package")
  [ -n "$accepted" ] || fail "$lock accepts no version of $package"
  for version in $accepted; do
    download "$package" "$version" "$dir" || continue
    expected=$(awk -v p="$package" -v v="$version" '!/^#/ && $1 == p && $2 == v { print $3 "  " $4 }' "$lock")
    sent=$(find "$dir" -type f -printf '%f\n' | sort)
    listed=$(awk '{ print $2 }' <<<"$expected" | sort)
    [ "$sent" = "$listed" ] ||
      fail "$package $version: the mirror sent the files $(one_line <<<"$sent")" \
           "but $lock lists $(one_line <<<"$listed")"
    (cd "$dir" && sha256sum --check --quiet <<<"$expected" >&2) ||
      fail "$package $version: a file's SHA-256 differs from $lock; nothing was unpacked"
    rm -rf "${sources:?}/$package"
    # --no-check: every file was checked against the lock above, which says
    # more than the .dsc's signature (whose keys are not installed here).
    dpkg-source --no-check --no-copy -x "$dir"/*.dsc "$sources/$package" >/dev/null ||
      fail "$package $version: dpkg-source could not unpack it"
    rm -rf "$dir"
    echo "$version"
    return 0
  done
  fail "no version of $package that $lock accepts ($(one_line <<<"$accepted")) can be downloaded;" \
       "the mirror serves $(served_versions "$package" | one_line). Check the newest with" \
       "scripts/windows-deps.sh --print-lock and add its lines to the lock."
}

# The lock's lines for the newest version of each package that downloads
# whole (an index can list a version whose files are gone).
if $print_lock; then
  for package in "${packages[@]}"; do
    found=false
    for version in $(served_versions "$package"); do
      download "$package" "$version" "$sources/download" || continue
      (cd "$sources/download" && sha256sum -- *) | sed "s/^/$package $version /; s/  / /"
      found=true
      break
    done
    $found || fail "the mirror serves no version of $package whole"
  done
  rm -rf "$sources/download"
  exit 0
fi

# Configures, builds and installs one CMake project into $install.
cross_build() {
  local name=$1 source=$2
  shift 2
  cmake -S "$source" -B "$prefix/build/$name" -G Ninja --log-level=WARNING \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$install" -DCMAKE_PREFIX_PATH="$install" \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF "$@" >/dev/null
  cmake --build "$prefix/build/$name" -j "$jobs" >/dev/null
  cmake --install "$prefix/build/$name" >/dev/null
}

# What each library is built with.
pcre2_flags=(
  -DPCRE2_BUILD_PCRE2_8=ON -DPCRE2_BUILD_PCRE2_16=ON -DPCRE2_BUILD_PCRE2_32=OFF
  -DPCRE2_SUPPORT_JIT=ON -DPCRE2_BUILD_PCRE2GREP=OFF -DPCRE2_BUILD_TESTS=OFF
  -DPCRE2_SUPPORT_LIBZ=OFF -DPCRE2_SUPPORT_LIBBZ2=OFF
  -DPCRE2_SUPPORT_LIBEDIT=OFF -DPCRE2_SUPPORT_LIBREADLINE=OFF
)
# HTTP and HTTPS only. TLS through Schannel, Windows' own, so that song
# addresses on https are checked against the system's certificate store and
# nothing of a TLS library is linked in; chosen here and nowhere else.
curl_tls_flags=(-DCURL_USE_OPENSSL=OFF -DCURL_USE_SCHANNEL=ON)
curl_flags=(
  -DHTTP_ONLY=ON -DBUILD_CURL_EXE=OFF -DENABLE_MANUAL=OFF "${curl_tls_flags[@]}"
  -DCURL_USE_LIBSSH2=OFF -DCURL_USE_GSSAPI=OFF -DCURL_ZLIB=OFF -DCURL_BROTLI=OFF
  -DCURL_ZSTD=OFF -DUSE_NGHTTP2=OFF -DUSE_LIBIDN2=OFF -DUSE_WIN32_IDN=OFF
  -DENABLE_UNIX_SOCKETS=OFF -DCURL_DISABLE_LDAP=ON -DCURL_DISABLE_LDAPS=ON -DCURL_STATIC_CRT=OFF
)
googletest_flags=(-DINSTALL_GTEST=ON -DBUILD_GMOCK=ON)
# Debian's package reads no version from git; GIT_VERSION=0.0.0 makes the
# build take the one its project() declares.
benchmark_flags=(
  -DGIT_VERSION=0.0.0 -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_GTEST_TESTS=OFF
  -DBENCHMARK_ENABLE_WERROR=OFF -DBENCHMARK_ENABLE_LTO=OFF -DBENCHMARK_ENABLE_INSTALL=ON
)

rm -rf "$install" "$prefix/build" "$sources"
mkdir -p "$install" "$sources"
versions_file="$install/versions.txt"
: >"$versions_file"
# Every source is downloaded and checked before the first build starts.
for package in "${packages[@]}"; do
  echo "windows-deps: source package $package"
  version=$(fetch_source "$package")
  echo "$package $version" >>"$versions_file"
done

echo "windows-deps: PCRE2"
cross_build pcre2 "$sources/pcre2" "${pcre2_flags[@]}"
echo "windows-deps: libcurl (HTTP and HTTPS through Schannel)"
cross_build curl "$sources/curl" "${curl_flags[@]}"
echo "windows-deps: GoogleTest"
cross_build googletest "$sources/googletest" "${googletest_flags[@]}"
echo "windows-deps: Google Benchmark"
cross_build benchmark "$sources/benchmark" "${benchmark_flags[@]}"

touch "$stamp"
echo "windows-deps: ready in $install"
