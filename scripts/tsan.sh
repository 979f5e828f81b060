#!/usr/bin/env bash
# ThreadSanitizer pass over the tests that exercise threads, built apart because TSan and ASan
# do not mix:
#   the engine's tests named *Threaded* or in the thread and job modules (ORVANE_TSAN_FILTER),
#   the game's network client (every test runs a connect thread beside the main thread),
#   the simulated application and game servers' TCP faces (each serves on a thread of its own),
#   the platform layer's concurrent preference saves,
#   the script API's logger, used from any thread.
# Only the test files that hold a test matching those filters are compiled.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/lib/passes.sh"
jobs="${ORVANE_JOBS:-$(nproc)}"
build="${ORVANE_TSAN_BUILD:-$root/build/tsan}"
filter="${ORVANE_TSAN_FILTER:-*Threaded*:*Atomic*:*JobSystem*:*Thread*:*StreamBuffer*:*AsyncRead*:*RingBuffer*:*OpenFileCache*:*FileCacherRead*}"

pass_begin tsan-build
# -O0 with assertions on: the thread tests run about as fast as at -O1, and compile in half the time.
CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_FLAGS_DEBUG=-O0 -DCMAKE_CXX_FLAGS_DEBUG=-O0 -DORVANE_TSAN=ON \
    "-DORVANE_TEST_FILTER_orvane_engine=$filter" "-DORVANE_TEST_FILTER_orvane_appserver_sim=*TcpFace*" \
    "-DORVANE_TEST_FILTER_orvane_gameserver_sim=*TcpFace*" \
    "-DORVANE_TEST_FILTER_orvane_platform=*Concurrent*" "-DORVANE_TEST_FILTER_orvane_scripting_api=*Concurrent*" \
    >/dev/null
cmake --build "$build" -j "$jobs" --target orvane_engine_tests orvane_game_tests orvane_appserver_sim_tests \
    orvane_gameserver_sim_tests orvane_platform_tests orvane_scripting_api_tests
pass_end

pass_begin tsan-tests
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}"
"$build/Runtime/orvane_engine_tests" --gtest_filter="$filter" --gtest_brief=1
"$build/game/orvane_game_tests" --gtest_brief=1
"$build/tools/appserver-sim/orvane_appserver_sim_tests" --gtest_filter='*TcpFace*' --gtest_brief=1
"$build/tools/gameserver-sim/orvane_gameserver_sim_tests" --gtest_filter='*TcpFace*' --gtest_brief=1
"$build/Platform/orvane_platform_tests" --gtest_filter='*Concurrent*' --gtest_brief=1
"$build/scripting-api/orvane_scripting_api_tests" --gtest_filter='*Concurrent*' --gtest_brief=1
pass_end
