#!/usr/bin/env bash
# Builds everything and runs every test suite (core, CLI and GUI under the offscreen platform).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh "$@"
ctest --test-dir "${QUOBIX_BUILD_DIR:-build}" --output-on-failure -j2
