/*
 * Registers the sealed script class for Java exceptions under the runtime's base exception class
 * and ties it to its C++ struct.
 */
#include "scripting-api/Android/AndroidJavaException.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "scripting-api/EngineClassRegistration.h"

namespace OrvaneEngine
{
void AndroidJavaException::Register()
{
    EngineClassBuilder("OrvaneEngine", "AndroidJavaException")
        .Parent(mono_orvane_defaults().exceptionClass)
        .Sealed()
        .CppType<AndroidJavaException>();
}
} // namespace OrvaneEngine
