#!/usr/bin/env bash
# Builds every benchmark program in a release build folder configured with -DORVANE_BENCH=ON and
# runs each bench/ folder's rows once for a token time: a smoke run that fails when a folder's
# run crashes, exits with an error, reports one of its own checks (SkipWithError) or runs no row,
# not a measurement. A program holds several folders (bench-programs.txt in the build folder);
# each folder runs in a process of its own, as it would alone.
#   scripts/bench-smoke.sh BUILD_FOLDER
#   ORVANE_JOBS=N   build jobs (default: nproc)
set -euo pipefail
build="$1"
jobs="${ORVANE_JOBS:-$(nproc)}"

map="$build/bench-programs.txt"
[ -f "$map" ] || { echo "bench-smoke: no $map (configure with -DORVANE_BENCH=ON)" >&2; exit 1; }
mapfile -t entries <"$map"
cmake --build "$build" -j "$jobs" --target $(cut -d' ' -f2 "$map" | sort -u)

logs="$build/bench-smoke"
rm -rf "$logs"
mkdir -p "$logs"
failed=()
# Rows outside every folder of their program (registered without the folder prefix) would never
# run below.
for program in $(cut -d' ' -f3 "$map" | sort -u); do
    folders=$(awk -v p="$program" '$3 == p { print $1 }' "$map" | paste -sd'|')
    if ! "$program" --benchmark_list_tests >"$logs/$(basename "$program").list" 2>&1; then
        failed+=("$(basename "$program")")
        echo "bench-smoke: $(basename "$program") cannot list its rows:"
        tail -n 20 "$logs/$(basename "$program").list"
    elif grep -Ev "^($folders)/" "$logs/$(basename "$program").list" >"$logs/$(basename "$program").stray"; then
        failed+=("$(basename "$program")")
        echo "bench-smoke: $(basename "$program") has rows of no folder:"
        head -n 20 "$logs/$(basename "$program").stray"
    fi
done
for entry in "${entries[@]}"; do
    read -r name _ program <<<"$entry"
    log="$logs/$name.json"
    # A fraction of a millisecond per benchmark: one or a few iterations each.
    if ! "$program" "--benchmark_filter=^$name/" --benchmark_min_time=0.0001 --benchmark_format=json \
        >"$log" 2>"$logs/$name.err" || grep -q '"error_occurred": true' "$log" || ! grep -q '"run_name":' "$log"; then
        failed+=("$name")
        echo "bench-smoke: $name ($(basename "$program")) failed:"
        grep -A1 '"error_occurred": true' "$log" || true
        grep -q '"run_name":' "$log" || echo "no row ran"
        tail -n 20 "$logs/$name.err"
    fi
done
programs=$(cut -d' ' -f2 "$map" | sort -u | wc -l)
if [ ${#failed[@]} -gt 0 ]; then
    echo "bench-smoke: ${#failed[@]} failed of ${#entries[@]} folders in $programs programs: ${failed[*]}" >&2
    exit 1
fi
echo "bench-smoke: ${#entries[@]} folders ran, in $programs programs"
