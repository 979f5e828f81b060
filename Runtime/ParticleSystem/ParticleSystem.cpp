/*
 * Runs the life of one particle system: it owns the modules, the playback state and the particle
 * buffer, and starts, stops, prewarms, culls and stores them. Playback rests on a few shared flags
 * in m_State, where playing, needRestart and stopEmitting together tell running, paused and
 * stopped apart, and on membership of the manager's list. Jobs may be working on the same data, so
 * the playback calls and script properties wait for them with SyncJobs before they touch it. A
 * system that supports the procedural form can be culled while invisible and caught up later;
 * supportsProcedural and invalidateProcedural decide that. Simulate, Play and
 * ComputePrewarmStartParameters work together to jump to a given time without running everything
 * before it.
 */
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemSubEmitters.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Geometry/AABBUtility.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/ParticleSystem/Modules/ClampVelocityModule.h"
#include "Runtime/ParticleSystem/Modules/CollisionModule.h"
#include "Runtime/ParticleSystem/Modules/ColorModule.h"
#include "Runtime/ParticleSystem/Modules/ExternalForcesModule.h"
#include "Runtime/ParticleSystem/Modules/ForceModule.h"
#include "Runtime/ParticleSystem/Modules/InheritVelocityModule.h"
#include "Runtime/ParticleSystem/Modules/InitialModule.h"
#include "Runtime/ParticleSystem/Modules/RotationModule.h"
#include "Runtime/ParticleSystem/Modules/SizeModule.h"
#include "Runtime/ParticleSystem/Modules/SubModule.h"
#include "Runtime/ParticleSystem/Modules/UVModule.h"
#include "Runtime/ParticleSystem/Modules/VelocityModule.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>
#include <string>

ORVANE_IMPLEMENT_OBJECT(ParticleSystem, false)

void RegisterClass_ParticleSystem()
{
    RegisterInitializeClassCallback(ParticleSystem::kClassID, &ParticleSystem::RegisterClass,
                                    &ParticleSystem::InitializeClass, nullptr, &ParticleSystem::CleanupClass);
}

namespace
{
// Scripts may pass NaN or infinity; the stored value stays as it was.
bool AcceptScriptValue(bool finite, const char* property)
{
    // A refused value is reported and false is returned; the callers then leave the property
    // untouched.
    if (finite)
        return true;
    ErrorString(
        (std::string("ParticleSystem.") + property + " was given a value that is not finite; it was not changed")
            .c_str());
    return false;
}

bool AcceptScriptValue(float value, const char* property)
{
    // isfinite yields a bool, so this picks the overload above and does not call itself.
    return AcceptScriptValue(std::isfinite(value), property);
}

// One bad component refuses the whole vector.
bool AcceptScriptValue(const Vector3f& value, const char* property)
{
    return AcceptScriptValue(std::isfinite(value.x) && std::isfinite(value.y) && std::isfinite(value.z), property);
}

// Null both for a transform without a game object and for an object that carries no particle
// system.
ParticleSystem* SystemOf(const Transform& transform)
{
    Orvane::GameObject* go = transform.GetGameObjectPtr();
    return go != nullptr ? go->QueryComponent<ParticleSystem>() : nullptr;
}

bool CurveSupportsProcedural(const MinMaxCurve& curve)
{
    return CurvesSupportProcedural(curve.GetEditorCurves(), curve.GetMinMaxState());
}
} // namespace

// A manager index of -1 means the system is not on the manager's list; the destructor relies on
// that to tell whether a job could be running. The modules made with ORVANE_NEW are held by raw
// pointer because geometry jobs may need them for longer than this object lives.
ParticleSystem::ParticleSystem(MemLabelIdentifier label, ObjectCreationMode mode)
    : Orvane::Component(label, mode), m_Particles(nullptr), m_ReadOnlyState(nullptr), m_State(nullptr),
      m_InitialModule(nullptr), m_SizeModule(nullptr), m_RotationModule(nullptr), m_ColorModule(nullptr),
      m_UVModule(nullptr), m_SizeBySpeedModule(nullptr), m_RotationBySpeedModule(nullptr),
      m_ColorBySpeedModule(nullptr), m_JobDeltaTime(1.0f), m_LastCollisionQuality(0), m_RaycastSkipInterval(0),
      m_RaycastSkipCountdown(0), m_RayBudget(0), m_ManagerIndex(-1)
{
    m_State = std::make_unique<ParticleSystemState>();
    m_ReadOnlyState = std::make_unique<ParticleSystemReadOnlyState>();
    m_InitialModule = ORVANE_NEW(InitialModule, kMemParticles)();
    m_SizeModule = ORVANE_NEW(SizeModule, kMemParticles)();
    m_RotationModule = ORVANE_NEW(RotationModule, kMemParticles)();
    m_ColorModule = ORVANE_NEW(ColorModule, kMemParticles)();
    m_UVModule = ORVANE_NEW(UVModule, kMemParticles)();
    m_VelocityModule = std::make_unique<VelocityModule>();
    m_InheritVelocityModule = std::make_unique<InheritVelocityModule>();
    m_ForceModule = std::make_unique<ForceModule>();
    m_ExternalForcesModule = std::make_unique<ExternalForcesModule>();
    m_ClampVelocityModule = std::make_unique<ClampVelocityModule>();
    m_SizeBySpeedModule = ORVANE_NEW(SizeBySpeedModule, kMemParticles)();
    m_RotationBySpeedModule = ORVANE_NEW(RotationBySpeedModule, kMemParticles)();
    m_ColorBySpeedModule = ORVANE_NEW(ColorBySpeedModule, kMemParticles)();
    m_CollisionModule = std::make_unique<CollisionModule>();
    m_SubModule = std::make_unique<SubModule>();
    m_Particles = ORVANE_NEW(ParticleSystemParticles, kMemParticles)();
}

// The modules held by unique_ptr end here. The eight raw ones are not deleted one by one: they go
// together with the particle buffer through GetNonIncrementalModules, and only when this was the
// last owner of that buffer.
ParticleSystem::~ParticleSystem()
{
    // A job of this frame may still be simulating this system.
    if (m_ManagerIndex >= 0)
        SyncJobs();
    // Leaves the list before any state or module is released, so the list does not keep a system
    // that is half taken apart.
    RemoveFromManager();
    m_State.reset();
    m_ReadOnlyState.reset();
    m_VelocityModule.reset();
    m_InheritVelocityModule.reset();
    m_ForceModule.reset();
    m_ExternalForcesModule.reset();
    m_ClampVelocityModule.reset();
    m_CollisionModule.reset();
    m_SubModule.reset();
    // A geometry job still reading the buffer holds a count of its own and frees the rest.
    if (m_Particles != nullptr && m_Particles->RemoveOwner())
        DeleteSharedParticleData(m_Particles, GetNonIncrementalModules());
}

// Puts the settings and modules back to their defaults and makes sure a renderer exists. The
// playback state in m_State and the live particles are not reset here.
void ParticleSystem::SmartReset()
{
    Super::SmartReset();
    AddParticleSystemRenderer();
    // The modules are replaced in place: the geometry jobs of the last frame read them through
    // the pointers they were given, so those jobs finish first.
    SyncJobs();
    SyncRenderJobs();
    *m_ReadOnlyState = ParticleSystemReadOnlyState();
    *m_InitialModule = InitialModule();
    m_ShapeModule = ShapeModule();
    m_EmissionModule = EmissionModule();
    *m_SizeModule = SizeModule();
    *m_RotationModule = RotationModule();
    *m_ColorModule = ColorModule();
    *m_UVModule = UVModule();
    *m_VelocityModule = VelocityModule();
    *m_InheritVelocityModule = InheritVelocityModule();
    *m_ForceModule = ForceModule();
    *m_ExternalForcesModule = ExternalForcesModule();
    *m_ClampVelocityModule = ClampVelocityModule();
    *m_SizeBySpeedModule = SizeBySpeedModule();
    *m_RotationBySpeedModule = RotationBySpeedModule();
    *m_ColorBySpeedModule = ColorBySpeedModule();
    // The plane cache the collision module keeps cannot be copied; a new module starts empty.
    m_CollisionModule = std::make_unique<CollisionModule>();
    *m_SubModule = SubModule();
}

// Does nothing when the object already has a renderer, so repeated resets do not add a second one.
// A failed add is reported against the game object and leaves the system without a renderer, which
// the other methods allow for.
void ParticleSystem::AddParticleSystemRenderer()
{
    Orvane::GameObject* go = GetGameObjectPtr();
    if (go == nullptr || go->QueryComponent<ParticleSystemRenderer>() != nullptr)
        return;
    std::string error;
    Orvane::Component* added = AddComponent(*go, ParticleSystemRenderer::kClassID, nullptr, &error);
    auto* renderer = dynamic_object_cast<ParticleSystemRenderer>(added);
    if (renderer == nullptr)
    {
        ErrorStringObject(error.c_str(), go->GetInstanceID());
        return;
    }
    // The new renderer starts with an empty material in slot 0.
    renderer->SetMaterial(PPtr<Orvane::Material>(), 0);
}

// The modules are refreshed on each load, even for an inactive system. Matrices, playback and the
// manager's list are left alone for the default mode, without a game object, or while inactive.
void ParticleSystem::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    m_InitialModule->AwakeFromLoad(*m_ReadOnlyState);
    m_EmissionModule.AwakeFromLoad(*m_ReadOnlyState);
    m_ShapeModule.ResetSeed(*m_ReadOnlyState);
    m_ShapeModule.SetMeshUser(this);
    m_ShapeModule.UpdateCachedMesh();
    m_CollisionModule->AwakeFromLoad(*m_ReadOnlyState);
    if (GetGameObjectPtr() == nullptr || mode == kDefaultAwakeFromLoad || !IsActive())
        return;
    // Comes before Play, because a prewarm started there already simulates with these matrices.
    UpdateSimulationMatrixAndScales();
    m_State->maxSize = 0.0f;
    // Reading the stored form sets this flag; it is cleared here so that a freshly loaded system
    // can use the procedural form again.
    m_State->invalidateProcedural = false;
    // Changed by animation, a system keeps its playback.
    if (IsWorldPlaying() && mode != kAnimationAwakeFromLoad && m_ReadOnlyState->playOnAwake)
        Play(true);
    // A system that neither plays nor has particles left stays off the list.
    if (m_Particles->array_size() != 0 || m_State->playing)
        AddToManager();
}

void ParticleSystem::Deactivate(Orvane::DeactivateOperation operation)
{
    Super::Deactivate(operation);
    SyncJobs();
    // These flags are set before Clear, which ends playback and leaves the list only when
    // stopEmitting is set. With needRestart set, the next Play begins a new run and does not
    // resume this one.
    m_State->needRestart = true;
    m_State->stopEmitting = true;
    m_State->cullTime = 0.0;
    Clear(false, false);
    RemoveFromManager();
}

// ---- playback ----------------------------------------------------------------------

void ParticleSystem::Play(bool autoPrewarm)
{
    // Starts a new run after a stop, or resumes after a pause; needRestart tells the two apart.
    // autoPrewarm is false when Simulate calls in, which keeps Play, AutoPrewarm and Simulate from
    // calling each other without end.
    SyncJobs();
    if (GetGameObjectPtr() == nullptr || !IsActive())
        return;
    ParticleSystemState& st = *m_State;
    // A sub-emitter only gets its flags and its place on the list. Start delay, prewarm and the
    // reset of the cycle time are skipped, and a second Play while it is playing changes nothing.
    if (st.isSubEmitter)
    {
        if (st.playing)
            return;
        st.playing = st.needRestart = true;
        AddToManager();
        return;
    }
    st.stopEmitting = false;
    st.playing = true;
    st.evaluateStartDelay = true;
    // After Pause this is false, so the cycle time, loop count and emission state go on from where
    // they were.
    if (st.needRestart)
    {
        if (m_ReadOnlyState->prewarm)
        {
            if (autoPrewarm)
                AutoPrewarm();
        }
        else
        {
            // The delay is read at the start of its curve with a number drawn from the system's
            // seed, so the same seed gives the same delay. A prewarmed system takes no new delay.
            Rand rand(m_ReadOnlyState->randomSeed);
            st.delayT = Evaluate(m_ReadOnlyState->startDelay, 0.0f, rand.GetFloat());
        }
        // Set again because the prewarm runs through Simulate, which leaves playing false. The
        // particles it made stay, while the cycle time and emission state start afresh.
        st.playing = true;
        st.t = 0.0f;
        st.numLoops = 0;
        st.invalidateProcedural = false;
        // Worked out before the culling check below, which reads both this flag and
        // invalidateProcedural.
        st.supportsProcedural = DetermineSupportsProcedural();
        st.accumulatedDt = 0.0f;
        st.emissionState = ParticleSystemEmissionState();
    }
    // A system still out of view stays off the list, and Cull records the present time as the
    // moment from which to catch up.
    if (st.culled && CheckSupportsProcedural())
        Cull();
    else
        AddToManager();
}

// Ends emission but not playback: playing is left as it was and the live particles are kept.
// Clear, called after this, is what drops them and can end playback.
void ParticleSystem::Stop()
{
    SyncJobs();
    m_State->needRestart = true;
    m_State->stopEmitting = true;
    m_State->cullTime = 0.0;
}

void ParticleSystem::Pause()
{
    SyncJobs();
    m_State->playing = false;
    // playing false with needRestart false means paused, so the next Play resumes; Stop sets
    // needRestart and so means stopped.
    m_State->needRestart = false;
    RemoveFromManager();
}

// Drops the live particles, the staged ones and the pending emit replays. While the system still
// emits it keeps playing and stays on the list; once stopEmitting is set it leaves the list, and
// playing ends too unless keepPlaying is given.
void ParticleSystem::Clear(bool updateBounds, bool keepPlaying)
{
    SyncJobs();
    m_Particles->array_resize(0);
    m_ParticlesStaging.array_resize(0);
    m_State->emitReplay.resize_uninitialized(0);
    if (m_State->stopEmitting)
    {
        if (!keepPlaying)
            m_State->playing = false;
        RemoveFromManager();
    }
    // With no particles left the old bounds no longer hold, so they are worked out again and
    // passed on by the second update stage.
    if (updateBounds)
    {
        UpdateBounds();
        Update2(*this, false);
    }
}

// Gives the modules that draw random numbers their starting point again, so that a restarted
// simulation repeats the same run for the same seed.
void ParticleSystem::ResetSeeds()
{
    m_InitialModule->ResetSeed(*m_ReadOnlyState);
    m_EmissionModule.ResetSeed(*m_ReadOnlyState);
    m_ShapeModule.ResetSeed(*m_ReadOnlyState);
    m_CollisionModule->ResetSeed(*m_ReadOnlyState);
}

// Moves the system to a time and leaves it paused there. With restart, t counts from the beginning
// of a new run; without it, t is added to the present state.
void ParticleSystem::Simulate(float t, bool restart)
{
    SyncJobs();
    if (!AcceptScriptValue(t, "Simulate"))
        return;
    ParticleSystemState& st = *m_State;
    if (restart)
    {
        // The order matters: Stop sets needRestart and stopEmitting, Clear then empties the
        // system, and Play sees needRestart and resets the run. Passing false to Play keeps it
        // from prewarming and so from coming back here.
        ResetSeeds();
        Stop();
        Clear(true, true);
        Play(false);
        // The delay is applied to t before the prewarm span is worked out, since the span depends
        // on t.
        ApplyStartDelay(st.delayT, t);
        float prewarmTime = 0.0f;
        if (ComputePrewarmStartParameters(prewarmTime, t))
        {
            // Only the last stretch is run, from the start that ComputePrewarmStartParameters
            // stored in the state, because older particles would be dead by t.
            Update(*this, prewarmTime, true, CheckSupportsProcedural(), 0);
            st.playing = false;
            st.needRestart = false;
            RemoveFromManager();
        }
        else
        {
            // Nothing is alive at t: stopped and cleared (not left playing with nothing to
            // play and off the list).
            Stop();
            Clear(true, true);
            st.playing = false;
        }
    }
    else
    {
        // Playing only for the length of the update; afterwards both flags are false, which is the
        // paused state. The step is run incrementally, never in the procedural form.
        st.playing = true;
        Update(*this, t, true, false, 0);
        st.playing = false;
        st.needRestart = false;
        RemoveFromManager();
    }
    // Collision events of this update are delivered before Simulate returns.
    if (m_CollisionModule->GetCollisionMessages())
    {
        m_Particles->collisionEvents.SwapCollisionEventArrays();
        m_Particles->collisionEvents.SendCollisionEvents(*this);
    }
}

// Asks for time 0 of a run that looped before it, so it has a meaning only for a looping system;
// the span simulated then lies entirely before zero.
void ParticleSystem::AutoPrewarm()
{
    if (m_ReadOnlyState->prewarm && m_ReadOnlyState->looping)
        Simulate(0.0f, true);
}

// Finds the shortest stretch that still yields every particle alive at t. It sets prewarmTime to
// its length and stores the cycle time and emission accumulator to begin with. False means there
// is nothing to simulate or the numbers are too large; the caller then stops and clears the
// system.
bool ParticleSystem::ComputePrewarmStartParameters(float& prewarmTime, float t)
{
    const float f = GetTimeManager().GetFixedDeltaTime();
    const Vector2f lifetimes = m_InitialModule->GetLifeTimeCurve().FindMinMax();
    const float lifetime = std::max(lifetimes.x, lifetimes.y);
    const float length = m_ReadOnlyState->lengthInSec;
    // Without looping, the last particle is born at the end of the duration at the latest. With a
    // duration of 5 and a lifetime of 3, nothing is left at t = 9.
    if (!m_ReadOnlyState->looping && lifetime + length < t)
        return false;
    // Particles of sub-emitters born late in a parent's life live on after it.
    const float alive =
        m_SubModule->GetEnabled() ? std::max(lifetime, CalculateSubEmitterMaximumLifeTime(*this, lifetime)) : lifetime;
    // The part of t that does not fill a whole fixed step goes into the simulated span, so the
    // start falls on a step. For t = 10.1, a step of 0.25 and particles living 3 seconds, r is
    // 0.1, the start is 7 and the span is 3.1.
    const float r = std::fmod(t, f);
    float start = t - alive - r;
    prewarmTime = r + alive;
    // Without prewarm there is no time before zero. At t = 2 with particles living 3 seconds, the
    // start moves from -1 to 0 and only 2 seconds are run.
    if (!m_ReadOnlyState->prewarm)
    {
        start = std::max(start, 0.0f);
        if (r + alive >= t)
            prewarmTime = t;
    }
    // Taken before the start is wrapped into a cycle, since the sign decides below how the
    // accumulator is stored.
    const float sign = start < 0.0f ? -1.0f : 1.0f;
    const float span = std::abs(start);
    // A negative start lies in an earlier cycle (whole cycles at once, so a long past costs
    // no loop).
    if (start < 0.0f)
        start += length * std::ceil(-start / length);
    // Rounding can leave the wrapped start just below zero.
    if (start < 0.0f)
        start = std::max(start + length, 0.0f);
    const float end = span + start;
    // Also refuses a start that is not a number (a lifetime range that overflowed to infinity
    // makes one of the cycle arithmetic above); the cycle time is only taken once it passed, so
    // a refused prewarm leaves the time Play set.
    if (!(end + f > end) || !(start + f > start))
    {
        ErrorStringObject("Precision issue while prewarming particle system - 'Duration' or 'Start Lifetime' is "
                          "likely a too large value.",
                          GetInstanceID());
        return false;
    }
    m_State->t = std::fmod(start, length);
    // Runs emission alone over the span to learn the fraction of a particle left over at its end.
    // The amounts are thrown away and the emission state is a local one; only the accumulator is
    // kept.
    ParticleSystemEmissionState emission;
    size_t numContinuous = 0;
    // The small margin keeps rounding in the summed steps from adding one step too many.
    for (float t0 = start; t0 + 0.0001f < end;)
    {
        const float t1 = t0 + f;
        size_t amount = 0;
        EmissionModule::Emit(emission, amount, numContinuous, m_EmissionModule.GetRandom(),
                             m_EmissionModule.GetEmissionData(), Vector3f::zero, std::fmod(t0, length),
                             std::fmod(t1, length), f, length);
        t0 = t1;
    }
    const float a = emission.m_ToEmitAccumulator;
    // A leftover of 0.3 is stored as 0.3001 when the start was zero or later, and as 0.7001 when
    // it lay before zero.
    m_State->emissionState.m_ToEmitAccumulator = (sign > 0.0f ? a : 1.0f - a) + 0.0001f;
    return true;
}

// ---- procedural support and culling ------------------------------------------------

ParticleSystemNonIncrementalModules ParticleSystem::GetNonIncrementalModules() const
{
    // Gathers the modules that jobs read through plain pointers. Holding this struct does not keep
    // them alive; the destructor passes it on when they are to be freed.
    ParticleSystemNonIncrementalModules modules;
    modules.color = m_ColorModule;
    modules.colorBySpeed = m_ColorBySpeedModule;
    modules.initial = m_InitialModule;
    modules.rotation = m_RotationModule;
    modules.rotationBySpeed = m_RotationBySpeedModule;
    modules.size = m_SizeModule;
    modules.sizeBySpeed = m_SizeBySpeedModule;
    modules.uv = m_UVModule;
    return modules;
}

ParticleSystemRenderer* ParticleSystem::GetRenderer() const
{
    const Orvane::GameObject* go = GetGameObjectPtr();
    return go != nullptr ? go->QueryComponent<ParticleSystemRenderer>() : nullptr;
}

// Copies what the bounds code needs from the renderer, so that it can work from values and not
// from the component. present is set only when a renderer was found, and the other fields count
// only then.
ParticleSystem::RendererBoundsSettings ParticleSystem::CaptureRendererBoundsSettings() const
{
    RendererBoundsSettings settings;
    const ParticleSystemRenderer* renderer = GetRenderer();
    if (renderer == nullptr)
        return settings;
    settings.present = true;
    settings.renderMode = renderer->GetRenderMode();
    settings.velocityScale = renderer->GetVelocityScale();
    settings.lengthScale = renderer->GetLengthScale();
    settings.meshMaxExtent = renderer->GetCachedMeshMaxExtent();
    settings.pivot = renderer->GetPivot();
    return settings;
}

bool ParticleSystem::CheckSupportsProcedural() const
{
    return SupportsProcedural(CaptureRendererBoundsSettings());
}

// A system without a renderer is not refused here. Otherwise the answer rests on what
// DetermineSupportsProcedural last found and on no setting having changed the run since.
bool ParticleSystem::SupportsProcedural(const RendererBoundsSettings& renderer) const
{
    // Stretched particles are drawn from their velocity, which procedural bounds do not cover.
    if (renderer.present && renderer.renderMode == kParticleSystemRenderModeStretch)
        return false;
    return m_State->supportsProcedural && !m_State->invalidateProcedural;
}

// The stored bounds are in simulation space: already world space for a world-space system, and
// taken through localToWorld for a local one.
AABB ParticleSystem::CalculateWorldBounds() const
{
    const ParticleSystemState& st = *m_State;
    const MinMaxAABB box(st.minBounds, st.maxBounds);
    const AABB local(box);
    if (!m_ReadOnlyState->useLocalSpace)
        return local;
    AABB world;
    TransformAABB(local, st.localToWorld, world);
    return world;
}

void ParticleSystem::RendererBecameVisible()
{
    ParticleSystemState& st = *m_State;
    if (!st.culled)
        return;
    SyncJobs();
    st.culled = false;
    if (!st.playing)
        return;
    // Catch up on the time spent culled, then play on as before.
    const TimeManager* time = GetTimeManagerPtr();
    // Without a time manager the elapsed time is zero. The clamp below covers a clock that now
    // stands before the cull time.
    const double now = time != nullptr ? time->GetCurTime() : st.cullTime;
    double elapsed = std::max(0.0, now - st.cullTime);
    const ParticleSystemReadOnlyState& ro = *m_ReadOnlyState;
    // Whole cycles of a looping system are dropped: with a duration of 5, 12 seconds out of view
    // become a step of 2.
    if (ro.looping)
        elapsed = std::fmod(elapsed, double(ro.lengthInSec));
    else
    {
        const Vector2f lifetimes = m_InitialModule->GetLifeTimeCurve().FindMinMax();
        if (double(st.t) + elapsed > double(ro.lengthInSec) + double(std::max(lifetimes.x, lifetimes.y)))
        {
            // Everything it would have shown has ended.
            Stop();
            Clear(true, false);
            st.playing = false;
            return;
        }
    }
    // Simulate leaves the system paused with needRestart cleared. Saving the flags lets a system
    // that was stopped while culled come back as stopped, and it is then put on the list again.
    const bool needRestart = st.needRestart;
    const bool stopEmitting = st.stopEmitting;
    Simulate(float(elapsed), false);
    st.playing = true;
    st.needRestart = needRestart;
    st.stopEmitting = stopEmitting;
    AddToManager();
}

// Only a system that supports the procedural form is culled; others stay on the list and go on
// simulating out of view.
void ParticleSystem::RendererBecameInvisible()
{
    const ParticleSystemRenderer* renderer = GetRenderer();
    if (renderer == nullptr || !renderer->IsInScene() || m_State->culled || !CheckSupportsProcedural())
        return;
    Cull();
}

// playing is left as it is, so RendererBecameVisible knows whether there is anything to resume.
// Nothing happens in a world that is not playing.
void ParticleSystem::Cull()
{
    if (!IsWorldPlaying())
        return;
    m_State->culled = true;
    const TimeManager* time = GetTimeManagerPtr();
    m_State->cullTime = time != nullptr ? time->GetCurTime() : 0.0;
    RemoveFromManager();
}

void ParticleSystem::TransformChanged(int changeMask)
{
    // Only a change of this system's own parent counts, not one further up. The new root's
    // play-on-awake setting is then spread over the systems below it, this one included.
    if ((changeMask & kParentingChanged) != 0 && (changeMask & kAncestorChanged) == 0)
    {
        ParticleSystem& root = *GetRootSystem();
        SetPlayOnAwakeDirectChildren(root, root.m_ReadOnlyState->playOnAwake);
    }
    if (!m_State->culled)
        return;
    ParticleSystemState& st = *m_State;
    // A culled system is off the list, so its bounds would stay behind when it moves. They are
    // worked out here with the new transform and given to the renderer; the matrices and scales
    // are saved first and put back after, leaving the simulation state as it was when culled.
    const Matrix4x4f localToWorld = st.localToWorld, worldToLocal = st.worldToLocal;
    const Vector3f emitterScale = st.emitterScale, systemScale = st.systemScale;
    UpdateSimulationMatrixAndScales();
    UpdateBounds();
    if (ParticleSystemRenderer* renderer = GetRenderer())
        renderer->Update(CalculateWorldBounds());
    st.localToWorld = localToWorld;
    st.worldToLocal = worldToLocal;
    st.emitterScale = emitterScale;
    st.systemScale = systemScale;
}

// ---- stored form -------------------------------------------------------------------

template<class TransferFunction>
void ParticleSystem::Transfer(TransferFunction& transfer)
{
    SyncJobs();
    Super::Transfer(transfer);
    // Version 1 data is still read; the branch at the end converts it.
    transfer.SetVersion(2);
    // Remembered before the read overwrites it, so that only a real change raises
    // scalingModeChanged below.
    const int scalingModeBefore = m_ReadOnlyState->scalingMode;
    m_ReadOnlyState->Transfer(transfer);
    m_ReadOnlyState->CheckConsistency();
    m_State->Transfer(transfer);

    transfer.Transfer(*m_InitialModule, "InitialModule");
    // Values are checked right after they are read, before anything else uses them.
    m_InitialModule->CheckConsistency();
    transfer.Transfer(m_ShapeModule, "ShapeModule");
    m_ShapeModule.CheckConsistency();
    transfer.Transfer(m_EmissionModule, "EmissionModule");
    m_EmissionModule.CheckConsistency();
    transfer.Transfer(*m_SizeModule, "SizeModule");
    transfer.Transfer(*m_RotationModule, "RotationModule");
    transfer.Transfer(*m_ColorModule, "ColorModule");
    transfer.Transfer(*m_UVModule, "UVModule");
    m_UVModule->CheckConsistency();
    transfer.Transfer(*m_VelocityModule, "VelocityModule");
    transfer.Transfer(*m_InheritVelocityModule, "InheritVelocityModule");
    transfer.Transfer(*m_ForceModule, "ForceModule");
    transfer.Transfer(*m_ExternalForcesModule, "ExternalForcesModule");
    transfer.Transfer(*m_ClampVelocityModule, "ClampVelocityModule");
    m_ClampVelocityModule->CheckConsistency();
    transfer.Transfer(*m_SizeBySpeedModule, "SizeBySpeedModule");
    m_SizeBySpeedModule->CheckConsistency();
    transfer.Transfer(*m_RotationBySpeedModule, "RotationBySpeedModule");
    m_RotationBySpeedModule->CheckConsistency();
    transfer.Transfer(*m_ColorBySpeedModule, "ColorBySpeedModule");
    m_ColorBySpeedModule->CheckConsistency();
    transfer.Transfer(*m_CollisionModule, "CollisionModule");
    m_CollisionModule->CheckConsistency();
    transfer.Transfer(*m_SubModule, "SubModule");

    if constexpr (TransferFunction::IsReading())
    {
        // Has to wait until all modules are read, since the answer depends on several of them. The
        // invalidate flag still holds the procedural form back until an active load or a
        // restarting Play clears it.
        m_State->supportsProcedural = DetermineSupportsProcedural();
        m_State->invalidateProcedural = true;
        if (m_ReadOnlyState->scalingMode != scalingModeBefore)
            m_State->scalingModeChanged = true;
        // Old systems kept one inherit value in the initial module.
        if (transfer.IsOldVersion(1))
            m_InheritVelocityModule->TakeLegacyInheritVelocity(m_InitialModule->GetInheritVelocity());
    }
}

#include "Runtime/BaseClasses/ObjectTransferImpl.h"
ORVANE_IMPLEMENT_OBJECT_SERIALIZE(ParticleSystem)

// ---- procedural support ------------------------------------------------------------

bool ParticleSystem::DetermineSupportsProcedural() const
{
    // The procedural form needs a particle's state to follow from its age alone. In world space it
    // also depends on where the emitter was at birth, and emission by distance depends on the path
    // the emitter took.
    if (!m_ReadOnlyState->useLocalSpace)
        return false;
    if (m_EmissionModule.GetEmissionData().type == kEmissionTypeDistance)
        return false;
    // What these modules do depends on the steps that came before, so one of them enabled is
    // enough to refuse.
    if (m_ExternalForcesModule->GetEnabled() || m_ClampVelocityModule->GetEnabled() ||
        m_RotationBySpeedModule->GetEnabled() || m_CollisionModule->GetEnabled() || m_SubModule->GetEnabled())
        return false;
    if (m_RotationModule->GetEnabled())
    {
        if (!CurveSupportsProcedural(m_RotationModule->GetCurve()))
            return false;
        // The x and y curves count only with separate axes; the main curve is checked in both
        // cases.
        if (m_RotationModule->GetSeparateAxes() && (!CurveSupportsProcedural(m_RotationModule->GetXCurve()) ||
                                                    !CurveSupportsProcedural(m_RotationModule->GetYCurve())))
            return false;
    }
    if (m_VelocityModule->GetEnabled())
        for (const MinMaxCurve* c :
             {&m_VelocityModule->GetXCurve(), &m_VelocityModule->GetYCurve(), &m_VelocityModule->GetZCurve()})
            if (!CurveSupportsProcedural(*c))
                return false;
    if (m_ForceModule->GetEnabled())
    {
        // A force drawn anew each frame has no integral that could be worked out from the age.
        if (m_ForceModule->GetRandomizePerFrame())
            return false;
        for (const MinMaxCurve* c :
             {&m_ForceModule->GetXCurve(), &m_ForceModule->GetYCurve(), &m_ForceModule->GetZCurve()})
            if (!CurveSupportsProcedural(*c))
                return false;
    }
    return true;
}

// ---- playback queries --------------------------------------------------------------

bool ParticleSystem::IsPlaying() const
{
    SyncJobs();
    return m_State->playing;
}

bool ParticleSystem::IsPaused() const
{
    SyncJobs();
    // Neither playing nor waiting for a restart; with needRestart set the system counts as
    // stopped.
    return !m_State->playing && !m_State->needRestart;
}

bool ParticleSystem::IsStopped() const
{
    SyncJobs();
    return !m_State->playing && m_State->needRestart;
}

bool ParticleSystem::IsAlive() const
{
    SyncJobs();
    // A paused system counts as alive even with no particles, and a stopped one for as long as
    // particles are left.
    return m_State->playing || !m_State->needRestart || m_Particles->array_size() != 0;
}

// ---- script-facing properties ------------------------------------------------------

float ParticleSystem::GetLengthInSec() const
{
    // The script properties that follow wait for the jobs first in the same way, reads included,
    // since a job may still be working on this state.
    SyncJobs();
    return m_ReadOnlyState->lengthInSec;
}

bool ParticleSystem::GetLoop() const
{
    SyncJobs();
    return m_ReadOnlyState->looping;
}

void ParticleSystem::SetLoop(bool loop)
{
    SyncJobs();
    m_ReadOnlyState->looping = loop;
}

bool ParticleSystem::GetPlayOnAwake() const
{
    SyncJobs();
    return m_ReadOnlyState->playOnAwake;
}

void ParticleSystem::SetPlayOnAwake(bool playOnAwake)
{
    SyncJobs();
    // Applies to the whole group: the value goes to the topmost system and from there down,
    // whichever member it was set on.
    SetPlayOnAwakeDirectChildren(*GetRootSystem(), playOnAwake);
}

int ParticleSystem::GetSimulationSpace() const
{
    SyncJobs();
    return m_ReadOnlyState->useLocalSpace ? kParticleSystemSimulationSpaceLocal : kParticleSystemSimulationSpaceWorld;
}

void ParticleSystem::SetSimulationSpace(int space)
{
    SyncJobs();
    // Any value other than the local one selects world space.
    m_ReadOnlyState->useLocalSpace = space == kParticleSystemSimulationSpaceLocal;
}

int ParticleSystem::GetScalingMode() const
{
    SyncJobs();
    return m_ReadOnlyState->scalingMode;
}

void ParticleSystem::SetScalingMode(int mode)
{
    SyncJobs();
    m_ReadOnlyState->scalingMode = mode;
}

float ParticleSystem::GetSecPosition() const
{
    SyncJobs();
    return m_State->t;
}

void ParticleSystem::SetSecPosition(float t)
{
    SyncJobs();
    if (AcceptScriptValue(t, "time"))
        m_State->t = t;
}

float ParticleSystem::GetPlaybackSpeed() const
{
    SyncJobs();
    return m_ReadOnlyState->speed;
}

void ParticleSystem::SetPlaybackSpeed(float speed)
{
    SyncJobs();
    if (AcceptScriptValue(speed, "playbackSpeed"))
        m_ReadOnlyState->speed = speed;
}

float ParticleSystem::GetStartDelay() const
{
    SyncJobs();
    return m_ReadOnlyState->startDelay.GetScalar();
}

void ParticleSystem::SetStartDelay(float delay)
{
    SyncJobs();
    if (AcceptScriptValue(delay, "startDelay"))
        m_ReadOnlyState->startDelay.SetScalar(delay);
}

uint32_t ParticleSystem::GetRandomSeed() const
{
    SyncJobs();
    return m_ReadOnlyState->randomSeed;
}

void ParticleSystem::SetRandomSeed(uint32_t seed)
{
    SyncJobs();
    // Only stored here. Play uses it for the start delay, and a Simulate with restart runs
    // ResetSeeds with it.
    m_ReadOnlyState->randomSeed = seed;
}

bool ParticleSystem::GetEnableEmission() const
{
    SyncJobs();
    return m_EmissionModule.GetEnabled();
}

void ParticleSystem::SetEnableEmission(bool enabled)
{
    SyncJobs();
    m_EmissionModule.SetEnabled(enabled);
    // The live particles were emitted under the old setting, which a closed form computed from the
    // new one would not reproduce. Until the run restarts, the system is simulated step by step
    // and is not culled.
    m_State->invalidateProcedural = true;
}

float ParticleSystem::GetEmissionRate() const
{
    SyncJobs();
    return m_EmissionModule.GetEmissionData().rate.GetScalar();
}

void ParticleSystem::SetEmissionRate(float rate)
{
    SyncJobs();
    if (!AcceptScriptValue(rate, "emissionRate"))
        return;
    m_EmissionModule.GetEmissionData().rate.SetScalar(rate);
    // Same reason as for switching emission: the new rate does not describe the particles already
    // emitted.
    m_State->invalidateProcedural = true;
}

float ParticleSystem::GetStartSpeed() const
{
    SyncJobs();
    return m_InitialModule->GetSpeedCurve().GetScalar();
}

void ParticleSystem::SetStartSpeed(float speed)
{
    SyncJobs();
    if (!AcceptScriptValue(speed, "startSpeed"))
        return;
    m_InitialModule->GetSpeedCurve().SetScalar(speed);
    m_State->invalidateProcedural = true;
}

float ParticleSystem::GetStartSize() const
{
    SyncJobs();
    return m_InitialModule->GetSizeCurve().GetScalar();
}

void ParticleSystem::SetStartSize(float size)
{
    SyncJobs();
    // Unlike speed or lifetime, the size does not change where a particle is, so the procedural
    // form stays valid.
    if (AcceptScriptValue(size, "startSize"))
        m_InitialModule->GetSizeCurve().SetScalar(size);
}

float ParticleSystem::GetStartLifeTime() const
{
    SyncJobs();
    return m_InitialModule->GetLifeTimeCurve().GetScalar();
}

void ParticleSystem::SetStartLifeTime(float lifetime)
{
    SyncJobs();
    if (!AcceptScriptValue(lifetime, "startLifetime"))
        return;
    m_InitialModule->GetLifeTimeCurve().SetScalar(lifetime);
    // A new lifetime changes which past births would still be alive, so the closed form no longer
    // fits the particles in the buffer.
    m_State->invalidateProcedural = true;
}

float ParticleSystem::GetStartRotation() const
{
    SyncJobs();
    // Index 2 is the z axis; the single-angle property reads and writes only that one, and x and y
    // keep their values.
    return m_InitialModule->GetRotationCurve(2).GetScalar();
}

void ParticleSystem::SetStartRotation(float rotation)
{
    SyncJobs();
    if (AcceptScriptValue(rotation, "startRotation"))
        m_InitialModule->GetRotationCurve(2).SetScalar(rotation);
}

Vector3f ParticleSystem::GetStartRotation3D() const
{
    SyncJobs();
    return Vector3f(m_InitialModule->GetRotationCurve(0).GetScalar(), m_InitialModule->GetRotationCurve(1).GetScalar(),
                    m_InitialModule->GetRotationCurve(2).GetScalar());
}

void ParticleSystem::SetStartRotation3D(const Vector3f& rotation)
{
    SyncJobs();
    // Checked as a whole before the first write, so the three axes change together or not at all.
    if (!AcceptScriptValue(rotation, "startRotation3D"))
        return;
    m_InitialModule->GetRotationCurve(0).SetScalar(rotation.x);
    m_InitialModule->GetRotationCurve(1).SetScalar(rotation.y);
    m_InitialModule->GetRotationCurve(2).SetScalar(rotation.z);
}

ColorRGBAf ParticleSystem::GetStartColor() const
{
    SyncJobs();
    // The property stands for the max colour only; the setter leaves the rest of the start colour
    // as it is. Channels go from bytes to the 0 to 1 range, so 51 reads as 0.2.
    const ColorRGBA32 c = m_InitialModule->GetColor().maxColor;
    return ColorRGBAf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
}

void ParticleSystem::SetStartColor(const ColorRGBAf& color)
{
    SyncJobs();
    m_InitialModule->GetColor().maxColor = ColorRGBA32(color);
}

float ParticleSystem::GetGravityModifier() const
{
    SyncJobs();
    return m_InitialModule->GetGravityModifier();
}

void ParticleSystem::SetGravityModifier(float modifier)
{
    SyncJobs();
    if (!AcceptScriptValue(modifier, "gravityModifier"))
        return;
    m_InitialModule->SetGravityModifier(modifier);
    // Gravity acts on the whole flight of a particle, so a new value would move the live ones if
    // they were computed from their age.
    m_State->invalidateProcedural = true;
}

int ParticleSystem::GetMaxNumParticles() const
{
    SyncJobs();
    return m_InitialModule->GetMaxNumParticles();
}

void ParticleSystem::SetMaxNumParticles(int count)
{
    SyncJobs();
    m_InitialModule->SetMaxNumParticles(count);
}

int ParticleSystem::GetParticleCount() const
{
    SyncJobs();
    return static_cast<int>(m_Particles->array_size());
}

void ParticleSystem::GetNumTiles(int& uvTilesX, int& uvTilesY) const
{
    SyncJobs();
    // A disabled module means the texture is one single tile.
    uvTilesX = uvTilesY = 1;
    if (!m_UVModule->GetEnabled())
        return;
    uvTilesX = m_UVModule->GetTilesX();
    uvTilesY = m_UVModule->GetTilesY();
}

float ParticleSystem::GetParticleCurrentSize(const ParticleSystemParticle& particle) const
{
    SyncJobs();
    // Starts from the stored size and lets the enabled modules change it in turn, age before
    // speed, so the second works on the result of the first. The particle itself is not modified.
    float size = particle.size;
    if (m_SizeModule->GetEnabled())
        m_SizeModule->UpdateSingle(particle, size);
    if (m_SizeBySpeedModule->GetEnabled())
        m_SizeBySpeedModule->UpdateSingle(particle, size);
    return size;
}

ColorRGBA32 ParticleSystem::GetParticleCurrentColor(const ParticleSystemParticle& particle) const
{
    SyncJobs();
    // Same scheme as for the size: age first, then speed, on a copy of the stored colour.
    ColorRGBA32 color = particle.color;
    if (m_ColorModule->GetEnabled())
        m_ColorModule->UpdateSingle(particle, color);
    if (m_ColorBySpeedModule->GetEnabled())
        m_ColorBySpeedModule->UpdateSingle(particle, color);
    return color;
}

// ---- hierarchy ---------------------------------------------------------------------

ParticleSystem* ParticleSystem::GetRootSystem()
{
    // Climbs only through an unbroken chain of systems. If the parent has none, the search ends
    // there even when a grandparent has one, and this system is its own root.
    ParticleSystem* root = this;
    Orvane::GameObject* go = GetGameObjectPtr();
    Transform* transform = go != nullptr ? go->QueryComponentTransform() : nullptr;
    // A transform hierarchy has no cycles and a bounded depth.
    for (Transform* parent = transform != nullptr ? transform->GetParent() : nullptr; parent != nullptr;
         parent = parent->GetParent())
    {
        ParticleSystem* system = SystemOf(*parent);
        if (system == nullptr)
            break;
        root = system;
    }
    return root;
}

void ParticleSystem::SetPlayOnAwakeDirectChildren(ParticleSystem& system, bool playOnAwake)
{
    // Goes down by recursion and passes only through children that are systems themselves. A
    // system below a plain object is not reached, which matches where GetRootSystem stops on the
    // way up.
    system.m_ReadOnlyState->playOnAwake = playOnAwake;
    Orvane::GameObject* go = system.GetGameObjectPtr();
    Transform* transform = go != nullptr ? go->QueryComponentTransform() : nullptr;
    if (transform == nullptr)
        return;
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
        if (ParticleSystem* child = SystemOf(transform->GetChild(i)))
            SetPlayOnAwakeDirectChildren(*child, playOnAwake);
}
