#!/usr/bin/env bash
# Builds the benchmarks in release mode and runs one or all of them.
#   scripts/bench.sh [NAME] [google-benchmark flags...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="${ORVANE_JOBS:-$(nproc)}"
build="${ORVANE_BENCH_BUILD:-$root/build/bench}"
only="${1:-}"; [ $# -gt 0 ] && shift

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVANE_BENCH=ON -DORVANE_TESTS=OFF >/dev/null
cmake --build "$build" -j "$jobs"
# Each bench/<name>/ folder builds its program in its own binary folder.
for bin in "$build"/bench/*/bench_*; do
    [ -x "$bin" ] || continue
    name="$(basename "$bin")"; name="${name#bench_}"
    [ -z "$only" ] || [ "$only" = "$name" ] || continue
    echo "== $name"
    "$bin" "$@"
done
