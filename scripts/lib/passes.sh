# Shared by the test scripts: the one instrumented configuration, and pass timing.
# Sourced, not run.

# orvane_configure_instrumented <build dir>: clang-14 with AddressSanitizer,
# UndefinedBehaviorSanitizer and libFuzzer's coverage hooks; builds the tests and the fuzz
# targets against the same libraries. Unoptimised (Debug, line tables only): at -O1 its tests ran
# about three times as fast and the fuzz targets 1.4 to 3.8 times as many inputs a second, but
# its units took 2.6 (libraries) to 3.3 (tests) times as long to compile, the optimiser working
# through every sanitizer check, which on two cores cost about twice what the faster passes
# saved (the fuzz pass fuzzes each target for a fixed time, so it saves nothing). The few files
# whose loops the tests spend most of their time in are the exception (orvane_hot_paths in
# cmake/Orvane.cmake): a few seconds more of compiling for each of them saved tens of seconds of
# tests.
orvane_configure_instrumented() {
    CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
        -DORVANE_SANITIZE=ON -DORVANE_FUZZ=ON "${@:2}" >/dev/null
}

# orvane_configure_shipping <build dir>: g++, optimised, the engine's own global operator new,
# the tests of ORVANE_SHIPPING_TEST_MODULES, the app's road tests and the benchmarks. The shipping
# pass, scripts/bench.sh and scripts/run.sh all configure with it: the app a user runs is built
# with the options of the app the road tests check, and one release build folder serves the tests
# and the benchmarks.
orvane_configure_shipping() {
    orvane_configure_folder "$1" -DCMAKE_BUILD_TYPE=Release -DORVANE_DEBUG_INFO=none \
        -DORVANE_SHIPPING_TESTS_ONLY=ON -DORVANE_BENCH=ON "${@:2}"
}

# orvane_configure_folder <build dir> <-DNAME=VALUE...>: configures the folder with Ninja, unless it
# is already this checkout's folder with every one of those values in its cache. Configuring again
# would write the same build files: the build itself runs CMake again when a list, or the files a
# folder's glob finds, change. Each scripts/run.sh, which the samples' road test runs once a sample,
# spent about 3 CPU-s configuring a folder the test pass had just configured. The compile launcher
# of a timed build (ORVANE_CPU_TIME_LOG) is set when configuring: a folder is current only when its
# build files time compiles into that log, or into none when it is unset.
orvane_configure_folder() {
    local build="$1" cache="$1/CMakeCache.txt" option want current=1 timed=""
    shift
    if [ ! -f "$build/build.ninja" ] || [ ! -f "$build/CMakeFiles/rules.ninja" ] || [ ! -f "$cache" ] ||
        ! grep -qxF "CMAKE_HOME_DIRECTORY:INTERNAL=$root" "$cache"; then
        current=0
    else
        timed=$(grep -o -m1 "cpu_time_launch\.py [^ ]*" "$build/CMakeFiles/rules.ninja" || true)
        [ "$timed" = "${ORVANE_CPU_TIME_LOG:+cpu_time_launch.py $ORVANE_CPU_TIME_LOG}" ] || current=0
    fi
    for option in "$@"; do
        [ "$current" = 1 ] || break
        # -DNAME=VALUE or -DNAME:TYPE=VALUE, as the cache holds it: NAME:TYPE=VALUE.
        if [[ "$option" =~ ^-D([A-Za-z0-9_]+)(:[A-Z]+)?=(.*)$ ]]; then
            want="${BASH_REMATCH[3]}"
            [ "$(sed -n "s/^${BASH_REMATCH[1]}:[A-Z]*=//p" "$cache")" = "$want" ] || current=0
        else
            current=0
        fi
    done
    [ "$current" = 1 ] && return 0
    cmake -S "$root" -B "$build" -G Ninja "$@" >/dev/null
}

# orvane_ctest <build dir> <jobs>: runs the folder's test entries. When one fails, the failing
# tests' names and the first lines of each failure are printed again at the end: a long entry's
# output (a shard of hundreds of tests) would otherwise bury them where a reader of the last
# lines never looks.
orvane_ctest() {
    local status=0
    (cd "$1" && ctest --output-on-failure -j "$2") || status=$?
    if [ "$status" != 0 ]; then
        echo "which tests failed, and where:"
        awk '/^\[  FAILED  \] [A-Za-z_]/ && !seen[$0]++ { print "  " $0 }
             /: Failure$/ { n = 4 }
             n > 0 { print "    " $0; n-- }' "$1/Testing/Temporary/LastTest.log" | head -n 200
    fi
    return "$status"
}

# pass_begin <name> ... pass_end: prints "<script>: pass <name> <seconds> s" and keeps it for
# passes_summary. A failing pass ends the script (set -e) before pass_end.
_orvane_passes=()
_orvane_script="$(basename "$0")"
pass_begin() {
    _orvane_pass_name="$1"
    _orvane_pass_start=$(date +%s.%N)
    echo "$_orvane_script: pass $1 ..."
}
pass_end() {
    local seconds
    seconds=$(awk -v a="$_orvane_pass_start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.0f", b - a }')
    echo "$_orvane_script: pass $_orvane_pass_name $seconds s"
    _orvane_passes+=("$_orvane_pass_name $seconds")
}
passes_summary() {
    local total=0 entry
    for entry in "${_orvane_passes[@]}"; do
        total=$((total + ${entry##* }))
    done
    echo "$_orvane_script: passes: ${_orvane_passes[*]/%/ s,} total $total s"
}
