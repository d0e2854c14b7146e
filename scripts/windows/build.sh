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
# The libraries' pkg-config and CMake files name the folder they were built in, which for a
# copy from the cache is another clone's; they are pointed at this clone's copy, so that no
# build reads another clone's headers (or fails where that clone is gone).
deps=$(realpath build-windows/deps)
built=$(sed -n 's/^prefix=//p' "$deps/lib/pkgconfig/sqlite3.pc")
if [ -n "$built" ] && [ "$built" != "$deps" ]; then
  grep -rlF "$built" "$deps/lib/pkgconfig" "$deps/share/pkgconfig" "$deps/lib/cmake" \
    "$deps/cmake" 2>/dev/null | xargs -r sed -i "s|$built|$deps|g"
fi
cmake --preset windows >/dev/null
cmake --build --preset windows
realpath build-windows/build/src/quobix-cli.exe
