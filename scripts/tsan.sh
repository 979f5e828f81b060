#!/usr/bin/env bash
# ThreadSanitizer pass over the tests that exercise threads (named *Threaded* or in the
# thread and job modules, and the game's network client), built separately because TSan and
# ASan do not mix.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="${ORVANE_JOBS:-$(nproc)}"
build="${ORVANE_TSAN_BUILD:-$root/build/tsan}"
filter="${ORVANE_TSAN_FILTER:-*Threaded*:*Atomic*:*JobSystem*:*Thread*:*StreamBuffer*:*AsyncRead*:*RingBuffer*:*OpenFileCache*:*FileCacherRead*}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANE_TSAN=ON >/dev/null
cmake --build "$build" -j "$jobs" --target orvane_engine_tests orvane_game_tests orvane_appserver_sim_tests
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}"
"$build/Runtime/orvane_engine_tests" --gtest_filter="$filter" --gtest_brief=1
# The game's network client runs a connect thread beside the main thread in every test.
"$build/game/orvane_game_tests" --gtest_brief=1
# The simulated application server's TCP face serves on a thread of its own.
"$build/tools/appserver-sim/orvane_appserver_sim_tests" --gtest_filter='*TcpFace*' --gtest_brief=1
