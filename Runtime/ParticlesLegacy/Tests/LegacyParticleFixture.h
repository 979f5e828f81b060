#pragma once
// The object model with the legacy particle classes and a time manager: what the legacy
// particle tests share.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/ParticlesLegacy/EllipsoidParticleEmitter.h"
#include "Runtime/ParticlesLegacy/MeshParticleEmitter.h"
#include "Runtime/ParticlesLegacy/ParticleAnimator.h"
#include "Runtime/ParticlesLegacy/ParticleRenderer.h"
#include "Runtime/ParticlesLegacy/ParticlesLegacyModule.h"
#include "Runtime/ParticlesLegacy/WorldParticleCollider.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

#include <gtest/gtest.h>

namespace LegacyParticleFixture
{
inline void RegisterLegacyParticleClasses()
{
    ObjectModelTesting::RegisterTestClasses();
    RegisterParticlesLegacyClasses();
}

// What a scene load does to the legacy generators: back to their seeds.
inline void SimulateSceneLoaded()
{
    GlobalCallbacks::Get().afterSceneWasLoadedMessage.Invoke();
}

class LegacyParticleTest : public ::testing::Test
{
protected:
    explicit LegacyParticleTest(void (*registerClasses)() = &RegisterLegacyParticleClasses)
        : m_Register(registerClasses)
    {
    }
    void SetUp() override
    {
        ObjectModelTesting::Journal().clear();
        ObjectModelTesting::StartObjectModel(m_Register);
        m_Time =
            static_cast<TimeManager*>(Object::Produce(TimeManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Time->Reset();
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
        SimulateSceneLoaded();
    }
    void TearDown() override
    {
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        ObjectModelTesting::StopObjectModel();
        ObjectModelTesting::Journal().clear();
    }

    // An ellipsoid emitter of a single point (zero ellipsoid), no random velocity, on its own
    // active game object, optionally with more components.
    static EllipsoidParticleEmitter& NewPointEmitter(const char* name = "emitter", const char* extra = nullptr)
    {
        Orvane::GameObject& go = extra != nullptr
                                     ? CreateGameObject(name, "Transform", "EllipsoidParticleEmitter", extra, nullptr)
                                     : CreateGameObject(name, "Transform", "EllipsoidParticleEmitter", nullptr);
        EllipsoidParticleEmitter& e = *go.QueryComponent<EllipsoidParticleEmitter>();
        e.m_Ellipsoid = Vector3f::zero;
        return e;
    }

    TimeManager* m_Time = nullptr;

private:
    void (*m_Register)();
};
} // namespace LegacyParticleFixture
