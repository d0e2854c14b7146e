#!/usr/bin/env bash
# Builds the core, quobix-cli.exe and the core's test suites for 64-bit Windows, statically
# linked, into build-windows/build: installs the cross toolchain and Wine (scripts/setup.sh
# windows), builds the libraries from Debian's sources once (scripts/windows/deps.sh), then
# the windows preset. Its last line is the path of quobix-cli.exe.
set -euo pipefail
cd "$(dirname "$0")/../.."

if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null || [ ! -x /usr/lib/wine/wine64 ] \
  || ! grep -Eqs '^Types:.*deb-src' /etc/apt/sources.list.d/debian.sources; then
  bash scripts/setup.sh windows
fi
bash scripts/windows/deps.sh build-windows/deps
cmake --preset windows >/dev/null
cmake --build --preset windows
realpath build-windows/build/src/quobix-cli.exe
