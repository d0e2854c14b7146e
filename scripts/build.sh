#!/usr/bin/env bash
# Configures (CMakePresets.json, preset "default") and builds Quobix into build/ (or
# $QUOBIX_BUILD_DIR). Extra arguments go to cmake.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${QUOBIX_BUILD_DIR:-build}
cmake --preset default -B "$build_dir" "$@"
cmake --build "$build_dir" -j2
