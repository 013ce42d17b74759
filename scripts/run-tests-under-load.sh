#!/usr/bin/env bash
# Runs the whole suite, both builds of run-tests.sh, several times in a row while eight busy
# processes keep every core loaded: a test that holds only on a quiet machine fails here.
#
#   bash scripts/run-tests-under-load.sh        # five runs
#   bash scripts/run-tests-under-load.sh 20     # twenty runs
#
# The load is stress-ng when it is installed, eight shell loops otherwise. Stops at the first
# run that fails and exits with 1; the load ends with the script, however it ends.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-5}"
if ! [[ "$runs" =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: $0 [number of runs, at least 1]" >&2
  exit 2
fi
bash "$top/scripts/install-deps.sh"
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
kBusy=8

# The same two builds as run-tests.sh, built before the load starts.
build() {
  local dir="$1"; shift
  cmake -S "$top" -B "$dir" -G Ninja "$@"
  cmake --build "$dir" -j "$jobs"
}
build "$top/build-test" -DCMAKE_BUILD_TYPE=Debug
build "$top/build-asan" -DCMAKE_BUILD_TYPE=Debug -DQZK3_SANITIZE=ON -DQZK3_BENCH=OFF

load=()
stopLoad() {
  if [ ${#load[@]} -gt 0 ]; then
    kill "${load[@]}" 2>/dev/null || true
    wait "${load[@]}" 2>/dev/null || true
    load=()
  fi
}
trap stopLoad EXIT
trap 'exit 130' INT TERM

if command -v stress-ng >/dev/null; then
  stress-ng --cpu "$kBusy" --quiet &
  load+=($!)
  how="stress-ng --cpu $kBusy"
else
  for ((i = 0; i < kBusy; i++)); do
    bash -c 'while :; do :; done' &
    load+=($!)
  done
  how="$kBusy shell loops"
fi
echo "== load: $how =="

# One build's suite; its output goes to a log that is shown only when it fails.
suite() {
  local dir="$1" log="$2"
  (cd "$dir" && ctest --output-on-failure -j "$jobs" --timeout 300) >"$log" 2>&1
}

logs="$(mktemp -d)"
declare -A count
for ((run = 1; run <= runs; run++)); do
  started=$SECONDS
  for build in test asan; do
    log="$logs/run$run-$build.log"
    if ! suite "$top/build-$build" "$log"; then
      cat "$log"
      echo "run $run of $runs: build-$build FAILED after $((SECONDS - started)) s (log: $log)"
      exit 1
    fi
    count["$build"]=$(grep -Eo 'tests failed out of [0-9]+' "$log" | tail -1 | grep -Eo '[0-9]+$' || true)
  done
  echo "run $run of $runs passed in $((SECONDS - started)) s: ${count[test]} tests in the normal build, ${count[asan]} in the sanitizer build"
done
rm -rf "$logs"
echo "all $runs runs passed under $how"
