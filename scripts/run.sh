#!/usr/bin/env bash
# Builds Quobix and starts the desktop application. Arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh >/dev/null
exec "${QUOBIX_BUILD_DIR:-build}/src/gui/quobix" "$@"
