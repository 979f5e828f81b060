#!/usr/bin/env bash
# Runs a command the way CI runs it, on two cores of a busy machine: while it runs, a load of this
# script's own keeps the other cores and the memory busy (a compiler job pinned to each core the
# command is not given, and a memory hog that holds its gigabytes resident and writes every page
# of them each second). The load stops when the command ends, when this script is interrupted,
# and, through a watchdog of the load's own, when this script is killed outright.
#   scripts/stress-ci.sh [--cores LIST] [--jobs N] [--hog-gb G] [--] [COMMAND [ARGS...]]
#     COMMAND     default: the test command, scripts/test.sh (its build and test jobs follow the
#                 cores it is given)
#     --cores     the cores the command is pinned to, as taskset takes them (default 0,1)
#     --jobs      compiler jobs (default: one per core of this script's that the command is not given)
#     --hog-gb    the hog's resident memory in GB (default 6; 0 leaves it out)
# Exits with the command's status.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cores=0,1
jobs=
hog_gb=6
while [ $# -gt 0 ]; do
    case "$1" in
        --cores) cores="$2"; shift 2 ;;
        --jobs) jobs="$2"; shift 2 ;;
        --hog-gb) hog_gb="$2"; shift 2 ;;
        --) shift; break ;;
        -h|--help) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        -*) echo "stress-ci: unknown option $1 (see --help)" >&2; exit 2 ;;
        *) break ;;
    esac
done
command=("$@")
[ ${#command[@]} -gt 0 ] || command=("$root/scripts/test.sh")
[[ "$jobs" =~ ^[0-9]*$ ]] || { echo "stress-ci: --jobs takes a number" >&2; exit 2; }
[[ "$hog_gb" =~ ^[0-9]+([.][0-9]+)?$ ]] || { echo "stress-ci: --hog-gb takes a number" >&2; exit 2; }
cxx="${CXX:-c++}"
command -v "$cxx" >/dev/null || { echo "stress-ci: no compiler $cxx for the load" >&2; exit 2; }

# The load's cores: those this script may use, less the command's.
spare=$(python3 - "$cores" <<'EOF'
import os, sys
def parse(text):
    cores = set()
    for part in text.split(","):
        first, _, last = part.partition("-")
        cores.update(range(int(first), int(last or first) + 1))
    return cores
try:
    given = parse(sys.argv[1])
except ValueError:
    sys.exit("stress-ci: --cores takes a list such as 0,1 or 0-1")
mine = os.sched_getaffinity(0)
if not given <= mine:
    sys.exit("stress-ci: cores %s are not all this machine's (%s)" % (sys.argv[1], sorted(mine)))
for core in sorted(mine - given):
    print(core)
EOF
) || exit 2
load_cores=()
[ -z "$spare" ] || mapfile -t load_cores <<<"$spare"
if [ ${#load_cores[@]} -eq 0 ]; then
    echo "stress-ci: no core is left for the load beside cores $cores" >&2
    exit 2
fi
jobs="${jobs:-${#load_cores[@]}}"

work="$(mktemp -d /tmp/orvane-stress.XXXXXX)"
# What a compiler job compiles, again and again: a few seconds of optimising the standard library's
# heavy templates.
cat >"$work/load.cpp" <<'EOF'
#include <algorithm>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <unordered_map>
#include <vector>
std::vector<std::string> Load(const std::string& text)
{
    std::map<std::string, std::function<int(int)>> table{{"x", [](int v) { return v * 3; }}};
    std::unordered_map<std::string, std::vector<std::regex>> patterns;
    patterns["a"].emplace_back("([a-z]+)[0-9]*", std::regex::ECMAScript | std::regex::icase);
    std::vector<std::string> out;
    for (auto& [name, list] : patterns)
        for (auto& pattern : list)
            for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it)
                out.push_back(name + it->str(1) + std::to_string(table["x"](int(out.size()))));
    std::sort(out.begin(), out.end());
    return out;
}
EOF
cat >"$work/hog.py" <<'EOF'
import sys, time
size = int(float(sys.argv[1]) * (1 << 30))
page = 4096
pages = (size + page - 1) // page
try:
    block = bytearray(size)
    block[::page] = b"\1" * pages  # every page written: resident, not just reserved
except MemoryError:
    sys.exit("stress-ci: the memory hog could not get %s GB" % sys.argv[1])
with open(sys.argv[2], "w") as ready:
    ready.write("ready\n")
stamp = 1
while True:
    time.sleep(1)
    stamp = stamp % 255 + 1
    block[::page] = bytes([stamp]) * pages
EOF
# The load: one session (so one process group) holding the compiler loops, the hog and the
# watchdog. The watchdog reads the line this script writes to stop the load, or the end of the
# pipe when the script is gone without writing it (killed outright: the kernel closes its end),
# and then ends the command, removes the files and kills its own group.
cat >"$work/load.sh" <<'EOF'
work="$1" cxx="$2" hog_gb="$3" jobs="$4"; shift 4
cores=("$@")
exec 8<"$work/stop"
for ((i = 0; i < jobs; i++)); do
    core="${cores[i % ${#cores[@]}]}"
    taskset -c "$core" bash -c 'while :; do "$1" -std=c++17 -O2 -c "$2" -o /dev/null; done' _ "$cxx" "$work/load.cpp" &
done
if [ "$hog_gb" != 0 ]; then
    python3 "$work/hog.py" "$hog_gb" "$work/hog.ready" &
else
    echo ready >"$work/hog.ready"
fi
read -r _ <&8 || true
if [ -f "$work/command.pgid" ]; then
    kill -KILL -- "-$(cat "$work/command.pgid")" 2>/dev/null || true
fi
rm -rf "$work"
kill -KILL 0
EOF
mkfifo "$work/stop"
# Opened before the load starts, so the load's end of it never waits for this one.
exec 9<>"$work/stop"

load_pid=
command_pid=
status=
stopped=0
stop_load() {
    [ "$stopped" = 1 ] && return
    stopped=1
    if [ -n "$command_pid" ] && kill -0 "$command_pid" 2>/dev/null; then
        # Interrupted: the command and everything it started (its own process group) are ended.
        # Not with SIGINT: a background job of a script ignores it.
        kill -TERM -- "-$command_pid" 2>/dev/null || true
        for _ in $(seq 20); do kill -0 "$command_pid" 2>/dev/null || break; sleep 0.5; done
        kill -KILL -- "-$command_pid" 2>/dev/null || true
    fi
    rm -f "$work/command.pgid"
    echo stop >&9 2>/dev/null || true
    exec 9>&-
    for _ in $(seq 20); do kill -0 "$load_pid" 2>/dev/null || break; sleep 0.25; done
    kill -KILL -- "-$load_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap 'stop_load' EXIT
trap 'stop_load; exit 130' INT
trap 'stop_load; exit 143' TERM HUP

# setsid runs the load in a session of its own (this background child leads no group, so setsid
# starts it in place: its pid is the session's and the group's).
setsid bash "$work/load.sh" "$work" "$cxx" "$hog_gb" "$jobs" "${load_cores[@]}" </dev/null 9>&- &
load_pid=$!
disown "$load_pid"
for _ in $(seq 240); do
    [ -f "$work/hog.ready" ] && break
    kill -0 "$load_pid" 2>/dev/null || break
    sleep 0.5
done
if [ ! -f "$work/hog.ready" ]; then
    echo "stress-ci: the load did not start (the memory hog is not resident)" >&2
    exit 1
fi
used=("${load_cores[@]:0:$jobs}")
echo "stress-ci: load: $jobs compiler jobs on cores $(IFS=,; echo "${used[*]}"), a $hog_gb GB memory hog; load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "stress-ci: running on cores $cores: ${command[*]}"

start=$(date +%s)
setsid taskset -c "$cores" "${command[@]}" 9>&- &
command_pid=$!
echo "$command_pid" >"$work/command.pgid"
wait "$command_pid" && status=0 || status=$?
command_pid=
end_load=$(cut -d' ' -f1-3 /proc/loadavg)
stop_load
echo "stress-ci: the command ended with status $status after $(( $(date +%s) - start )) s (load average $end_load); the load is stopped"
exit "$status"
