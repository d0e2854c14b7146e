#!/usr/bin/env bash
# quobix-cli.exe under Wine against the Linux quobix-cli, on the same answers: both harvest the
# offers of one test marketplace (tests/support/programs/fake_marketplace_server) with the same
# options into a GBK package (Taobao Assistant 5.x), and the rows must be equal byte for byte,
# with the pictures' digest names and the made-up property ids (a clock's and a random
# number's, on one system as well) read as names (scripts/windows/compare_packages.py), and the
# picture folders must hold the same files; --picture-root makes the description pictures'
# addresses the same on both. Then `inspect --json --page` of every saved detail page of
# tests/fixtures/detail must give the same JSON and exit code, line ends apart. The Linux build
# is build/ (the default preset, built here if need be), the Windows one build-windows/build
# (scripts/windows/build.sh). Exit code 0 when everything is equal; KEEP=1 keeps the work folder.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)

linux=$root/build
windows=$root/build-windows/build
cmake --preset default >/dev/null
cmake --build --preset default --target quobix-cli fake_marketplace_server >/dev/null
test -x "$windows/src/quobix-cli.exe"

work=$(mktemp -d /tmp/quobix-compare.XXXXXX)
server_pid=
to_server=
finish() {
  if [ -n "$to_server" ]; then
    exec {to_server}>&-
  fi
  if [ -n "$server_pid" ]; then
    wait "$server_pid" || true
  fi
  if [ -n "${KEEP:-}" ]; then
    echo "Kept: $work"
  else
    rm -rf "$work"
  fi
}
trap finish EXIT

# The server serves until its standard input ends: a pipe held here, closed on the way out.
mkfifo "$work/to-server" "$work/from-server"
"$linux/tests/fake_marketplace_server" "$work/setup" <"$work/to-server" >"$work/from-server" &
server_pid=$!
exec {to_server}>"$work/to-server"
read -r origin <"$work/from-server"
echo "The test marketplace at $origin."

# A path as the Windows build is given it: Wine's drive Z: is the root of this machine.
windows_path() {
  printf 'Z:%s' "${1//\//\\}"
}

options=(--kind 5 --description-pictures --hidden-link --swap-pictures --round cent
         --links keep --picture-root 'C:\Users\seller\Desktop\aliT')
for side in linux windows; do
  cp -a "$work/setup" "$work/$side"
done
status=0
if ! "$linux/src/quobix-cli" harvest --list "$work/linux/list.txt" \
  --out "$work/linux/package.csv" --options "$work/linux/options" "${options[@]}" \
  >"$work/linux/out.txt" 2>"$work/linux/err.txt"; then
  echo "The Linux harvest failed:" && cat "$work/linux/err.txt"
  status=1
fi
if ! bash scripts/windows/wine.sh "$windows/src/quobix-cli.exe" harvest \
  --list "$(windows_path "$work/windows/list.txt")" \
  --out "$(windows_path "$work/windows/package.csv")" \
  --options "$(windows_path "$work/windows/options")" "${options[@]}" \
  >"$work/windows/out.txt" 2>"$work/windows/err.txt"; then
  echo "The Windows harvest failed:" && cat "$work/windows/err.txt"
  status=1
fi
if [ "$status" = 0 ]; then
  python3 scripts/windows/compare_packages.py "$work/linux/package.csv" \
    "$work/windows/package.csv" || status=1
fi

# Pages that are no offer's answer with an error and no JSON: the exit codes are compared too.
compared=0
for page in tests/fixtures/detail/*.html; do
  linux_code=0
  "$linux/src/quobix-cli" inspect --json --page "$page" >"$work/linux.json" 2>/dev/null \
    || linux_code=$?
  windows_code=0
  bash scripts/windows/wine.sh "$windows/src/quobix-cli.exe" inspect --json \
    --page "$(windows_path "$root/$page")" >"$work/windows.txt" 2>/dev/null || windows_code=$?
  tr -d '\r' <"$work/windows.txt" >"$work/windows.json"
  if [ "$linux_code" != "$windows_code" ] || ! cmp -s "$work/linux.json" "$work/windows.json"; then
    echo "inspect --json --page $page differs (exit codes $linux_code and $windows_code):"
    diff "$work/linux.json" "$work/windows.json" | head -n 20 || true
    status=1
  fi
  compared=$((compared + 1))
done
echo "inspect --json: $compared saved pages compared."
exit "$status"
