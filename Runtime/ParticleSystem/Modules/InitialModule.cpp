/*
 * Gives new particles their start values and applies gravity to living ones. Start handles normal
 * births, switching to StartConstant when no start value varies; StartExternal completes records
 * supplied by a caller, and GenerateProcedural recreates the survivors of an earlier emission. All
 * of them draw from m_Random, so the number and order of draws decide how every later particle
 * looks. Update runs on each step, adding gravity and clearing the per-step streams that other
 * modules then add to.
 */
#include "Runtime/ParticleSystem/Modules/InitialModule.h"

#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>

namespace InitialModuleDraws
{
// The rotation modules draw the same number, so a particle's spin gets the same sign.
constexpr uint32_t kRotationDirectionSeedOffset = 0xff2bb1a4u;
// Lifetimes at or below this use the fixed inverse that follows, 1 / 0.00001 = 100000, so the
// stored inverse never becomes infinite.
constexpr float kMinLifetime = 0.00001f;
constexpr float kMaxInvLifetime = 100000.0f;

// The same mapping as Rand::GetFloat, applied to a draw already taken.
float ToFloat01(uint32_t u)
{
    // Keeps the low 23 bits and scales them to 0 to 1: 0x400000 gives about 0.5 and 0x7FFFFF about
    // 1.
    return static_cast<float>(u & 0x7FFFFFu) * 1.1920930376e-07f;
}

uint32_t ToColorWeight(uint32_t u)
{
    // Takes the top 8 of the same 23 bits, so colour weights run from 0 to 255: 0x400000 gives
    // 128, matching 0.5 above.
    return (u >> 15) & 0xFFu;
}

// Main thread only, like the rest of the warning's callers.
bool g_WarnedAboutMissingPhysics = false;

// Start values already evaluated for one particle. Rotation stays a raw random number because one
// or three axes are evaluated from it later.
struct StartDraws
{
    ColorRGBA32 color;
    float size;
    float lifetime;
    float rotationRandom;
};
} // namespace InitialModuleDraws

InitialModule::InitialModule()
    : ParticleSystemModule(true), m_RandomizeRotationDirection(0.0f), m_GravityModifier(0.0f), m_InheritVelocity(0.0f),
      m_MaxNumParticles(1000), m_Rotation3D(false), m_Random(0)
{
}

namespace InitialModuleDraws
{
// Takes four draws whatever the curves need, so changing a curve from constant to random does not
// shift the sequence for the other values. The order colour, size, lifetime, rotation must stay as
// it is.
StartDraws DrawStartValues(Rand& random, const MinMaxGradient& color, const MinMaxCurve& size,
                           const MinMaxCurve& lifetime, float tn)
{
    const uint32_t u1 = random.Get();
    const uint32_t u2 = random.Get();
    const uint32_t u3 = random.Get();
    const uint32_t u4 = random.Get();
    StartDraws draws;
    draws.color = Evaluate(color, tn, ToColorWeight(u1));
    draws.size = std::max(Evaluate(size, tn, ToFloat01(u2)), 0.0f);
    // Lifetime is returned unclamped because the callers limit it differently.
    draws.lifetime = Evaluate(lifetime, tn, ToFloat01(u3));
    draws.rotationRandom = ToFloat01(u4);
    return draws;
}
} // namespace InitialModuleDraws

// Steps 7 to 13 of a birth: rotation with its mirrored sign, optional streams, colour.
namespace InitialModuleDraws
{
// Reads ps.randomSeed[i], so the caller must store the seed first. The optional streams are filled
// only if the buffer keeps them.
void StartRotationAndStreams(const InitialModule& module, const MinMaxCurve* rotation, const ParticleSystemState& state,
                             ParticleSystemParticles& ps, size_t i, float tn, const StartDraws& draws, bool rotation3D)
{
    // The setting is the share of particles whose rotation is mirrored: at 0.25, draws above 0.25
    // keep their sign and the rest, about a quarter, are negated.
    const float sign = Random01(ps.randomSeed[i], kRotationDirectionSeedOffset) > module.GetRandomizeRotationDirection()
                           ? 1.0f
                           : -1.0f;
    ps.rotation[2][i] = sign * Evaluate(rotation[2], tn, draws.rotationRandom);
    if (ps.uses3DRotation)
    {
        // The buffer may hold three axes although this module rotates about z only; x and y are
        // then zeroed so that no old values remain.
        ps.rotation[0][i] = rotation3D ? sign * Evaluate(rotation[0], tn, draws.rotationRandom) : 0.0f;
        ps.rotation[1][i] = rotation3D ? sign * Evaluate(rotation[1], tn, draws.rotationRandom) : 0.0f;
    }
    if (ps.usesRotationalSpeed)
    {
        ps.rotationalSpeed[2][i] = 0.0f;
        if (ps.uses3DRotation)
            ps.rotationalSpeed[0][i] = ps.rotationalSpeed[1][i] = 0.0f;
    }
    // InheritVelocityModule reads this later as the velocity at birth.
    if (ps.usesInitialVelocity)
        ps.initialVelocity[i] = state.emitterVelocity;
    ps.color[i] = draws.color;
    if (ps.usesAxisOfRotation)
        ps.axisOfRotation[i] = Vector3f::zAxis;
    for (int a = 0; a < ps.numEmitAccumulators; ++a)
        ps.emitAccumulator[a][i] = 0.0f;
}
} // namespace InitialModuleDraws

namespace InitialModuleDraws
{
// The emission direction: the matrix's z axis, normalised (or zero).
Vector3f EmissionDirection(const Matrix4x4f& matrix)
{
    const Vector3f direction = matrix.MultiplyVector3(Vector3f::zAxis);
    const float length = Magnitude(direction);
    // A matrix that squashes the z axis to nearly nothing gives a zero direction instead of a
    // division by zero.
    return length > Vector3f::epsilon ? direction / length : Vector3f::zero;
}
} // namespace InitialModuleDraws

// Fills the particles from fromIndex to the end of the buffer, so the caller must already have
// grown it. Velocity is set to the bare direction, without a speed.
void InitialModule::Start(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state,
                          ParticleSystemParticles& ps, const Matrix4x4f& matrix, size_t fromIndex, float t)
{
    // Start curves are read at the position within the cycle: t = 2.5 in a 5 second system gives
    // 0.5.
    const float tn = t / roState.lengthInSec;
    const Vector3f direction = InitialModuleDraws::EmissionDirection(matrix);
    const Vector3f origin = matrix.GetPosition();
    const size_t count = ps.array_size();
    if (StartValuesAreConstant(ps))
    {
        StartConstant<false>(state, ps, origin, direction, fromIndex, count, tn, nullptr, nullptr);
        return;
    }
    for (size_t i = fromIndex; i < count; ++i)
    {
        const InitialModuleDraws::StartDraws draws =
            InitialModuleDraws::DrawStartValues(m_Random, m_Color, m_Size, m_Lifetime, tn);
        // The fifth draw for each particle, after the four start draws. StartConstant repeats this
        // pattern exactly.
        ps.randomSeed[i] = m_Random.Get();
        ps.position[i] = origin;
        ps.velocity[i] = direction;
        ps.animatedVelocity[i] = Vector3f::zero;
        ps.agePercent[i] = 0.0f;
        ps.invStartLifetime[i] = draws.lifetime > InitialModuleDraws::kMinLifetime
                                     ? 1.0f / draws.lifetime
                                     : InitialModuleDraws::kMaxInvLifetime;
        ps.size[i] = draws.size;
        InitialModuleDraws::StartRotationAndStreams(*this, m_Rotation, state, ps, i, tn, draws, m_Rotation3D);
    }
}

// Valid only when StartValuesAreConstant holds; it is not checked here. `draws` needs toIndex -
// fromIndex rows, and `other` advances by two draws per particle.
void InitialModule::StartConstantWithDraws(const ParticleSystemReadOnlyState& roState,
                                           const ParticleSystemState& state, ParticleSystemParticles& ps,
                                           const Matrix4x4f& matrix, size_t fromIndex, size_t toIndex, float t,
                                           Rand& other, float (*draws)[2])
{
    StartConstant<true>(state, ps, matrix.GetPosition(), InitialModuleDraws::EmissionDirection(matrix), fromIndex,
                        toIndex, t / roState.lengthInSec, &other, draws);
}

// 3D rotation is refused because StartConstant writes only the z axis. Colour modes that depend on
// a weight or on time are refused too.
bool InitialModule::StartValuesAreConstant(const ParticleSystemParticles& ps) const
{
    const int colorState = m_Color.minMaxState;
    return !ps.uses3DRotation && m_Lifetime.GetMinMaxState() == kCurveStateConstant &&
           m_Size.GetMinMaxState() == kCurveStateConstant && m_Rotation[2].GetMinMaxState() == kCurveStateConstant &&
           colorState != kGradientStateGradient && colorState != kGradientStateTwoColors &&
           colorState != kGradientStateTwoGradients;
}

// Every particle takes the same five draws as in the general loop above (colour, size,
// lifetime and rotation weights, then its seed), but the values they weigh are one each: they
// are evaluated once, with the same calls, and the generator is a local copy while it runs.
template<bool kOtherDraws>
void InitialModule::StartConstant(const ParticleSystemState& state, ParticleSystemParticles& ps, const Vector3f& origin,
                                  const Vector3f& direction, size_t fromIndex, size_t toIndex, float tn, Rand* other,
                                  float (*draws)[2])
{
    using namespace InitialModuleDraws;
    // The zero weights do not matter, since constant values ignore them.
    const ColorRGBA32 color = Evaluate(m_Color, tn, 0u);
    const float size = std::max(Evaluate(m_Size, tn, 0.0f), 0.0f);
    const float lifetime = Evaluate(m_Lifetime, tn, 0.0f);
    const float invLifetime = lifetime > kMinLifetime ? 1.0f / lifetime : kMaxInvLifetime;
    const float rotation = Evaluate(m_Rotation[2], tn, 0.0f);
    const float randomizeDirection = GetRandomizeRotationDirection();
    Rand random = m_Random;
    Rand otherRandom = kOtherDraws ? *other : Rand();
    const size_t count = toIndex;
    // The streams through locals: a store through one of them cannot move another, and the
    // loop would otherwise read each stream's address again after every store.
    uint32_t* seeds = ps.randomSeed.data();
    Vector3f* positions = ps.position.data();
    Vector3f* velocities = ps.velocity.data();
    Vector3f* animated = ps.animatedVelocity.data();
    float* age = ps.agePercent.data();
    float* invStartLifetime = ps.invStartLifetime.data();
    float* sizes = ps.size.data();
    float* rotations = ps.rotation[2].data();
    ColorRGBA32* colors = ps.color.data();
    for (size_t i = fromIndex; i < count; ++i)
    {
        if constexpr (kOtherDraws)
        {
            // Rows count from the start of the range: particle fromIndex writes row 0.
            draws[i - fromIndex][0] = otherRandom.GetFloat();
            draws[i - fromIndex][1] = otherRandom.GetFloat();
        }
        // These four results are thrown away; they only keep the generator in step with the
        // general loop, so both paths hand out the same seeds.
        for (int draw = 0; draw < 4; ++draw)
            random.Get();
        const uint32_t seed = random.Get();
        seeds[i] = seed;
        positions[i] = origin;
        velocities[i] = direction;
        animated[i] = Vector3f::zero;
        age[i] = 0.0f;
        invStartLifetime[i] = invLifetime;
        sizes[i] = size;
        // The same test as in StartRotationAndStreams, so a seed gives the same sign on either
        // path.
        const float sign = Random01(seed, kRotationDirectionSeedOffset) > randomizeDirection ? 1.0f : -1.0f;
        rotations[i] = sign * rotation;
        colors[i] = color;
    }
    // Without writing the copy back, the next batch would repeat these seeds.
    m_Random = random;
    if constexpr (kOtherDraws)
        *other = otherRandom;
    // The streams only some systems keep, as the general loop fills them.
    if (ps.usesRotationalSpeed)
        std::fill(ps.rotationalSpeed[2].begin() + fromIndex, ps.rotationalSpeed[2].begin() + count, 0.0f);
    if (ps.usesInitialVelocity)
        std::fill(ps.initialVelocity.begin() + fromIndex, ps.initialVelocity.begin() + count, state.emitterVelocity);
    if (ps.usesAxisOfRotation)
        std::fill(ps.axisOfRotation.begin() + fromIndex, ps.axisOfRotation.begin() + count, Vector3f::zAxis);
    for (int a = 0; a < ps.numEmitAccumulators; ++a)
        std::fill(ps.emitAccumulator[a].begin() + fromIndex, ps.emitAccumulator[a].begin() + count, 0.0f);
}

// Fills in only the fields that the caller left unset, reading curves at time 0. Draws go field by
// field, not particle by particle: with size and colour unset for two records, the order is size,
// size, colour, colour. Reordering the blocks would change the results for a given seed.
void InitialModule::StartExternal(const ParticleSystemParticles& ps, const Matrix4x4f& matrix,
                                  const ParticleSystemEmitParams& params, ParticleSystemParticle* records, size_t count)
{
    using InitialModuleDraws::ToFloat01;
    if (!params.positionSet)
        for (size_t i = 0; i < count; ++i)
            records[i].position = matrix.GetPosition();
    if (!params.velocitySet)
        for (size_t i = 0; i < count; ++i)
            records[i].velocity = matrix.MultiplyVector3(Vector3f::zAxis);
    if (!params.axisOfRotationSet && ps.usesAxisOfRotation)
        for (size_t i = 0; i < count; ++i)
            records[i].axisOfRotation = Vector3f::zAxis;
    if (!params.rotationSet)
        for (size_t i = 0; i < count; ++i)
        {
            Vector3f& rotation = records[i].rotation;
            if (ps.uses3DRotation)
            {
                // Three axes take three draws here, unlike normal births, where one number serves
                // all axes.
                rotation.x = Evaluate(m_Rotation[0], 0.0f, ToFloat01(m_Random.Get()));
                rotation.y = Evaluate(m_Rotation[1], 0.0f, ToFloat01(m_Random.Get()));
                rotation.z = Evaluate(m_Rotation[2], 0.0f, ToFloat01(m_Random.Get()));
            }
            else
                rotation = Vector3f(0.0f, 0.0f, Evaluate(m_Rotation[2], 0.0f, ToFloat01(m_Random.Get())));
        }
    if (!params.rotationalSpeedSet)
        for (size_t i = 0; i < count; ++i)
            records[i].angularVelocity = Vector3f::zero;
    if (!params.startSizeSet)
        for (size_t i = 0; i < count; ++i)
            records[i].size = std::max(Evaluate(m_Size, 0.0f, ToFloat01(m_Random.Get())), 0.0f);
    if (!params.startColorSet)
        for (size_t i = 0; i < count; ++i)
            records[i].color = Evaluate(m_Color, 0.0f, InitialModuleDraws::ToColorWeight(m_Random.Get()));
    if (!params.randomSeedSet)
        for (size_t i = 0; i < count; ++i)
            records[i].randomSeed = m_Random.Get();
    if (!params.startLifetimeSet)
        for (size_t i = 0; i < count; ++i)
        {
            // With the minimum as first argument, std::max also returns it when the evaluated
            // lifetime is NaN.
            const float lifetime =
                std::max(InitialModuleDraws::kMinLifetime, Evaluate(m_Lifetime, 0.0f, ToFloat01(m_Random.Get())));
            records[i].lifetime = records[i].startLifetime = lifetime;
        }
    else
        for (size_t i = 0; i < count; ++i)
            records[i].lifetime = records[i].startLifetime;
}

// Rebuilds the particles of one past emission as they are now, appending those still alive to the
// buffer.
void InitialModule::GenerateProcedural(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state,
                                       ParticleSystemParticles& ps, const ParticleSystemEmitReplay& emit)
{
    const Matrix4x4f matrix = roState.useLocalSpace ? Matrix4x4f() : state.localToWorld;
    const Vector3f origin = matrix.GetPosition();
    const Vector3f direction = matrix.MultiplyVector3(Vector3f::zAxis);
    // Rounds up to a multiple of 64: 10 existing and 60 new particles reserve 128. Reserving once
    // avoids repeated growth in the loop.
    const size_t reserve = (ps.array_size() + emit.particleCount + 63) / 64 * 64;
    ps.array_reserve(reserve);
    const float tn = emit.t / roState.lengthInSec;
    for (uint32_t k = 0; k < emit.particleCount; ++k)
    {
        const InitialModuleDraws::StartDraws draws =
            InitialModuleDraws::DrawStartValues(m_Random, m_Color, m_Size, m_Lifetime, tn);
        const float lifetime = std::max(draws.lifetime, 0.0f);
        // Continuous particles are spread over the step while burst particles share one moment.
        // For k = 3, emissionOffset 0.5 and gap 0.1, the offset is 0.35.
        const float offset = k < emit.numContinuous ? (float(k) + emit.emissionOffset) * emit.emissionGap : 0.0f;
        const float remaining = lifetime - emit.aliveTime - offset;
        // Skips particles that have already died, and NaN as well. The lifetime is itself one of
        // the start draws, so dead particles have to take them too.
        if (!(remaining > 0.0f))
            continue;
        const size_t i = ps.array_size();
        ps.array_resize(i + 1);
        ps.randomSeed[i] = m_Random.Get();
        ps.position[i] = origin;
        ps.velocity[i] = direction;
        ps.animatedVelocity[i] = Vector3f::zero;
        // Lifetime 5, alive for 2 with offset 0.35, leaves 2.65, so the age is 100 * (1 - 0.53) =
        // 47 percent.
        ps.agePercent[i] = 100.0f * (1.0f - remaining / lifetime);
        ps.invStartLifetime[i] = 1.0f / lifetime;
        ps.size[i] = draws.size;
        InitialModuleDraws::StartRotationAndStreams(*this, m_Rotation, state, ps, i, tn, draws, m_Rotation3D);
    }
}

// Has to run before the modules that add to animatedVelocity or rotationalSpeed in the same step,
// because it clears what they write.
void InitialModule::Update(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state,
                           ParticleSystemParticles& ps, size_t fromIndex, size_t toIndex, float dt,
                           bool clearRotationalSpeed) const
{
    Vector3f g;
    if (GravityStep(roState, state, dt, g))
        for (size_t i = fromIndex; i < toIndex; ++i)
            ps.velocity[i] += g;
    for (size_t i = fromIndex; i < toIndex; ++i)
        ps.animatedVelocity[i] = Vector3f::zero;
    if (clearRotationalSpeed && ps.usesRotationalSpeed)
    {
        // The x and y streams are touched only when the buffer has 3D rotation; otherwise just z
        // is cleared.
        const int firstAxis = ps.uses3DRotation ? 0 : 2;
        for (int axis = firstAxis; axis < 3; ++axis)
            std::fill(ps.rotationalSpeed[axis].begin() + fromIndex, ps.rotationalSpeed[axis].begin() + toIndex, 0.0f);
    }
}

bool InitialModule::GravityStep(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state,
                                float dt, Vector3f& step) const
{
    step = GetGravity(roState, state) * dt;
    // Steps no longer than 0.0001 are reported as nothing to add, which saves the loop. Gravity
    // 9.81 with dt 0.00001 gives 0.0000981 and is skipped; `step` is written either way.
    return SqrMagnitude(step) > 1e-8f;
}

Vector3f InitialModule::GetGravity(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state) const
{
    // Returns before asking for physics, so systems without gravity never cause the warning.
    if (m_GravityModifier == 0.0f)
        return Vector3f::zero;
    Vector3f gravity(0.0f, -9.81f, 0.0f);
    if (IPhysics* physics = GetIPhysics())
        gravity = physics->GetGravity();
    else if (!InitialModuleDraws::g_WarnedAboutMissingPhysics)
    {
        // The flag is shared by all systems, so the warning appears once and not for every system
        // on each step.
        InitialModuleDraws::g_WarnedAboutMissingPhysics = true;
        WarningString("The ParticleSystem uses a gravityModifier, but the Physics Module is stripped, so using a "
                      "default value for gravity. Disable stripping in Player Settings to fix this.");
    }
    gravity *= m_GravityModifier;
    // Gravity is a world-space vector, but the velocities of a local-space system are in local
    // space.
    if (roState.useLocalSpace)
        gravity = state.worldToLocal.MultiplyVector3(gravity);
    return gravity;
}

void InitialModule::CheckConsistency()
{
    // Non-finite stored values take their defaults first, so no clamp passes a NaN on.
    const float lifetime = FiniteOr(m_Lifetime.GetScalar(), 1.0f);
    // A stored lifetime of 0.01 becomes 0.05, and nothing exceeds 100000.
    m_Lifetime.SetScalar(lifetime < 0.05f ? 0.05f : std::min(lifetime, 100000.0f));
    m_Size.SetScalar(std::max(FiniteOr(m_Size.GetScalar(), 1.0f), 0.0f));
    m_MaxNumParticles = std::max(m_MaxNumParticles, 0);
    m_RandomizeRotationDirection = std::clamp(FiniteOr(m_RandomizeRotationDirection, 0.0f), 0.0f, 1.0f);
    m_GravityModifier = FiniteOr(m_GravityModifier, 0.0f);
    // Not clamped, but a NaN start speed or rotation from a file would spread to every particle.
    for (MinMaxCurve* curve : {&m_Speed, &m_Rotation[0], &m_Rotation[1], &m_Rotation[2]})
        if (!std::isfinite(curve->GetScalar()))
            curve->SetScalar(1.0f);
}

void ResetParticleGravityWarningForTests()
{
    InitialModuleDraws::g_WarnedAboutMissingPhysics = false;
}

void InitialModule::ResetSeed(const ParticleSystemReadOnlyState& roState)
{
    // Zero asks for a global random seed; any other value replays the same sequence of births.
    const uint32_t seed = roState.randomSeed != 0 ? roState.randomSeed : GetGlobalRandomSeed();
    m_Random.SetSeed(seed);
}
