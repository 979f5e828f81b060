# Shared build settings and the helpers every module folder uses.

# Results of float math must be the same on every machine: no fused multiply-add
# contraction, never -ffast-math.
add_compile_options(-ffp-contract=off -Wall -Wextra -Wno-unused-parameter)
# A reference or pointer that outlives its value, and a value read through another type's
# reference, are faults the optimiser turns into wrong results (a store it may drop): both
# compilers say so where they can see it.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12)
    add_compile_options(-Wdangling-pointer=2 -Wstrict-aliasing)
elseif(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_compile_options(-Wdangling -Wreturn-stack-address)
endif()
# Warnings are errors in the project's own sources, so that none comes back. Third-party and
# generated sources are compiled with -w in their folders, and third-party headers are system
# headers, so neither takes part.
option(ORVANE_WERROR "Warnings are errors in the project's own sources" ON)
if(ORVANE_WERROR)
    add_compile_options(-Werror)
endif()
# g++ 12's optimiser warns of out-of-bounds and overlapping accesses inside libstdc++'s own
# string and vector code (a push_back of a literal, a string join) that cannot happen. The
# sanitizer builds (clang) keep their own bounds warnings, and catch real overruns at run time.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12)
    add_compile_options(-Wno-array-bounds -Wno-restrict -Wno-stringop-overflow)
endif()

if(ORVANE_SANITIZE AND ORVANE_TSAN)
    message(FATAL_ERROR "ORVANE_SANITIZE and ORVANE_TSAN are exclusive")
endif()
if(ORVANE_FUZZ AND ORVANE_TSAN)
    message(FATAL_ERROR "ORVANE_FUZZ and ORVANE_TSAN are exclusive")
endif()
if(ORVANE_FUZZ AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ORVANE_FUZZ needs clang (CC=clang-14 CXX=clang++-14)")
endif()
if(ORVANE_SANITIZE OR ORVANE_TSAN OR ORVANE_FUZZ)
    set(ORVANE_REPLACE_GLOBAL_NEW OFF CACHE BOOL "" FORCE)
endif()
# The fuzz targets and the tests share one instrumented build: every library is compiled once
# with the sanitizers and libFuzzer's coverage hooks (which do nothing outside a fuzz target;
# see orvane_fuzz_instrument), and only the fuzz targets link libFuzzer itself.
if(ORVANE_SANITIZE OR ORVANE_FUZZ)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
    # Each of the many fuzz targets and test programs holds most of the engine: linked at a fixed
    # address and without the sections nothing references, each is a third smaller (no table of
    # relative relocations, no unused inline code), and its reports name the same files and lines.
    add_link_options("$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie;LINKER:--gc-sections>")
endif()

# orvane_fuzz_instrument(<target>): the coverage hooks go into the code a fuzz target can reach,
# the libraries, and not into test programs, where they would only cost compile time.
function(orvane_fuzz_instrument target)
    if(ORVANE_FUZZ)
        target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
    endif()
endfunction()
if(ORVANE_TSAN)
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()

# Instrumented builds keep line tables only: sanitizer reports still name file and line, and
# the objects are a fraction of the size, which the compiler and the linker both pay for.
set(ORVANE_DEBUG_INFO "" CACHE STRING "Debug information: full, lines or none (default: lines in instrumented builds)")
if(ORVANE_DEBUG_INFO STREQUAL "")
    if(ORVANE_SANITIZE OR ORVANE_TSAN OR ORVANE_FUZZ)
        set(ORVANE_DEBUG_INFO lines)
    else()
        set(ORVANE_DEBUG_INFO full)
    endif()
endif()
if(NOT ORVANE_DEBUG_INFO STREQUAL "full")
    foreach(lang C CXX)
        foreach(config DEBUG RELWITHDEBINFO)
            string(REGEX REPLACE "(^| )-g( |$)" " " CMAKE_${lang}_FLAGS_${config} "${CMAKE_${lang}_FLAGS_${config}}")
        endforeach()
    endforeach()
    if(ORVANE_DEBUG_INFO STREQUAL "lines")
        if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
            add_compile_options(-gline-tables-only)
        else()
            add_compile_options(-g1)
        endif()
    endif()
endif()

# Static libraries are thin archives: an archive names its objects instead of holding a copy of
# each, so a build folder does not keep every library's code twice, and archiving writes an index
# only. The libraries serve this build folder's own programs, never a copy elsewhere.
option(ORVANE_THIN_ARCHIVES "Static libraries name their objects instead of copying them" ON)
if(ORVANE_THIN_ARCHIVES)
    foreach(lang C CXX)
        set(CMAKE_${lang}_ARCHIVE_CREATE "<CMAKE_AR> qcT <TARGET> <LINK_FLAGS> <OBJECTS>")
        set(CMAKE_${lang}_ARCHIVE_APPEND "<CMAKE_AR> qT <TARGET> <LINK_FLAGS> <OBJECTS>")
    endforeach()
endif()

# lld links the large test programs several times faster than the default linker.
find_program(ORVANE_LLD NAMES ld.lld ld.lld-14)
option(ORVANE_USE_LLD "Link with lld when it is installed" ON)
if(ORVANE_USE_LLD AND ORVANE_LLD)
    add_link_options(-fuse-ld=lld)
endif()
# Crash logs name the executable by its build ID's first 16 bytes; lld's default ID has 8.
add_link_options(-Wl,--build-id=sha1)

find_package(Threads REQUIRED)
if(ORVANE_TESTS)
    find_package(GTest REQUIRED)
    enable_testing()
endif()

# Merged units: sources are compiled a few at a time as one translation unit, so the headers
# they share are parsed, and the inline and template code they share is compiled, once per
# merged unit instead of once per file. A library's units pack its sources in path order
# across its modules: most modules have fewer sources than a unit holds, and a unit per module
# left most units half full. A test program's units keep to one module's tests (but see
# ORVANE_TEST_UNITS_ACROSS_MODULES). Our own function rather than CMake's switch for this, so
# that the unit files can be read. A file that cannot share a unit is named in
# ORVANE_MERGED_UNIT_EXCLUDE (in its folder's list, before the module is added); files that
# cannot share a unit with the rest of their target but can with each other are given a kind of
# their own (orvane_merged_kind).
# Units of 100: most of an instrumented unit's time is the code generation of the inline and
# template code its files share, so fewer, larger units compile it fewer times; units of 200
# saved little more while their largest took twice as long.
option(ORVANE_MERGED_UNITS "Compile sources a few to a translation unit" ON)
set(ORVANE_MERGED_UNIT_SIZE 100 CACHE STRING "Sources per merged unit")

# ORVANE_HOT_PATH_OPTIONS: the options of the "hot_paths" kind (orvane_merged_kind), the few files
# whose loops most of the instrumented tests' time is spent in (each is named in its folder's
# list with the test that showed it). The instrumented build compiles them at -O1, still under
# every sanitizer check: unoptimised, every small vector and pixel helper they call per element
# is a call of its own with its own checks, and those tests ran two to four times as long as at
# -O1, which costs these files a few seconds of compiling. The rest stays -O0 (see
# orvane_configure_instrumented in scripts/lib/passes.sh for why), and other builds keep their
# own level.
# The inliner's limit is raised for them: UndefinedBehaviorSanitizer's object-size check puts an
# unfolded check and its handler call on every member access, so the inliner prices a one-line
# accessor (an iterator's compare, a node look-up) above its default limit of 225 and leaves it a
# call of its own with its own coverage hooks. Inlined, each check folds away where the object's
# size is not known at the access and stays where it is, as in the callee. At 1000 the checked
# reader's accessors inline (its fuzz target ran 5-40% more inputs a second), for 2.5 s more of
# compiling their unit.
set(ORVANE_HOT_PATH_OPTIONS "")
if(ORVANE_SANITIZE AND CMAKE_BUILD_TYPE STREQUAL "Debug")
    set(ORVANE_HOT_PATH_OPTIONS -O1 -mllvm -inline-threshold=1000)
endif()
# orvane_hot_paths(<files...>): files of the calling folder of that kind. Where the options are
# empty they stay in their folder's units, so other builds compile them exactly as before.
function(orvane_hot_paths)
    if(ORVANE_HOT_PATH_OPTIONS)
        orvane_merged_kind(hot_paths "${ORVANE_HOT_PATH_OPTIONS}" ${ARGN})
    endif()
endfunction()

# _orvane_set_unit_options(<target> <file> <options>): a unit's own compile options. One at an
# optimisation level of its own does not use the target's precompiled header, which was built at
# the target's level and which clang refuses at another.
function(_orvane_set_unit_options target file options)
    set_source_files_properties(${file} TARGET_DIRECTORY ${target} PROPERTIES COMPILE_OPTIONS "${options}")
    if(options MATCHES "(^|;)-O")
        set_source_files_properties(${file} TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
endfunction()

# orvane_merged_kind(<kind> <options> <files...>): files of the calling folder that cannot share a
# unit with the rest of their target, or need compile options the rest must not get, but can share
# one with each other, across the target's modules (a test program's too): the UI host's screen
# tests, the users of RapidJSON's stacks. Their units are compiled with <options> (a list, "" for
# none; the same wherever the kind is named). Called before the module is added.
function(orvane_merged_kind kind options)
    foreach(file ${ARGN})
        get_filename_component(_path ${file} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
        set_property(GLOBAL PROPERTY ORVANE_MERGED_KIND_${_path} ${kind})
    endforeach()
    set_property(GLOBAL PROPERTY ORVANE_MERGED_KIND_OPTIONS_${kind} "${options}")
endfunction()

# orvane_add_sources(<target> <tag> <sources...>): adds the sources to the target, merged a few
# to a unit when ORVANE_MERGED_UNITS is on. C sources and excluded files are compiled alone.
# The units are written once every module is known (_orvane_write_merged_units).
function(orvane_add_sources target tag)
    set(_cxx "")
    set(_alone "")
    set(_kinds "")
    foreach(src ${ARGN})
        get_filename_component(_name ${src} NAME)
        get_filename_component(_path ${src} ABSOLUTE)
        get_property(_kind GLOBAL PROPERTY ORVANE_MERGED_KIND_${_path})
        if(NOT src MATCHES "\\.(cpp|cc)$" OR NOT ORVANE_MERGED_UNITS OR _name IN_LIST ORVANE_MERGED_UNIT_EXCLUDE)
            list(APPEND _alone ${src})
            if(_kind)
                # Compiled alone, it still takes its kind's options.
                get_property(_options GLOBAL PROPERTY ORVANE_MERGED_KIND_OPTIONS_${_kind})
                _orvane_set_unit_options(${target} ${src} "${_options}")
            endif()
        elseif(_kind)
            list(APPEND _kinds ${_kind})
            list(APPEND _kind_${_kind} ${src})
        else()
            list(APPEND _cxx ${src})
        endif()
    endforeach()
    target_sources(${target} PRIVATE ${_alone} ${_cxx})
    list(REMOVE_DUPLICATES _kinds)
    foreach(kind ${_kinds})
        target_sources(${target} PRIVATE ${_kind_${kind}})
        set_source_files_properties(${_kind_${kind}} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
        string(MAKE_C_IDENTIFIER "${target}_${kind}" _kind_group)
        get_property(_options GLOBAL PROPERTY ORVANE_MERGED_KIND_OPTIONS_${kind})
        set_property(GLOBAL PROPERTY ORVANE_MERGED_OPTIONS_${_kind_group} "${_options}")
        _orvane_add_to_merged_group(${target} ${_kind_group} ${_kind_${kind}})
    endforeach()
    if(NOT _cxx)
        return()
    endif()
    set_source_files_properties(${_cxx} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
    get_target_property(_type ${target} TYPE)
    if(_type STREQUAL "EXECUTABLE")
        string(MAKE_C_IDENTIFIER "${target}_${tag}" _group)
    else()
        string(MAKE_C_IDENTIFIER "${target}" _group)
    endif()
    _orvane_add_to_merged_group(${target} ${_group} ${_cxx})
endfunction()

function(_orvane_add_to_merged_group target group)
    get_property(_known GLOBAL PROPERTY ORVANE_MERGED_GROUPS)
    if(NOT group IN_LIST _known)
        set_property(GLOBAL APPEND PROPERTY ORVANE_MERGED_GROUPS ${group})
        set_property(GLOBAL PROPERTY ORVANE_MERGED_TARGET_${group} ${target})
    endif()
    set_property(GLOBAL APPEND PROPERTY ORVANE_MERGED_SOURCES_${group} ${ARGN})
endfunction()

# Runs at the end of the top-level list: packs each group's sources into units.
function(_orvane_write_merged_units)
    get_property(_groups GLOBAL PROPERTY ORVANE_MERGED_GROUPS)
    foreach(group ${_groups})
        get_property(target GLOBAL PROPERTY ORVANE_MERGED_TARGET_${group})
        get_property(_cxx GLOBAL PROPERTY ORVANE_MERGED_SOURCES_${group})
        get_property(_options GLOBAL PROPERTY ORVANE_MERGED_OPTIONS_${group})
        list(REMOVE_DUPLICATES _cxx)
        list(LENGTH _cxx _count)
        if(_count LESS 2)
            # A unit of one is the file itself.
            set_source_files_properties(${_cxx} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY OFF)
            if(_options)
                _orvane_set_unit_options(${target} ${_cxx} "${_options}")
            endif()
            continue()
        endif()
        # Sorted, so a unit's members do not depend on the order the modules were added or the
        # file system lists them in.
        list(SORT _cxx)
        set(_dir ${CMAKE_BINARY_DIR}/merged)
        set(_index 0)
        set(_content "")
        set(_in_unit 0)
        set(_filtered OFF)
        foreach(src ${_cxx})
            # Rooted at the repository (an include path of every target), so merged units are
            # the same in every checkout and a compiler cache shared between checkouts can match.
            file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR} ${src})
            if(_rel MATCHES "^\\.\\.")
                set(_rel ${src})
            endif()
            # The tests a filter leaves out of the file (_orvane_filter_test_files).
            get_property(_prefix GLOBAL PROPERTY ORVANE_MERGED_PREFIX_${src})
            if(_prefix AND NOT _filtered)
                string(APPEND _content "#include \"Runtime/Testing/FilteredTests.h\"\n")
                set(_filtered ON)
            endif()
            string(APPEND _content "${_prefix}#include \"${_rel}\"\n")
            math(EXPR _in_unit "${_in_unit} + 1")
            if(_in_unit EQUAL ORVANE_MERGED_UNIT_SIZE)
                _orvane_write_merged_unit(${target} ${_dir}/${group}_${_index}.cpp "${_content}" "${_options}")
                math(EXPR _index "${_index} + 1")
                set(_content "")
                set(_in_unit 0)
                set(_filtered OFF)
            endif()
        endforeach()
        if(_in_unit GREATER 0)
            _orvane_write_merged_unit(${target} ${_dir}/${group}_${_index}.cpp "${_content}" "${_options}")
        endif()
    endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL _orvane_write_merged_units)

# Writes a merged unit only when its text changes, so reconfiguring rebuilds nothing.
function(_orvane_write_merged_unit target path content options)
    set(_text "// Generated merged unit: do not edit.\n${content}")
    if(options)
        _orvane_set_unit_options(${target} ${path} "${options}")
    endif()
    if(EXISTS ${path})
        file(READ ${path} _old)
        if(_old STREQUAL _text)
            target_sources(${target} PRIVATE ${path})
            return()
        endif()
    endif()
    file(WRITE ${path} "${_text}")
    target_sources(${target} PRIVATE ${path})
endfunction()

# Which modules' tests are built: all of them, or only those named in ORVANE_TEST_MODULES
# (folders relative to the repository, "Runtime/Math"), so that one module's tests build and
# link quickly (scripts/dev.sh) and the shipping pass builds only the tests that behave
# differently in the shipping configuration.
set(ORVANE_TEST_MODULES "" CACHE STRING "Build only these modules' tests (empty: all)")
set(ORVANE_SHIPPING_TEST_MODULES
    # The engine's allocators serve the global operator new only in this configuration.
    Runtime/Allocator
    CACHE STRING "Modules whose tests also run in the shipping configuration")
option(ORVANE_SHIPPING_TESTS_ONLY "Build only the tests of ORVANE_SHIPPING_TEST_MODULES" OFF)
if(ORVANE_SHIPPING_TESTS_ONLY)
    set(ORVANE_TEST_MODULES ${ORVANE_SHIPPING_TEST_MODULES})
endif()

# ORVANE_TEST_FILTER_<library>: a GoogleTest filter ("*Thread*:*Atomic*", positive patterns
# only). When set, only the library's test files that define a test it matches, and those that
# define none (shared fixtures), are compiled: a pass that runs a few tests (ThreadSanitizer's)
# does not build all of them. In a kept file the filter's unit also leaves out the code of the
# plain and fixture tests (TEST, TEST_F) the filter does not match: they are still parsed and
# checked, but not compiled to code or registered (Runtime/Testing/FilteredTests.h). Most of the
# engine's kept files hold one or two thread tests among twenty, and the code of the others was
# most of what their units cost.
function(_orvane_filter_test_files out filter)
    string(REPLACE ":" ";" _patterns "${filter}")
    set(_regexes "")
    foreach(pattern ${_patterns})
        # Test names are identifiers and a dot: only the dot needs escaping.
        string(REPLACE "." "\\." _regex "${pattern}")
        string(REPLACE "*" ".*" _regex "${_regex}")
        string(REPLACE "?" "." _regex "${_regex}")
        list(APPEND _regexes "^${_regex}$")
    endforeach()
    set(_kept "")
    foreach(file ${ARGN})
        file(STRINGS ${file} _lines REGEX "^ *(TYPED_)?TEST(_F|_P)? *\\( *[A-Za-z0-9_]+ *, *[A-Za-z0-9_]+")
        if(NOT _lines)
            # No test of its own: support code (fixtures, fakes) that the tests share.
            list(APPEND _kept ${file})
        endif()
        set(_matched OFF)
        set(_skipped "")
        foreach(line ${_lines})
            string(REGEX MATCH "^ *((TYPED_)?TEST(_F|_P)?) *\\( *([A-Za-z0-9_]+) *, *([A-Za-z0-9_]+)" _ ${line})
            set(_macro "${CMAKE_MATCH_1}")
            set(_suite "${CMAKE_MATCH_4}")
            set(_test "${CMAKE_MATCH_5}")
            set(_name "${_suite}.${_test}")
            set(_match OFF)
            foreach(regex ${_regexes})
                if(_name MATCHES "${regex}")
                    set(_match ON)
                    break()
                endif()
            endforeach()
            if(_match)
                set(_matched ON)
            elseif(_macro STREQUAL "TEST" OR _macro STREQUAL "TEST_F")
                string(APPEND _skipped "#define ORVANE_FILTERED_OUT_${_suite}_${_test} ~,\n")
            endif()
        endforeach()
        if(_matched)
            list(APPEND _kept ${file})
            if(_skipped)
                # Written before the file's line in its merged unit (_orvane_write_merged_units).
                set_property(GLOBAL PROPERTY ORVANE_MERGED_PREFIX_${file} "${_skipped}")
            endif()
        endif()
    endforeach()
    set(${out} ${_kept} PARENT_SCOPE)
endfunction()

# orvane_test_tool(<program> <tool> <definitions...>): <program>'s tests start the program <tool>,
# whose path they take from the compile definitions named (each is given to <program> beside the
# call), so <program> is built after it. A test program built for a filter
# (ORVANE_TEST_FILTER_<library>) waits for the tool, and so has it built, only when one of the
# sources it compiles names one of the definitions: the thread-sanitizer pass's programs start
# none of the peers and simulators their other tests do.
function(orvane_test_tool program tool)
    # A deferred call reads its arguments' variables when it runs: the values go in as text.
    cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL _orvane_test_tool [[${program}]] [[${tool}]] ${ARGN})")
endfunction()

# Runs once every module has added its tests to <program>.
function(_orvane_test_tool program tool)
    string(REGEX REPLACE "_tests$" "" _library ${program})
    if(DEFINED ORVANE_TEST_FILTER_${_library})
        get_target_property(_sources ${program} SOURCES)
        get_target_property(_dir ${program} SOURCE_DIR)
        list(JOIN ARGN "|" _names)
        set(_named OFF)
        foreach(src ${_sources})
            get_filename_component(_path ${src} ABSOLUTE BASE_DIR ${_dir})
            if(_path MATCHES "\\.(cpp|cc|h)$" AND EXISTS ${_path})
                file(STRINGS ${_path} _uses REGEX "(^|[^A-Za-z0-9_])(${_names})([^A-Za-z0-9_]|$)" LIMIT_COUNT 1)
                if(_uses)
                    set(_named ON)
                    break()
                endif()
            endif()
        endforeach()
        if(NOT _named)
            return()
        endif()
    endif()
    add_dependencies(${program} ${tool})
endfunction()

# Test programs whose tests share units across their modules, not only within each: the game's
# modules have a few test files each, over the same engine, UI host and game headers, which a unit
# per module parsed and compiled again for a file or two (and so do the platform layer's, the native
# library's and the script API's).
set(ORVANE_TEST_UNITS_ACROSS_MODULES orvane_engine orvane_game orvane_platform orvane_logic orvane_scripting_api CACHE STRING "Libraries whose tests share units across modules")

# orvane_module_tests(<library>): adds the calling folder's Tests/ to the library's test
# program, if that module's tests are built.
function(orvane_module_tests library)
    file(RELATIVE_PATH _module ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    set_property(GLOBAL APPEND PROPERTY ORVANE_MODULE_MAP "${_module} ${library}")
    if(NOT ORVANE_TESTS)
        return()
    endif()
    # The shipping pass's tests (the allocators') stand on their own module: other modules'
    # fakes and fixtures would only be compiled, optimised, for nothing.
    if(ORVANE_SHIPPING_TESTS_ONLY AND NOT _module IN_LIST ORVANE_TEST_MODULES)
        return()
    endif()
    # The recording fakes in Testing/ serve every module's tests, so they are built whichever
    # modules' tests are.
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/Testing)
        file(GLOB _testing CONFIGURE_DEPENDS
            ${CMAKE_CURRENT_SOURCE_DIR}/Testing/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/Testing/*.h)
        # A program whose tests share units across modules shares its fakes' units across them too.
        if(library IN_LIST ORVANE_TEST_UNITS_ACROSS_MODULES)
            orvane_add_sources(${library}_tests "modules_Testing" ${_testing})
        else()
            orvane_add_sources(${library}_tests "${_module}_Testing" ${_testing})
        endif()
    endif()
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/Tests)
        return()
    endif()
    file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/Tests/*.cpp)
    if(ORVANE_TEST_MODULES AND NOT _module IN_LIST ORVANE_TEST_MODULES)
        # A module whose tests are not built still lends its shared fixtures (the Tests/ files
        # that define no test) to the modules whose tests are.
        _orvane_filter_test_files(_support "" ${_tests})
        if(_support)
            orvane_add_sources(${library}_tests "${_module}_Tests" ${_support})
        endif()
        return()
    endif()
    set(_group "${_module}_Tests")
    if(DEFINED ORVANE_TEST_FILTER_${library})
        _orvane_filter_test_files(_tests "${ORVANE_TEST_FILTER_${library}}" ${_tests})
    endif()
    if(DEFINED ORVANE_TEST_FILTER_${library} OR library IN_LIST ORVANE_TEST_UNITS_ACROSS_MODULES)
        # A filter leaves most modules a test file or two, each a unit of its own that parsed and
        # compiled again the headers the program's tests share: the files a filter keeps share
        # units across the program's modules. So do all the tests of a program whose modules' tests
        # stand on the same heavy headers (ORVANE_TEST_UNITS_ACROSS_MODULES). A test file's own
        # helpers live in a namespace named for the file, so that they cannot clash with another
        # file's in the unit they share.
        if(DEFINED ORVANE_TEST_FILTER_${library})
            set(_group "filtered_Tests")
        else()
            set(_group "modules_Tests")
        endif()
    endif()
    if(_tests)
        orvane_add_sources(${library}_tests "${_group}" ${_tests})
        set_property(GLOBAL PROPERTY ORVANE_HAS_TESTS_${library} ON)
    endif()
endfunction()

# orvane_module(<library>): adds the sources of the calling folder to <library> and
# the sources of its Tests/ folder to the library's test program. A Testing/ folder holds
# the recording fakes of the module's interfaces: they go into the test program too, never
# into the library. Globbing keeps adding a file from touching a shared list.
function(orvane_module library)
    file(GLOB _sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    # Sources of the folder that another library compiles (ORVANE_MODULE_SOURCES_ELSEWHERE, paths
    # from the repository): a few engine sources the allocator library stands on.
    list(TRANSFORM ORVANE_MODULE_SOURCES_ELSEWHERE PREPEND ${PROJECT_SOURCE_DIR}/ OUTPUT_VARIABLE _elsewhere)
    if(_elsewhere)
        list(REMOVE_ITEM _sources ${_elsewhere})
    endif()
    file(RELATIVE_PATH _tag ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    orvane_add_sources(${library} "${_tag}" ${_sources})
    orvane_module_tests(${library})
endfunction()

# Precompiled headers: the standard headers most sources include (parsing them is a large part
# of what a merged unit costs), and GoogleTest and GoogleMock for the test programs.
option(ORVANE_PCH "Precompile the headers most sources include" ON)
set(ORVANE_PCH_STD <algorithm> <atomic> <cmath> <cstdint> <cstdio> <cstdlib> <cstring> <functional> <map>
    <memory> <mutex> <string> <vector>)
if(ORVANE_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # ccache can only reuse a precompiled header that carries no timestamp.
    add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:SHELL:-Xclang -fno-pch-timestamp>")
endif()

# g++ writes a precompiled header of that set several times the size clang does (about 67 MB):
# one per library was most of a shipping build folder. The libraries share one, made by a target
# of its own so that no library waits for another to start compiling. g++ takes a precompiled
# header only where the macros are the same (-Winvalid-pch, which CMake adds, names a library
# where they are not): a library whose own options change them makes its own, named in
# ORVANE_PCH_OWN_LIBRARIES (orvane_game: RE2's flags bring -pthread, which defines _REENTRANT).
# clang's headers are a fifth of the size; the clang builds share one too (the thread-sanitizer
# build's libraries made eleven alike), and clang refuses a header made without -pthread just the
# same.
set(ORVANE_PCH_OWN_LIBRARIES orvane_game CACHE STRING "Libraries that precompile their own headers")

# clang compiles the inline functions and template instances of a precompiled header once, into
# an object of the header's own (-fpch-codegen), and the units that include the header leave them
# out (with the instances below, a sanitizer build's units are 4-8% smaller). The flag goes to
# every compile, so that a header and the units that include it are always compiled alike (a unit
# ignores it).
# Each header's object is built by the target that makes the header, with that target's flags
# (sanitizers, coverage hooks, line tables), and linked wherever the header is used: the libraries
# share one header (orvane_std_pch), the test programs another (orvane_test_pch), and both are
# static libraries their users link, so every program that uses a header gets its object.
# Measured side by side, it pays in the address-sanitizer build (6% of its compile time) and not
# in the thread-sanitizer one (its units cost a third as much, and reading the larger header ate
# what the smaller objects saved), which keeps a header per library as before.
if(ORVANE_SANITIZE OR ORVANE_FUZZ)
    set(_orvane_pch_codegen_default ON)
else()
    set(_orvane_pch_codegen_default OFF)
endif()
option(ORVANE_PCH_CODEGEN "clang: compile the inline code of a precompiled header once, into an object of its own"
    ${_orvane_pch_codegen_default})
set(_orvane_pch_codegen OFF)
# Such a header also makes, once, the template instances nearly every unit makes of the standard
# library and, in the test programs, of GoogleTest (cmake/pch/): their code then sits in the
# header's object alone instead of in every unit that uses them.
set(_orvane_pch_std ${ORVANE_PCH_STD})
set(_orvane_pch_test ${ORVANE_PCH_STD} <gtest/gtest.h> <gmock/gmock.h>)
if(ORVANE_PCH AND ORVANE_PCH_CODEGEN AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:-fpch-codegen>")
    set(_orvane_pch_codegen ON)
    # A header's object holds every inline function of its headers, called or not, and some call
    # what the installed libraries lack (GoogleTest's header declares printing C++20's char8_t
    # strings, which its library was built without): programs drop the sections nothing reaches.
    add_link_options("$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:LINKER:--gc-sections>")
    list(APPEND _orvane_pch_std ${PROJECT_SOURCE_DIR}/cmake/pch/StdInstances.h)
    list(APPEND _orvane_pch_test ${PROJECT_SOURCE_DIR}/cmake/pch/StdInstances.h
        ${PROJECT_SOURCE_DIR}/cmake/pch/TestInstances.h)
endif()

# _orvane_pch_object(<target>): compiles <target>'s precompiled header (clang's AST file, as it is)
# into an object of <target>. A no-op without -fpch-codegen.
function(_orvane_pch_object target)
    if(NOT _orvane_pch_codegen)
        return()
    endif()
    set(_pch ${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${target}.dir/cmake_pch.hxx.pch)
    target_sources(${target} PRIVATE ${_pch})
    # The include paths and definitions only matter to the header's own compile.
    set_source_files_properties(${_pch} PROPERTIES GENERATED ON LANGUAGE CXX SKIP_PRECOMPILE_HEADERS ON
        OBJECT_DEPENDS ${_pch} COMPILE_OPTIONS "-xast;-Wno-unused-command-line-argument")
endfunction()

# A precompiled header's own unit: nothing of its own.
function(_orvane_pch_owner name)
    set(_pch_source ${CMAKE_BINARY_DIR}/${name}.cpp)
    if(NOT EXISTS ${_pch_source})
        file(WRITE ${_pch_source} "// The shared precompiled header's own unit: nothing of its own.\n")
    endif()
    if(_orvane_pch_codegen)
        add_library(${name} STATIC ${_pch_source})
        _orvane_pch_object(${name})
    else()
        add_library(${name} OBJECT ${_pch_source})
    endif()
endfunction()

if(ORVANE_PCH)
    _orvane_pch_owner(orvane_std_pch)
    orvane_fuzz_instrument(orvane_std_pch)
    target_precompile_headers(orvane_std_pch PRIVATE ${_orvane_pch_std})
endif()

# orvane_share_std_pch(<folder>): the targets made in <folder> and below by add_library and
# add_executable (the tools, the app) take the libraries' shared precompiled header, and with it
# the header's compiled code, instead of parsing and compiling the standard headers in each of
# their units. Those that have a header of their own keep it.
function(orvane_share_std_pch folder)
    if(NOT TARGET orvane_std_pch)
        return()
    endif()
    get_property(_targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${_targets})
        get_target_property(_type ${target} TYPE)
        get_target_property(_own ${target} PRECOMPILE_HEADERS)
        get_target_property(_reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
        if(NOT _type MATCHES "^(EXECUTABLE|STATIC_LIBRARY)$" OR _own OR _reused)
            continue()
        endif()
        # The header is C++'s: a C source compiles without it.
        get_target_property(_sources ${target} SOURCES)
        get_target_property(_dir ${target} SOURCE_DIR)
        foreach(src ${_sources})
            if(src MATCHES "\\.c$")
                get_filename_component(_path ${src} ABSOLUTE BASE_DIR ${_dir})
                set_source_files_properties(${_path} TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
            endif()
        endforeach()
        # clang takes the header only into units compiled with the coverage hooks it was compiled
        # with (which do nothing outside a fuzz target).
        orvane_fuzz_instrument(${target})
        target_precompile_headers(${target} REUSE_FROM orvane_std_pch)
        if(_orvane_pch_codegen)
            target_link_libraries(${target} PRIVATE orvane_std_pch)
        endif()
    endforeach()
    get_property(_folders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    foreach(sub ${_folders})
        orvane_share_std_pch(${sub})
    endforeach()
endfunction()

# orvane_library(<name>): a static library rooted at the repository and its test program.
function(orvane_library name)
    add_library(${name} STATIC)
    orvane_fuzz_instrument(${name})
    if(ORVANE_PCH AND TARGET orvane_std_pch AND NOT name IN_LIST ORVANE_PCH_OWN_LIBRARIES)
        target_precompile_headers(${name} REUSE_FROM orvane_std_pch)
        if(_orvane_pch_codegen)
            target_link_libraries(${name} PUBLIC orvane_std_pch)
        endif()
    elseif(ORVANE_PCH)
        target_precompile_headers(${name} PRIVATE ${_orvane_pch_std})
        _orvane_pch_object(${name})
    endif()
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC Threads::Threads)
    if(ORVANE_TESTS)
        add_executable(${name}_tests ${PROJECT_SOURCE_DIR}/Runtime/Testing/TestMain.cpp)
        target_link_libraries(${name}_tests PRIVATE ${name} GTest::gtest GTest::gmock)
        target_include_directories(${name}_tests PRIVATE ${PROJECT_SOURCE_DIR})
        # GoogleMock's headers are most of what a test file costs to compile. The test programs
        # are compiled alike, so the first one's precompiled headers serve them all; not where
        # the engine adds a definition of its own (the shipping build).
        # The shipping pass's test programs hold a module's tests or none, a unit or two: a header
        # of their own cost more to make than it saved them, and the libraries' serves them too.
        # With -fpch-codegen the header is made by a library of its own, whose object of the
        # header's code every test program links.
        if(ORVANE_PCH)
            get_property(_pch_owner GLOBAL PROPERTY ORVANE_TEST_PCH_OWNER)
            if(ORVANE_SHIPPING_TESTS_ONLY AND TARGET orvane_std_pch AND NOT name IN_LIST ORVANE_PCH_OWN_LIBRARIES)
                target_precompile_headers(${name}_tests REUSE_FROM orvane_std_pch)
            elseif(_orvane_pch_codegen AND NOT ORVANE_REPLACE_GLOBAL_NEW)
                if(NOT TARGET orvane_test_pch)
                    _orvane_pch_owner(orvane_test_pch)
                    target_link_libraries(orvane_test_pch PRIVATE GTest::gtest GTest::gmock)
                    target_precompile_headers(orvane_test_pch PRIVATE ${_orvane_pch_test})
                endif()
                target_precompile_headers(${name}_tests REUSE_FROM orvane_test_pch)
                target_link_libraries(${name}_tests PRIVATE orvane_test_pch)
            elseif(_pch_owner AND NOT ORVANE_REPLACE_GLOBAL_NEW)
                target_precompile_headers(${name}_tests REUSE_FROM ${_pch_owner})
            else()
                target_precompile_headers(${name}_tests PRIVATE ${_orvane_pch_test})
                _orvane_pch_object(${name}_tests)
                set_property(GLOBAL PROPERTY ORVANE_TEST_PCH_OWNER ${name}_tests)
            endif()
        endif()
    endif()
endfunction()

# orvane_link_closure(<target> <unwrap> <out> <paths_out>): every target <target> links, directly or
# through the libraries it links, itself first; <paths_out> gets the path each is reached by
# ("a -> b -> c"). With <unwrap> ON a static library's private links ($<LINK_ONLY:name>) are
# followed too.
function(orvane_link_closure target unwrap out paths_out)
    set(_pending ${target})
    set(_pending_paths ${target})
    set(_seen "")
    set(_seen_paths "")
    while(_pending)
        list(POP_FRONT _pending _item)
        list(POP_FRONT _pending_paths _path)
        if(_item IN_LIST _seen OR NOT TARGET ${_item})
            continue()
        endif()
        list(APPEND _seen ${_item})
        list(APPEND _seen_paths "${_path}")
        set(_links "")
        get_target_property(_type ${_item} TYPE)
        if(NOT _type STREQUAL "INTERFACE_LIBRARY")
            get_target_property(_direct ${_item} LINK_LIBRARIES)
            if(_direct)
                list(APPEND _links ${_direct})
            endif()
        endif()
        get_target_property(_interface ${_item} INTERFACE_LINK_LIBRARIES)
        if(_interface)
            list(APPEND _links ${_interface})
        endif()
        foreach(link ${_links})
            if(unwrap)
                string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
            endif()
            list(APPEND _pending ${link})
            list(APPEND _pending_paths "${_path} -> ${link}")
        endforeach()
    endwhile()
    set(${out} ${_seen} PARENT_SCOPE)
    set(${paths_out} ${_seen_paths} PARENT_SCOPE)
endfunction()

# orvane_check_layers(<upper> <libraries...>): layers run one way. None of <libraries> may link
# <upper>, directly or through the libraries it links: they reach it only through interfaces they
# declare and it registers. Called once every target is known; stops configuring naming the path.
function(orvane_check_layers upper)
    foreach(library ${ARGN})
        if(NOT TARGET ${library})
            continue()
        endif()
        orvane_link_closure(${library} ON _linked _paths)
        list(FIND _linked ${upper} _at)
        if(_at GREATER_EQUAL 0)
            list(GET _paths ${_at} _path)
            message(FATAL_ERROR "${_path}: the engine's libraries must not link ${upper}; "
                "reach it through a host interface the engine declares")
        endif()
    endforeach()
endfunction()

# Registers a library's test program once all its sources are known. The program runs as CTest
# entries that each run their share of its tests (GoogleTest sharding): parallel like one entry
# per test, without paying a sanitizer start-up per test. The large programs are split so that
# no entry is more than a quarter of the test pass on two cores (none holds up the pass's end);
# the others are one entry each.
# An entry's time-out is a hang guard, never a measure of speed: ten times the slowest of its
# program's entries as measured on two cores of a busy machine (the instrumented build, entries
# run as scripts/test.sh runs them, three at a time pinned to two cores, while other work kept the
# rest busy), and at least five minutes, well above the tests' own hang guard
# (Runtime/Testing/HangGuard.h), so a test that hangs fails with its own message first. Measure
# again when a program's share of the pass changes much: `taskset -c 0,1 ctest -j 3` prints each
# entry's time.
# The game's program has six entries: with three entries at a time on two cores four made entries
# of a third of the pass. (Its entries copy the default content's release the build writes, so
# an entry more costs only its process's start.)
#   <program> <entries> <seconds of its slowest entry>
set(_orvane_test_entries
    orvane_engine 8 99
    orvane_game 6 117
    orvane_scripting_api 4 79)
function(orvane_register_tests name)
    if(NOT ORVANE_TESTS)
        return()
    endif()
    # A folder added after the program's own can bring it its first tests and register it again
    # (tools/httptest's tests run in the platform layer's program): a program registers once.
    get_property(_registered GLOBAL PROPERTY ORVANE_REGISTERED_${name})
    if(_registered)
        return()
    endif()
    get_property(_has_tests GLOBAL PROPERTY ORVANE_HAS_TESTS_${name})
    if(NOT _has_tests)
        # No module's tests were chosen: the program is not built with everything else.
        set_target_properties(${name}_tests PROPERTIES EXCLUDE_FROM_ALL ON)
        return()
    endif()
    set_property(GLOBAL PROPERTY ORVANE_REGISTERED_${name} ON)
    set_target_properties(${name}_tests PROPERTIES EXCLUDE_FROM_ALL OFF)
    set_property(GLOBAL APPEND PROPERTY ORVANE_TEST_PROGRAMS ${name}_tests)
    set(_entries 1)
    set(_timeout 300)
    set(_seconds 0)
    list(FIND _orvane_test_entries ${name} _at)
    if(_at GREATER_EQUAL 0)
        math(EXPR _at_entries "${_at} + 1")
        math(EXPR _at_seconds "${_at} + 2")
        list(GET _orvane_test_entries ${_at_entries} _entries)
        list(GET _orvane_test_entries ${_at_seconds} _seconds)
        math(EXPR _guard "${_seconds} * 10")
        if(_guard GREATER _timeout)
            set(_timeout ${_guard})
        endif()
    endif()
    math(EXPR _last "${_entries} - 1")
    foreach(shard RANGE ${_last})
        add_test(NAME ${name}.${shard} COMMAND ${name}_tests --gtest_brief=1)
        # COST: the large programs' entries start first (see orvane_app_road_test).
        set_tests_properties(${name}.${shard} PROPERTIES TIMEOUT ${_timeout} COST ${_seconds}
            ENVIRONMENT "GTEST_TOTAL_SHARDS=${_entries};GTEST_SHARD_INDEX=${shard}")
    endforeach()
endfunction()

# Called once at the end of the top-level list: writes, for the scripts, each module's library
# ("modules.txt": "<folder> <library>") and each test program that has tests
# ("test-programs.txt": "<target> <path>").
function(orvane_write_build_maps)
    get_property(_map GLOBAL PROPERTY ORVANE_MODULE_MAP)
    list(JOIN _map "\n" _text)
    file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/modules.txt CONTENT "${_text}\n")
    get_property(_programs GLOBAL PROPERTY ORVANE_TEST_PROGRAMS)
    set(_lines "")
    foreach(program ${_programs})
        string(APPEND _lines "${program} $<TARGET_FILE:${program}>\n")
    endforeach()
    file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/test-programs.txt CONTENT "${_lines}")
endfunction()
