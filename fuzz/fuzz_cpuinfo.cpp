// Fuzzes the reader of the kernel's processor description (/proc/cpuinfo text).
#include "Runtime/Threads/PhysicalProcessorCount.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int count = CountPhysicalCoresInCpuInfo(reinterpret_cast<const char*>(data), size);
    if (count < 0)
        __builtin_trap();
    return 0;
}
