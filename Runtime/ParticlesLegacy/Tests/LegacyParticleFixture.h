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
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

#include <gtest/gtest.h>

namespace LegacyParticleFixture
{
inline void RegisterLegacyParticleClasses()
{
    ObjectModelTesting::RegisterTestClasses();
    RegisterParticlesLegacyClasses();
}

// An object's streamed stored form, written by the engine's writer.
inline dynamic_array<uint8_t> WriteStreamed(Object& object)
{
    dynamic_array<uint8_t> written;
    MemoryCacheWriter cacher(written);
    StreamedBinaryWrite<false> writer;
    CachedWriter& cache = writer.Init(0, BuildTargetSelection::NoTarget());
    cache.InitWrite(cacher);
    object.VirtualRedirectTransfer(writer);
    cache.CompleteWriting();
    return written;
}

// Reads an object back from its streamed stored form.
inline void ReadStreamed(Object& object, const dynamic_array<uint8_t>& bytes)
{
    MemoryCacheReader cacher(bytes);
    StreamedBinaryRead<false> reader(0);
    CachedReader& cache = reader.GetCachedReader();
    cache.InitRead(cacher, 0, bytes.size());
    object.VirtualRedirectTransfer(reader);
    cache.End();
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
