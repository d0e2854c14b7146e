#!/usr/bin/env bash
# Installs every Debian package that building, testing and running Quobix needs.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config git clang-format clang-tidy ccache
  # core library
  libcurl4-openssl-dev libpcre2-dev libssl-dev zlib1g-dev libminizip-dev
  libsimpleini-dev libxlsxwriter-dev libjsoncpp-dev
  # command line
  libcli11-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev python3
  # fuzzing: clang with its libFuzzer and sanitizer runtimes
  clang libclang-rt-dev
  # desktop application
  qt6-base-dev qt6-base-dev-tools qt6-webengine-dev qt6-webengine-dev-tools
  libqt6webenginecore6-bin libgl-dev xvfb xauth fonts-noto-cjk
  # Qt's own buttons and dialogs in Chinese
  qt6-translations-l10n
  # scripts/measure_start.sh
  x11-utils
)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${packages[@]}"
