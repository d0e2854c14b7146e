#!/usr/bin/env bash
# What a Harvest run costs: the desktop program against `quobix-cli harvest`, the same list of
# OFFERS offers, the same fake marketplace answering every request after LATENCY_MS. The
# desktop program runs under a virtual display (Xvfb), once after the start page has shown
# the maker's news page in a browser view ("web") and once without any browser view
# ("plain"). Every figure is CPU seconds (user + system, all threads; the desktop program's
# browser helper processes included) and wall seconds of the run.
#
#   bash scripts/measure_run_cost.sh [BUILD_DIR] [OFFERS] [LATENCY_MS] [ROUNDS]
#
# BUILD_DIR defaults to build/ and must be configured with -DQUOBIX_BUILD_BENCH=ON (it holds
# bench/bench_gui_run_cost and src/quobix-cli). Needs Xvfb and xwininfo (x11-utils).
set -euo pipefail
cd "$(dirname "$0")/.."

build=$(realpath "${1:-build}")
offers=${2:-1000}
latency=${3:-50}
rounds=${4:-1}
bench=$build/bench/bench_gui_run_cost
cli=$build/src/quobix-cli
display=:${QUOBIX_MEASURE_DISPLAY:-88}

work=$(mktemp -d)
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb_pid=$!
coproc SERVER { "$bench" serve "$offers" "$latency"; }
server_pid=$SERVER_PID
cleanup() {
  kill "$server_pid" 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
read -r origin <&"${SERVER[0]}"
export DISPLAY=$display
for _ in $(seq 50); do
  xwininfo -root >/dev/null 2>&1 && break
  sleep 0.1
done

# The list as 导出列表 writes it: name||ID||price||address (ASCII names: GBK and UTF-8 read alike).
write_list() {
  local i
  : >"$1"
  for i in $(seq 0 $((offers - 1))); do
    id=$((500000 + i))
    printf 'offer%s||%s||||https://detail.1688.com/offer/%s.html\r\n' "$id" "$id" "$id" >>"$1"
  done
}

mkdir -p "$work/options"
{
  echo "[hosts]"
  for key in detail category_search props archive secondary maker_data; do
    echo "$key=$origin"
  done
  echo "security=sec.1688.com"
} >"$work/options/options.ini"

echo "program  round  cpu_s  wall_s  detail"
TIMEFORMAT='%U %S %R'
for round in $(seq "$rounds"); do
  write_list "$work/list.txt"
  rm -f "$work"/out*.csv
  rm -rf "$work"/out*
  times=$({ time "$cli" harvest --options "$work/options" --list "$work/list.txt" \
    --out "$work/out$round.csv" >"$work/cli.log" 2>&1; } 2>&1)
  read -r user sys real <<<"$times"
  awk -v r="$round" -v u="$user" -v s="$sys" -v w="$real" \
    'BEGIN { printf "cli      %5d  %5.2f  %6.2f  user_s=%.2f sys_s=%.2f\n", r, u + s, w, u, s }'
  for mode in web plain; do
    line=$("$bench" gui "$origin" "$offers" "$mode" 2>"$work/gui.log" | tail -1)
    cpu=$(sed -n 's/.*cpu_s=\([0-9.]*\).*/\1/p' <<<"$line")
    wall=$(sed -n 's/.*wall_s=\([0-9.]*\).*/\1/p' <<<"$line")
    printf 'gui-%-5s %4d  %5.2f  %6.2f  %s\n' "$mode" "$round" "${cpu:-0}" "${wall:-0}" "$line"
  done
done
