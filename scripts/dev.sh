#!/usr/bin/env bash
# The developer's loop: builds one module's tests (and only that module's) in the instrumented
# configuration and runs them.
#   scripts/dev.sh MODULE [gtest flags...]     MODULE as a folder: Runtime/Math, LogicCpp/Network
#   scripts/dev.sh Runtime/Math --gtest_filter='*Curve*'
# The build lives in build/dev; switching modules only relinks the test program.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/lib/passes.sh"
jobs="${ORVANE_JOBS:-$(nproc)}"
build="${ORVANE_DEV_BUILD:-$root/build/dev}"
module="${1:?usage: scripts/dev.sh MODULE [gtest flags...]}"; shift
module="${module%/}"

orvane_configure_instrumented "$build" "-DORVANE_TEST_MODULES=$module"
library=$(awk -v m="$module" '$1 == m { print $2 }' "$build/modules.txt")
if [ -z "$library" ]; then
    echo "dev.sh: no module $module; modules are:" >&2
    cut -d' ' -f1 "$build/modules.txt" | sort | sed 's/^/  /' >&2
    exit 1
fi
program=$(awk -v t="${library}_tests" '$1 == t { print $2 }' "$build/test-programs.txt")
if [ -z "$program" ]; then
    echo "dev.sh: $module has no tests" >&2
    exit 1
fi
cmake --build "$build" -j "$jobs" --target "${library}_tests"
# intercept_tls_get_addr=0: the leak checker's record of dynamically loaded libraries'
# thread-local blocks misreads this glibc's and, depending on the heap's layout, crashes the
# checker at exit ("Tracer caught signal 11" in ScanRangeForPointers over a garbage range).
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1:intercept_tls_get_addr=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
"$program" --gtest_brief=1 "$@"
