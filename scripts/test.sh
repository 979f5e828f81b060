#!/usr/bin/env bash
# Builds the test configuration (AddressSanitizer + UndefinedBehaviorSanitizer) and runs every
# test; runs the tests again in an optimised build with the engine's own global operator new
# (the configuration the app ships), then the thread tests under ThreadSanitizer; then builds
# the fuzz targets with clang and runs each one briefly.
#   scripts/test.sh                 everything
#   ORVANE_SKIP_RELEASE=1, ORVANE_SKIP_TSAN=1, ORVANE_SKIP_FUZZ=1   leave a pass out (local iteration)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="${ORVANE_JOBS:-$(nproc)}"
build="${ORVANE_TEST_BUILD:-$root/build/test}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVANE_SANITIZE=ON >/dev/null
cmake --build "$build" -j "$jobs"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
(cd "$build" && ctest --output-on-failure -j "$jobs")

if [ "${ORVANE_SKIP_RELEASE:-0}" != 1 ]; then
    release="${ORVANE_RELEASE_BUILD:-$root/build/release}"
    cmake -S "$root" -B "$release" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$release" -j "$jobs"
    (cd "$release" && ctest --output-on-failure -j "$jobs")
fi
if [ "${ORVANE_SKIP_TSAN:-0}" != 1 ]; then
    "$root/scripts/tsan.sh"
fi
if [ "${ORVANE_SKIP_FUZZ:-0}" != 1 ]; then
    ORVANE_FUZZ_SECONDS="${ORVANE_FUZZ_SECONDS:-5}" "$root/scripts/fuzz.sh"
fi
echo "test.sh: all passed"
