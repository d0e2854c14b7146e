#!/usr/bin/env bash
# Builds for Windows (scripts/windows/build.sh) and runs the core and command line suites under
# Wine, in the build's own Wine prefix, with no display; then ctest's summary, and what the
# Windows build leaves out and why; last quobix-cli.exe against the Linux quobix-cli on the
# same answers (scripts/windows/compare_with_linux.sh).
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
start=$(date +%s)
bash scripts/windows/compare_with_linux.sh || status=$?
echo "quobix-cli.exe compared with the Linux build in $(($(date +%s) - start)) s."
exit "$status"
