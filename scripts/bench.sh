#!/usr/bin/env bash
# Builds the benchmarks in release mode and runs one bench/ folder's rows or every folder's.
#   scripts/bench.sh [NAME] [google-benchmark flags...]
# Each folder runs in a process of its own, as --benchmark_filter='^NAME/' on the program that
# holds it (bench-programs.txt in the build folder); a --benchmark_filter among the flags
# replaces that filter ('^canvas/BM_Canvas' for some of its rows).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/lib/passes.sh"
jobs="${ORVANE_JOBS:-$(nproc)}"
# The shipping pass's folder (scripts/test.sh): the same release build, not a second copy of it.
build="${ORVANE_BENCH_BUILD:-${ORVANE_SHIPPING_BUILD:-$root/build/shipping}}"
only="${1:-}"; [ $# -gt 0 ] && shift

orvane_configure_shipping "$build"
map="$build/bench-programs.txt"
if [ -n "$only" ] && ! grep -q "^$only " "$map"; then
    echo "bench.sh: no folder bench/$only" >&2
    exit 1
fi
if [ -n "$only" ]; then
    cmake --build "$build" -j "$jobs" --target "$(awk -v n="$only" '$1 == n { print $2 }' "$map")"
else
    cmake --build "$build" -j "$jobs" --target $(cut -d' ' -f2 "$map" | sort -u)
fi
while read -r name _ program; do
    [ -z "$only" ] || [ "$only" = "$name" ] || continue
    echo "== $name"
    "$program" "--benchmark_filter=^$name/" "$@"
done <"$map"
