#!/usr/bin/env bash
# Builds the libFuzzer targets in the instrumented build (the one the tests use) and runs each
# over its committed corpus, then fuzzes it afresh for a bounded time.
#   scripts/fuzz.sh                 every target, ORVANE_FUZZ_SECONDS (default 60) each, several at once
#   scripts/fuzz.sh TARGET [SECS]   one target
#   ORVANE_FUZZ_QUICK=1             runs of a few seconds (the test pass): see below
# Each target keeps its corpus in fuzz/corpus/<target>/ (seeds committed, findings kept).
# A run lasts SECS from the program's start, its seeds' replay included.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/lib/passes.sh"
jobs="${ORVANE_JOBS:-$(nproc)}"
build="${ORVANE_FUZZ_BUILD:-$root/build/test}"
only="${1:-}"
seconds="${2:-${ORVANE_FUZZ_SECONDS:-60}}"

targets=()
for src in "$root"/fuzz/fuzz_*.cpp; do
    name="$(basename "$src" .cpp)"; name="${name#fuzz_}"
    if [ -z "$only" ] || [ "$only" = "$name" ]; then targets+=("$name"); fi
done
if [ ${#targets[@]} -eq 0 ]; then
    echo "fuzz.sh: no target${only:+ named $only}" >&2
    [ -z "$only" ] && exit 0 || exit 1
fi

# A folder the caller has configured with the fuzz targets (scripts/test.sh's, a dev build) is
# built as it stands: configuring again would only repeat the caller's configure. One configure
# and build at a time in a folder, as scripts/run.sh does: two runs started together would write
# ninja's records at once and corrupt them. The targets themselves run side by side.
mkdir -p "$build"
exec {build_lock}>"$build/.run-build.lock"
flock "$build_lock"
grep -qx 'ORVANE_FUZZ:BOOL=ON' "$build/CMakeCache.txt" 2>/dev/null || orvane_configure_instrumented "$build"
cmake --build "$build" -j "$jobs" --target "${targets[@]/#/fuzz_}"
exec {build_lock}>&-

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
# libFuzzer ends a run in the first whole second past -max_total_time (a limit of 2 ran 3 s), so
# it is given one less; 1 is its shortest limit (0 would be none).
limit=$(( seconds > 2 ? seconds - 1 : 1 ))
# A quick run checks leaks once, as the run ends (LeakSanitizer at exit: a leak still fails the
# run, with the allocation's stack but not the input), instead of rerunning and scanning the
# whole heap after every input that kept memory, and picks inputs without the entropic schedule,
# whose bookkeeping on every run of every input costs more than it steers in a few seconds.
# Together they were most of the seed replay's time (sync_components: 42 of 44 CPU-s), and the
# runs try more inputs a second. Long runs keep libFuzzer's defaults: there, naming the leaking
# input and the schedule pay.
quick=()
[ "${ORVANE_FUZZ_QUICK:-0}" = 1 ] && quick=(-detect_leaks=0 -entropic=0)
run_target() {
    local name="$1" corpus="$root/fuzz/corpus/$1" work="$build/corpus/$1"
    mkdir -p "$corpus" "$work"
    if "$build/fuzz/fuzz_$name" -max_total_time="$limit" "${quick[@]}" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$build/fuzz-$name-" -print_final_stats=0 "$work" "$corpus" >"$build/fuzz-$name.log" 2>&1; then
        echo "fuzz.sh: $name passed (${seconds}s)"
    else
        tail -n 60 "$build/fuzz-$name.log"
        echo "fuzz.sh: $name failed" >&2
        return 1
    fi
}

# Up to `jobs` targets at a time; the first failure stops the run.
running=0
for name in "${targets[@]}"; do
    if [ "$running" -ge "$jobs" ]; then
        wait -n
        running=$((running - 1))
    fi
    run_target "$name" &
    running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
    wait -n
    running=$((running - 1))
done
echo "fuzz.sh: ${#targets[@]} target(s) passed"
