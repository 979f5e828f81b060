#include "Runtime/Scripting/CoreScriptingClasses.h"

#include "Runtime/Scripting/CommonScriptingClasses.h"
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
    CoreScriptingClasses& core = gCoreScriptingClasses;
    const char* engine = "OrvaneEngine.dll";
    core.monoBehaviour = OptionalType(engine, "OrvaneEngine", "MonoBehaviour");
    core.scriptableObject = OptionalType(engine, "OrvaneEngine", "ScriptableObject");
    core.object = OptionalType(engine, "OrvaneEngine", "Object");
    core.stateMachineBehaviour = OptionalType(engine, "OrvaneEngine", "StateMachineBehaviour");
    core.sharedBetweenAnimatorsAttribute = OptionalType(engine, "OrvaneEngine", "SharedBetweenAnimatorsAttribute");
    core.rPC = OptionalType(engine, "OrvaneEngine", "RPC");
    core.renderTexture = OptionalType(engine, "OrvaneEngine", "RenderTexture");
    core.bitStream = OptionalType(engine, "OrvaneEngine", "BitStream");
    core.networkMessageInfo = OptionalType(engine, "OrvaneEngine", "NetworkMessageInfo");
    core.coroutine = OptionalType(engine, "OrvaneEngine", "Coroutine");
    core.waitForSeconds = OptionalType(engine, "OrvaneEngine", "WaitForSeconds");
    core.waitForFixedUpdate = OptionalType(engine, "OrvaneEngine", "WaitForFixedUpdate");
    core.waitForEndOfFrame = OptionalType(engine, "OrvaneEngine", "WaitForEndOfFrame");
    core.wWW = OptionalType(engine, "OrvaneEngine", "WWW");
    core.asyncOperation = OptionalType(engine, "OrvaneEngine", "AsyncOperation");
    core.imageEffectOpaque = OptionalType(engine, "OrvaneEngine", "ImageEffectOpaque");
    core.imageEffectTransformsToLDR = OptionalType(engine, "OrvaneEngine", "ImageEffectTransformsToLDR");
    core.invokeMember = OptionalMethod(engine, "OrvaneEngine", "SetupCoroutine", "InvokeMember");
    core.getRequiredComponents =
        OptionalMethod(engine, "OrvaneEngine", "AttributeHelperEngine", "GetRequiredComponents");
}

void ClearCoreScriptingClasses()
{
    gCoreScriptingClasses = CoreScriptingClasses();
}
