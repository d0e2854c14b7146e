#!/usr/bin/env bash
# Builds for Windows (scripts/windows/build.sh) and runs the core and command line suites under
# Wine, in the build's own Wine prefix, with no display; then ctest's summary, and what the
# Windows build leaves out and why; last quobix-cli.exe against the Linux quobix-cli on the
# same answers (scripts/windows/compare_with_linux.sh).
set -euo pipefail
cd "$(dirname "$0")/../.."

bash scripts/windows/build.sh
# One Wine session for the whole run, held by a command prompt that reads from this script
# until it ends. Without it the first test's Wine starts the server and Wine's services, which
# keep that test's output open until the server stops (ctest counts the wait to the test), and
# a test that starts just as the server stops fails before its first line.
bash scripts/windows/wine.sh cmd /c exit </dev/null >/dev/null 2>&1 || true  # makes the prefix
exec 3> >(exec bash scripts/windows/wine.sh cmd >/dev/null 2>&1)
bash scripts/windows/wine.sh cmd /c exit </dev/null >/dev/null 2>&1 || true  # the session is up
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
