#!/usr/bin/env bash
# Fails when a C++ file of the project is not in the .clang-format style; lists the files.
# Run scripts/check_format.sh --fix to reformat them instead.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
bad=()
for file in "${files[@]}"; do
  clang-format --dry-run --Werror "$file" >/dev/null 2>&1 || bad+=("$file")
done
if [ ${#bad[@]} -gt 0 ]; then
  printf 'Not in the clang-format style (scripts/check_format.sh --fix mends them):\n' >&2
  printf '  %s\n' "${bad[@]}" >&2
  exit 1
fi
