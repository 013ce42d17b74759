#!/usr/bin/env bash
# Builds the benchmarks in a release build and runs each of them four ways: the simulated line
# handing paced bytes over in batches (its default), handing over every byte on its own, every
# byte on its own with the window shown on an X server (Xvfb, started here and installed when
# missing; the tests themselves never need it), and that with the radio's clock 1 % slow. The
# shown runs also print the X server's CPU time. Exits with 1 when a run misses a target.
#
#   scripts/run-benchmarks.sh [build folder]   (default: build-rel)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-rel}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQZK3_TESTS=OFF >/dev/null
cmake --build "$build" --target memedit_transfer_bench fwload_start_bench

if ! command -v Xvfb >/dev/null; then
  echo "Installing: xvfb"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends xvfb
fi

# A display of our own, so a desktop session is left alone.
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export QZK3_XSERVER_PID=$xvfb # the benchmarks read its CPU time
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
sleep 1

status=0
run() {
  echo
  echo "== $*"
  "$@" || status=1
}
for bench in memedit_transfer_bench fwload_start_bench; do
  run "$build/bench/$bench"
  run "$build/bench/$bench" --byte-by-byte
  run env DISPLAY="$display" "$build/bench/$bench" --byte-by-byte --shown
  run env DISPLAY="$display" "$build/bench/$bench" --byte-by-byte --shown --radio-clock 0.99
done
exit $status
