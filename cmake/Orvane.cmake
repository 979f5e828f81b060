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
    include(GoogleTest)
    enable_testing()
endif()

# orvane_module(<library>): adds the sources of the calling folder to <library> and
# the sources of its Tests/ folder to the library's test program. Globbing keeps
# adding a file from touching a shared list.
function(orvane_module library)
    file(GLOB _sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    target_sources(${library} PRIVATE ${_sources})
    if(ORVANE_TESTS AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/Tests)
        file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/Tests/*.cpp)
        target_sources(${library}_tests PRIVATE ${_tests})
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

# Registers a library's test program once all its sources are known.
function(orvane_register_tests name)
    if(ORVANE_TESTS)
        gtest_discover_tests(${name}_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
            PROPERTIES TIMEOUT 300)
    endif()
endfunction()
