/*
 * Describes the custom yield instruction and its two predicate-driven subclasses to the scripting
 * runtime, base class first, since the class built for it is handed on as the parent of the other
 * two.
 */
#include "scripting-api/CustomYieldInstruction.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"

namespace OrvaneEngine
{
void RegisterCustomYieldInstructions()
{
    constexpr uint32_t kVirtual = METHOD_ATTRIBUTE_PUBLIC | METHOD_ATTRIBUTE_VIRTUAL;
    MonoImage* image = mono_orvane_register_image("OrvaneEngine.dll");
    MonoClass* iEnumerator = mono_class_from_name(mono_get_corlib(), "System.Collections", "IEnumerator");
    // Abstract because get_keepWaiting is pure virtual. The three bound methods are the whole of
    // IEnumerator, and MoveNext's answer is the keepWaiting of the most derived class.
    MonoClass* custom = ManagedClassBuilder(image, "OrvaneEngine", "CustomYieldInstruction")
                            .Parent(mono_orvane_defaults().objectClass)
                            .Abstract()
                            .Implements(iEnumerator)
                            .AlsoCppType<CustomYieldInstruction>()
                            .Method<&CustomYieldInstruction::MoveNext>("MoveNext", kVirtual)
                            .Method<&CustomYieldInstruction::get_Current>("get_Current", kVirtual)
                            .Method<&CustomYieldInstruction::Reset>("Reset", kVirtual);
    ManagedClassBuilder(image, "OrvaneEngine", "WaitWhile").Parent(custom).Sealed().CppType<WaitWhile>();
    ManagedClassBuilder(image, "OrvaneEngine", "WaitUntil").Parent(custom).Sealed().CppType<WaitUntil>();
}
} // namespace OrvaneEngine
