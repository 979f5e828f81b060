# Shared build settings and the helpers every module folder uses.

# Results of float math must be the same on every machine: no fused multiply-add
# contraction, never -ffast-math.
add_compile_options(-ffp-contract=off -Wall -Wextra -Wno-unused-parameter)

if(ORVANE_SANITIZE AND ORVANE_TSAN)
    message(FATAL_ERROR "ORVANE_SANITIZE and ORVANE_TSAN are exclusive")
endif()
if(ORVANE_SANITIZE OR ORVANE_TSAN OR ORVANE_FUZZ)
    set(ORVANE_REPLACE_GLOBAL_NEW OFF CACHE BOOL "" FORCE)
endif()
if(ORVANE_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()
if(ORVANE_TSAN)
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()
if(ORVANE_FUZZ)
    # Engine code is instrumented for coverage; only the fuzz targets link libFuzzer's main.
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

find_package(Threads REQUIRED)
if(ORVANE_TESTS)
    find_package(GTest REQUIRED)
    enable_testing()
endif()

# orvane_module(<library>): adds the sources of the calling folder to <library> and
# the sources of its Tests/ folder to the library's test program. A Testing/ folder holds
# the recording fakes of the module's interfaces: they go into the test program too, never
# into the library. Globbing keeps adding a file from touching a shared list.
function(orvane_module library)
    file(GLOB _sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    target_sources(${library} PRIVATE ${_sources})
    if(ORVANE_TESTS AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/Tests)
        file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/Tests/*.cpp)
        target_sources(${library}_tests PRIVATE ${_tests})
    endif()
    if(ORVANE_TESTS AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/Testing)
        file(GLOB _testing CONFIGURE_DEPENDS
            ${CMAKE_CURRENT_SOURCE_DIR}/Testing/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/Testing/*.h)
        target_sources(${library}_tests PRIVATE ${_testing})
    endif()
endfunction()

# orvane_library(<name>): a static library rooted at the repository and its test program.
function(orvane_library name)
    add_library(${name} STATIC)
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC Threads::Threads)
    if(ORVANE_TESTS)
        add_executable(${name}_tests ${PROJECT_SOURCE_DIR}/Runtime/Testing/TestMain.cpp)
        target_link_libraries(${name}_tests PRIVATE ${name} GTest::gtest GTest::gmock)
        target_include_directories(${name}_tests PRIVATE ${PROJECT_SOURCE_DIR})
    endif()
endfunction()

# Registers a library's test program once all its sources are known. The program runs as
# ORVANE_TEST_SHARDS CTest entries, each running its share of the tests (GoogleTest
# sharding): parallel like one entry per test, without paying a sanitizer start-up per test.
set(ORVANE_TEST_SHARDS 4 CACHE STRING "CTest entries per test program")
function(orvane_register_tests name)
    if(NOT ORVANE_TESTS)
        return()
    endif()
    math(EXPR _last "${ORVANE_TEST_SHARDS} - 1")
    foreach(shard RANGE ${_last})
        add_test(NAME ${name}.${shard} COMMAND ${name}_tests --gtest_brief=1)
        set_tests_properties(${name}.${shard} PROPERTIES TIMEOUT 600
            ENVIRONMENT "GTEST_TOTAL_SHARDS=${ORVANE_TEST_SHARDS};GTEST_SHARD_INDEX=${shard}")
    endforeach()
endfunction()
