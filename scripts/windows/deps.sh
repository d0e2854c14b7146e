#!/usr/bin/env bash
# Builds the libraries the core and the command line link, for 64-bit Windows, from Debian's own
# source packages (the same versions the Linux build links), statically, with the MinGW-w64
# cross toolchain. Usage: deps.sh PREFIX
#
# The result is kept twice: in PREFIX (build-windows/deps of the clone) and in a cache outside
# the clone (QUOBIX_WINDOWS_DEPS_CACHE, by default ~/.cache/quobix/windows-deps), under a key
# made of the source packages' versions, the compiler's version and this script. A fresh clone
# copies the cached build in seconds; anything in the key that changes builds everything again.
set -euo pipefail

prefix=$(realpath -m "$1")
here=$(cd "$(dirname "$0")" && pwd)
host=x86_64-w64-mingw32
jobs=${QUOBIX_JOBS:-2}

# Source package -> what it gives. zlib itself comes built from libz-mingw-w64-dev; its source
# package gives minizip.
sources=(openssl curl pcre2 libjsoncpp zlib libxlsxwriter libsimpleini cli11 googletest sqlite3)

# The version `apt-get source` fetches: the newest the archive's entries offer.
source_version() {
  apt-get source -q --print-uris "$1" | grep -o "'[^']*\.dsc'" | head -n 1 \
    | sed -E "s/^'.*\/[^_]*_(.*)\.dsc'$/\1/"
}

key_text() {
  for package in "${sources[@]}"; do
    echo "$package $(source_version "$package")"
  done
  echo "libz-mingw-w64-dev $(dpkg-query -W -f='${Version}' libz-mingw-w64-dev)"
  "$host-gcc-posix" --version | head -n 1
  sha256sum "$here/deps.sh" | cut -d' ' -f1
}
key=$(key_text | sha256sum | cut -c1-16)
cache_root=${QUOBIX_WINDOWS_DEPS_CACHE:-$HOME/.cache/quobix/windows-deps}
cache=$cache_root/$key

if [ -f "$prefix/.key" ] && [ "$(cat "$prefix/.key")" = "$key" ]; then
  exit 0
fi
if [ -f "$cache/.key" ]; then
  echo "deps.sh: the Windows libraries from $cache"
  rm -rf "$prefix"
  mkdir -p "$(dirname "$prefix")"
  cp -a "$cache" "$prefix"
  exit 0
fi

echo "deps.sh: building the Windows libraries from Debian's sources into $prefix"
# An interrupted build of the same key goes on from the last library it finished.
work=$(dirname "$prefix")/deps-work
if [ "$(cat "$work/.key" 2>/dev/null)" != "$key" ]; then
  rm -rf "$prefix" "$work"
  mkdir -p "$prefix" "$work"
  echo "$key" >"$work/.key"
fi
sysroot=/usr/$host
trap 'echo "deps.sh: a library failed to build; see its configure.log and build.log under $work" >&2' ERR

export CC=$host-gcc-posix CXX=$host-g++-posix AR=$host-ar RANLIB=$host-ranlib RC=$host-windres
export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig PKG_CONFIG_PATH=

# The source package unpacked into $work/NAME, Debian's patches applied.
fetch() {
  rm -rf "${work:?}/$1"
  (cd "$work" && apt-get source -q --download-only "$1" >/dev/null 2>&1 \
    && dpkg-source -x --skip-debianization "$(ls "$1"_*.dsc | head -n 1)" "$1" >/dev/null 2>&1)
  echo "$work/$1"
}

# Runs `build_NAME` unless an earlier run of this key finished it.
step() {
  if [ ! -f "$work/$1.done" ]; then
    "build_$1"
    touch "$work/$1.done"
  fi
}

cmake_build() {
  local source=$1
  shift
  cmake -S "$source" -B "$source/build-windows" -G Ninja \
    -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_C_COMPILER="$CC" -DCMAKE_CXX_COMPILER="$CXX" \
    -DCMAKE_RC_COMPILER="$host-windres" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_FIND_ROOT_PATH="$prefix;$sysroot" -DCMAKE_FIND_ROOT_PATH_MODE_PROGRAM=NEVER \
    -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY \
    -DCMAKE_FIND_ROOT_PATH_MODE_PACKAGE=ONLY -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DBUILD_SHARED_LIBS=OFF -DZLIB_LIBRARY="$sysroot/lib/libz.a" \
    -DZLIB_INCLUDE_DIR="$sysroot/include" -Wno-dev "$@" >"$source/configure.log" 2>&1
  cmake --build "$source/build-windows" -j "$jobs" >"$source/build.log" 2>&1
  cmake --install "$source/build-windows" >/dev/null
}

# OpenSSL: only its libcrypto (the MD5 digest); TLS is Schannel's.
build_openssl() {
  local openssl
  openssl=$(fetch openssl)
  (cd "$openssl" \
  && ./Configure mingw64 no-shared no-tests no-engine no-module \
     --prefix="$prefix" --libdir=lib >configure.log \
  && make -j "$jobs" build_libs >build.log 2>&1 && make install_dev >/dev/null)
}

build_curl() {
  cmake_build "$(fetch curl)" -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DBUILD_CURL_EXE=OFF \
  -DBUILD_TESTING=OFF -DCURL_USE_LIBSSH2=OFF -DUSE_NGHTTP2=OFF -DUSE_LIBIDN2=OFF \
  -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DCURL_ZLIB=ON -DCURL_DISABLE_LDAP=ON -DENABLE_MANUAL=OFF \
  -DCURL_CA_BUNDLE=none -DCURL_CA_PATH=none
}

build_pcre2() {
  cmake_build "$(fetch pcre2)" -DPCRE2_BUILD_PCRE2GREP=OFF -DPCRE2_BUILD_TESTS=OFF \
    -DPCRE2_SUPPORT_JIT=ON
}

build_jsoncpp() {
  cmake_build "$(fetch libjsoncpp)" -DJSONCPP_WITH_TESTS=OFF \
    -DJSONCPP_WITH_POST_BUILD_UNITTEST=OFF -DBUILD_STATIC_LIBS=ON -DBUILD_OBJECT_LIBS=OFF \
    -DJSONCPP_WITH_EXAMPLE=OFF
}

# minizip lives in zlib's contrib folder; Debian builds it with its own autotools files.
build_minizip() {
  local zlib
  zlib=$(fetch zlib)
  (cd "$zlib/contrib/minizip" && autoreconf -fi >/dev/null 2>&1 \
    && ./configure --host=$host --prefix="$prefix" --disable-shared --enable-static \
       CPPFLAGS="-I$sysroot/include" LDFLAGS="-L$sysroot/lib" >configure.log 2>&1 \
    && make -j "$jobs" >build.log 2>&1 && make install >/dev/null 2>&1)
  # libxlsxwriter looks for zlib's header beside minizip's.
  cp "$sysroot/include/zlib.h" "$sysroot/include/zconf.h" "$prefix/include/"
}

build_xlsxwriter() {
  local xlsxwriter
  xlsxwriter=$(fetch libxlsxwriter)
  # libxlsxwriter opens the workbook by its UTF-8 name through the wide Windows calls, but
  # turns that off for MinGW (#undef _WIN32), whose fopen reads the name in the ANSI code
  # page and garbles a Chinese one: those lines go.
  sed -i '/^#ifdef __MINGW32__$/{N;N;/\n#undef _WIN32\n#endif$/d}' \
    "$xlsxwriter/src/packager.c" "$xlsxwriter/src/utility.c"
  cmake_build "$xlsxwriter" -DUSE_SYSTEM_MINIZIP=ON -DBUILD_TESTS=OFF \
    -DBUILD_EXAMPLES=OFF -DMINIZIP_INCLUDE_DIRS="$prefix/include/minizip" \
    -DMINIZIP_LIBRARIES="$prefix/lib/libminizip.a"
}

# SimpleIni is one header; the pkg-config file is the one Debian adds.
build_simpleini() {
  local simpleini
  simpleini=$(fetch libsimpleini)
  install -D -m 644 "$simpleini/SimpleIni.h" "$prefix/include/SimpleIni.h"
  mkdir -p "$prefix/lib/pkgconfig"
  cat >"$prefix/lib/pkgconfig/simpleini.pc" <<PC
prefix=$prefix
includedir=\${prefix}/include

Name: simpleini
Description: Cross-platform C++ library providing a simple API to read and write INI files
Version: $(source_version libsimpleini | cut -d+ -f1)
Cflags: -I\${includedir}
PC
}

build_cli11() {
  cmake_build "$(fetch cli11)" -DCLI11_BUILD_TESTS=OFF -DCLI11_BUILD_EXAMPLES=OFF \
    -DCLI11_BUILD_DOCS=OFF -DCLI11_PRECOMPILED=OFF
}

# SQLite: the source package's own tools (tclsh) make the one-file amalgamation on this
# machine, which is then compiled for Windows as the library and its pkg-config file.
build_sqlite3() {
  local sqlite version
  sqlite=$(fetch sqlite3)
  version=$(cat "$sqlite/VERSION")
  mkdir -p "$sqlite/native"
  (cd "$sqlite/native" \
  && env -u CC -u CXX -u AR -u RANLIB -u RC ../configure --disable-tcl >configure.log 2>&1 \
  && env -u CC -u CXX -u AR -u RANLIB -u RC make sqlite3.c >build.log 2>&1 \
  && "$CC" -O2 -DSQLITE_THREADSAFE=1 -DSQLITE_OMIT_LOAD_EXTENSION -c sqlite3.c -o sqlite3.o \
  && "$AR" rcs "$prefix/lib/libsqlite3.a" sqlite3.o \
  && cp sqlite3.h sqlite3ext.h "$prefix/include/")
  cat >"$prefix/lib/pkgconfig/sqlite3.pc" <<PC
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: SQLite
Description: SQL database engine
Version: $version
Libs: -L\${libdir} -lsqlite3
Cflags: -I\${includedir}
PC
}

build_googletest() {
  cmake_build "$(fetch googletest)" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
}

for library in openssl curl pcre2 jsoncpp minizip xlsxwriter simpleini cli11 googletest sqlite3; do
  step "$library"
done

# What a static link needs that the shared libraries' pkg-config files leave out: pcre2's
# headers must not import from a DLL, and libxlsxwriter stands on minizip.
sed -i -E 's/^Cflags: (.*)$/Cflags: \1 -DPCRE2_STATIC/' "$prefix/lib/pkgconfig/libpcre2-8.pc"
sed -i -E 's/^Libs: (.*)-lxlsxwriter(.*)$/Libs: \1-lxlsxwriter -lminizip\2/' \
  "$prefix/lib/pkgconfig/xlsxwriter.pc"

echo "$key" >"$prefix/.key"
key_text >"$prefix/.versions"
rm -rf "$work"
mkdir -p "$cache_root"
rm -rf "$cache.tmp"
cp -a "$prefix" "$cache.tmp"
mv "$cache.tmp" "$cache"
echo "deps.sh: kept in $cache"
