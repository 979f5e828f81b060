// The particle system's per-frame step: the simulation matrix, time stepping with sub-steps,
// emission and the placement of new particles within a step, the module order and the
// integration of particles.
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/ParticleSystem/Modules/ClampVelocityModule.h"
#include "Runtime/ParticleSystem/Modules/CollisionModule.h"
#include "Runtime/ParticleSystem/Modules/ExternalForcesModule.h"
#include "Runtime/ParticleSystem/Modules/ForceModule.h"
#include "Runtime/ParticleSystem/Modules/InheritVelocityModule.h"
#include "Runtime/ParticleSystem/Modules/InitialModule.h"
#include "Runtime/ParticleSystem/Modules/RotationModule.h"
#include "Runtime/ParticleSystem/Modules/ShapeModule.h"
#include "Runtime/ParticleSystem/Modules/SizeModule.h"
#include "Runtime/ParticleSystem/Modules/SubModule.h"
#include "Runtime/ParticleSystem/Modules/VelocityModule.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemIntegrate.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/ParticleSystemSubEmitters.h"
#include "Runtime/Utilities/LogAssert.h"

#include <simde/x86/sse.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
constexpr float kMaxSubStep = 0.03f;
constexpr float kMinTimeStep = 0.00001f;

float CurveMaximum(const MinMaxCurve& curve)
{
    const Vector2f range = curve.FindMinMax();
    return std::max(range.x, range.y);
}

// The box around the positions. Four positions are twelve floats, three vectors of lanes
// x y z x / y z x y / z x y z, each kept as running minima and maxima; the lanes fold into the
// three axes at the end. A NaN coordinate leaves the box as it was.
MinMaxAABB PositionBounds(const Vector3f* positions, size_t count)
{
    static_assert(sizeof(Vector3f) == 3 * sizeof(float));
    constexpr float kInf = std::numeric_limits<float>::infinity();
    simde__m128 lo[3], hi[3];
    for (int k = 0; k < 3; ++k)
    {
        lo[k] = simde_mm_set1_ps(kInf);
        hi[k] = simde_mm_set1_ps(-kInf);
    }
    const size_t rounds = count / 4;
    for (size_t r = 0; r < rounds; ++r)
    {
        const Vector3f* p = positions + r * 4;
        // The positions lie packed, three floats each, so the twelve floats are three loads.
        const simde__m128 lanes[3] = {simde_mm_loadu_ps(&p[0].x), simde_mm_loadu_ps(&p[1].y),
                                      simde_mm_loadu_ps(&p[2].z)};
        for (int k = 0; k < 3; ++k)
        {
            // min_ps(a, b) is a < b ? a : b, so a NaN in a keeps b.
            lo[k] = simde_mm_min_ps(lanes[k], lo[k]);
            hi[k] = simde_mm_max_ps(lanes[k], hi[k]);
        }
    }
    float axisLo[3] = {kInf, kInf, kInf}, axisHi[3] = {-kInf, -kInf, -kInf};
    for (int k = 0; k < 3; ++k)
    {
        float l[4], h[4];
        simde_mm_storeu_ps(l, lo[k]);
        simde_mm_storeu_ps(h, hi[k]);
        for (int n = 0; n < 4; ++n)
        {
            const int axis = (k * 4 + n) % 3;
            axisLo[axis] = std::min(axisLo[axis], l[n]);
            axisHi[axis] = std::max(axisHi[axis], h[n]);
        }
    }
    for (size_t i = rounds * 4; i < count; ++i)
        for (int a = 0; a < 3; ++a)
        {
            const float v = positions[i][a];
            axisLo[a] = v < axisLo[a] ? v : axisLo[a];
            axisHi[a] = v > axisHi[a] ? v : axisHi[a];
        }
    return MinMaxAABB(Vector3f(axisLo[0], axisLo[1], axisLo[2]), Vector3f(axisHi[0], axisHi[1], axisHi[2]));
}

// ---- simulation matrix -------------------------------------------------------------

// The transform that carries the system: its own, or the one of the renderer it emits from.
Transform& EmitterTransform(ParticleSystem& system, Transform& own)
{
    ShapeModule& shape = system.GetShapeModule();
    if (!shape.GetEnabled())
        return own;
    if (shape.m_Type == kShapeMeshRenderer)
        if (MeshRenderer* renderer = shape.m_MeshRenderer)
            if (Orvane::GameObject* go = renderer->GetGameObjectPtr())
                if (Transform* transform = go->QueryComponentTransform())
                    return *transform;
    if (shape.m_Type == kShapeSkinnedMeshRenderer)
        if (SkinnedMeshRenderer* renderer = shape.m_SkinnedMeshRenderer)
            if (Transform* root = renderer->GetActualRootBone())
                return *root;
    return own;
}

void UpdateLocalToWorldMatrixAndScales(ParticleSystem& system, Transform& own, Matrix4x4f& matrix)
{
    Transform& transform = EmitterTransform(system, own);
    ParticleSystemState& st = system.GetState();
    switch (system.GetReadOnlyState().scalingMode)
    {
    case kParticleSystemScalingHierarchy:
        st.systemScale = transform.GetWorldScaleLossy();
        st.emitterScale = Vector3f::one;
        matrix = transform.GetLocalToWorldMatrix();
        break;
    case kParticleSystemScalingLocal:
        st.systemScale = transform.GetLocalScale();
        st.emitterScale = Vector3f::one;
        matrix = transform.GetLocalToWorldMatrixNoScale();
        matrix.Scale(transform.GetLocalScale());
        break;
    default: // shape: the scale reaches the emission shape only
        st.systemScale = Vector3f::one;
        st.emitterScale = transform.GetWorldScaleLossy();
        matrix = transform.GetLocalToWorldMatrixNoScale();
        break;
    }
}

// ---- buffers -----------------------------------------------------------------------

// Particles added from outside the job (scripts, sub-emitters) join the main buffer, as many as
// the particle limit leaves room for: the staging buffer is filled without knowing how many the
// main buffer holds, so the two together may pass the limit.
void AddStagingBuffer(ParticleSystem& system)
{
    ParticleSystemParticles& staging = system.GetStagingParticles();
    if (staging.array_size() == 0)
        return;
    ParticleSystemParticles& ps = system.GetParticles();
    const size_t from = ps.array_size();
    const size_t limit = size_t(std::max(system.GetInitialModule().GetMaxNumParticles(), 0));
    const size_t room = from < limit ? limit - from : 0;
    if (staging.array_size() > room)
        staging.array_resize(room);
    // The renderer's preparation for a camera switches the axes on in the main buffer alone (a
    // system newly drawn as meshes): particles staged before the next frame's set-up lack them.
    if (ps.usesAxisOfRotation)
        staging.SetUsesAxisOfRotation();
    ps.array_resize(from + staging.array_size());
    ps.array_merge_preallocated(staging, from, ps.usesAxisOfRotation, ps.numEmitAccumulators > 0);
    staging.array_resize(0);
}

// drawnAsMeshes: the renderer draws the system's particles as meshes, each about its own axis.
void AllocateParticleArrays(ParticleSystem& system, ParticleSystemParticles& ps, bool drawnAsMeshes)
{
    if (drawnAsMeshes)
        ps.SetUsesAxisOfRotation();
    InitialModule& initial = system.GetInitialModule();
    if (initial.GetEnabled() && initial.GetRotation3D())
        ps.SetUses3DRotation();
    RotationModule& rotation = system.GetRotationModule();
    RotationBySpeedModule& rotationBySpeed = system.GetRotationBySpeedModule();
    if (rotation.GetEnabled())
    {
        if (rotation.GetSeparateAxes())
            ps.SetUses3DRotation();
        ps.SetUsesRotationalSpeed();
    }
    else if (rotationBySpeed.GetEnabled())
    {
        if (rotationBySpeed.GetSeparateAxes())
            ps.SetUses3DRotation();
        ps.SetUsesRotationalSpeed();
    }
    InheritVelocityModule& inherit = system.GetInheritVelocityModule();
    const int curveState = inherit.GetCurve().GetMinMaxState();
    if (inherit.GetEnabled() && inherit.GetMode() == kInheritVelocityInitial &&
        (curveState == kCurveStateCurve || curveState == kCurveStateTwoCurves))
        ps.SetUsesInitialVelocity();
}

// New size min(limit, old + count), reserved in blocks of 64; the first new index.
size_t AddNewParticles(ParticleSystem& system, ParticleSystemParticles& ps, size_t count)
{
    const size_t old = ps.array_size();
    const size_t limit = size_t(std::max(system.GetInitialModule().GetMaxNumParticles(), 0));
    const size_t size = std::min(limit, old + count);
    ps.array_reserve((size + 63) / 64 * 64);
    ps.array_resize(size);
    return std::min(size, old);
}

// The death sub-emitters fire where the particle ends, then the last particle takes its place.
void KillParticle(ParticleSystem& system, ParticleSystemParticles& ps, size_t index, size_t& count)
{
    ParticleSystemState& st = system.GetState();
    if (st.subEmitters != nullptr)
    {
        std::vector<ParticleSystemSubEmitterData>& deaths = st.subEmitters->data[kParticleSystemSubTypeDeath];
        for (size_t j = 0; j < deaths.size(); ++j)
        {
            ParticleSystemEmissionState emission;
            RecordEmit(emission, deaths[j], system.GetReadOnlyState(), st, ps, kParticleSystemSubTypeDeath, int(j),
                       index, 0.0001f, 0.0001f, 1.0f);
        }
    }
    --count;
    ps.element_assign(index, count);
}

// ---- modules -----------------------------------------------------------------------

void UpdateModulesPreSimulationIncremental(ParticleSystem& system, ParticleSystemParticles& ps, size_t from, size_t to,
                                           float dt)
{
    if (from == to)
        return;
    const ParticleSystemReadOnlyState& ro = system.GetReadOnlyState();
    const ParticleSystemState& st = system.GetState();
    InitialModule& initial = system.GetInitialModule();
    const float randomizeRotationDirection = initial.GetRandomizeRotationDirection();
    const bool clearRotationalSpeed =
        system.GetRotationModule().GetEnabled() || system.GetRotationBySpeedModule().GetEnabled();
    initial.Update(ro, st, ps, from, to, dt, clearRotationalSpeed);
    if (system.GetRotationModule().GetEnabled())
        system.GetRotationModule().Update(ro, st, ps, randomizeRotationDirection, from, to);
    if (system.GetVelocityModule().GetEnabled())
        system.GetVelocityModule().Update(ro, st, ps, from, to);
    if (system.GetInheritVelocityModule().GetEnabled())
        system.GetInheritVelocityModule().Update(ro, st, ps, from, to);
    if (system.GetForceModule().GetEnabled())
        system.GetForceModule().Update(ro, st, ps, from, to, dt);
    if (system.GetExternalForcesModule().GetEnabled())
        system.GetExternalForcesModule().Update(ro, st, ps, from, to, dt);
    if (system.GetClampVelocityModule().GetEnabled())
        system.GetClampVelocityModule().Update(ro, st, ps, from, to, dt);
    if (system.GetRotationBySpeedModule().GetEnabled())
        system.GetRotationBySpeedModule().Update(ro, st, ps, randomizeRotationDirection, from, to);
}

void IntegrateRotation(ParticleSystemParticles& ps, size_t i, float dt)
{
    if (!ps.usesRotationalSpeed)
        return;
    ps.rotation[2][i] += dt * ps.rotationalSpeed[2][i];
    if (ps.uses3DRotation)
    {
        ps.rotation[0][i] += dt * ps.rotationalSpeed[0][i];
        ps.rotation[1][i] += dt * ps.rotationalSpeed[1][i];
    }
}

// Every particle ages first, in a loop without branches, which also says whether any died.
// Then a dead particle takes the last one's place, which is already aged and is examined next,
// and a living one moves: the same particles die in the same order, at the same places, as when
// each is aged just before it is examined. When none died, all move in one straight pass.
void SimulateParticles(ParticleSystem& system, ParticleSystemParticles& ps, size_t from, float dt)
{
    size_t count = ps.array_size();
    const float ageStep = dt * 100.0f;
    float* age = ps.agePercent.data();
    const float* invLifetime = ps.invStartLifetime.data();
    uint32_t anyDead = 0;
    for (size_t i = from; i < count; ++i)
    {
        const float a = age[i] + ageStep * invLifetime[i];
        age[i] = a;
        anyDead |= uint32_t(a > 100.0f);
    }
    if (anyDead == 0)
    {
        Vector3f* position = ps.position.data();
        const Vector3f* velocity = ps.velocity.data();
        const Vector3f* animated = ps.animatedVelocity.data();
        for (size_t i = from; i < count; ++i)
        {
            position[i].x += dt * (velocity[i].x + animated[i].x);
            position[i].y += dt * (velocity[i].y + animated[i].y);
            position[i].z += dt * (velocity[i].z + animated[i].z);
        }
        if (ps.usesRotationalSpeed)
            for (size_t i = from; i < count; ++i)
                IntegrateRotation(ps, i, dt);
        return;
    }
    for (size_t i = from; i < count;)
    {
        if (ps.agePercent[i] > 100.0f)
        {
            KillParticle(system, ps, i, count);
            continue;
        }
        ps.position[i] += dt * (ps.velocity[i] + ps.animatedVelocity[i]);
        IntegrateRotation(ps, i, dt);
        ++i;
    }
    ps.array_resize(count);
}

void UpdateModulesPostSimulationIncremental(ParticleSystem& system, ParticleSystemParticles& ps, size_t from, float dt)
{
    if (system.GetSubModule().GetEnabled())
        system.GetSubModule().Update(system.GetReadOnlyState(), system.GetState(), ps, from, ps.array_size(), dt);
    if (system.GetCollisionModule().GetEnabled())
        system.GetCollisionModule().Update(system, ps, from, dt, &KillParticle);
}

// Whether the initial module is the only one that changes particles before they move.
bool OnlyInitialBeforeSimulation(ParticleSystem& system)
{
    return !system.GetRotationModule().GetEnabled() && !system.GetVelocityModule().GetEnabled() &&
           !system.GetInheritVelocityModule().GetEnabled() && !system.GetForceModule().GetEnabled() &&
           !system.GetExternalForcesModule().GetEnabled() && !system.GetClampVelocityModule().GetEnabled() &&
           !system.GetRotationBySpeedModule().GetEnabled();
}

} // namespace

void UpdateModulesIncremental(ParticleSystem& system, ParticleSystemParticles& ps, size_t from, float dt)
{
    // Under the initial module alone, the runs before the first death are stepped whole; the
    // particles from there on take the per-particle step, deaths and all.
    size_t rest = from;
    if (!ps.usesRotationalSpeed && OnlyInitialBeforeSimulation(system) && from < ps.array_size())
    {
        Vector3f gravity;
        const bool addGravity =
            system.GetInitialModule().GravityStep(system.GetReadOnlyState(), system.GetState(), dt, gravity);
        rest = IntegrateRunsUnderGravity(ps, from, gravity, addGravity, dt);
    }
    UpdateModulesPreSimulationIncremental(system, ps, rest, ps.array_size(), dt);
    SimulateParticles(system, ps, rest, dt);
    UpdateModulesPostSimulationIncremental(system, ps, from, dt);
}

namespace
{

// ---- emission ----------------------------------------------------------------------

size_t EmitFromModules(ParticleSystem& system, ParticleSystemEmissionState& emissionState, size_t& numContinuous,
                       const Vector3f& emitterVelocity, float t0, float t1, float dt)
{
    numContinuous = 0;
    EmissionModule& emission = system.GetEmissionModule();
    if (!emission.GetEnabled())
        return 0;
    size_t amount = 0;
    EmissionModule::Emit(emissionState, amount, numContinuous, emission.GetRandom(), emission.GetEmissionData(),
                         emitterVelocity, t0, t1, dt, system.GetReadOnlyState().lengthInSec);
    return amount;
}

// The start speed scales the direction the shape gave; a world-space system may add part of
// the emitter's velocity.
void StartVelocity(ParticleSystem& system, ParticleSystemParticles& ps, size_t fromIndex,
                   const Vector3f& emitterVelocity, float t, bool applyStartSpeed)
{
    const ParticleSystemReadOnlyState& ro = system.GetReadOnlyState();
    const float nt = t / ro.lengthInSec;
    const size_t count = ps.array_size();
    if (applyStartSpeed)
    {
        const MinMaxCurve& speed = system.GetInitialModule().GetSpeedCurve();
        // A constant speed weighs no particle's random value.
        if (speed.GetMinMaxState() == kCurveStateConstant)
        {
            const float scalar = speed.GetScalar();
            Vector3f* velocity = ps.velocity.data();
            for (size_t i = fromIndex; i < count; ++i)
                velocity[i] *= scalar;
        }
        else
            for (size_t i = fromIndex; i < count; ++i)
                ps.velocity[i] *= Evaluate(speed, nt, Random01(ps.randomSeed[i], kParticleSystemStartSpeedSeedOffset));
    }
    InheritVelocityModule& inherit = system.GetInheritVelocityModule();
    const int curveState = inherit.GetCurve().GetMinMaxState();
    if (!ro.useLocalSpace && inherit.GetEnabled() && inherit.GetMode() == kInheritVelocityInitial &&
        (curveState == kCurveStateConstant || curveState == kCurveStateTwoConstants))
        for (size_t i = fromIndex; i < count; ++i)
            ps.velocity[i] +=
                Evaluate(inherit.GetCurve(), nt, Random01(ps.randomSeed[i], kParticleSystemInheritVelocitySeedOffset)) *
                emitterVelocity;
}

// The birth step of particles whose only module before the simulation is the initial one and
// that start no sub-emitters: the steps of the general loop in StartModules, in its order, with
// the streams and the emission values read once through locals (the general loop's calls may
// reach any of them). The constant start speed scales each velocity here, as StartVelocity
// would have just before (nothing reads the velocities in between), so each one is read and
// written once; the animated velocity the initial module has just cleared stays as it is.
namespace BirthStep
{
// What every birth of one emission shares, for the four-at-a-time step.
struct Shared
{
    Vector3f* position;
    Vector3f* velocity;
    float* age;
    const float* invLifetime;
    Vector3f gravity, emitterVelocity;
    float speed, dt, frameOffset, accumulator, spacing;
};

// (s0 s0 s0 s1), (s1 s1 s2 s2), (s2 s3 s3 s3): one value a particle against the 12 floats of four
// consecutive Vector3f.
inline void Spread(simde__m128 s, simde__m128 out[3])
{
    out[0] = simde_mm_shuffle_ps(s, s, SIMDE_MM_SHUFFLE(1, 0, 0, 0));
    out[1] = simde_mm_shuffle_ps(s, s, SIMDE_MM_SHUFFLE(2, 2, 1, 1));
    out[2] = simde_mm_shuffle_ps(s, s, SIMDE_MM_SHUFFLE(3, 3, 3, 2));
}

// (x y z x), (y z x y), (z x y z): one vector against the same 12 floats.
inline void Repeat(const Vector3f& v, simde__m128 out[3])
{
    out[0] = simde_mm_setr_ps(v.x, v.y, v.z, v.x);
    out[1] = simde_mm_setr_ps(v.y, v.z, v.x, v.y);
    out[2] = simde_mm_setr_ps(v.z, v.x, v.y, v.z);
}

inline simde__m128 Select(simde__m128 mask, simde__m128 yes, simde__m128 no)
{
    return simde_mm_or_ps(simde_mm_and_ps(mask, yes), simde_mm_andnot_ps(mask, no));
}

// The births of slots i to i + 3 (emitted k to k + 3, all continuous or none), with the loop's
// operations in its order on each lane, so each particle gets the bits it gets alone. Stores
// nothing and returns false when one of them dies in its birth step.
bool Four(const Shared& b, size_t i, size_t k, bool continuous)
{
    simde__m128 frac = simde_mm_setzero_ps();
    if (continuous)
    {
        // Below 2^24 these sums are the indices' floats exactly.
        const simde__m128 index = simde_mm_add_ps(simde_mm_set1_ps(float(k)), simde_mm_setr_ps(0.0f, 1.0f, 2.0f, 3.0f));
        const simde__m128 x =
            simde_mm_mul_ps(simde_mm_add_ps(index, simde_mm_set1_ps(b.accumulator)), simde_mm_set1_ps(b.spacing));
        // std::clamp's comparisons, so a NaN passes through as it does there.
        const simde__m128 one = simde_mm_set1_ps(1.0f);
        frac = Select(simde_mm_cmplt_ps(x, frac), frac, Select(simde_mm_cmplt_ps(one, x), one, x));
    }
    const simde__m128 dt = simde_mm_set1_ps(b.dt);
    const simde__m128 d = simde_mm_mul_ps(frac, dt);
    const simde__m128 a =
        simde_mm_add_ps(simde_mm_loadu_ps(b.age + i), simde_mm_mul_ps(simde_mm_mul_ps(d, simde_mm_set1_ps(100.0f)),
                                                                      simde_mm_loadu_ps(b.invLifetime + i)));
    if (simde_mm_movemask_ps(simde_mm_cmpgt_ps(a, simde_mm_set1_ps(100.0f))) != 0)
        return false;
    // The gravity's share is added only where its squared length passes the threshold.
    const simde__m128 gx = simde_mm_mul_ps(simde_mm_set1_ps(b.gravity.x), d);
    const simde__m128 gy = simde_mm_mul_ps(simde_mm_set1_ps(b.gravity.y), d);
    const simde__m128 gz = simde_mm_mul_ps(simde_mm_set1_ps(b.gravity.z), d);
    const simde__m128 squared =
        simde_mm_add_ps(simde_mm_add_ps(simde_mm_mul_ps(gx, gx), simde_mm_mul_ps(gy, gy)), simde_mm_mul_ps(gz, gz));
    simde__m128 addsGravity[3], dSpread[3], trail[3], gravity[3], emitter[3];
    Spread(simde_mm_cmpgt_ps(squared, simde_mm_set1_ps(1e-8f)), addsGravity);
    Spread(d, dSpread);
    Spread(simde_mm_mul_ps(simde_mm_add_ps(frac, simde_mm_set1_ps(b.frameOffset)), dt), trail);
    Repeat(b.gravity, gravity);
    Repeat(b.emitterVelocity, emitter);
    float* velocity = &b.velocity[i].x;
    float* position = &b.position[i].x;
    const simde__m128 speed = simde_mm_set1_ps(b.speed);
    for (int w = 0; w < 3; ++w)
    {
        simde__m128 v = simde_mm_mul_ps(simde_mm_loadu_ps(velocity + 4 * w), speed);
        v = Select(addsGravity[w], simde_mm_add_ps(v, simde_mm_mul_ps(gravity[w], dSpread[w])), v);
        simde_mm_storeu_ps(velocity + 4 * w, v);
        simde__m128 p = simde_mm_sub_ps(simde_mm_loadu_ps(position + 4 * w), simde_mm_mul_ps(trail[w], emitter[w]));
        p = simde_mm_add_ps(p, simde_mm_mul_ps(dSpread[w], simde_mm_add_ps(v, simde_mm_setzero_ps())));
        simde_mm_storeu_ps(position + 4 * w, p);
    }
    simde_mm_storeu_ps(b.age + i, a);
    return true;
}
} // namespace BirthStep
} // namespace

size_t IntegrateRunsUnderGravity(ParticleSystemParticles& ps, size_t from, const Vector3f& g, bool addGravity, float dt)
{
    const size_t count = ps.array_size();
    const float ageStep = dt * 100.0f;
    float* age = ps.agePercent.data();
    const float* invLifetime = ps.invStartLifetime.data();
    simde__m128 gravity[3];
    BirthStep::Repeat(g, gravity);
    const simde__m128 dts = simde_mm_set1_ps(dt), ageSteps = simde_mm_set1_ps(ageStep);
    const simde__m128 limit = simde_mm_set1_ps(100.0f), zero = simde_mm_setzero_ps();
    for (size_t begin = from; begin < count; begin += kParticleIntegrateRun)
    {
        const size_t n = std::min(kParticleIntegrateRun, count - begin);
        // Whether one of the run dies is known before any of it is stored, so a run where one
        // dies is left as it was; its ages are worked out again as it moves, from the cache.
        simde__m128 dies = zero;
        size_t k = 0;
        for (; k + 4 <= n; k += 4)
        {
            const simde__m128 a =
                simde_mm_add_ps(simde_mm_loadu_ps(age + begin + k),
                                simde_mm_mul_ps(ageSteps, simde_mm_loadu_ps(invLifetime + begin + k)));
            dies = simde_mm_or_ps(dies, simde_mm_cmpgt_ps(a, limit));
        }
        bool anyDies = simde_mm_movemask_ps(dies) != 0;
        for (; k < n; ++k)
            anyDies |= age[begin + k] + ageStep * invLifetime[begin + k] > 100.0f;
        if (anyDies)
            return begin;
        // Four particles are 12 floats of each stream: the gravity repeats over them as
        // (x y z x), (y z x y), (z x y z).
        float* position = &ps.position[begin].x;
        float* velocity = &ps.velocity[begin].x;
        float* animated = &ps.animatedVelocity[begin].x;
        k = 0;
        for (; k + 4 <= n; k += 4, position += 12, velocity += 12, animated += 12)
        {
            float* a = age + begin + k;
            simde_mm_storeu_ps(a,
                               simde_mm_add_ps(simde_mm_loadu_ps(a),
                                               simde_mm_mul_ps(ageSteps, simde_mm_loadu_ps(invLifetime + begin + k))));
            for (int w = 0; w < 3; ++w)
            {
                simde__m128 v = simde_mm_loadu_ps(velocity + 4 * w);
                if (addGravity)
                    v = simde_mm_add_ps(v, gravity[w]);
                simde_mm_storeu_ps(velocity + 4 * w, v);
                simde_mm_storeu_ps(animated + 4 * w, zero);
                // The cleared animated velocity is still added: it turns a velocity of -0 into +0.
                const simde__m128 moved = simde_mm_mul_ps(dts, simde_mm_add_ps(v, zero));
                simde_mm_storeu_ps(position + 4 * w, simde_mm_add_ps(simde_mm_loadu_ps(position + 4 * w), moved));
            }
        }
        for (; k < n; ++k)
        {
            const size_t i = begin + k;
            age[i] += ageStep * invLifetime[i];
            if (addGravity)
                ps.velocity[i] += g;
            ps.animatedVelocity[i] = Vector3f::zero;
            ps.position[i] += dt * (ps.velocity[i] + ps.animatedVelocity[i]);
        }
    }
    return count;
}

namespace
{

void StartStepInitialOnly(ParticleSystem& system, ParticleSystemParticles& ps,
                          const ParticleSystemEmissionState& emission, const Vector3f& emitterVelocityRef,
                          const Vector3f& gravity, float speed, size_t fromIndex, float dt, size_t numContinuous,
                          float frameOffset)
{
    size_t count = ps.array_size();
    // A dying particle is replaced in place, so the streams never move during the loop.
    Vector3f* position = ps.position.data();
    Vector3f* velocity = ps.velocity.data();
    float* age = ps.agePercent.data();
    const float* invLifetime = ps.invStartLifetime.data();
    const Vector3f emitterVelocity = emitterVelocityRef;
    const float accumulator = emission.m_ToEmitAccumulator, spacing = emission.m_ParticleSpacing;
    const BirthStep::Shared shared{position, velocity, age,         invLifetime, gravity, emitterVelocity,
                                   speed,    dt,       frameOffset, accumulator, spacing};
    // Four at a time while no rotation is integrated and the indices are exact as floats; a group where a particle
    // dies, or that straddles the continuous ones' end, goes one by one.
    const bool four = !ps.usesRotationalSpeed;
    constexpr size_t kExactIndices = size_t(1) << 24;
    size_t k = 0;
    for (size_t i = fromIndex; i < count; ++k)
    {
        if (four && i + 4 <= count && k + 4 <= kExactIndices && (k + 4 <= numContinuous || k >= numContinuous) &&
            BirthStep::Four(shared, i, k, k < numContinuous))
        {
            i += 4;
            k += 3; // and the loop's step
            continue;
        }
        const float frac = k < numContinuous ? std::clamp((float(k) + accumulator) * spacing, 0.0f, 1.0f) : 0.0f;
        const float d = frac * dt;
        const Vector3f g = gravity * d;
        Vector3f v = velocity[i] * speed;
        if (SqrMagnitude(g) > 1e-8f)
            v += g;
        velocity[i] = v;
        // Emitted earlier in the step, a particle trails behind the moving emitter.
        Vector3f p = position[i];
        p -= (frac + frameOffset) * dt * emitterVelocity;
        const float a = age[i] + d * 100.0f * invLifetime[i];
        age[i] = a;
        if (a > 100.0f)
        {
            position[i] = p;
            KillParticle(system, ps, i, count);
            continue;
        }
        p += d * (v + Vector3f::zero);
        position[i] = p;
        IntegrateRotation(ps, i, d);
        ++i;
    }
    ps.array_resize(count);
}

// The initial and the shape module's starts. With constant start values and a cone's base, the
// two modules' draws are taken in one loop a run of particles at a time (each generator still
// gives its particles their draws in order), so the two chains of draws overlap.
void StartInitialAndShape(ParticleSystem& system, ParticleSystemParticles& ps, const Matrix4x4f& matrix,
                          size_t fromIndex, float t)
{
    const ParticleSystemReadOnlyState& ro = system.GetReadOnlyState();
    ParticleSystemState& st = system.GetState();
    InitialModule& initial = system.GetInitialModule();
    ShapeModule& shape = system.GetShapeModule();
    if (!shape.GetEnabled() || !shape.PlacesFromTwoDraws() || !initial.StartValuesAreConstant(ps))
    {
        initial.Start(ro, st, ps, matrix, fromIndex, t);
        if (shape.GetEnabled())
            shape.Start(ro, st, ps, matrix, fromIndex, t, true);
        return;
    }
    constexpr size_t kRun = 512;
    float draws[kRun][2];
    const size_t count = ps.array_size();
    for (size_t first = fromIndex; first < count; first += kRun)
    {
        const size_t last = std::min(count, first + kRun);
        initial.StartConstantWithDraws(ro, st, ps, matrix, first, last, t, shape.GetRandom(), draws);
        shape.StartConeBaseFromDraws(st, ps, matrix, first, last, true, draws);
    }
}

// The emission state and emitter velocity are the system's own, or a sub-emitter command's.
void StartModules(ParticleSystem& system, ParticleSystemParticles& ps, const ParticleSystemEmissionState& emission,
                  const Vector3f& emitterVelocity, const Matrix4x4f& matrix, size_t fromIndex, float dt, float t,
                  size_t numContinuous, float frameOffset)
{
    const ParticleSystemReadOnlyState& ro = system.GetReadOnlyState();
    ParticleSystemState& st = system.GetState();
    StartInitialAndShape(system, ps, matrix, fromIndex, t);

    size_t count = ps.array_size();
    // With no module but the initial one before the simulation, its part of each particle's
    // pre-simulation is done here, with the gravity looked up once for the whole emission.
    const bool initialOnly = !system.GetRotationModule().GetEnabled() && !system.GetVelocityModule().GetEnabled() &&
                             !system.GetInheritVelocityModule().GetEnabled() && !system.GetForceModule().GetEnabled() &&
                             !system.GetExternalForcesModule().GetEnabled() &&
                             !system.GetClampVelocityModule().GetEnabled() &&
                             !system.GetRotationBySpeedModule().GetEnabled();
    const Vector3f gravity =
        initialOnly && fromIndex < count ? system.GetInitialModule().GetGravity(ro, st) : Vector3f::zero;
    // Without the inherit-velocity module a constant start speed is StartVelocity's only work.
    const MinMaxCurve& speed = system.GetInitialModule().GetSpeedCurve();
    if (initialOnly && !system.GetSubModule().GetEnabled() && speed.GetMinMaxState() == kCurveStateConstant)
    {
        StartStepInitialOnly(system, ps, emission, emitterVelocity, gravity, speed.GetScalar(), fromIndex, dt,
                             numContinuous, frameOffset);
        return;
    }
    StartVelocity(system, ps, fromIndex, emitterVelocity, t, true);
    // k counts the emitted particles, i the slot the next one is in; a particle that dies in
    // its birth step is replaced by the last one, which is examined next.
    size_t k = 0;
    for (size_t i = fromIndex; i < count; ++k)
    {
        const float frac =
            k < numContinuous
                ? std::clamp((float(k) + emission.m_ToEmitAccumulator) * emission.m_ParticleSpacing, 0.0f, 1.0f)
                : 0.0f;
        const float d = frac * dt;
        if (initialOnly)
        {
            const Vector3f g = gravity * d;
            if (SqrMagnitude(g) > 1e-8f)
                ps.velocity[i] += g;
            ps.animatedVelocity[i] = Vector3f::zero;
        }
        else
            UpdateModulesPreSimulationIncremental(system, ps, i, i + 1, d);
        // Emitted earlier in the step, a particle trails behind the moving emitter.
        ps.position[i] -= (frac + frameOffset) * dt * emitterVelocity;
        ps.agePercent[i] += d * 100.0f * ps.invStartLifetime[i];
        if (ps.agePercent[i] > 100.0f)
        {
            KillParticle(system, ps, i, count);
            continue;
        }
        ps.position[i] += d * (ps.velocity[i] + ps.animatedVelocity[i]);
        IntegrateRotation(ps, i, d);
        if (system.GetSubModule().GetEnabled())
            system.GetSubModule().Update(ro, st, ps, i, i + 1, d);
        ++i;
    }
    ps.array_resize(count);
}

void StartParticles(ParticleSystem& system, ParticleSystemParticles& ps, float t1, float dt, size_t numContinuous,
                    size_t amount, float frameOffset)
{
    if (amount == 0)
        return;
    const size_t fromIndex = AddNewParticles(system, ps, amount);
    const ParticleSystemState& st = system.GetState();
    const Matrix4x4f matrix = system.GetReadOnlyState().useLocalSpace ? Matrix4x4f() : st.localToWorld;
    StartModules(system, ps, st.emissionState, st.emitterVelocity, matrix, fromIndex, dt, t1, numContinuous,
                 frameOffset);
}

// ---- stepping ----------------------------------------------------------------------

// ---- procedural mode ---------------------------------------------------------------

// One record per emission step instead of the particles themselves.
void StartParticlesProcedural(ParticleSystem& system, float t1, float dt, size_t numContinuous, size_t amount)
{
    ParticleSystemState& st = system.GetState();
    size_t existing = 0;
    for (const ParticleSystemEmitReplay& replay : st.emitReplay)
        existing += replay.particleCount;
    const size_t limit = size_t(std::max(system.GetInitialModule().GetMaxNumParticles(), 0));
    const size_t total = std::min(existing + amount, limit);
    if (total <= existing)
        return;
    const ParticleSystemEmitReplay replay = {t1,
                                             0.0f,
                                             st.emissionState.m_ToEmitAccumulator,
                                             st.emissionState.m_ParticleSpacing * dt,
                                             uint32_t(total - existing),
                                             uint32_t(std::min(numContinuous, total - existing)),
                                             0};
    st.emitReplay.push_back(replay);
}

// Every live particle again from the records: its start values, then its place and velocity
// after its age under gravity, in closed form.
void UpdateProcedural(ParticleSystem& system, ParticleSystemParticles& ps)
{
    const ParticleSystemReadOnlyState& ro = system.GetReadOnlyState();
    ParticleSystemState& st = system.GetState();
    InitialModule& initial = system.GetInitialModule();
    ps.array_resize(0);
    const Matrix4x4f matrix = ro.useLocalSpace ? Matrix4x4f() : st.localToWorld;
    size_t reserve = 0;
    for (const ParticleSystemEmitReplay& replay : st.emitReplay)
        reserve += replay.particleCount;
    ps.array_reserve((reserve + 63) / 64 * 64);
    const MinMaxCurve& speed = initial.GetSpeedCurve();
    for (size_t j = 0; j < st.emitReplay.size();)
    {
        const ParticleSystemEmitReplay replay = st.emitReplay[j];
        const size_t fromIndex = ps.array_size();
        initial.GenerateProcedural(ro, st, ps, replay);
        if (system.GetShapeModule().GetEnabled())
            system.GetShapeModule().Start(ro, st, ps, matrix, fromIndex, replay.t, true);
        const Vector3f g = initial.GetGravity(ro, st);
        const float nt = replay.t / ro.lengthInSec;
        const size_t count = ps.array_size();
        for (size_t i = fromIndex; i < count; ++i)
        {
            const size_t k = i - fromIndex;
            ps.velocity[i] *= Evaluate(speed, nt, Random01(ps.randomSeed[i], kParticleSystemStartSpeedSeedOffset));
            const float a = replay.aliveTime +
                            (k < replay.numContinuous ? (float(k) + replay.emissionOffset) * replay.emissionGap : 0.0f);
            ps.position[i] += ps.velocity[i] * a + 0.5f * g * a * a;
            ps.velocity[i] += g * a;
        }
        if (count == fromIndex)
        {
            st.emitReplay[j] = st.emitReplay.back();
            st.emitReplay.pop_back();
            continue;
        }
        ++j;
    }
    const float randomizeRotationDirection = initial.GetRandomizeRotationDirection();
    if (system.GetRotationModule().GetEnabled())
        system.GetRotationModule().UpdateProcedural(st, ps, randomizeRotationDirection);
    if (system.GetVelocityModule().GetEnabled())
        system.GetVelocityModule().UpdateProcedural(ro, st, ps);
    if (system.GetForceModule().GetEnabled())
        system.GetForceModule().UpdateProcedural(ro, st, ps);
}

void Update1Incremental(ParticleSystem& system, ParticleSystemParticles& ps, size_t fromIndex, float timeStep,
                        bool useProcedural)
{
    const ParticleSystemReadOnlyState& ro = system.GetReadOnlyState();
    ParticleSystemState& st = system.GetState();
    ParticleSystem::ApplyStartDelay(st.delayT, st.accumulatedDt);
    const bool distanceEmission = system.GetEmissionModule().GetEmissionData().type == kEmissionTypeDistance;
    // Spherical wind zones test the system's bounds, which the particles move out of step by step.
    const bool refreshBounds = !useProcedural && system.GetExternalForcesModule().GetEnabled();
    bool firstStep = true;
    for (float step = ParticleSystem::GetCatchUpStep(st.accumulatedDt, timeStep, ro.lengthInSec);
         st.accumulatedDt >= step; step = ParticleSystem::GetCatchUpStep(st.accumulatedDt, timeStep, ro.lengthInSec))
    {
        const float t0 = st.t;
        st.Tick(ro, step);
        const float t1 = st.t;
        const float frameOffset = std::max(0.0f, st.accumulatedDt / step - 1.0f);
        if (t1 >= ro.lengthInSec && !ro.looping)
        {
            st.needRestart = true;
            st.stopEmitting = true;
            st.cullTime = 0.0;
        }
        if (refreshBounds && !firstStep)
            system.UpdateBoundsForFrame();
        firstStep = false;
        if (useProcedural)
            for (ParticleSystemEmitReplay& replay : st.emitReplay)
                replay.aliveTime += step;
        else
            UpdateModulesIncremental(system, ps, fromIndex, step);
        if (!distanceEmission && !st.stopEmitting)
        {
            size_t numContinuous = 0;
            const size_t amount =
                EmitFromModules(system, st.emissionState, numContinuous, st.emitterVelocity, t0, t1, step);
            if (useProcedural)
                StartParticlesProcedural(system, t1, step, numContinuous, amount);
            else
                StartParticles(system, ps, t1, step, numContinuous, amount, frameOffset);
        }
        const float left = st.accumulatedDt - step;
        // A pending time too large for a step to reduce would never end: it is dropped.
        st.accumulatedDt = left < st.accumulatedDt ? left : 0.0f;
        AddStagingBuffer(system);
    }
}
} // namespace

float ParticleSystem::GetTimeStep(float dt, bool fixedTimeStep)
{
    if (fixedTimeStep)
        return GetTimeManager().GetFixedDeltaTime();
    if (dt <= kMaxSubStep)
        return dt;
    return dt / std::ceil(dt / kMaxSubStep);
}

float ParticleSystem::GetCatchUpStep(float accumulatedDt, float timeStep, float length)
{
    if (accumulatedDt > 10.0f)
        return timeStep > 1.0f ? timeStep : std::min(1.0f, length);
    if (accumulatedDt > 5.0f)
        return timeStep > 0.2f ? timeStep : std::min(0.2f, length);
    return timeStep;
}

void ParticleSystem::ApplyStartDelay(float& delay, float& dt)
{
    if (delay <= 0.0f)
        return;
    delay -= dt;
    dt = std::max(0.0f, -delay);
    delay = std::max(0.0f, delay);
}

int ParticleSystem::CalculateMaxActiveParticles() const
{
    const float lifetime = CurveMaximum(m_InitialModule->GetLifeTimeCurve());
    const ParticleSystemEmissionData& data = m_EmissionModule.GetEmissionData();
    const double continuous = std::ceil(double(CurveMaximum(data.rate)) * double(lifetime));
    // Bursts in time order; the largest number alive together starts at one of them.
    const int bursts = std::min<int>(data.burstCount, kMaxNumEmissionBursts);
    int order[kMaxNumEmissionBursts] = {0, 1, 2, 3};
    std::sort(order, order + bursts, [&](int a, int b) { return data.burstTime[a] < data.burstTime[b]; });
    int burstMax = 0;
    for (int b = 0; b < bursts; ++b)
    {
        int alive = data.burstParticleMaxCount[order[b]];
        for (int n = b + 1; n < bursts; ++n)
            if (data.burstTime[order[n]] <= data.burstTime[order[b]] + lifetime)
                alive += data.burstParticleMaxCount[order[n]];
        burstMax = std::max(burstMax, alive);
    }
    // Only a reservation size: out-of-range rates give the largest int rather than overflowing.
    const double total = (std::isfinite(continuous) ? std::max(continuous, 0.0) : 0.0) + double(burstMax);
    return int(std::min(total, double(std::numeric_limits<int>::max())));
}

void ParticleSystem::UpdateSimulationMatrixAndScales()
{
    ParticleSystemState& st = *m_State;
    Orvane::GameObject* go = GetGameObjectPtr();
    Transform* transform = go != nullptr ? go->QueryComponentTransform() : nullptr;
    if (transform == nullptr)
        return;
    UpdateLocalToWorldMatrixAndScales(*this, *transform, st.localToWorld);
    if (!InvertMatrix4x4_General3D(st.localToWorld.GetPtr(), st.worldToLocal.GetPtr()))
        st.worldToLocal.SetIdentity();
}

void ParticleSystem::UpdateBounds()
{
    UpdateBounds(CaptureRendererBoundsSettings());
}

void ParticleSystem::UpdateBounds(const RendererBoundsSettings& renderer)
{
    ParticleSystemState& st = *m_State;
    const ParticleSystemParticles& ps = *m_Particles;
    const size_t count = ps.array_size();
    if (SupportsProcedural(renderer))
    {
        // Where any particle can be: its start speeds over its whole life from the shape,
        // and the drop under gravity.
        const float lifetime = CurveMaximum(m_InitialModule->GetLifeTimeCurve());
        const Vector2f speeds = m_InitialModule->GetSpeedCurve().FindMinMax();
        const float s0 = std::min(speeds.x, speeds.y) * lifetime, s1 = std::max(speeds.x, speeds.y) * lifetime;
        MinMaxAABB box(Vector3f::zero, Vector3f::zero);
        box.Encapsulate(Vector3f(0.0f, 0.0f, s0));
        box.Encapsulate(Vector3f(0.0f, 0.0f, s1));
        if (m_ShapeModule.GetEnabled())
            m_ShapeModule.CalculateProceduralBounds(box, st.emitterScale, Vector2f(s0, s1));
        const Vector3f drop = 0.5f * m_InitialModule->GetGravity(*m_ReadOnlyState, st) * lifetime * lifetime;
        st.minBounds = box.GetMin() + Vector3f(std::min(0.0f, drop.x), std::min(0.0f, drop.y), std::min(0.0f, drop.z));
        st.maxBounds = box.GetMax() + Vector3f(std::max(0.0f, drop.x), std::max(0.0f, drop.y), std::max(0.0f, drop.z));
        // The curve modules' displacements add to whatever the start speed and gravity reach.
        MinMaxAABB moduleBox;
        if (m_VelocityModule->GetEnabled())
        {
            m_VelocityModule->CalculateProceduralBounds(moduleBox, st.worldToLocal, lifetime);
            st.minBounds += moduleBox.GetMin();
            st.maxBounds += moduleBox.GetMax();
        }
        if (m_ForceModule->GetEnabled())
        {
            m_ForceModule->CalculateProceduralBounds(moduleBox, st.worldToLocal, lifetime);
            st.minBounds += moduleBox.GetMin();
            st.maxBounds += moduleBox.GetMax();
        }
    }
    else if (count == 0)
    {
        st.minBounds = st.maxBounds = Vector3f::zero;
    }
    else
    {
        MinMaxAABB box = PositionBounds(ps.position.data(), count);
        // A stretched particle reaches back along its velocity to its tail.
        if (renderer.present && renderer.renderMode == kParticleSystemRenderModeStretch)
            for (size_t i = 0; i < count; ++i)
            {
                const Vector3f v = ps.velocity[i] + ps.animatedVelocity[i];
                const float sqr = SqrMagnitude(v);
                if (!(sqr > Vector3f::epsilon * Vector3f::epsilon))
                    continue;
                const float invLength = 1.00196f / std::sqrt(sqr);
                box.Encapsulate(ps.position[i] -
                                v * (renderer.velocityScale + renderer.lengthScale * ps.size[i] * invLength));
            }
        st.minBounds = box.GetMin();
        st.maxBounds = box.GetMax();
    }
    float margin = 0.71f * CurveMaximum(m_InitialModule->GetSizeCurve());
    if (m_SizeModule->GetEnabled())
        margin *= CurveMaximum(m_SizeModule->GetCurve());
    if (m_SizeBySpeedModule->GetEnabled())
        margin *= CurveMaximum(m_SizeBySpeedModule->GetCurve());
    margin = std::max(margin, st.maxSize);
    if (renderer.present)
    {
        if (renderer.renderMode == kParticleSystemRenderModeMesh && renderer.meshMaxExtent != 0.0f)
            margin *= renderer.meshMaxExtent;
        const Vector3f& pivot = renderer.pivot;
        margin += std::max({std::fabs(pivot.x), std::fabs(pivot.y), std::fabs(pivot.z)});
    }
    st.minBounds -= Vector3f(margin, margin, margin);
    st.maxBounds += Vector3f(margin, margin, margin);
}

void ParticleSystem::Update0(ParticleSystem& system, float dt, bool fixedTimeStep)
{
    ParticleSystemState& st = system.GetState();
    st.previousPosition = st.localToWorld.GetPosition();
    system.UpdateSimulationMatrixAndScales();
    system.m_FrameRendererBounds = system.CaptureRendererBoundsSettings();
    AddStagingBuffer(system);
    SubModule& sub = system.GetSubModule();
    if (sub.GetEnabled())
    {
        const int births = sub.GetSubEmitterTypeCount(kParticleSystemSubTypeBirth);
        if (births > 0)
        {
            system.GetParticles().SetUsesEmitAccumulator(births);
            system.GetStagingParticles().SetUsesEmitAccumulator(births);
        }
        const int count = SetupSubEmitters(system, st);
        if (st.updatedByJobs)
            st.subEmitters->capacity =
                std::min(kMaxSubEmitterCommands,
                         size_t(count) * CalculateMaximumSubEmitterEmitCount(system, st, dt, fixedTimeStep));
    }
    if (system.GetCollisionModule().GetEnabled())
        system.GetCollisionModule().Allocate(system.GetReadOnlyState(), st);
    if (system.GetExternalForcesModule().GetEnabled())
        system.GetExternalForcesModule().Allocate(system.GetReadOnlyState(), st);
    // The job samples a stable copy of the emission mesh's vertices.
    if (system.GetShapeModule().GetEnabled())
        system.GetShapeModule().AcquireMeshData(st.worldToLocal);
}

void ParticleSystem::Update1(ParticleSystem& system, ParticleSystemParticles& ps, float dt, bool fixedTimeStep,
                             bool useProcedural, int rayBudget)
{
    const ParticleSystemReadOnlyState& ro = system.GetReadOnlyState();
    ParticleSystemState& st = system.GetState();
    st.rayBudget = rayBudget;
    if (st.evaluateStartDelay)
    {
        st.previousPosition = st.localToWorld.GetPosition();
        // An unpause keeps the delay it had: only a restart draws a new one.
        if (st.cullTime == 0.0 && st.needRestart)
        {
            Rand rand(ro.randomSeed);
            st.delayT = Evaluate(ro.startDelay, 0.0f, rand.GetFloat());
        }
        st.evaluateStartDelay = false;
    }
    if (dt > 0.0001f && st.playing)
        st.emitterVelocity =
            ro.useLocalSpace ? Vector3f::zero : (st.localToWorld.GetPosition() - st.previousPosition) / dt;
    // The renderer's settings as the frame's set-up read them: a job does not touch the renderer.
    const bool drawnAsMeshes = system.m_FrameRendererBounds.present &&
                               system.m_FrameRendererBounds.renderMode == kParticleSystemRenderModeMesh;
    AllocateParticleArrays(system, ps, drawnAsMeshes);
    AllocateParticleArrays(system, system.GetStagingParticles(), drawnAsMeshes);
    if (system.GetCollisionModule().GetEnabled())
        system.GetCollisionModule().Cache(ro, st);

    const float scaledDt = std::max(0.0f, ro.speed) * dt;
    const float timeStep = GetTimeStep(scaledDt, fixedTimeStep);
    if (!(timeStep >= kMinTimeStep))
        return;
    if (st.playing)
    {
        st.accumulatedDt += scaledDt;
        if (system.GetEmissionModule().GetEmissionData().type == kEmissionTypeDistance && !st.stopEmitting)
        {
            const float t0 = st.t;
            const float t1 = ro.looping ? std::fmod(st.t + st.accumulatedDt, ro.lengthInSec)
                                        : std::min(st.t + st.accumulatedDt, ro.lengthInSec);
            size_t numContinuous = 0;
            const size_t amount =
                EmitFromModules(system, st.emissionState, numContinuous, st.emitterVelocity, t0, t1, scaledDt);
            StartParticles(system, ps, t1, scaledDt, numContinuous, amount, 0.0f);
        }
        Update1Incremental(system, ps, 0, timeStep, useProcedural);
        if (useProcedural)
            UpdateProcedural(system, ps);
    }
    system.UpdateBoundsForFrame();
}

void ParticleSystem::Update2(ParticleSystem& system, bool fixedTimeStep)
{
    PlaybackSubEmitterCommandBuffer(system, system.GetState());
    system.GetState().ClearSubEmitterCommandBuffer();
    CollisionModule::FreeCache(system.GetState());
    ExternalForcesModule::FreeCache(system.GetState());
    system.GetShapeModule().ReleaseMeshData();
    AddStagingBuffer(system);
    if (ParticleSystemRenderer* renderer = system.GetRenderer())
        renderer->Update(system.CalculateWorldBounds());
    ParticleSystemState& st = system.GetState();
    if (!st.scalingModeChanged)
        return;
    st.scalingModeChanged = false;
    if (Orvane::GameObject* go = system.GetGameObjectPtr())
        if (Transform* transform = go->QueryComponentTransform())
            transform->SendTransformChanged(kScaleChanged);
}

void ParticleSystem::Update(ParticleSystem& system, float dt, bool fixedTimeStep, bool useProcedural, int rayBudget)
{
    system.GetState().updatedByJobs = false;
    Update0(system, dt, fixedTimeStep);
    Update1(system, system.GetParticles(), dt, fixedTimeStep, useProcedural, rayBudget);
    Update2(system, fixedTimeStep);
}

void ParticleSystem::KeepUpdating()
{
    Orvane::GameObject* go = GetGameObjectPtr();
    if (go == nullptr || !go->IsActive())
        return;
    m_State->playing = true;
    m_State->stopEmitting = true;
    AddToManager();
}

void ParticleSystem::AllocateParticleArraysForSubEmission()
{
    const RendererBoundsSettings renderer = CaptureRendererBoundsSettings();
    const bool drawnAsMeshes = renderer.present && renderer.renderMode == kParticleSystemRenderModeMesh;
    AllocateParticleArrays(*this, *m_Particles, drawnAsMeshes);
    AllocateParticleArrays(*this, m_ParticlesStaging, drawnAsMeshes);
}

void EmitSubEmitterCommand(ParticleSystem& child, const SubEmitterEmitCommand& command, ParticleSystemEmitMode mode)
{
    if (command.particleCount < 1 || child.GetState().emittingSubParticles)
        return;
    const float speed = Magnitude(command.velocity);
    const Vector3f d = speed > Vector3f::epsilon ? command.velocity / speed : Vector3f(0.0f, 0.0f, 0.0f);
    const float a = std::fabs(d.z);
    const Vector3f up = a * Vector3f(0.0f, 1.0f, 0.0f) + (1.0f - a) * Vector3f(0.0f, 0.0f, 1.0f);
    Quaternionf rotation;
    if (!LookRotationToQuaternion(d, up, &rotation))
        rotation = Quaternionf();
    Matrix4x4f matrix;
    matrix.SetTR(command.position, rotation);
    const ParticleSystemReadOnlyState& ro = child.GetReadOnlyState();
    ParticleSystemState& st = child.GetState();
    Vector3f velocity = command.velocity;
    if (ro.useLocalSpace)
    {
        Matrix4x4f local;
        MultiplyMatrices4x4(&st.worldToLocal, &matrix, &local);
        matrix = local;
        velocity = st.worldToLocal.MultiplyVector3(velocity);
    }
    float t = command.t;
    if (ro.looping && ro.lengthInSec > 0.0f)
        t = std::fmod(t, ro.lengthInSec);
    ParticleSystemParticles& ps =
        mode == kParticleSystemEmitPlayback ? child.GetParticles() : child.GetStagingParticles();
    const size_t fromIndex = AddNewParticles(child, ps, size_t(command.particleCount));
    st.emittingSubParticles = true;
    // A mesh shape samples vertex data held for the emission. Sub-emissions are made on the main
    // thread (played back after the jobs, or at once by a parent updated inline), outside the
    // child's own frame or after it let its data go: what the child does not hold is held here.
    ShapeModule& shape = child.GetShapeModule();
    const bool holdMesh = shape.GetEnabled() && !shape.HoldsMeshData();
    if (holdMesh)
        shape.AcquireMeshData(st.worldToLocal);
    StartModules(child, ps, command.emissionState, velocity, matrix, fromIndex, command.deltaTime, t,
                 size_t(command.numContinuous), 0.0f);
    if (holdMesh)
        shape.ReleaseMeshData();
    if (fromIndex == 0)
        child.KeepUpdating();
    // The parent stepped on after recording: the new particles catch up in fixed steps.
    const float step = GetTimeManager().GetFixedDeltaTime();
    if (!(step > 0.0001f))
    {
        st.emittingSubParticles = false;
        return;
    }
    float age = command.age;
    // A command never ages by more than a few frames; the bound keeps a corrupt age finite.
    for (int n = 0; age >= step && n < 10000; ++n, age -= step)
        UpdateModulesIncremental(child, ps, fromIndex, step);
    st.emittingSubParticles = false;
}

// ---- script emission ---------------------------------------------------------------

namespace
{
// Rotational speed and 3D rotation switched on in both buffers when a record needs them.
void EnableStreamsFor(ParticleSystem& system, const ParticleSystemParticle& record)
{
    const Vector3f& w = record.angularVelocity;
    const bool spins = w.x != 0.0f || w.y != 0.0f || w.z != 0.0f;
    const bool turns3D = record.rotation.x != 0.0f || record.rotation.y != 0.0f || w.x != 0.0f || w.y != 0.0f;
    for (ParticleSystemParticles* ps : {&system.GetParticles(), &system.GetStagingParticles()})
    {
        if (spins)
            ps->SetUsesRotationalSpeed();
        if (turns3D)
            ps->SetUses3DRotation();
    }
}

// Room left under the particle limit in the main buffer.
size_t RoomLeft(ParticleSystem& system)
{
    const size_t limit = size_t(std::max(system.GetInitialModule().GetMaxNumParticles(), 0));
    const size_t count = system.GetParticles().array_size();
    return count < limit ? limit - count : 0;
}
} // namespace

void ParticleSystem::Emit(int count)
{
    SyncJobs();
    if (count < 0)
    {
        ErrorString("ParticleSystem.Emit was given a negative count; nothing was emitted");
        return;
    }
    if (count == 0)
        return;
    KeepUpdating();
    ParticleSystemParticles& ps = *m_Particles;
    if (ps.array_size() == 0)
        AllocateParticleArraysForSubEmission();
    ParticleSystemState& st = *m_State;
    const Matrix4x4f localToWorld = st.localToWorld, worldToLocal = st.worldToLocal;
    const Vector3f emitterScale = st.emitterScale, systemScale = st.systemScale;
    UpdateSimulationMatrixAndScales();
    if (m_ShapeModule.GetEnabled())
        m_ShapeModule.AcquireMeshData(st.worldToLocal);
    StartParticles(*this, ps, st.t, 0.0f, 0, size_t(count), 0.0f);
    st.localToWorld = localToWorld;
    st.worldToLocal = worldToLocal;
    st.emitterScale = emitterScale;
    st.systemScale = systemScale;
    m_ShapeModule.ReleaseMeshData();
}

void ParticleSystem::EmitParticleExternal(const ParticleSystemParticle& particle)
{
    SyncJobs();
    ParticleSystemState& st = *m_State;
    st.invalidateProcedural = true;
    ParticleSystemParticle record = particle;
    record.lifetime = std::min(record.lifetime, record.startLifetime);
    if (std::isfinite(record.size))
        st.maxSize = std::max(st.maxSize, record.size);
    if (!(record.lifetime > 0.0f))
        return;
    if (RoomLeft(*this) == 0)
    {
        WarningString("ParticleSystem.Emit: the system holds its maximum number of particles; the particle was "
                      "not added");
        return;
    }
    KeepUpdating();
    EnableStreamsFor(*this, record);
    m_Particles->AddParticles(&record, 1, st.emitterVelocity);
    if (!st.playing)
        UpdateBounds();
}

void ParticleSystem::EmitParticlesExternal(const ParticleSystemEmitParams& params, int count)
{
    SyncJobs();
    if (count < 0)
    {
        ErrorString("ParticleSystem.Emit was given a negative count; nothing was emitted");
        return;
    }
    ParticleSystemState& st = *m_State;
    st.invalidateProcedural = true;
    KeepUpdating();
    EnableStreamsFor(*this, params.particle);
    size_t n = size_t(count);
    const size_t room = RoomLeft(*this);
    if (n > room)
    {
        WarningString("ParticleSystem.Emit: the system has room for fewer particles than asked; only those were "
                      "emitted");
        n = room;
    }
    if (n == 0)
        return;
    std::vector<ParticleSystemParticle> records(n, params.particle);
    ParticleSystemParticles& ps = *m_Particles;
    const Matrix4x4f matrix = m_ReadOnlyState->useLocalSpace ? Matrix4x4f::identity : st.localToWorld;
    m_InitialModule->StartExternal(ps, matrix, params, records.data(), n);
    for (ParticleSystemParticle& r : records)
    {
        r.lifetime = std::min(r.lifetime, r.startLifetime);
        if (std::isfinite(r.size))
            st.maxSize = std::max(st.maxSize, r.size);
    }
    const size_t fromIndex = ps.array_size();
    ps.AddParticles(records.data(), n, st.emitterVelocity);
    if (!params.positionSet && m_ShapeModule.GetEnabled())
    {
        m_ShapeModule.AcquireMeshData(st.worldToLocal);
        m_ShapeModule.Start(*m_ReadOnlyState, st, ps, matrix, fromIndex, 0.0f, !params.axisOfRotationSet);
        m_ShapeModule.ReleaseMeshData();
    }
    StartVelocity(*this, ps, fromIndex, st.emitterVelocity, st.t, !params.velocitySet);
    if (!st.playing)
        UpdateBounds();
}

int ParticleSystem::GetSafeCollisionEventSize()
{
    SyncJobs();
    return m_Particles->collisionEvents.GetCollisionEventCount();
}

int ParticleSystem::GetCollisionEventsExternal(int gameObjectInstanceID, MonoParticleCollisionEvent* out, int count)
{
    SyncJobs();
    if (out == nullptr || count <= 0)
        return 0;
    return m_Particles->collisionEvents.GetCollisionEvents(gameObjectInstanceID, out, count);
}

bool ParticleSystem::SetParticlesExternal(const ParticleSystemParticle* records, int count)
{
    SyncJobs();
    if (count < 0 || (count > 0 && records == nullptr))
    {
        ErrorString("ParticleSystem.SetParticles was given a negative count; the particles were not changed");
        return false;
    }
    ParticleSystemState& st = *m_State;
    st.invalidateProcedural = true;
    const size_t limit = size_t(std::max(m_InitialModule->GetMaxNumParticles(), 0));
    size_t n = size_t(count);
    if (n > limit)
    {
        WarningString("ParticleSystem.SetParticles was given more particles than the system's maximum; the rest "
                      "were left out");
        n = limit;
    }
    for (ParticleSystemParticles* ps : {m_Particles, &m_ParticlesStaging})
    {
        ps->SetUsesAxisOfRotation();
        ps->SetUsesEmitAccumulator(2);
    }
    ParticleSystemParticles& ps = *m_Particles;
    ps.array_resize(n);
    // Straight from the script's records into the streams: a lifetime past its start lifetime
    // counts as the start lifetime, and the largest size is read from the stream it went to.
    ps.CopyFromArrayAOS(records, n, ParticleSystemParticles::kClampLifetimeToStart);
    for (size_t i = 0; i < n; ++i)
        st.maxSize = std::max(st.maxSize, ps.size[i]);
    // Records whose time has run out (a lifetime below 0) leave; the others keep their order
    // except for the ones moved into the gaps.
    size_t alive = ps.array_size();
    for (size_t i = 0; i < alive;)
    {
        if (ps.agePercent[i] > 100.0f)
        {
            --alive;
            ps.element_assign(i, alive);
            continue;
        }
        ++i;
    }
    ps.array_resize(alive);
    UpdateBounds();
    if (ParticleSystemRenderer* renderer = GetRenderer())
        renderer->Update(CalculateWorldBounds());
    return true;
}

int ParticleSystem::GetParticlesExternal(ParticleSystemParticle* records, int capacity)
{
    SyncJobs();
    if (capacity <= 0 || records == nullptr)
        return 0;
    for (ParticleSystemParticles* ps : {m_Particles, &m_ParticlesStaging})
    {
        ps->SetUsesAxisOfRotation();
        ps->SetUsesEmitAccumulator(2);
    }
    const size_t n = std::min(size_t(capacity), m_Particles->array_size());
    m_Particles->CopyToArrayAOS(records, n);
    return int(n);
}
