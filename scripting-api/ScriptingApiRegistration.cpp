#include "scripting-api/ScriptingApiRegistration.h"

#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/DebugLogHandler.h"
#include "scripting-api/ObjectRef.h"
#include "scripting-api/OrvaneLogWriter.h"
#include "scripting-api/StackTraceUtility.h"
#include "scripting-api/Time.h"
#include "scripting-api/TrackedReference.h"

void RegisterScriptingApiClasses()
{
    RegisterManagedEngineAssembly();
    OrvaneEngine::StackTraceUtility::Register();
    OrvaneEngine::ObjectRefBase::Register();
    OrvaneEngine::TrackedReference::Register();
    OrvaneEngine::Time::Register();
    OrvaneEngine::DebugLogHandler::Register();
    OrvaneEngine::OrvaneLogWriter::Register();
}
