#!/usr/bin/env bash
# Builds the libFuzzer targets with clang-14 and runs them for a bounded time.
#   scripts/fuzz.sh                 every target, ORVANE_FUZZ_SECONDS (default 60) each
#   scripts/fuzz.sh TARGET [SECS]   one target
# Each target keeps its corpus in fuzz/corpus/<target>/ (seeds committed, findings kept).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="${ORVANE_JOBS:-$(nproc)}"
build="${ORVANE_FUZZ_BUILD:-$root/build/fuzz}"
only="${1:-}"
seconds="${2:-${ORVANE_FUZZ_SECONDS:-60}}"

CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DORVANE_FUZZ=ON -DORVANE_TESTS=OFF >/dev/null
cmake --build "$build" -j "$jobs"

targets=()
for bin in "$build"/fuzz/fuzz_*; do
    [ -x "$bin" ] || continue
    name="$(basename "$bin")"; name="${name#fuzz_}"
    if [ -z "$only" ] || [ "$only" = "$name" ]; then targets+=("$name"); fi
done
if [ ${#targets[@]} -eq 0 ]; then
    echo "fuzz.sh: no target${only:+ named $only}" >&2
    [ -z "$only" ] && exit 0 || exit 1
fi

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
for name in "${targets[@]}"; do
    corpus="$root/fuzz/corpus/$name"
    work="$build/corpus/$name"
    mkdir -p "$corpus" "$work"
    echo "fuzz.sh: $name for ${seconds}s"
    "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$build/fuzz-$name-" -print_final_stats=0 "$work" "$corpus" 2>"$build/fuzz-$name.log" \
        || { tail -n 60 "$build/fuzz-$name.log"; echo "fuzz.sh: $name failed" >&2; exit 1; }
done
echo "fuzz.sh: ${#targets[@]} target(s) passed"
