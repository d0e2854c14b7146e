#!/usr/bin/env bash
# Runs clang-tidy (the checks of .clang-tidy) over the core and the command line, with the
# compile commands of an existing build (build/, or $QUOBIX_BUILD_DIR); fails on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${QUOBIX_BUILD_DIR:-build}
if [ ! -f "$build_dir/compile_commands.json" ]; then
  echo "No $build_dir/compile_commands.json: build first (scripts/build.sh)." >&2
  exit 2
fi
mapfile -t files < <(git ls-files 'src/*.cpp' | grep -v '^src/gui/')
run-clang-tidy -p "$build_dir" -j 2 -quiet "${files[@]}" >"$build_dir/tidy.log" 2>&1 || {
  grep -E 'warning:|error:' "$build_dir/tidy.log" >&2 || tail -n 40 "$build_dir/tidy.log" >&2
  echo "clang-tidy found the above (full output: $build_dir/tidy.log)" >&2
  exit 1
}
echo "clang-tidy: ${#files[@]} files, no finding"
