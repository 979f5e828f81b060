#pragma once
// Test fixture of the script API: the scripting layer's fixture (runtime, object model, a
// loaded scripting manager) with the script API's classes registered and every process-wide
// state of the script API back at its start.
#include "Runtime/Scripting/Tests/ScriptingFixture.h"

namespace ScriptingApiTesting
{
class ScriptingApiTest : public ScriptingTesting::ScriptingManagerTest
{
protected:
    void SetUp() override;
    void TearDown() override;
};
} // namespace ScriptingApiTesting
