#include "scripting-api/ScriptingApiRegistration.h"

#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/StackTraceUtility.h"

void RegisterScriptingApiClasses()
{
    RegisterManagedEngineAssembly();
    OrvaneEngine::StackTraceUtility::Register();
}
