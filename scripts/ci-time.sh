#!/usr/bin/env bash
# Times a clean CI: clones the current commit into a temporary folder and runs .ci/run there
# with the compiler cache off, pinned to the given cores; prints each pass, the total, the
# compile CPU-seconds per 1,000 lines of C++ and the projection for the whole system.
#   scripts/ci-time.sh [CORES]      CORES as taskset takes them (default 0,1)
#   ORVANE_CI_TIME_KEEP=1           keep the clone (its path is printed)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cores="${1:-0,1}"
ncores=$(taskset -c "$cores" nproc)
work="$(mktemp -d /tmp/orvane-ci-time.XXXXXX)"
log="$work/ci.log"
trap '[ "${ORVANE_CI_TIME_KEEP:-0}" = 1 ] || rm -rf "$work"' EXIT

git -C "$root" rev-parse HEAD >/dev/null
git clone -q --no-hardlinks "$root" "$work/clone"
git -C "$work/clone" checkout -q "$(git -C "$root" rev-parse HEAD)"
# CI sees shared/ beside the clone.
[ -d "$root/../shared" ] && ln -s "$(cd "$root/../shared" && pwd)" "$work/shared"

echo "ci-time: $(git -C "$root" log -1 --format='%h %s') on cores $cores ($ncores)"
start=$(date +%s)
if ! (cd "$work/clone" && CCACHE_DISABLE=1 ORVANE_CPU_TIME_LOG="$work/cpu.log" ORVANE_JOBS="$ncores" CI=true taskset -c "$cores" bash .ci/run) >"$log" 2>&1; then
    tail -n 40 "$log"
    echo "ci-time: .ci/run failed (log: $log)" >&2
    ORVANE_CI_TIME_KEEP=1
    exit 1
fi
total=$(( $(date +%s) - start ))

grep -E '^(test|tsan)\.sh: pass [a-z-]+ [0-9]+ s$' "$log" | sed 's/^/  /'
# Compile time as the build logs record it: each step's duration, summed over every build.
compile=$(cat "$work"/clone/build/*/.ninja_log | awk -F'\t' '!/^#/ && $4 ~ /\.o$/ { s += $2 - $1 } END { printf "%.0f", s / 1000 }')
lines=$(git -C "$work/clone" ls-files '*.cpp' '*.h' '*.c' | (cd "$work/clone" && xargs cat) | wc -l)
per_kloc=$(awk -v c="$compile" -v l="$lines" 'BEGIN { printf "%.1f", c / (l / 1000) }')
# The same steps' own CPU time (cpu_time_launch.py): what a loaded host inflates least.
cpu=$(awk -F'\t' '$2 ~ /\.o$/ { s += $1 } END { printf "%.0f", s }' "$work/cpu.log")
cpu_per_kloc=$(awk -v c="$cpu" -v l="$lines" 'BEGIN { printf "%.1f", c / (l / 1000) }')
split=$(awk -F'\t' '$2 ~ /\.o$/ { b = $2 ~ /build\/tsan\// ? "tsan" : $2 ~ /build\/shipping\// ? "shipping" : "instrumented"; s[b] += $1 }
    END { printf "instrumented %.0f, tsan %.0f, shipping %.0f", s["instrumented"], s["tsan"], s["shipping"] }' "$work/cpu.log")
# The whole system: about half again today's code. What grows with the code is scaled by lines;
# scaling every second of the run (set-up and configuring included) overstates a little.
system_lines="${ORVANE_SYSTEM_LINES:-$((lines * 3 / 2))}"
projected=$(awk -v t="$total" -v l="$lines" -v s="$system_lines" 'BEGIN { printf "%.0f", t * s / l / 60 }')
echo "ci-time: total $total s ($((total / 60)) min $((total % 60)) s) on $ncores cores (goal 30 min)"
echo "ci-time: $lines lines of C++, compile $compile s of steps = $per_kloc s per 1,000 lines (wall time of each step)"
echo "ci-time: compile CPU time $cpu CPU-s = $cpu_per_kloc CPU-s per 1,000 lines ($split)"
echo "ci-time: projected for the whole system ($system_lines lines): about $projected min on $ncores cores (goal 60)"
