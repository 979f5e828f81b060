#pragma once
// The object model with the particle classes and a time manager stepping fixed 0.02 s steps:
// the set-up the particle tests that run the system's clock share.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"

#include <gtest/gtest.h>

namespace ParticleSystemTimeFixture
{
// With the renderer: a system added from code brings one.
inline void RegisterParticleClasses()
{
    ObjectModelTesting::RegisterTestClasses();
    RegisterClass_ParticleSystem();
    RegisterClass_ParticleSystemRenderer();
}

class TimedParticleTest : public ::testing::Test
{
protected:
    explicit TimedParticleTest(void (*registerClasses)() = &RegisterParticleClasses) : m_Register(registerClasses) {}

    void SetUp() override
    {
        ObjectModelTesting::StartObjectModel(m_Register);
        m_Time =
            static_cast<TimeManager*>(Object::Produce(TimeManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Time->Reset();
        m_Time->SetFixedDeltaTime(0.02f);
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
    }
    void TearDown() override
    {
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        ObjectModelTesting::StopObjectModel();
    }

    TimeManager* m_Time = nullptr;

private:
    void (*m_Register)();
};
} // namespace ParticleSystemTimeFixture
