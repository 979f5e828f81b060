#pragma once
// Shared by the tests of the script math types: floats compared by bit pattern, and a fixture
// whose frame clock has run one 0.05 s frame, for the smoothing functions' default time step.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/Testing/ManualClock.h"
#include "Runtime/Input/TimeManager.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace ScriptingApiTesting
{
inline uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline float FloatFromBits(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Bit for bit: NaN equals the same NaN, +0 and -0 differ.
#define EXPECT_FLOAT_BITS(actual, expected) EXPECT_EQ(FloatBits(actual), FloatBits(expected))

class ScriptTimeStepTest : public ScriptingApiTest
{
protected:
    void SetUp() override
    {
        ScriptingApiTest::SetUp();
        m_Manager =
            static_cast<TimeManager*>(::Object::Produce(TimeManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Manager->Reset();
        m_Manager->ResetTime(true);
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_Manager);
        for (double now : {99.98, 100.0, 100.05})
        {
            m_Clock.Set(now);
            m_Manager->Update();
        }
    }
    void TearDown() override
    {
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        ScriptingApiTest::TearDown();
    }

    ManualClock m_Clock{99.98};
    TimeManager* m_Manager = nullptr;
};
} // namespace ScriptingApiTesting
