#!/usr/bin/env bash
# Measures how quickly the desktop program shows its main window and how much memory it holds
# while idle, under a virtual display (Xvfb). Each round starts the program with a fresh
# options folder, waits for the window to become viewable, then lets it settle and adds up
# the resident memory of the program and of any browser helper processes it started.
#
#   bash scripts/measure_start.sh [PROGRAM] [ROUNDS] [SETTLE_SECONDS]
#
# PROGRAM defaults to build/src/gui/quobix. QUOBIX_MAKER_WEB=http://... sets the maker's web
# server in the options (so the start page tries to load the news page). Needs Xvfb and
# xwininfo (x11-utils).
set -euo pipefail
cd "$(dirname "$0")/.."

program=$(realpath "${1:-build/src/gui/quobix}")
rounds=${2:-5}
settle=${3:-5}
display=:${QUOBIX_MEASURE_DISPLAY:-87}

# -noreset: without it the server resets whenever its last client leaves, and a program that
# connects during the reset fails ("could not connect to display").
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb_pid=$!
work=$(mktemp -d)
cleanup() {
  kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export DISPLAY=$display
for _ in $(seq 50); do
  xwininfo -root >/dev/null 2>&1 && break
  sleep 0.1
done

# Resident kilobytes of a process and all its descendants.
tree_rss_kb() {
  local pid=$1 total=0 child
  total=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0)
  for child in $(cat /proc/"$pid"/task/*/children 2>/dev/null); do
    total=$((total + $(tree_rss_kb "$child")))
  done
  echo "$total"
}

echo "round  window_s  rss_program_MB  rss_with_helpers_MB"
for round in $(seq "$rounds"); do
  options="$work/options$round"
  mkdir -p "$options"
  if [ -n "${QUOBIX_MAKER_WEB:-}" ]; then
    printf '[hosts]\nmaker_web=%s\n' "$QUOBIX_MAKER_WEB" >"$options/options.ini"
  fi
  start=$(date +%s.%N)
  "$program" --options "$options" >"$work/output$round" 2>&1 &
  pid=$!
  until xwininfo -name "Quobix V2.20" 2>/dev/null | grep -q "IsViewable"; do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid" && status=0 || status=$?
      echo "round $round: the program ended with status $status before its window showed:" >&2
      cat "$work/output$round" >&2
      continue 2
    fi
    sleep 0.02
  done
  shown=$(date +%s.%N)
  sleep "$settle"
  own=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status")
  all=$(tree_rss_kb "$pid")
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  awk -v r="$round" -v s="$start" -v e="$shown" -v o="$own" -v a="$all" \
    'BEGIN { printf "%5d  %8.3f  %14.1f  %19.1f\n", r, e - s, o / 1024, a / 1024 }'
done
