/*
 * Registers the CGProgram class with the object system through its class callback.
 */
#include "Runtime/Shaders/CGProgram.h"

#include "Runtime/Allocator/MemoryMacros.h"

ORVANE_IMPLEMENT_OBJECT(CGProgram, false)

void RegisterClass_CGProgram()
{
    RegisterInitializeClassCallback(CGProgram::kClassID, &CGProgram::RegisterClass, nullptr, nullptr, nullptr);
}
