/*
 * Turns requests to switch profiling on, write a binary log or choose a log file into an error
 * message that changes no state, and answers the three memory totals by asking the memory manager
 * afresh on each call.
 */
#include "scripting-api/Profiler.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
constexpr const char* kNotSupported = "Profiler is not supported in this build";
}

namespace OrvaneEngine
{
void Profiler::set_enabled(bool)
{
    ErrorString(kNotSupported);
}

void Profiler::set_enableBinaryLog(bool)
{
    ErrorString(kNotSupported);
}

void Profiler::set_logFile(const std::string&)
{
    ErrorString(kNotSupported);
}

uint32_t Profiler::GetTotalAllocatedMemory()
{
    // The cast brings the manager's figure to the 32-bit width the script signature declares.
    return static_cast<uint32_t>(GetMemoryManager().GetTotalAllocatedMemory());
}

uint32_t Profiler::GetTotalReservedMemory()
{
    return static_cast<uint32_t>(GetMemoryManager().GetTotalReservedMemory());
}

uint32_t Profiler::GetTotalUnusedReservedMemory()
{
    return static_cast<uint32_t>(GetMemoryManager().GetTotalUnusedReservedMemory());
}
} // namespace OrvaneEngine
