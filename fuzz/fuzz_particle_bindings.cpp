// What scripts hand the particle system through its script face: particle records of any bits
// (NaN, infinities, negative and huge lifetimes and sizes) written and read back with counts of
// any sign and size, emission with any count and parameters, and property writes of any value,
// against one live system. Nothing reads or writes outside the script's array, the particle
// count never passes the limit, and no NaN position or lifetime is ever stored.
// Module writes too: curves and colours of any mode (also modes that are none) with or without
// their curves and gradients, bursts from arrays of any length and count, and shape and sheet
// settings of any value; no module is left in a mode it does not know, with more than four
// bursts or with a sheet of no tiles, and a refused write leaves the setting as it was.
// Input: records of one operation byte (its value modulo 7 picks SetParticles, GetParticles,
// Emit(count), Emit(params, count), Emit(particle), a property write, a module write), two
// int32s (the script array's length and the count argument), then a 112-byte particle record
// (shorter tails are padded with zeros) and 9 flag bytes.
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
#include "Runtime/ParticleSystem/Modules/EmissionModule.h"
#include "Runtime/ParticleSystem/Modules/SizeModule.h"
#include "Runtime/ParticleSystem/Modules/UVModule.h"
#include "scripting-api/Animation/AnimationCurve.h"
#include "scripting-api/Gradient.h"
#include "scripting-api/Particles/MinMaxValues.h"
#include "scripting-api/Particles/ParticleModules.h"
#include "scripting-api/Particles/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace ParticleBindingsFuzz
{
using FuzzRequire::Require;

// The script's arrays: at most this many records, as a script's own allocation would bound them.
constexpr int32_t kBindingsLargestArray = 4096;
constexpr int kBindingsParticleLimit = 2000;
constexpr size_t kBindingsRecordBytes = 1 + 4 + 4 + sizeof(ParticleSystemParticle) + 9;

::ParticleSystem* s_BindingsSystem = nullptr;
// The curve and gradient a module write may name; a write may also name none.
ScriptRef<OrvaneEngine::AnimationCurve>* s_BindingsCurve = nullptr;
ScriptRef<OrvaneEngine::Gradient>* s_BindingsGradient = nullptr;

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
    OrvaneEngine::AnimationCurve::Register();
    s_BindingsCurve = new ScriptRef<OrvaneEngine::AnimationCurve>(OrvaneEngine::AnimationCurve::Linear(0, 1, 1, 2));
    s_BindingsGradient = new ScriptRef<OrvaneEngine::Gradient>(Scripting::New<OrvaneEngine::Gradient>());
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

// One module write. The flag bytes pick the curve mode, the colour mode and whether the curve and
// gradient are given; the record's floats are the constants and colours.
void RunModuleWrite(const OrvaneEngine::ParticleSystem& face, const OrvaneEngine::Particle& particle,
                    const uint8_t* flags, int32_t length, int32_t count)
{
    ::ParticleSystem& system = *s_BindingsSystem;
    const auto mode = static_cast<OrvaneEngine::ParticleSystemCurveMode>(flags[0] % 8);
    OrvaneEngine::MinMaxCurve curve(particle.get_startSize(), particle.get_lifetime());
    curve.set_mode(mode);
    curve.set_curveScalar(particle.get_startLifetime());
    if ((flags[1] & 1) != 0)
        curve.set_curveMax(*s_BindingsCurve);
    if ((flags[1] & 2) != 0)
        curve.set_curveMin(*s_BindingsCurve);
    const MinMaxCurve sizeBefore = system.GetSizeModule().GetCurve();
    face.get_sizeOverLifetime().set_size(curve);
    const bool needsCurve = mode == OrvaneEngine::ParticleSystemCurveMode::Curve ||
                            mode == OrvaneEngine::ParticleSystemCurveMode::TwoCurves;
    const bool curveMissing = (needsCurve && (flags[1] & 1) == 0) ||
                              (mode == OrvaneEngine::ParticleSystemCurveMode::TwoCurves && (flags[1] & 2) == 0);
    if (curveMissing || static_cast<int>(mode) > 3)
    {
        Require(system.GetSizeModule().GetCurve().GetMinMaxState() == sizeBefore.GetMinMaxState());
        Require(system.GetSizeModule().GetCurve().GetScalar() == sizeBefore.GetScalar() ||
                std::isnan(sizeBefore.GetScalar()));
    }
    face.get_emission().set_rate(curve);
    face.get_collision().set_bounce(curve);
    face.get_textureSheetAnimation().set_frameOverTime(curve);

    const OrvaneEngine::Vector3 position = particle.get_position();
    OrvaneEngine::MinMaxGradient colour(OrvaneEngine::Color(particle.get_startColor()),
                                        OrvaneEngine::Color(position.x, position.y, position.z, 1.0f));
    colour.set_mode(static_cast<OrvaneEngine::ParticleSystemGradientMode>(flags[2] % 8));
    if ((flags[3] & 1) != 0)
        colour.set_gradientMax(*s_BindingsGradient);
    if ((flags[3] & 2) != 0)
        colour.set_gradientMin(*s_BindingsGradient);
    face.get_colorOverLifetime().set_color(colour);
    face.get_colorBySpeed().set_color(colour);

    ScriptRef<MonoArray> bursts = OrvaneEngine::Burst::NewArray(static_cast<size_t>(length % 9));
    if (OrvaneEngine::Burst* elements = OrvaneEngine::BurstElements(bursts.Get()))
        for (int32_t i = 0; i < length % 9; ++i)
            elements[i] = OrvaneEngine::Burst(particle.get_lifetime(), static_cast<int16_t>(count),
                                              static_cast<int16_t>(count >> 16));
    face.get_emission().SetBursts(bursts.Get(), count % 12);

    const OrvaneEngine::ParticleSystem::ShapeModule shape = face.get_shape();
    shape.set_shapeType(count);
    shape.set_radius(particle.get_velocity().x);
    shape.set_angle(particle.get_velocity().y);
    shape.set_box(particle.get_velocity());
    const OrvaneEngine::ParticleSystem::TextureSheetAnimationModule sheet = face.get_textureSheetAnimation();
    sheet.set_numTilesX(count);
    sheet.set_numTilesY(length - 2048);
    sheet.set_cycleCount(count >> 8);
    sheet.set_rowIndex(count);

    Require(system.GetSizeModule().GetCurve().GetMinMaxState() >= 0 &&
            system.GetSizeModule().GetCurve().GetMinMaxState() <= 3);
    Require(system.GetEmissionModule().GetEmissionData().burstCount <= kMaxNumEmissionBursts);
    Require(system.GetUVModule().GetTilesX() >= 1 && system.GetUVModule().GetTilesY() >= 1);
    face.Simulate(0.05f, false, false);
}

void RunBindingsRecord(const OrvaneEngine::ParticleSystem& face, const uint8_t* record)
{
    const int op = record[0] % 7;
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
    case 6:
        RunModuleWrite(face, particle, record + 9 + sizeof(particle), length, count);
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
} // namespace ParticleBindingsFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace ParticleBindingsFuzz;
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
    // Nothing else collects in this process: without a collection every input's script arrays
    // (up to the largest a record asks for) would stay until the process ran out of memory.
    mono_gc_collect(0);
    return 0;
}
