#pragma once
// Registration of an attribute class of the engine library. The runtime's descriptors may
// have named the class already (without code); the script API then gives that class its C++
// type instead of declaring a second one.
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"

namespace OrvaneEngine
{
template<class T>
ManagedClassBuilder RegisterScriptAttribute(const char* nameSpace, const char* name)
{
    MonoImage* image = mono_orvane_register_image("OrvaneEngine.dll");
    MonoClass* existing = mono_class_from_name(image, nameSpace, name);
    ManagedClassBuilder builder =
        existing != nullptr ? ManagedClassBuilder(existing) : ManagedClassBuilder(image, nameSpace, name);
    builder.Parent(mono_orvane_class_for_cpp_type(typeid(System::Attribute))).Sealed().CppType<T>();
    return builder;
}
} // namespace OrvaneEngine
