#!/usr/bin/env bash
# Builds the fuzz targets (clang, -DQUOBIX_FUZZ=ON) into build-fuzz/ and runs each for SECONDS
# (default 20) from its seeds; fails on the first target that finds a crash, a sanitizer report,
# a broken property or a hang. New inputs go to a scratch corpus, never into fuzz/seeds.
# A finding is left as build-fuzz/findings/<target>/crash-* (or leak-, timeout-, oom-).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
build_dir=build-fuzz
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

# Seeds of a target: its own folder, and the test fixtures that show what it reads.
seed_dirs() {
  case "$1" in
    fuzz_detail_page) echo tests/fixtures/detail ;;
    fuzz_listing_offers) echo tests/fixtures/listing/offers tests/fixtures/listing ;;
    *) echo "fuzz/seeds/$1" ;;
  esac
}

# The file targets write a file per input; a memory-backed folder keeps that cheap.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi

status=0
for binary in "$build_dir"/fuzz/fuzz_*; do
  target=$(basename "$binary")
  corpus="$build_dir/corpus/$target"
  findings="$build_dir/findings/$target"
  mkdir -p "$corpus" "$findings"
  # shellcheck disable=SC2046
  if ! "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
       -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" $(seed_dirs "$target") \
       >"$build_dir/$target.log" 2>&1; then
    echo "FINDING in $target (log: $build_dir/$target.log):" >&2
    tail -n 40 "$build_dir/$target.log" >&2
    status=1
    break
  fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build_dir/$target.log" | grep -o '[0-9]*$')
  echo "$target: ${runs:-?} runs in ${seconds}s, no finding"
done
exit $status
