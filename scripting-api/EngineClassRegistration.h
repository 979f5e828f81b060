#pragma once
// The builder of an engine-library class the script API gives code to. The runtime's
// descriptors may have named the class already (without code): that class is completed
// instead of declaring a second one.
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"

namespace OrvaneEngine
{
inline ManagedClassBuilder EngineClassBuilder(const char* nameSpace, const char* name)
{
    MonoImage* image = mono_orvane_register_image("OrvaneEngine.dll");
    MonoClass* existing = mono_class_from_name(image, nameSpace, name);
    return existing != nullptr ? ManagedClassBuilder(existing) : ManagedClassBuilder(image, nameSpace, name);
}

inline MonoClass* EngineClass(const char* name)
{
    return mono_class_from_name(mono_orvane_register_image("OrvaneEngine.dll"), "OrvaneEngine", name);
}
} // namespace OrvaneEngine
