#pragma once
// The managed classes and methods of the engine's library that native code calls, resolved
// once after the engine assembly is loaded. Null entries when not resolved.
#include "Runtime/Scripting/ScriptingTypes.h"

struct CoreScriptingClasses
{
    // StackTraceUtility.ExtractStringFromExceptionInternal(exception, out message, out trace)
    ScriptingMethodMono extractStringFromExceptionInternal;
};

CoreScriptingClasses& GetCoreScriptingClasses();
void FillCoreScriptingClasses();
void ClearCoreScriptingClasses();
