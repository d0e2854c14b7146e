#!/usr/bin/env bash
# Configures and builds Quobix into build/ (or $QUOBIX_BUILD_DIR). Extra arguments go to cmake.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${QUOBIX_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUOBIX_WERROR=ON "$@"
cmake --build "$build_dir" -j2
