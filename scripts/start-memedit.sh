#!/usr/bin/env bash
# Installs what is missing, builds memedit and starts it.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
bash "$top/scripts/install-deps.sh"
cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQZK3_TESTS=OFF -DQZK3_BENCH=OFF
cmake --build "$top/build" --target memedit
exec "$top/build/memedit/memedit" "$@"
