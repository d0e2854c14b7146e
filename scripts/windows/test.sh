#!/usr/bin/env bash
# Builds for Windows (scripts/windows/build.sh) and runs the core suites under Wine, in the
# build's own Wine prefix, with no display; then ctest's summary, and what the Windows build
# leaves out and why.
set -euo pipefail
cd "$(dirname "$0")/../.."

bash scripts/windows/build.sh
start=$(date +%s)
status=0
ctest --preset windows || status=$?
echo "Under Wine in $(($(date +%s) - start)) s."
echo "Left out on Windows (tests/CMakeLists.txt):"
cmake --preset windows 2>/dev/null | sed -n '/Left out on Windows:/,/^-- [A-Z]/p' \
  | grep '^--   ' | sed 's/^--   /  /'
exit "$status"
