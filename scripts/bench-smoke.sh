#!/usr/bin/env bash
# Builds the benchmark programs of a build folder configured with -DORVANE_BENCH=ON and runs each
# bench/ folder's rows once for a token time: a smoke run that fails when a folder's run crashes,
# exits with an error, reports one of its own checks (SkipWithError), runs no row, or (in the
# sanitizer build) hits a sanitizer report, not a measurement. A program holds several folders
# (bench-programs.txt in the build folder); each folder runs in a process of its own, as it would
# alone.
#   scripts/bench-smoke.sh BUILD_FOLDER [FOLDER...]   only the named folders, and their programs
#   ORVANE_JOBS=N   build jobs (default: nproc)
set -euo pipefail
build="$1"
shift
jobs="${ORVANE_JOBS:-$(nproc)}"
# Tells the rows this is a smoke run (bench/common/BenchSmoke.h): those whose set-up dwarfs what
# they measure build a small world of the same kind.
export ORVANE_BENCH_SMOKE=1

all="$build/bench-programs.txt"
map="$all"
[ -f "$map" ] || { echo "bench-smoke: no $map (configure with -DORVANE_BENCH=ON)" >&2; exit 1; }
if [ $# -gt 0 ]; then
    mapfile -t entries < <(awk 'NR == FNR { keep[$1] = 1; next } $1 in keep' <(printf '%s\n' "$@") "$map")
    [ ${#entries[@]} -eq $# ] || { echo "bench-smoke: not every folder of '$*' is in $map" >&2; exit 1; }
    map="$build/bench-smoke-programs.txt"
    printf '%s\n' "${entries[@]}" >"$map"
else
    mapfile -t entries <"$map"
fi
cmake --build "$build" -j "$jobs" --target $(cut -d' ' -f2 "$map" | sort -u)

logs="$build/bench-smoke"
rm -rf "$logs"
mkdir -p "$logs"
failed=()
# Rows outside every folder of their program (registered without the folder prefix) would never
# run below.
for program in $(cut -d' ' -f3 "$map" | sort -u); do
    folders=$(awk -v p="$program" '$3 == p { print $1 }' "$all" | paste -sd'|')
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
# The folders run side by side, up to one per job: each is a process of its own with its own
# files, and a run measures nothing. A folder's outcome goes to NAME.status.
run_folder() {
    local name="$1" program="$2" log="$logs/$1.json"
    # A fraction of a millisecond per benchmark: one or a few iterations each.
    if "$program" "--benchmark_filter=^$name/" --benchmark_min_time=0.0001 --benchmark_format=json \
        >"$log" 2>"$logs/$name.err" && ! grep -q '"error_occurred": true' "$log" && grep -q '"run_name":' "$log"; then
        echo ok >"$logs/$name.status"
    else
        echo failed >"$logs/$name.status"
    fi
}
# A program of several folders also runs whole, once, in one process (a full smoke run only): a
# folder's set-up must not trip on what an earlier folder of the same program left (a scripting
# manager installed before later assemblies, an object model started without the classes a
# later folder needs), and nothing may fail at the program's exit. Every row must run. The leak
# checker is off for it: each folder's own run checks its leaks, and the folders start parts of
# the engine each for itself, so a later folder's start leaves an earlier one's managers behind.
whole=()
if [ $# -eq 0 ]; then
    mapfile -t whole < <(awk '{ count[$3]++ } END { for (p in count) if (count[p] > 1) print p }' "$all" | sort)
fi
run_whole() {
    local program="$1" name
    name=$(basename "$program")
    local log="$logs/whole-$name.json"
    if ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "$program" --benchmark_min_time=0.0001 \
        --benchmark_format=json >"$log" 2>"$logs/whole-$name.err" && ! grep -q '"error_occurred": true' "$log" &&
        [ "$(grep -c '"run_name":' "$log")" -eq "$(wc -l <"$logs/$name.list")" ]; then
        echo ok >"$logs/whole-$name.status"
    else
        echo failed >"$logs/whole-$name.status"
    fi
}
running=0
for program in "${whole[@]}"; do
    run_whole "$program" &
    running=$((running + 1))
done
for entry in "${entries[@]}"; do
    read -r name _ program <<<"$entry"
    if [ "$running" -ge "$jobs" ]; then
        wait -n || true
        running=$((running - 1))
    fi
    run_folder "$name" "$program" &
    running=$((running + 1))
done
wait
for program in "${whole[@]}"; do
    name=$(basename "$program")
    if [ "$(cat "$logs/whole-$name.status" 2>/dev/null)" != ok ]; then
        failed+=("$name(whole)")
        echo "bench-smoke: $name run whole, every folder in one process, failed:"
        grep -A1 '"error_occurred": true' "$logs/whole-$name.json" || true
        echo "$(grep -c '"run_name":' "$logs/whole-$name.json") of $(wc -l <"$logs/$name.list") rows ran"
        tail -n 20 "$logs/whole-$name.err"
    fi
done
for entry in "${entries[@]}"; do
    read -r name _ program <<<"$entry"
    log="$logs/$name.json"
    if [ "$(cat "$logs/$name.status" 2>/dev/null)" != ok ]; then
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
echo "bench-smoke: ${#entries[@]} folders ran, in $programs programs${whole:+, and ${#whole[@]} programs whole}"
