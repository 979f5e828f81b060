// What scripts hand the particle system through its script face: particle records of any bits
// (NaN, infinities, negative and huge lifetimes and sizes) written and read back with counts of
// any sign and size, emission with any count and parameters, and property writes of any value,
// against one live system. Nothing reads or writes outside the script's array, the particle
// count never passes the limit, and no NaN position or lifetime is ever stored.
// Input: records of one operation byte (its value modulo 6 picks SetParticles, GetParticles,
// Emit(count), Emit(params, count), Emit(particle), a property write), two int32s (the script
// array's length and the count argument), then a 112-byte particle record (shorter tails are
// padded with zeros) and 9 flag bytes.
#include "FuzzParticleWorld.h"
#include "FuzzRequire.h"

#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MonoException.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/ParticleSystem/Modules/ShapeModule.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "scripting-api/Particles/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
using FuzzRequire::Require;

// The script's arrays: at most this many records, as a script's own allocation would bound them.
constexpr int32_t kBindingsLargestArray = 4096;
constexpr int kBindingsParticleLimit = 2000;
constexpr size_t kBindingsRecordBytes = 1 + 4 + 4 + sizeof(ParticleSystemParticle) + 9;

::ParticleSystem* s_BindingsSystem = nullptr;

void StartBindingsWorld()
{
    FuzzParticleWorld::StartOnce();
    RegisterManagedEngineAssembly();
    mono_thread_attach(mono_domain_get());
    auto* manager = ORVANE_NEW(ScriptingManager, kMemManager)(kMemManager, kCreateObjectDefault);
    Object::CalculateCachedClassID(manager);
    Object::AllocateAndAssignInstanceID(manager);
    SetManagerPtrInContext(ManagerContext::kScriptingManager, manager);
    FillCommonScriptingClasses(manager->GetCommonClasses());
    manager->RebuildClassIDToScriptingClass();
    FillCoreScriptingClasses();
    OrvaneEngine::ParticleSystem::Register();
    Orvane::GameObject& go = CreateGameObject("fuzz", "Transform", "ParticleSystem", nullptr);
    s_BindingsSystem = go.QueryComponent<::ParticleSystem>();
    s_BindingsSystem->AwakeFromLoad(kDefaultAwakeFromLoad);
    s_BindingsSystem->Stop();
    s_BindingsSystem->SetMaxNumParticles(kBindingsParticleLimit);
    s_BindingsSystem->GetShapeModule().SetEnabled(false);
}

int32_t BindingsInt32(const uint8_t* data)
{
    uint32_t value = 0;
    std::memcpy(&value, data, sizeof(value));
    return static_cast<int32_t>(value);
}

// Every stored particle has a finite position and age, and there are never more than the limit.
void CheckStoredParticles(::ParticleSystem& system)
{
    const ParticleSystemParticles& ps = system.GetParticles();
    Require(ps.array_size() <= static_cast<size_t>(kBindingsParticleLimit));
    for (size_t i = 0; i < ps.array_size(); ++i)
    {
        Require(std::isfinite(ps.position[i].x) && std::isfinite(ps.position[i].y) && std::isfinite(ps.position[i].z));
        Require(!std::isnan(ps.agePercent[i]));
    }
}

void RunBindingsRecord(const OrvaneEngine::ParticleSystem& face, const uint8_t* record)
{
    const int op = record[0] % 6;
    const int32_t length = std::clamp(BindingsInt32(record + 1), 0, kBindingsLargestArray);
    const int32_t count = BindingsInt32(record + 5);
    OrvaneEngine::Particle particle;
    std::memcpy(&particle, record + 9, sizeof(particle));
    // The array's elements end where its allocation does, so the address checker sees any
    // access past the script's array.
    ScriptRef<MonoArray> array = OrvaneEngine::Particle::NewArray(static_cast<size_t>(length));
    OrvaneEngine::Particle* elements = OrvaneEngine::ParticleElements(array.Get());
    Require(length == 0 || elements != nullptr);
    for (int32_t i = 0; i < length; ++i)
        elements[i] = particle;
    switch (op)
    {
    case 0:
        face.SetParticles(array.Get(), count);
        break;
    case 1:
        Require(face.GetParticles(array.Get()) <= length);
        break;
    case 2:
        face.Emit(std::clamp(count, -kBindingsLargestArray, kBindingsLargestArray));
        break;
    case 3:
    {
        OrvaneEngine::EmitParams params;
        params.m_Particle = particle;
        bool* flags = &params.m_PositionSet;
        for (int i = 0; i < 9; ++i)
            flags[i] = (record[9 + sizeof(particle) + static_cast<size_t>(i)] & 1) != 0;
        face.Emit(params, std::clamp(count, -kBindingsLargestArray, kBindingsLargestArray));
        break;
    }
    case 4:
        face.Emit(particle);
        break;
    default:
    {
        const float value = particle.get_startSize();
        face.set_emissionRate(value);
        face.set_startLifetime(value);
        face.set_startSpeed(value);
        face.set_maxParticles(count % (kBindingsParticleLimit + 1));
        face.set_maxParticles(kBindingsParticleLimit);
        face.Simulate(std::clamp(particle.get_lifetime(), -1.0f, 0.1f), false, false);
        break;
    }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool started = []
    {
        StartBindingsWorld();
        return true;
    }();
    (void)started;
    const OrvaneEngine::ParticleSystem face = OrvaneEngine::ParticleSystem::From(s_BindingsSystem);
    s_BindingsSystem->Clear(true, false);
    std::vector<uint8_t> record(kBindingsRecordBytes);
    for (size_t at = 0; at < size && at < 64 * kBindingsRecordBytes; at += kBindingsRecordBytes)
    {
        std::fill(record.begin(), record.end(), uint8_t{0});
        std::memcpy(record.data(), data + at, std::min(kBindingsRecordBytes, size - at));
        try
        {
            RunBindingsRecord(face, record.data());
        }
        catch (const System::Exception&)
        {
        }
        CheckStoredParticles(*s_BindingsSystem);
    }
    return 0;
}
