#include "scripting-api/CustomYieldInstruction.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"

namespace OrvaneEngine
{
void RegisterCustomYieldInstructions()
{
    MonoImage* image = mono_orvane_register_image("OrvaneEngine.dll");
    MonoClass* iEnumerator = mono_class_from_name(mono_get_corlib(), "System.Collections", "IEnumerator");
    MonoClass* custom = ManagedClassBuilder(image, "OrvaneEngine", "CustomYieldInstruction")
                            .Parent(mono_orvane_defaults().objectClass)
                            .Abstract()
                            .Implements(iEnumerator)
                            .AlsoCppType<CustomYieldInstruction>();
    ManagedClassBuilder(image, "OrvaneEngine", "WaitWhile").Parent(custom).Sealed().CppType<WaitWhile>();
    ManagedClassBuilder(image, "OrvaneEngine", "WaitUntil").Parent(custom).Sealed().CppType<WaitUntil>();
}
} // namespace OrvaneEngine
