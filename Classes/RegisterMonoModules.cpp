// The script modules linked into the app, registered with the scripting runtime before it
// starts: the engine's library, the descriptors of the engine classes native code names,
// the script API's classes, then the sample behaviour of the default content in a library of
// its own ("Samples.dll"), apart from the game's scripts.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "scripting-api/SampleSpinner.h"
#include "scripting-api/ScriptingApiRegistration.h"

void RegisterMonoModules()
{
    RegisterManagedEngineAssembly();
    RegisterManagedEngineAssemblyDescriptors(mono_orvane_image_loaded("OrvaneEngine.dll"));
    RegisterScriptingApiClasses();
    Samples::RegisterSampleSpinner(mono_orvane_register_image("Samples.dll"));
}
