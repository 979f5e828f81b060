/*
 * Ages, moves and colours the particles of one emitter for one frame, and schedules destruction of
 * the game object once its particles are gone. The emitter calls UpdateAnimator with its own
 * particle array and info record; that method settles the destruction question first, then hands
 * living particles to UpdateParticles, which changes and compacts the array in place. Random force
 * is drawn from one generator shared by the animators and reseeded after a scene load. Loading
 * repairs non-finite values one by one, while the float and vector setters refuse them and keep
 * the old value.
 */
#include "Runtime/ParticlesLegacy/ParticleAnimator.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Rand.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

ORVANE_IMPLEMENT_OBJECT(ParticleAnimator, false)

void RegisterClass_ParticleAnimator()
{
    RegisterInitializeClassCallback(ParticleAnimator::kClassID, &ParticleAnimator::RegisterClass,
                                    &ParticleAnimator::InitializeClass, nullptr, &ParticleAnimator::CleanupClass);
}

namespace
{
// The seed is fixed so that the random sequence restarts from the same point after a scene load.
constexpr uint32_t kAnimatorSeed = 2;
Rand gParticleAnimRand(kAnimatorSeed);

void ResetAnimatorRand()
{
    gParticleAnimRand.SetSeed(kAnimatorSeed);
}

// Copies the bytes with memcpy because reading the colour through a uint32_t pointer would break
// the aliasing rules.
uint32_t LegacyPackedWord(ColorRGBA32 c)
{
    uint32_t word;
    std::memcpy(&word, &c, 4);
    return word;
}

bool AcceptLegacyAnimatorValue(bool finite, const char* property)
{
    if (finite)
        return true;
    ErrorString(
        (std::string("ParticleAnimator.") + property + " was given a value that is not finite; it was not changed")
            .c_str());
    return false;
}

bool LegacyAnimatorFinite(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Repairs component by component, so a loaded (NaN, 2, 3) becomes (0, 2, 3). The setters differ:
// one bad component makes them reject the whole vector.
void LegacyAnimatorKeepFinite(Vector3f& v)
{
    if (!std::isfinite(v.x))
        v.x = 0.0f;
    if (!std::isfinite(v.y))
        v.y = 0.0f;
    if (!std::isfinite(v.z))
        v.z = 0.0f;
}
} // namespace

ParticleAnimator::ParticleAnimator(MemLabelIdentifier label, ObjectCreationMode mode) : Orvane::Component(label, mode)
{
    // The default keys are white and differ only in alpha: a particle fades in, is opaque at the
    // middle key and fades out again.
    const uint8_t alphas[kColorKeys] = {10, 180, 255, 180, 10};
    for (int i = 0; i < kColorKeys; ++i)
        m_ColorAnimation[i] = ColorRGBA32(255, 255, 255, alphas[i]);
}

void ParticleAnimator::InitializeClass()
{
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    // The check keeps a second initialisation from registering the callback twice.
    if (!callbacks.afterSceneWasLoadedMessage.IsRegistered(&ResetAnimatorRand))
        callbacks.afterSceneWasLoadedMessage.Register(&ResetAnimatorRand);
}

void ParticleAnimator::CleanupClass()
{
    GlobalCallbacks::Get().afterSceneWasLoadedMessage.Unregister(&ResetAnimatorRand);
}

// Hands out the same generator that UpdateParticles draws from, so a draw made through this
// reference shifts the random forces that follow.
Rand& ParticleAnimator::GetAnimatorRand()
{
    return gParticleAnimRand;
}

// ---- stored form -------------------------------------------------------------------

template<class TransferFunction>
void ParticleAnimator::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DoesAnimateColor, "Does Animate Color?");
    transfer.Align();
    static const char* const kKeyNames[kColorKeys] = {"colorAnimation[0]", "colorAnimation[1]", "colorAnimation[2]",
                                                      "colorAnimation[3]", "colorAnimation[4]"};
    for (int i = 0; i < kColorKeys; ++i)
        transfer.Transfer(m_ColorAnimation[i], kKeyNames[i]);
    transfer.Transfer(m_WorldRotationAxis, "worldRotationAxis");
    transfer.Transfer(m_LocalRotationAxis, "localRotationAxis");
    transfer.Transfer(m_SizeGrow, "sizeGrow");
    transfer.Transfer(m_RndForce, "rndForce");
    transfer.Transfer(m_Force, "force");
    transfer.Transfer(m_Damping, "damping");
    transfer.Transfer(m_StopSimulation, "stopSimulation");
    // Only on or off is stored. State 2 is written as true and comes back as 1 in a new object,
    // because whether particles have existed is runtime knowledge.
    bool autodestruct = m_AutodestructState != 0;
    transfer.Transfer(autodestruct, "autodestruct");
    if constexpr (TransferFunction::IsReading())
    {
        // Reading true into an object already in state 2 leaves it at 2, so a reload does not
        // forget that particles have existed.
        if (!autodestruct)
            m_AutodestructState = 0;
        else if (m_AutodestructState == 0)
            m_AutodestructState = 1;
        LegacyAnimatorKeepFinite(m_WorldRotationAxis);
        LegacyAnimatorKeepFinite(m_LocalRotationAxis);
        LegacyAnimatorKeepFinite(m_RndForce);
        LegacyAnimatorKeepFinite(m_Force);
        if (!std::isfinite(m_SizeGrow))
            m_SizeGrow = 0.0f;
        // Only NaN is replaced here, since std::clamp would let it through. Infinities are left to
        // the clamp below, which turns them into 0 or 1.
        if (std::isnan(m_Damping))
            m_Damping = 1.0f;
    }
    m_Damping = std::clamp(m_Damping, 0.0f, 1.0f);
}

#include "Runtime/BaseClasses/ObjectTransferImpl.h"
ORVANE_IMPLEMENT_OBJECT_SERIALIZE(ParticleAnimator)

// ---- the frame ---------------------------------------------------------------------

bool ParticleAnimator::WillAutoDestructIfNoParticles(const PrivateParticleInfo& info) const
{
    if (m_AutodestructState == 0 || !IsWorldPlaying())
        return false;
    // State 2 means particles were seen earlier, so an empty array now means they are spent.
    if (m_AutodestructState == 2)
        return true;
    // In state 1 no particles have been seen yet. An empty array then counts as finished only if
    // emission ran and has since been switched off; otherwise a new emitter would be destroyed
    // before its first particle.
    return info.emitWasOn && !info.emitIsOn;
}

void ParticleAnimator::UpdateAnimator(ParticleArray& particles, PrivateParticleInfo& info, float deltaTime)
{
    if (particles.empty())
    {
        // A negative delay is due at once: the object goes at the next delayed-call pass.
        if (WillAutoDestructIfNoParticles(info))
            DestroyObjectDelayed(GetGameObjectPtr(), -100.0f);
        return;
    }
    // This must precede the stop check, so that frozen particles also count as having existed.
    if (m_AutodestructState == 1)
        m_AutodestructState = 2;
    if (m_StopSimulation)
        return;
    info.bounds.Init();
    UpdateParticles(particles, info, deltaTime);
    // Upper bound for the size a particle can grow to over the longest life. With a size of 1, a
    // growth of 0.5 and an energy of 2 it is 1 * 1.5^2 = 2.25. Negative growth only shrinks
    // particles, so the emitted size stays the bound.
    info.grownMaxSize =
        m_SizeGrow >= 0.0f ? info.emitterMaxSize * std::pow(1.0f + m_SizeGrow, info.maxEnergy) : info.emitterMaxSize;
}

// Blends two 8-bit channels per multiplication by keeping them 16 bits apart. The result is
// rounded down: from 0 to 255 a weight of 128 gives 127 and a weight of 255 gives 254, so the
// second colour is not quite reached.
ColorRGBA32 ParticleAnimator::LerpPacked(ColorRGBA32 c0, ColorRGBA32 c1, uint32_t w)
{
    const uint32_t a = LegacyPackedWord(c0);
    const uint32_t b = LegacyPackedWord(c1);
    const uint32_t rb0 = a & 0x00FF00FFu;
    const uint32_t rb1 = b & 0x00FF00FFu;
    // Shifted down before the multiplication so that the top channel has room for an 8-bit weight.
    const uint32_t ga0 = (a & 0xFF00FF00u) >> 8;
    const uint32_t ga1 = (b & 0xFF00FF00u) >> 8;
    // Unsigned wrap-around keeps each half's lanes exact once masked.
    const uint32_t rb = (rb0 + ((w * (rb1 - rb0)) >> 8)) & 0x00FF00FFu;
    const uint32_t ga = ((ga0 + ((w * (ga1 - ga0)) >> 8)) << 8) & 0xFF00FF00u;
    return ColorRGBA32(rb | ga);
}

void ParticleAnimator::UpdateParticles(ParticleArray& particles, PrivateParticleInfo& info, float dt) const
{
    const Transform& transform = *GetGameObject().QueryComponentTransform();
    // The axis is brought into the space the particles are simulated in: the local part is turned
    // to world space, or the world part to local space.
    const Vector3f axis = info.worldSpace
                              ? m_WorldRotationAxis + transform.TransformDirection(m_LocalRotationAxis)
                              : transform.InverseTransformDirection(m_WorldRotationAxis) + m_LocalRotationAxis;
    // Growth and damping are rates per second; raising them to dt makes the result independent of
    // the frame rate. A damping of 0.5 halves the velocity over one second, however many frames
    // that takes.
    const float grow = std::pow(1.0f + m_SizeGrow, dt);
    const float damp = std::pow(m_Damping, dt);
    const Vector3f force = m_Force * dt;
    const Vector3f rndForce = m_RndForce * dt;
    const Vector3f axisStep = axis * dt;
    ColorRGBA32 table[kColorKeys];
    // Reversed because energy counts down: a fresh particle has the highest age value and must
    // show key 0, a dying one the last key.
    for (int k = 0; k < kColorKeys; ++k)
        table[k] = m_ColorAnimation[kColorKeys - 1 - k];

    // Just below 4, so that k is at most 3 and table[k + 1] stays inside the five keys.
    constexpr float kMaxAge = 4.0f - Vector3f::epsilon;
    size_t count = particles.size();
    Particle* p = particles.data();
    for (size_t i = 0; i < count;)
    {
        Particle& q = p[i];
        q.energy -= dt;
        // Written as a negation so that a NaN energy also removes the particle.
        if (!(q.energy > 0.0f))
        {
            // The last particle fills the gap and i stays put, so the moved particle is still aged
            // in this pass. Particle order is not preserved.
            q = p[count - 1];
            --count;
            continue;
        }
        if (m_DoesAnimateColor)
        {
            // Example: 1.25 energy left of 2 gives a = 2.5, so k = 2 and w = 128, about halfway
            // between key 2 and key 1.
            float a = q.energy * 4.0f / q.startEnergy;
            // A NaN or negative age (a zero start energy) shows the first key.
            if (!(a < kMaxAge))
                a = kMaxAge;
            if (!(a >= 0.0f))
                a = 0.0f;
            const int k = static_cast<int>(a);
            const uint32_t w = static_cast<uint32_t>((a - static_cast<float>(k)) * 255.0f + 0.5f);
            q.color = LerpPacked(table[k], table[k + 1], w);
        }
        // Three separate statements fix the order of the draws, which C++ leaves open for
        // constructor arguments. They happen even with a zero random force, so the sequence
        // advances equally.
        const float tx = gParticleAnimRand.GetFloat();
        const float ty = gParticleAnimRand.GetFloat();
        const float tz = gParticleAnimRand.GetFloat();
        const Vector3f r(rndForce.x * (1.0f - 2.0f * tx), rndForce.y * (1.0f - 2.0f * ty),
                         rndForce.z * (1.0f - 2.0f * tz));
        const Vector3f v = q.velocity * damp + force + r;
        // Adding the cross product turns the velocity by a small angle about the axis; it
        // approximates a rotation and slightly lengthens the vector.
        q.velocity = v + Cross(axisStep, v);
        // Uses the velocity just updated, so this frame's forces already affect the position.
        q.position += q.velocity * dt;
        q.size *= grow;
        info.bounds.Encapsulate(q.position);
        q.rotation += q.angularVelocity * dt;
        ++i;
    }
    particles.resize_uninitialized(count);
}

// ---- colours and script-facing properties ------------------------------------------

void ParticleAnimator::GetColorAnimation(ColorRGBAf* out) const
{
    for (int i = 0; i < kColorKeys; ++i)
        out[i] = static_cast<ColorRGBAf>(m_ColorAnimation[i]);
}

void ParticleAnimator::SetColorAnimation(const ColorRGBAf* in)
{
    for (int i = 0; i < kColorKeys; ++i)
        m_ColorAnimation[i] = ColorRGBA32(in[i]);
}

void ParticleAnimator::SetColorAnimationFromScript(const ColorRGBAf* in, int count)
{
    // Checked before the copy because SetColorAnimation reads five entries without knowing the
    // array's length.
    if (count != kColorKeys)
        Scripting::RaiseMonoException(" Array needs to contain exactly 5 Colors for colorAnimation.");
    SetColorAnimation(in);
}

void ParticleAnimator::SetWorldRotationAxis(const Vector3f& v)
{
    if (AcceptLegacyAnimatorValue(LegacyAnimatorFinite(v), "worldRotationAxis"))
        m_WorldRotationAxis = v;
}

void ParticleAnimator::SetLocalRotationAxis(const Vector3f& v)
{
    if (AcceptLegacyAnimatorValue(LegacyAnimatorFinite(v), "localRotationAxis"))
        m_LocalRotationAxis = v;
}

void ParticleAnimator::SetSizeGrow(float v)
{
    if (AcceptLegacyAnimatorValue(std::isfinite(v), "sizeGrow"))
        m_SizeGrow = v;
}

void ParticleAnimator::SetRndForce(const Vector3f& v)
{
    if (AcceptLegacyAnimatorValue(LegacyAnimatorFinite(v), "rndForce"))
        m_RndForce = v;
}

void ParticleAnimator::SetForce(const Vector3f& v)
{
    if (AcceptLegacyAnimatorValue(LegacyAnimatorFinite(v), "force"))
        m_Force = v;
}

void ParticleAnimator::SetDamping(float v)
{
    if (AcceptLegacyAnimatorValue(std::isfinite(v), "damping"))
        m_Damping = v;
}

// Switching on an animator that is already on keeps state 2, so the record that particles have
// existed survives.
void ParticleAnimator::SetAutodestruct(bool v)
{
    if (!v)
        m_AutodestructState = 0;
    else if (m_AutodestructState == 0)
        m_AutodestructState = 1;
}
