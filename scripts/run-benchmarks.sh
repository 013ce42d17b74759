#!/usr/bin/env bash
# Builds the transfer benchmarks in a release build and runs each of them four ways: the simulated
# line handing paced bytes over in batches (its default), handing over every byte on its own,
# every byte on its own with the window shown on an X server (Xvfb, started here and installed
# when missing; the tests themselves never need it), and that with the radio's clock 1 % slow.
# Each run measures the program beside a minimal client that makes the same exchanges on a twin
# of its line at the same time (bench/MinimalClient.h), and prints the program's wall over the
# client's, the program's CPU over its wall (with the X server's, shown) and its wall over the
# wire's. Exits with 1 when a run misses a target (bench/Targets.h), with 2 when Xvfb does not
# start.
#
#   scripts/run-benchmarks.sh [build folder]   (default: build-rel)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-rel}
benches=(memedit_transfer_bench fwload_start_bench memedit_font_bench memedit_alldata_bench)

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQZK3_TESTS=OFF >/dev/null
cmake --build "$build" --target "${benches[@]}"

if ! command -v Xvfb >/dev/null; then
  echo "Installing: xvfb"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends xvfb
fi

# A display of our own, so a desktop session is left alone: Xvfb picks a display no other X
# server holds and writes its number to our pipe once it takes clients. A number picked here
# could be another server's, and a fixed sleep could end before Xvfb is ready.
xvfb_dir=$(mktemp -d)
mkfifo "$xvfb_dir/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp \
  3>"$xvfb_dir/display" >/dev/null 2>"$xvfb_dir/xvfb.log" &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$xvfb_dir"' EXIT
xvfb_start_seconds=30
number=""
read -r -t "$xvfb_start_seconds" number <"$xvfb_dir/display" || true
if ! [[ $number =~ ^[0-9]+$ ]]; then
  echo "Xvfb did not start: it gave no display number within ${xvfb_start_seconds} s." >&2
  echo "The end of its output:" >&2
  tail -n 20 "$xvfb_dir/xvfb.log" >&2
  exit 2
fi
display=:$number
export QZK3_XSERVER_PID=$xvfb # the benchmarks read its CPU time
echo "Xvfb on display $display"

echo "$(nproc) processors; load average $(cut -d' ' -f1-3 /proc/loadavg)"
status=0
missed=()
run() {
  echo
  echo "== $*"
  if ! "$@"; then
    status=1
    missed+=("$*")
  fi
}
for bench in "${benches[@]}"; do
  run "$build/bench/$bench"
  run "$build/bench/$bench" --byte-by-byte
  run env DISPLAY="$display" "$build/bench/$bench" --byte-by-byte --shown
  run env DISPLAY="$display" "$build/bench/$bench" --byte-by-byte --shown --radio-clock 0.99
done
echo
echo "load average at the end $(cut -d' ' -f1-3 /proc/loadavg)"
if [ "$status" -ne 0 ]; then
  echo "missed a target:"
  printf '  %s\n' "${missed[@]}"
fi
exit $status
