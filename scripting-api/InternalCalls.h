/*
 * Describes internal calls as tables of member names and untyped function addresses, ready for
 * registration in one call.
 */
#pragma once
// Registers a class's internal calls under "<class>::<member>".
#include <cstddef>
#include <string_view>

namespace OrvaneEngine
{
struct InternalCallEntry
{
    const char* member;
    const void* function;
};

template<class Function>
const void* InternalCallAddress(Function* function)
{
    return reinterpret_cast<const void*>(function);
}

void RegisterInternalCalls(std::string_view className, const InternalCallEntry* entries, size_t count);

// N comes from the array type, so a table of 5 entries passes 5; a bare pointer needs the explicit
// count.
template<size_t N>
void RegisterInternalCalls(std::string_view className, const InternalCallEntry (&entries)[N])
{
    RegisterInternalCalls(className, entries, N);
}
} // namespace OrvaneEngine
