#pragma once
// The fixture of the Android bridge's tests that need the scripting runtime: the script API's
// fixture, with the reflection helper's state found anew in each test.
#include "scripting-api/Android/AndroidJavaObject.h"
#include "scripting-api/Android/AndroidReflection.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"

namespace AndroidBridgeTesting
{
class AndroidBridgeTest : public ScriptingApiTesting::ScriptingApiTest
{
protected:
    void SetUp() override
    {
        ScriptingApiTest::SetUp();
        OrvaneEngine::AndroidReflection::ResetForTests();
        OrvaneEngine::AndroidJavaObject::ResetForTests();
    }
    void TearDown() override
    {
        OrvaneEngine::AndroidReflection::ResetForTests();
        OrvaneEngine::AndroidJavaObject::ResetForTests();
        ScriptingApiTest::TearDown();
    }
};
} // namespace AndroidBridgeTesting
