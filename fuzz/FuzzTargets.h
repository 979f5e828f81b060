#pragma once
// The fuzz targets one program holds, and how the program picks one.

#include <cstddef>
#include <cstdint>

struct FuzzTarget
{
    const char* name;
    int (*run)(const uint8_t* data, size_t size);
    int (*initialize)(int* argc, char*** argv); // null when the target needs none
};

extern const FuzzTarget kFuzzTargets[];
extern const size_t kFuzzTargetCount;

// The target whose name is `name` ("fuzz_png_decode" or "png_decode"), or null.
const FuzzTarget* FindFuzzTarget(const char* name);
