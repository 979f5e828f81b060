/*
 * Registers EditorExtension as a concrete class with no start-up or clean-up hooks; its
 * registration brings in Object first if needed.
 */
#include "Runtime/BaseClasses/EditorExtension.h"

#include "Runtime/Allocator/MemoryMacros.h"

ORVANE_IMPLEMENT_OBJECT(EditorExtension, false)

void RegisterClass_EditorExtension()
{
    RegisterInitializeClassCallback(EditorExtension::kClassID, &EditorExtension::RegisterClass, nullptr, nullptr,
                                    nullptr);
}
