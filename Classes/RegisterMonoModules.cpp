// The script modules linked into the app, registered with the scripting runtime before it
// starts: the engine's library, the descriptors of the engine classes native code names,
// then the script API's classes.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "scripting-api/ScriptingApiRegistration.h"

void RegisterMonoModules()
{
    RegisterManagedEngineAssembly();
    RegisterManagedEngineAssemblyDescriptors(mono_orvane_image_loaded("OrvaneEngine.dll"));
    RegisterScriptingApiClasses();
}
