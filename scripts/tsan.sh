#!/usr/bin/env bash
# ThreadSanitizer pass over the tests that exercise threads, built apart because TSan and ASan
# do not mix:
#   the engine's and the allocators' tests named *Threaded* or in the thread and job modules
#   (ORVANE_TSAN_FILTER),
#   the game's tests that run threads (the network client's connect thread, the account site's
#   and the URL stack's workers, the web view's and the novel service's loads, the simulators'
#   TCP faces, the test HTTP server, the sound kit): scripts/lib/threaded_tests.py finds their
#   suites from what the test files use,
#   the simulated application and game servers' TCP faces (each serves on a thread of its own),
#   the platform layer's concurrent preference saves and the audio kit's loader and mixer threads,
#   the script API's logger, used from any thread, and its transport statistics, read from a
#   script's thread while the reactor's thread writes them,
#   the multiplayer client's name lookup, which completes on a thread of its own.
# Only the test files that hold a test matching those filters are compiled.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/lib/passes.sh"
jobs="${ORVANE_JOBS:-$(nproc)}"
build="${ORVANE_TSAN_BUILD:-$root/build/tsan}"
filter="${ORVANE_TSAN_FILTER:-*Threaded*:*Atomic*:*JobSystem*:*Thread*:*StreamBuffer*:*AsyncRead*:*RingBuffer*:*OpenFileCache*:*FileCacherRead*}"
game_filter="${ORVANE_TSAN_GAME_FILTER:-$(python3 "$root/scripts/lib/threaded_tests.py" "$root" game)}"

pass_begin tsan-build
# -O0 with assertions on: the thread tests run about as fast as at -O1, and compile in half the time.
CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_FLAGS_DEBUG=-O0 -DCMAKE_CXX_FLAGS_DEBUG=-O0 -DORVANE_TSAN=ON \
    "-DORVANE_TEST_FILTER_orvane_engine=$filter" "-DORVANE_TEST_FILTER_orvane_game=$game_filter" \
    "-DORVANE_TEST_FILTER_orvane_allocator=$filter" \
    "-DORVANE_TEST_FILTER_orvane_appserver_sim=*TcpFace*" \
    "-DORVANE_TEST_FILTER_orvane_gameserver_sim=*TcpFace*" \
    "-DORVANE_TEST_FILTER_orvane_platform=*Concurrent*:*ThreadedKit*" "-DORVANE_TEST_FILTER_orvane_scripting_api=*Concurrent*" \
    "-DORVANE_TEST_FILTER_orvane_networking=*Concurrent*" \
    >/dev/null
cmake --build "$build" -j "$jobs" --target orvane_engine_tests orvane_game_tests orvane_appserver_sim_tests \
    orvane_gameserver_sim_tests orvane_platform_tests orvane_scripting_api_tests orvane_allocator_tests \
    orvane_networking_tests
pass_end

pass_begin tsan-tests
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}"
# The software renderer draws on the calling thread: its worker threads tell the main thread they
# are done through futexes the sanitizer does not see (the driver is not instrumented), so on two
# cores it reported a race inside the driver, between a worker's lock of a fence's mutex and the
# main thread's destruction of it. Our threads are what this pass checks; the pixels are the same.
export LP_NUM_THREADS="${LP_NUM_THREADS:-0}"
# Each program runs in shards of its tests, one process each, and every program's shards share
# one pool of as many processes as there are jobs (at most four: the sanitizer's memory): a
# program whose shards end early leaves no core idle while another's slowest shard runs (the
# instrumented pass already runs the programs' shards at once, so their tests do not share files
# or ports). The large programs start first, each in four shards for each process of the pool:
# with one per process, the last shard to start (half of a large program's tests) ran alone for
# up to a fifth of the pass on two cores; a process more costs a fifth of a second of start-up and
# of its suites' set-up. ORVANE_TSAN_SHARDS sets their count. The small programs keep a shard per
# process. Each shard's output (the engine's log of every test) goes to build/tsan/NAME.SHARD.log;
# a failure prints the end of it, where the report is, and every other shard still runs to its end.
pool=$(( jobs < 4 ? jobs : 4 ))
large_shards="${ORVANE_TSAN_SHARDS:-$(( pool * 4 ))}"
declare -A shard_of=()
running=0
failed=0
finish_one() {
    local pid=""
    if wait -n -p pid; then
        :
    else
        tail -n 100 "$build/${shard_of[$pid]}.log"
        echo "tsan.sh: ${shard_of[$pid]%.*} shard ${shard_of[$pid]##*.} failed (whole output in $build/${shard_of[$pid]}.log)" >&2
        failed=1
    fi
    unset "shard_of[$pid]"
    running=$((running - 1))
}
run_tests() {
    local shards="$1" program="$2" name shard
    name="$(basename "$program")"
    shift 2
    for ((shard = 0; shard < shards; shard++)); do
        [ "$running" -ge "$pool" ] && finish_one
        GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$shard \
            "$program" "$@" --gtest_brief=1 >"$build/$name.$shard.log" 2>&1 &
        shard_of[$!]="$name.$shard"
        running=$((running + 1))
    done
}
# OpenAL's loopback device starts the sound server's client threads inside libraries the
# sanitizer does not see into; the game's sounds are rendered through it only in those tests.
run_tests "$large_shards" "$build/game/orvane_game_tests" --gtest_filter="$game_filter:-*LoopbackTest.*"
run_tests "$large_shards" "$build/Runtime/orvane_engine_tests" --gtest_filter="$filter"
run_tests "$pool" "$build/Runtime/Allocator/orvane_allocator_tests" --gtest_filter="$filter"
run_tests "$pool" "$build/tools/appserver-sim/orvane_appserver_sim_tests" --gtest_filter='*TcpFace*'
run_tests "$pool" "$build/tools/gameserver-sim/orvane_gameserver_sim_tests" --gtest_filter='*TcpFace*'
run_tests "$pool" "$build/Platform/orvane_platform_tests" --gtest_filter='*Concurrent*:*ThreadedKit*'
run_tests "$pool" "$build/scripting-api/orvane_scripting_api_tests" --gtest_filter='*Concurrent*'
# The client's name lookup completes on a thread of its own.
run_tests "$pool" "$build/scripting-api/networking/orvane_networking_tests" --gtest_filter='*Concurrent*'
while [ "$running" -gt 0 ]; do
    finish_one
done
if [ "$failed" != 0 ]; then
    echo "tsan.sh: a thread test failed" >&2
    exit 1
fi
echo "tsan.sh: every program passed (the large in $large_shards shards, the others in $pool; $pool at a time)"
pass_end
