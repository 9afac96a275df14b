#!/usr/bin/env bash
# Builds the libraries the Windows programs link statically: PCRE2 (16-bit,
# with JIT) and libcurl (HTTP only) from Debian's own source packages, plus
# GoogleTest from the sources Debian's googletest package installs and Google
# Benchmark from its source package, all with the MinGW-w64 cross compiler.
#
#   scripts/windows-deps.sh [PREFIX]     (default build/windows-deps)
#
# Source packages come through a private apt configuration under PREFIX, so
# the machine's own apt set-up is left alone. The result is cached: once
# PREFIX/install holds a build made by this very script, a run costs nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
prefix=$(realpath -m "${1:-build/windows-deps}")
install="$prefix/install"
toolchain="$root/cmake/toolchains/mingw-w64-x86_64.cmake"
stamp="$install/.built-by-$(cat "$0" "$toolchain" | sha256sum | cut -c1-16)"
[ -f "$stamp" ] && exit 0

jobs=$(nproc)
apt_dir="$prefix/apt"
sources="$prefix/sources"
rm -rf "$install" "$prefix/build"
mkdir -p "$apt_dir/state/lists/partial" "$apt_dir/cache/archives/partial" "$sources"

# --- Debian source packages, through apt options that point only under PREFIX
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

# Unpacks the newest version of a source package that the mirror really
# serves (an index can list a version whose files are gone) into
# $sources/<package>, with Debian's patches applied, and prints its version.
fetch_source() {
  local package=$1 version
  local versions
  versions=$(apt-cache "${apt_options[@]}" showsrc "$package" | sed -n 's/^Version: //p' |
             sort -u | sort -r -V)
  for version in $versions; do
    rm -rf "$sources/$package" "$sources/download"
    mkdir -p "$sources/download"
    if (cd "$sources/download" &&
        apt-get "${apt_options[@]}" -qq source "$package=$version" >/dev/null 2>&1); then
      mv "$sources/download/$(cd "$sources/download" && ls -d "$package"-*/ | head -1)" \
         "$sources/$package"
      rm -rf "$sources/download"
      echo "$version"
      return 0
    fi
  done
  echo "no version of the source package $package could be downloaded" >&2
  return 1
}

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

mkdir -p "$install"
versions_file="$install/versions.txt"
: >"$versions_file"

echo "windows-deps: PCRE2"
echo "pcre2 $(fetch_source pcre2)" >>"$versions_file"
cross_build pcre2 "$sources/pcre2" \
  -DPCRE2_BUILD_PCRE2_8=ON -DPCRE2_BUILD_PCRE2_16=ON -DPCRE2_BUILD_PCRE2_32=OFF \
  -DPCRE2_SUPPORT_JIT=ON -DPCRE2_BUILD_PCRE2GREP=OFF -DPCRE2_BUILD_TESTS=OFF \
  -DPCRE2_SUPPORT_LIBZ=OFF -DPCRE2_SUPPORT_LIBBZ2=OFF \
  -DPCRE2_SUPPORT_LIBEDIT=OFF -DPCRE2_SUPPORT_LIBREADLINE=OFF

echo "windows-deps: libcurl (HTTP only)"
echo "curl $(fetch_source curl)" >>"$versions_file"
cross_build curl "$sources/curl" \
  -DHTTP_ONLY=ON -DBUILD_CURL_EXE=OFF -DENABLE_MANUAL=OFF \
  -DCURL_USE_OPENSSL=OFF -DCURL_USE_SCHANNEL=OFF -DCURL_USE_LIBSSH2=OFF \
  -DCURL_USE_GSSAPI=OFF -DCURL_ZLIB=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF \
  -DUSE_NGHTTP2=OFF -DUSE_LIBIDN2=OFF -DUSE_WIN32_IDN=OFF -DENABLE_UNIX_SOCKETS=OFF \
  -DCURL_DISABLE_LDAP=ON -DCURL_DISABLE_LDAPS=ON -DCURL_STATIC_CRT=OFF

echo "windows-deps: GoogleTest"
googletest_version=$(dpkg-query -W -f='${Version}' googletest)
echo "googletest $googletest_version" >>"$versions_file"
cross_build googletest /usr/src/googletest -DINSTALL_GTEST=ON -DBUILD_GMOCK=ON

echo "windows-deps: Google Benchmark"
echo "benchmark $(fetch_source benchmark)" >>"$versions_file"
# Debian's package reads no version from git; GIT_VERSION=0.0.0 makes the
# build take the one its project() declares.
cross_build benchmark "$sources/benchmark" -DGIT_VERSION=0.0.0 \
  -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_GTEST_TESTS=OFF \
  -DBENCHMARK_ENABLE_WERROR=OFF -DBENCHMARK_ENABLE_LTO=OFF -DBENCHMARK_ENABLE_INSTALL=ON

touch "$stamp"
echo "windows-deps: ready in $install"
