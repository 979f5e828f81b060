/*
 * Joins the class name to each table entry's member name and registers the result with its
 * function address; a zero count registers nothing.
 */
#include "scripting-api/InternalCalls.h"

#include "Platform/ManagedRuntime/ManagedRuntime.h"

#include <string>

namespace OrvaneEngine
{
void RegisterInternalCalls(std::string_view className, const InternalCallEntry* entries, size_t count)
{
    std::string name;
    for (size_t i = 0; i < count; ++i)
    {
        // Assigning drops the previous entry's name while the buffer is reused.
        name.assign(className);
        name += "::";
        name += entries[i].member;
        mono_add_internal_call(name.c_str(), entries[i].function);
    }
}
} // namespace OrvaneEngine
