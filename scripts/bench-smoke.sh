#!/usr/bin/env bash
# Builds every benchmark program in a release build folder configured with -DORVANE_BENCH=ON and
# runs each once for a token time: a smoke run that fails when a program crashes, exits with an
# error or reports one of its own checks (SkipWithError), not a measurement.
#   scripts/bench-smoke.sh BUILD_FOLDER
#   ORVANE_JOBS=N   build jobs (default: nproc)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$1"
jobs="${ORVANE_JOBS:-$(nproc)}"

names=()
for dir in "$root"/bench/*/; do
    [ -f "$dir/CMakeLists.txt" ] && names+=("$(basename "$dir")")
done
cmake --build "$build" -j "$jobs" --target "${names[@]/#/bench_}"

logs="$build/bench-smoke"
mkdir -p "$logs"
failed=()
for name in "${names[@]}"; do
    log="$logs/$name.json"
    # A fraction of a millisecond per benchmark: one or a few iterations each.
    if ! "$build/bench/$name/bench_$name" --benchmark_min_time=0.0001 --benchmark_format=json \
        >"$log" 2>"$logs/$name.err" || grep -q '"error_occurred": true' "$log"; then
        failed+=("$name")
        echo "bench-smoke: bench_$name failed:"
        grep -A1 '"error_occurred": true' "$log" || true
        tail -n 20 "$logs/$name.err"
    fi
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "bench-smoke: ${#failed[@]} of ${#names[@]} failed: ${failed[*]}" >&2
    exit 1
fi
echo "bench-smoke: ${#names[@]} programs ran"
