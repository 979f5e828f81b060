#include "Runtime/Scripting/CoreScriptingClasses.h"

#include "Runtime/Scripting/ScriptingInvocation.h"

namespace
{
CoreScriptingClasses gCoreScriptingClasses;
} // namespace

CoreScriptingClasses& GetCoreScriptingClasses()
{
    return gCoreScriptingClasses;
}

void FillCoreScriptingClasses()
{
    gCoreScriptingClasses.extractStringFromExceptionInternal = Scripting::GetMethod(
        "OrvaneEngine.dll", "OrvaneEngine", "StackTraceUtility", "ExtractStringFromExceptionInternal");
}

void ClearCoreScriptingClasses()
{
    gCoreScriptingClasses = CoreScriptingClasses();
}
