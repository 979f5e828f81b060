#!/usr/bin/env bash
# Every check CI runs: the rule checks of scripts/checks, then three builds:
#   instrumented  clang-14 with AddressSanitizer, UndefinedBehaviorSanitizer and libFuzzer's
#                 coverage hooks: every test, then every fuzz target over its committed corpus
#                 plus a short fresh run, then every benchmark run once for a token time (the
#                 tests, the fuzz targets and the benchmarks link the same libraries);
#   tsan          clang-14 with ThreadSanitizer: the thread tests (scripts/tsan.sh);
#   shipping      g++, optimised, with the engine's own global operator new, configured as
#                 scripts/run.sh configures the app a user runs: the tests of the modules that
#                 behave differently there (ORVANE_SHIPPING_TEST_MODULES) and the app's road
#                 tests (Classes/Tests/app_*.py) on that app, then the benchmarks only this build
#                 has (those of that operator new itself).
# Each pass prints its wall time; the last line sums them.
#   ORVANE_SKIP_TSAN=1, ORVANE_SKIP_SHIPPING=1, ORVANE_SKIP_FUZZ=1   leave a pass out
#   ORVANE_SKIP_BENCH=1                                             leave the benchmarks and their smoke runs out
#   ORVANE_JOBS=N                                                   build jobs (default: nproc); test entries run half again as many
#                                                                   (the shipping pass's two and a half times as many)
#   ORVANE_FUZZ_SECONDS=N                                           seconds per fuzz target, its seeds' replay included (default 2)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/lib/passes.sh"
jobs="${ORVANE_JOBS:-$(nproc)}"
build="${ORVANE_TEST_BUILD:-$root/build/test}"

# intercept_tls_get_addr=0: the leak checker's record of dynamically loaded libraries'
# thread-local blocks misreads this glibc's and, depending on the heap's layout, crashes the
# checker at exit ("Tracer caught signal 11" in ScanRangeForPointers over a garbage range).
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1:intercept_tls_get_addr=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

# The benchmarks build in the instrumented folder: their smoke run then checks every row under
# the sanitizers, on libraries the tests have compiled already, instead of compiling the
# libraries once more optimised for a run that measures nothing.
bench_option=ON
[ "${ORVANE_SKIP_BENCH:-0}" = 1 ] && bench_option=OFF

# The project-wide rules (atomic stores, URLs in the log, kept-out words) are read off the
# sources before anything is built: a break fails at once, with its file and line.
pass_begin checks
"$root/scripts/checks/run.sh"
pass_end

pass_begin instrumented-build
orvane_configure_instrumented "$build" -DORVANE_BENCH=$bench_option
cmake --build "$build" -j "$jobs"
pass_end

# Test entries at once: half again as many as cores. An entry keeps less than a core busy (the
# tests wait on their threads, servers and frames, and the app's road tests draw at the app's
# frame rate, in software): on two cores, two entries at a time left about a quarter of the CPU
# idle in both test passes. Results count frames and events, never time; the time-outs are hang
# guards.
test_jobs=$((jobs + jobs / 2))

pass_begin instrumented-tests
orvane_ctest "$build" "$test_jobs"
pass_end

if [ "${ORVANE_SKIP_FUZZ:-0}" != 1 ]; then
    pass_begin fuzz
    ORVANE_FUZZ_BUILD="$build" ORVANE_FUZZ_SECONDS="${ORVANE_FUZZ_SECONDS:-2}" ORVANE_FUZZ_QUICK=1 "$root/scripts/fuzz.sh"
    pass_end
fi

if [ "$bench_option" = ON ]; then
    pass_begin bench-smoke
    ORVANE_JOBS="$jobs" "$root/scripts/bench-smoke.sh" "$build"
    pass_end
fi

if [ "${ORVANE_SKIP_TSAN:-0}" != 1 ]; then
    pass_begin tsan
    "$root/scripts/tsan.sh"
    pass_end
fi

if [ "${ORVANE_SKIP_SHIPPING:-0}" != 1 ]; then
    shipping="${ORVANE_SHIPPING_BUILD:-$root/build/shipping}"
    pass_begin shipping-build
    orvane_configure_shipping "$shipping"
    # Only the programs that have tests in this configuration, the app with its content, tools
    # and samples (orvane_app_road), and the benchmark folders the instrumented build leaves out.
    shipping_only=()
    if [ "$bench_option" = ON ]; then
        mapfile -t shipping_only < <(comm -23 <(cut -d' ' -f1 "$shipping/bench-programs.txt" | sort) \
            <(cut -d' ' -f1 "$build/bench-programs.txt" | sort))
    fi
    cmake --build "$shipping" -j "$jobs" --target $(cut -d' ' -f1 "$shipping/test-programs.txt") orvane_app_road
    pass_end
    # The road tests run the game at its own 15 frames a second, and a frame's work takes less than
    # its fifteenth of a second: an entry keeps about half a core busy, so they run two and a half
    # times as many as cores (five on two), not half again as many. Alone on two cores the entries
    # took 1,178 s and 614 CPU-s in all.
    pass_begin shipping-tests
    orvane_ctest "$shipping" $((jobs * 5 / 2))
    pass_end
    if [ ${#shipping_only[@]} -gt 0 ]; then
        pass_begin shipping-bench-smoke
        ORVANE_JOBS="$jobs" "$root/scripts/bench-smoke.sh" "$shipping" "${shipping_only[@]}"
        pass_end
    fi
fi
passes_summary
echo "test.sh: all passed"
