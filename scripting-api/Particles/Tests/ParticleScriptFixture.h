#pragma once
// The script API's test world with some engine classes of the test's own and a time manager (the
// particle components read its frame times): what the particle script tests share.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"

namespace ParticleScriptFixture
{
class TimedScriptingApiTest : public ScriptingApiTesting::ScriptingApiTest
{
protected:
    explicit TimedScriptingApiTest(void (*registerClasses)()) : m_RegisterClasses(registerClasses) {}

    void SetUp() override
    {
        ScriptingTesting::SetExtraScriptingTestEngineClasses(m_RegisterClasses);
        ScriptingApiTest::SetUp();
        ScriptingTesting::SetExtraScriptingTestEngineClasses(nullptr);
        m_Time =
            static_cast<TimeManager*>(Object::Produce(TimeManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Time->Reset();
        m_Time->SetFixedDeltaTime(0.02f);
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
    }
    void TearDown() override
    {
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        ScriptingApiTest::TearDown();
    }

    TimeManager* m_Time = nullptr;

private:
    void (*m_RegisterClasses)();
};
} // namespace ParticleScriptFixture
