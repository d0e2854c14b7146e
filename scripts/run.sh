#!/usr/bin/env bash
# Builds the desktop program and starts it. Arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${QUOBIX_BUILD_DIR:-build}
cmake --preset default -B "$build_dir" >/dev/null
cmake --build "$build_dir" -j2 --target quobix
exec "$build_dir/src/gui/quobix" "$@"
