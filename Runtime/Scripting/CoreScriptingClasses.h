#pragma once
// The managed classes and methods of the engine's library that native code calls, resolved
// once after the engine assembly is loaded. Null entries when not resolved.
#include "Runtime/Scripting/ScriptingTypes.h"

struct CoreScriptingClasses
{
    // StackTraceUtility.ExtractStringFromExceptionInternal(exception, out message, out trace)
    ScriptingMethodMono extractStringFromExceptionInternal;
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
    // Script components and coroutines.
    ScriptingClassPtr coroutine = nullptr;
    ScriptingClassPtr waitForSeconds = nullptr;
    ScriptingClassPtr waitForFixedUpdate = nullptr;
    ScriptingClassPtr waitForEndOfFrame = nullptr;
    ScriptingClassPtr wWW = nullptr; // optional
    ScriptingClassPtr asyncOperation = nullptr;
    ScriptingClassPtr imageEffectOpaque = nullptr;          // optional
    ScriptingClassPtr imageEffectTransformsToLDR = nullptr; // optional
    // SetupCoroutine.InvokeMember(target, method name, argument)
    ScriptingMethodMono invokeMember;
    // AttributeHelperEngine.GetRequiredComponents(type)
    ScriptingMethodMono getRequiredComponents;
};

CoreScriptingClasses& GetCoreScriptingClasses();
void FillCoreScriptingClasses();
void ClearCoreScriptingClasses();
