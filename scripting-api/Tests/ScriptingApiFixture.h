#pragma once
// Test fixture of the script API: the scripting layer's fixture (runtime, engine library
// descriptors, object model, a script manager with its class tables and core classes) with the
// script API's classes registered and every process-wide state of the script API back at its
// start.
#include "Runtime/Scripting/Tests/ScriptingFixture.h"

#include <functional>
#include <string>

namespace ScriptingApiTesting
{
// "<exception class>: <message>" of the script exception a call raises; "" when it raises none.
std::string ScriptExceptionRaisedBy(const std::function<void()>& call);

class ScriptingApiTest : public ScriptingTesting::MonoManagerTest
{
protected:
    void SetUp() override;
    void TearDown() override;
};
} // namespace ScriptingApiTesting
