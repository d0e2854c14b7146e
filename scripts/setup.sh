#!/usr/bin/env bash
# Installs every Debian package that building, testing and running Quobix needs.
# Safe to run again: apt-get skips what is already there.
#   bash scripts/setup.sh           the Linux build, its tests and the desktop program
#   bash scripts/setup.sh windows   also the Windows cross build (scripts/windows/build.sh):
#                                   MinGW-w64, Wine, and the archive's source packages
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config git clang-format clang-tidy ccache
  # core library
  libcurl4-openssl-dev libpcre2-dev libssl-dev zlib1g-dev libminizip-dev
  libsimpleini-dev libxlsxwriter-dev libjsoncpp-dev libsqlite3-dev
  # command line
  libcli11-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev python3
  # fuzzing: clang with its libFuzzer and sanitizer runtimes
  clang libclang-rt-dev
  # desktop application
  qt6-base-dev qt6-base-dev-tools qt6-webengine-dev qt6-webengine-dev-tools qt6-charts-dev
  libqt6webenginecore6-bin libgl-dev xvfb xauth fonts-noto-cjk
  # Qt's own buttons and dialogs in Chinese
  qt6-translations-l10n
  # scripts/measure_start.sh
  x11-utils
)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

# The cross toolchain, Wine to run what it builds, and the tools that unpack Debian's source
# packages of the libraries the core links (built for Windows by scripts/windows/build.sh).
windows_packages=(
  mingw-w64 wine64 libz-mingw-w64-dev dpkg-dev autoconf automake libtool tcl
)

# deb-src beside every deb entry of the archive this machine already uses, so that
# `apt-get source` fetches exactly the versions the Linux build links.
add_source_entries() {
  local list=/etc/apt/sources.list.d/debian.sources
  if [ ! -f "$list" ]; then
    echo "setup.sh: $list not found; add a deb-src entry for your archive by hand" >&2
    return 1
  fi
  if grep -Eq '^Types:.*deb-src' "$list"; then return 0; fi
  "${sudo_cmd[@]}" sed -i -E 's/^Types: deb$/Types: deb deb-src/' "$list"
}

export DEBIAN_FRONTEND=noninteractive
if [ "${1:-}" = windows ]; then
  add_source_entries
  packages+=("${windows_packages[@]}")
fi
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${packages[@]}"
