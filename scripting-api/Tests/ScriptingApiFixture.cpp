#include "scripting-api/Tests/ScriptingApiFixture.h"

#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "scripting-api/ScriptingApiRegistration.h"
#include "scripting-api/StackTraceUtility.h"

namespace ScriptingApiTesting
{
void ScriptingApiTest::SetUp()
{
    ScriptingManagerTest::SetUp();
    OrvaneEngine::StackTraceUtility::ResetForTests();
    RegisterScriptingApiClasses();
    FillCoreScriptingClasses();
}

void ScriptingApiTest::TearDown()
{
    OrvaneEngine::StackTraceUtility::ResetForTests();
    ScriptingManagerTest::TearDown();
}
} // namespace ScriptingApiTesting
