// The one fuzz program's entry points: the name it was started by (a link fuzz_<name>) or
// ORVANE_FUZZ_TARGET picks the target, whose own entry points libFuzzer then reaches.

#include "fuzz/FuzzTargets.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
const FuzzTarget* g_Target = nullptr;

const char* BaseName(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}
} // namespace

const FuzzTarget* FindFuzzTarget(const char* name)
{
    if (std::strncmp(name, "fuzz_", 5) == 0)
        name += 5;
    for (size_t i = 0; i < kFuzzTargetCount; ++i)
        if (std::strcmp(kFuzzTargets[i].name, name) == 0)
            return &kFuzzTargets[i];
    return nullptr;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    const char* chosen = std::getenv("ORVANE_FUZZ_TARGET");
    if (chosen == nullptr || *chosen == '\0')
        chosen = BaseName((*argv)[0]);
    g_Target = FindFuzzTarget(chosen);
    if (g_Target == nullptr)
    {
        std::fprintf(
            stderr, "orvane_fuzz: no fuzz target \"%s\"; start it as fuzz_<name> or set ORVANE_FUZZ_TARGET. Targets:\n",
            chosen);
        for (size_t i = 0; i < kFuzzTargetCount; ++i)
            std::fprintf(stderr, "  %s\n", kFuzzTargets[i].name);
        std::exit(2);
    }
    return g_Target->initialize != nullptr ? g_Target->initialize(argc, argv) : 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return g_Target->run(data, size);
}
