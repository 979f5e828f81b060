#pragma once
// The managed classes and methods of the engine's library that native code calls, resolved
// once after the engine assembly is loaded. Null entries when not resolved.
#include "Runtime/Scripting/ScriptingTypes.h"

struct CoreScriptingClasses
{
    // StackTraceUtility.ExtractStringFromExceptionInternal(exception, out message, out trace)
    ScriptingMethodMono extractStringFromExceptionInternal;
    // StackTraceUtility.PostprocessStacktrace(trace, strip) -> cleaned trace
    ScriptingMethodMono postprocessStacktrace;
    // The classes the script caches test against.
    ScriptingClassPtr monoBehaviour = nullptr;
    ScriptingClassPtr scriptableObject = nullptr;
    ScriptingClassPtr object = nullptr;
    ScriptingClassPtr stateMachineBehaviour = nullptr;
    ScriptingClassPtr sharedBetweenAnimatorsAttribute = nullptr;
    ScriptingClassPtr rPC = nullptr;
    ScriptingClassPtr renderTexture = nullptr;
    ScriptingClassPtr bitStream = nullptr;
    ScriptingClassPtr networkMessageInfo = nullptr;
};

CoreScriptingClasses& GetCoreScriptingClasses();
void FillCoreScriptingClasses();
void ClearCoreScriptingClasses();
