/*
 * Creates particles for one emitter and drives the whole particle frame. Active emitters sit in a
 * shared list, which UpdateAllParticleSystems walks once per call. For an emitter the order is
 * emission, animator, collider, renderer and finally collision messages, with m_Particles and
 * m_Info passed along as shared working state. Particles arrive by timed emission, by script calls
 * or by replacing the whole array, and these paths differ in how they treat the emitter's position
 * and the capacity. Stored settings are repaired on load, while setters refuse non-finite values.
 */
#include "Runtime/ParticlesLegacy/ParticleEmitter.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/FloatMath.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/ParticlesLegacy/ParticleAnimator.h"
#include "Runtime/ParticlesLegacy/ParticleRenderer.h"
#include "Runtime/ParticlesLegacy/WorldParticleCollider.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Rand.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

ORVANE_IMPLEMENT_ABSTRACT_OBJECT(ParticleEmitter)

void RegisterClass_ParticleEmitter()
{
    RegisterInitializeClassCallback(ParticleEmitter::kClassID, &ParticleEmitter::RegisterClass,
                                    &ParticleEmitter::InitializeClass, nullptr, &ParticleEmitter::CleanupClass);
}

namespace
{
// Fixed, so that emission repeats the same random sequence after a scene load.
constexpr uint32_t kEmitterSeed = 5;
Rand gEmitterRand(kEmitterSeed);

// The emitters to update each frame, in the order they became active.
List<ParticleEmitter>& LegacyActiveEmitters()
{
    // A function-local static is built on first use, so the list exists before the first emitter
    // joins it, whatever the start-up order of other globals.
    static List<ParticleEmitter> list;
    return list;
}
// The node the running update walk visits next; an emitter leaving the list moves it on.
ListNode<ParticleEmitter>* gUpdateCursor = nullptr;

void ResetEmitterRand()
{
    gEmitterRand.SetSeed(kEmitterSeed);
}

// a·t + b·(1 − t) for one fresh t.
float LegacyRandomBetween(Rand& rand, float a, float b)
{
    // t = 1 gives a and t = 0 gives b. The two bounds may come in either order, so a minimum above
    // the maximum still yields a value between them.
    const float t = rand.GetFloat();
    return a * t + b * (1.0f - t);
}

bool LegacyIsFinite(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

void LegacyKeepFinite(float& value, float fallback)
{
    if (!std::isfinite(value))
        value = fallback;
}

void LegacyKeepFinite(Vector3f& value)
{
    LegacyKeepFinite(value.x, 0.0f);
    LegacyKeepFinite(value.y, 0.0f);
    LegacyKeepFinite(value.z, 0.0f);
}

// Scripts may pass NaN or infinity; the stored value stays as it was.
bool AcceptEmitterValue(bool finite, const char* property)
{
    if (finite)
        return true;
    ErrorString(
        (std::string("ParticleEmitter.") + property + " was given a value that is not finite; it was not changed")
            .c_str());
    return false;
}

// A value from a script record that is not finite becomes 0; the caller warns once.
float LegacySanitize(float value, bool& changed)
{
    // The flag is only ever set, not cleared, so one variable can gather the outcome of many calls
    // and lead to a single warning.
    if (std::isfinite(value))
        return value;
    changed = true;
    return 0.0f;
}

Vector3f LegacySanitize(const Vector3f& v, bool& changed)
{
    return Vector3f(LegacySanitize(v.x, changed), LegacySanitize(v.y, changed), LegacySanitize(v.z, changed));
}

// Scripts work in degrees while particles store radians; 180 becomes pi, and the constant below
// reverses it.
constexpr float kLegacyDegreesToRadians = 1.0f / 360.0f * 2.0f * kPI;
constexpr float kLegacyRadiansToDegrees = 0.5f / kPI * 360.0f;
} // namespace

// ---- stored form -------------------------------------------------------------------

template<class TransferFunction>
void ParticleEmitterSettings::Transfer(TransferFunction& transfer)
{
    // The version is set only here. TransferFields on its own handles the same fields without
    // declaring one.
    transfer.SetVersion(2);
    TransferFields(transfer);
}

template<class TransferFunction>
void ParticleEmitterSettings::TransferFields(TransferFunction& transfer)
{
    // The strings are the stored names and need not match the members: useWorldSpace, for
    // instance, is stored as "Simulate in Worldspace?".
    transfer.Transfer(enabled, "m_Enabled");
    transfer.Transfer(emit, "m_Emit");
    transfer.Align();
    transfer.Transfer(minSize, "minSize");
    transfer.Transfer(maxSize, "maxSize");
    transfer.Transfer(minEnergy, "minEnergy");
    transfer.Transfer(maxEnergy, "maxEnergy");
    transfer.Transfer(minEmission, "minEmission");
    transfer.Transfer(maxEmission, "maxEmission");
    transfer.Transfer(worldVelocity, "worldVelocity");
    transfer.Transfer(localVelocity, "localVelocity");
    transfer.Transfer(rndVelocity, "rndVelocity");
    transfer.Transfer(emitterVelocityScale, "emitterVelocityScale");
    // Old data stored the share 40 times larger.
    if constexpr (TransferFunction::IsReading())
    {
        // An old value of 2 becomes 0.05. This has to follow the read of the field and applies to
        // reading only, so that writing never changes the live setting.
        if (transfer.IsOldVersion(1))
            emitterVelocityScale /= 40.0f;
    }
    transfer.Transfer(tangentVelocity, "tangentVelocity");
    transfer.Transfer(angularVelocity, "angularVelocity");
    transfer.Transfer(rndAngularVelocity, "rndAngularVelocity");
    transfer.Transfer(rndRotation, "rndRotation");
    transfer.Transfer(useWorldSpace, "Simulate in Worldspace?");
    transfer.Transfer(oneShot, "m_OneShot");
    if constexpr (TransferFunction::IsReading())
        CheckConsistency();
}

// Loading fills the fields directly, past the setters, so non-finite values are removed here.
// Scalars fall back to the default of a freshly built settings object, vector components to 0.
// Only finiteness is checked: negative values and swapped bounds pass and are dealt with where
// they are used.
void ParticleEmitterSettings::CheckConsistency()
{
    const ParticleEmitterSettings d;
    LegacyKeepFinite(minSize, d.minSize);
    LegacyKeepFinite(maxSize, d.maxSize);
    LegacyKeepFinite(minEnergy, d.minEnergy);
    LegacyKeepFinite(maxEnergy, d.maxEnergy);
    LegacyKeepFinite(minEmission, d.minEmission);
    LegacyKeepFinite(maxEmission, d.maxEmission);
    LegacyKeepFinite(worldVelocity);
    LegacyKeepFinite(localVelocity);
    LegacyKeepFinite(rndVelocity);
    LegacyKeepFinite(emitterVelocityScale, d.emitterVelocityScale);
    LegacyKeepFinite(tangentVelocity);
    LegacyKeepFinite(angularVelocity, d.angularVelocity);
    LegacyKeepFinite(rndAngularVelocity, d.rndAngularVelocity);
}

template<class TransferFunction>
void ParticleEmitter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    m_Settings.Transfer(transfer);
}

#include "Runtime/BaseClasses/ObjectTransferImpl.h"
ORVANE_IMPLEMENT_OBJECT_SERIALIZE(ParticleEmitter)

// The settings on their own, for tools and tests that read or write the stored fields.
template void ParticleEmitterSettings::Transfer(StreamedBinaryWrite<false>&);
// The template bodies live in this source file, so other files can link only against the
// instantiations listed here. A new transfer type needs its own line.
template void ParticleEmitterSettings::Transfer(StreamedBinaryRead<false>&);
template void ParticleEmitterSettings::Transfer(SafeBinaryRead&);
template void ParticleEmitterSettings::Transfer(ProxyTransfer&);
template void ParticleEmitterSettings::TransferFields(StreamedBinaryWrite<false>&);
template void ParticleEmitterSettings::TransferFields(ProxyTransfer&);

// ---- life cycle --------------------------------------------------------------------

ParticleEmitter::ParticleEmitter(MemLabelIdentifier label, ObjectCreationMode mode)
    : Orvane::Component(label, mode), m_Particles(kMemParticles), m_ActiveNode(this)
{
}

// Leaves the shared list, and moves the update cursor on if it points here, so that neither keeps
// a pointer to a destroyed emitter.
ParticleEmitter::~ParticleEmitter()
{
    UpdateManagerState(false);
}

void ParticleEmitter::InitializeClass()
{
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    if (!callbacks.afterSceneWasLoadedMessage.IsRegistered(&ResetEmitterRand))
        callbacks.afterSceneWasLoadedMessage.Register(&ResetEmitterRand);
}

void ParticleEmitter::CleanupClass()
{
    GlobalCallbacks::Get().afterSceneWasLoadedMessage.Unregister(&ResetEmitterRand);
}

// The generator is shared by the emitters, so extra draws through this reference change what is
// emitted later.
Rand& ParticleEmitter::GetEmitterRand()
{
    return gEmitterRand;
}

void ParticleEmitter::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Starts from the current position, so that the first emission does not take the jump to the
    // loaded position for movement.
    if (IsActive())
        ResetEmitterPos();
    // A one-shot emitter fires only while its array is empty; clearing it lets the burst play
    // again.
    if (m_Settings.oneShot)
        ClearParticles();
    UpdateManagerState(IsActive());
}

void ParticleEmitter::Deactivate(Orvane::DeactivateOperation operation)
{
    Super::Deactivate(operation);
    // Forgets that emission ran. After reactivation with emission off, an armed animator that has
    // not seen particles will then not take the emitter for finished.
    m_Info.emitWasOn = false;
    UpdateManagerState(false);
}

// Brings list membership in line with the wanted state. Repeated calls with the same value do
// nothing, so callers need not track whether the emitter is already listed.
void ParticleEmitter::UpdateManagerState(bool active)
{
    if (active == m_ActiveNode.IsInList())
        return;
    if (active)
    {
        LegacyActiveEmitters().push_back(m_ActiveNode);
        return;
    }
    // The update walk may be about to visit this node. The cursor must move on before the node is
    // unlinked, because afterwards its next pointer no longer leads through the list.
    if (gUpdateCursor == &m_ActiveNode)
        gUpdateCursor = m_ActiveNode.GetNext();
    m_ActiveNode.RemoveFromList();
}

// ---- the frame ---------------------------------------------------------------------

void ParticleEmitter::UpdateAllParticleSystems()
{
    const TimeManager* time = GetTimeManagerPtr();
    if (time == nullptr)
        return;
    const float deltaTime = time->GetDeltaTime();
    // Skips paused and tiny steps, which would make the inverse of the step huge. The negated form
    // also rejects NaN.
    if (!(deltaTime >= 0.0001f))
        return;
    List<ParticleEmitter>& list = LegacyActiveEmitters();
    // A nested walk (an update that loads a scene) would lose the outer cursor; keep it.
    ListNode<ParticleEmitter>* const outerCursor = gUpdateCursor;
    for (ListNode<ParticleEmitter>* node = list.begin(); node != list.end(); node = gUpdateCursor)
    {
        // The successor is stored before the update because the update may remove this emitter. It
        // is kept in a global so that UpdateManagerState can correct it if the successor leaves
        // instead.
        gUpdateCursor = node->GetNext();
        node->GetData()->UpdateParticleSystem(deltaTime);
    }
    gUpdateCursor = outerCursor;
}

void ParticleEmitter::UpdateParticleSystem(float deltaTime)
{
    if (!IsActive() || !m_Settings.enabled)
        return;
    // These fields are refreshed from the settings on each update because the animator and
    // collider read the record, and scripts may have changed the settings since. The grown size
    // starts at the plain maximum, which stands when there is no animator or it is frozen.
    m_Info.emitterMaxSize = m_Settings.maxSize;
    m_Info.grownMaxSize = m_Settings.maxSize;
    // Keeps the longest life between 0 and 1e20, since the animator uses it as an exponent for
    // growth.
    m_Info.maxEnergy = m_Settings.maxEnergy < 0.0f ? 0.0f : std::min(1e20f, m_Settings.maxEnergy);
    m_Info.worldSpace = m_Settings.useWorldSpace;
    // Stays set after emission stops. Together with emitIsOn it lets the animator tell an emitter
    // that has finished from one that never started.
    if (m_Settings.emit)
        m_Info.emitWasOn = true;
    m_Info.emitIsOn = m_Settings.emit;

    // Siblings are looked up every frame: a script may add or remove them at any time.
    Orvane::GameObject& go = GetGameObject();
    ParticleAnimator* animator = go.QueryComponent<ParticleAnimator>();
    if (m_Settings.emit)
    {
        // A spent one-shot emitter destroys itself instead of firing again.
        const bool spentOneShot = animator != nullptr && m_Settings.oneShot && m_Particles.empty() &&
                                  animator->WillAutoDestructIfNoParticles(m_Info);
        if (!spentOneShot)
            TimedEmit(deltaTime);
    }
    // Runs after emission, so new particles are already aged and moved in the frame they appear
    // in. The same call schedules the destruction of a spent one-shot emitter that was held back
    // above.
    if (animator != nullptr)
        animator->UpdateAnimator(m_Particles, m_Info, deltaTime);
    WorldParticleCollider* collider = go.QueryComponent<WorldParticleCollider>();
    if (collider != nullptr)
        collider->UpdateParticleCollider(m_Particles, m_Info, deltaTime);
    // Comes after the animator and the collider so that the renderer is updated once the frame's
    // particle changes are done.
    if (ParticleRenderer* renderer = go.QueryComponent<ParticleRenderer>())
        renderer->UpdateParticleRenderer();
    if (collider == nullptr)
        return;
    // Delivered last, from a list of our own: a receiver may destroy this emitter, the
    // collider or either game object, or replace the particles.
    dynamic_array<WorldParticleCollider::PendingMessage> messages(kMemParticles);
    collider->TakePendingMessages(messages);
    // Keep this as the last statement: it is called through the class and needs no member of the
    // emitter or the collider, either of which may be gone by the time it returns.
    WorldParticleCollider::SendCollisionMessages(messages);
}

// Works out how many particles are due this step, reserves room for them and records the emitter's
// movement before handing over to Emit.
void ParticleEmitter::TimedEmit(float deltaTime)
{
    unsigned reserved;
    if (m_Settings.oneShot)
    {
        // A burst needs room for its largest size, rounded to the nearest whole number.
        const float e = std::max(0.0f, m_Settings.maxEmission);
        reserved = e > kMaxParticleCount ? kMaxParticleCount : static_cast<unsigned>(e + 0.5f);
    }
    else
    {
        // Rate times lifetime is the number of particles alive at once in steady emission: 50 per
        // second living 3 seconds need at least 150 slots. The negated comparison below also
        // catches a product that is not a number.
        const float e = std::max(0.0f, m_Settings.maxEmission * m_Settings.maxEnergy);
        reserved = !(e <= kMaxParticleCount) ? kMaxParticleCount + 1 : static_cast<unsigned>(e + 0.99999994f);
    }
    m_Particles.reserve(reserved);
    const size_t capacity = m_Particles.capacity();

    // Drawn anew on each step, so the rate varies between the two bounds from frame to frame.
    float rate = LegacyRandomBetween(gEmitterRand, m_Settings.minEmission, m_Settings.maxEmission);
    rate = std::min(rate, static_cast<float>(reserved));

    unsigned count = 0;
    if (m_Settings.oneShot)
    {
        // Fires only into an empty array, so a burst repeats once its particles have died unless
        // something else ends the emitter. The second test keeps a negative value away from the
        // unsigned cast, whose result would be undefined.
        if (m_Particles.empty() && rate + 0.5f > 0.0f)
            count = static_cast<unsigned>(rate + 0.5f);
    }
    else
    {
        // Fractions are carried from step to step. At 25 per second and 0.02 s, the first step
        // gives 0.5 and emits none; the next reaches 1.0 and emits one.
        const float amount = rate * deltaTime + m_EmissionRemainder;
        count = amount > 0.0f ? static_cast<unsigned>(std::min(amount, static_cast<float>(kMaxParticleCount))) : 0u;
        m_EmissionRemainder = amount - static_cast<float>(count);
        // An infinite or NaN remainder would spoil each later step, so it restarts from 0.
        if (!std::isfinite(m_EmissionRemainder))
            m_EmissionRemainder = 0.0f;
    }
    // Timed emission fills only the slots already allocated and does not grow the array. Particles
    // cut off here are dropped, since the remainder was computed before. Particles added by script
    // use up the same slots.
    count = static_cast<unsigned>(std::min<size_t>(count, capacity - m_Particles.size()));

    // The old position must be saved before the new one is read; Emit derives the inherited
    // velocity from the difference. This happens even when no particle is due, so the distance
    // covers one step only.
    m_PreviousEmitterPosition = m_EmitterPosition;
    if (m_Settings.useWorldSpace)
        m_EmitterPosition = GetGameObject().QueryComponentTransform()->GetPosition();
    else
        m_PreviousEmitterPosition = m_EmitterPosition = Vector3f::zero;

    if (count >= 1)
        Emit(count, TimeManager::CalcInvDeltaTime(deltaTime));
}

// Sets both positions to the same point, so the next difference is zero and no velocity is
// inherited from an earlier jump. In local space the emitter is the origin.
void ParticleEmitter::ResetEmitterPos()
{
    const Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().QueryComponentTransform() : nullptr;
    if (m_Settings.useWorldSpace && transform != nullptr)
        m_EmitterPosition = transform->GetPosition();
    else
        m_EmitterPosition = Vector3f::zero;
    m_PreviousEmitterPosition = m_EmitterPosition;
}

void ParticleEmitter::Emit(unsigned count, float invDeltaTime)
{
    if (count == 0)
        return;
    if (m_NeedsPositionReset)
    {
        // Done before the velocity is computed, so that a position that was never set does not
        // count as movement.
        ResetEmitterPos();
        m_NeedsPositionReset = false;
    }
    const size_t oldLength = m_Particles.size();
    // The total is capped at kMaxParticleCount and the excess is ignored. With the array full,
    // nothing is emitted.
    const size_t newLength = std::min<size_t>(oldLength + count, kMaxParticleCount);
    if (newLength == oldLength)
        return;
    // Existing particles keep their indices and the new ones start at oldLength, which is the
    // first index passed to SetupParticles below.
    m_Particles.resize_initialized(newLength, Particle{});

    Transform& transform = *GetGameObject().QueryComponentTransform();
    Matrix3x3f rotation;
    Vector3f velocity;
    if (m_Settings.useWorldSpace)
    {
        m_EmitterPosition = transform.GetPosition();
        QuaternionToMatrix(transform.GetRotation(), rotation);
        // The last term passes on a share of the emitter's own speed. Moving 0.5 units in 0.02 s
        // is 25 units per second, and a scale of 0.05 adds 1.25 of that.
        velocity = rotation.MultiplyVector3(m_Settings.localVelocity) + m_Settings.worldVelocity +
                   (m_EmitterPosition - m_PreviousEmitterPosition) * invDeltaTime * m_Settings.emitterVelocityScale;
    }
    else
    {
        // In local space the transform already carries the particles, so no rotation is applied
        // and only the world velocity has to be converted.
        rotation.SetIdentity();
        velocity = m_Settings.localVelocity + transform.InverseTransformDirection(m_Settings.worldVelocity);
    }
    SetupParticles(m_Particles, velocity, rotation, static_cast<int>(oldLength));
}

// Particles emitted this way inherit no emitter speed: the reset removes the position difference
// and the inverse step is 0.
void ParticleEmitter::EmitFromScript(unsigned count)
{
    ResetEmitterPos();
    Emit(count, 0.0f);
}

// Adds one fully described particle instead of drawing it from the settings. Position and velocity
// are stored as given, without conversion between world and local space, while rotation and its
// speed are taken in degrees. A full array ignores the call silently.
void ParticleEmitter::Emit(const Vector3f& position, const Vector3f& velocity, float size, float energy,
                           const ColorRGBA32& color, float rotation, float angularVelocity)
{
    if (m_Particles.size() >= static_cast<size_t>(kMaxParticleCount))
        return;
    bool changed = false;
    Particle p;
    p.position = LegacySanitize(position, changed);
    p.velocity = LegacySanitize(velocity, changed);
    p.size = LegacySanitize(size, changed);
    p.energy = LegacySanitize(energy, changed);
    p.startEnergy = p.energy;
    p.rotation = LegacySanitize(rotation, changed) * kLegacyDegreesToRadians;
    p.angularVelocity = LegacySanitize(angularVelocity, changed) * kLegacyDegreesToRadians;
    p.color = color;
    if (changed)
        WarningString("ParticleEmitter.Emit was given values that are not finite; they were set to 0");
    m_Particles.push_back(p);
    // The bounds are widened at once, so the particle is covered even before the next animator
    // pass rebuilds them.
    m_Info.bounds.Encapsulate(p.position);
    UpdateManagerState(IsActive());
}

// Draws a lifetime within the settings' bounds, limited to 0 to 1e20.
void ParticleEmitter::InitParticleEnergy(Rand& rand, Particle& p, float frameTime) const
{
    float e = LegacyRandomBetween(rand, m_Settings.minEnergy, m_Settings.maxEnergy);
    e = std::clamp(e, 0.0f, 1e20f);
    p.startEnergy = e;
    // The animator subtracts a step in the same frame, so that time is added in advance. A life of
    // 3 with a frame time of 0.02 starts at 3.021 and has 3.001 left afterwards; the small extra
    // keeps even a zero life alive through that first pass.
    p.energy = e + frameTime + 0.001f;
}

void ParticleEmitter::SetEmit(bool emit)
{
    if (m_Settings.emit == emit)
        return;
    m_Settings.emit = emit;
    UpdateManagerState(IsActive());
    // The tracked position is not updated while emission is off. Without the reset, the distance
    // covered in the meantime would be taken for one step's movement and fling out the first
    // particles.
    if (emit)
        ResetEmitterPos();
}

// Removes the particles but leaves the settings and the emission remainder as they are.
void ParticleEmitter::ClearParticles()
{
    m_Particles.clear();
    UpdateManagerState(IsActive());
}

// ---- script access -----------------------------------------------------------------

void ParticleEmitter::ReadParticles(SimpleParticle* out, int start, int count) const
{
    // Added in 64 bits because start + count can overflow an int, for example 1 + INT_MAX, and the
    // sum would then slip past the bounds check. A rejected request leaves the output untouched.
    const int64_t end = static_cast<int64_t>(start) + static_cast<int64_t>(count);
    if (start < 0 || count < 0 || end > static_cast<int64_t>(m_Particles.size()))
    {
        ErrorString("Reading out of bounds particles");
        return;
    }
    for (int i = 0; i < count; ++i)
    {
        const Particle& p = m_Particles[static_cast<size_t>(start + i)];
        SimpleParticle& s = out[i];
        s.position = p.position;
        s.velocity = p.velocity;
        s.size = p.size;
        s.rotation = p.rotation * kLegacyRadiansToDegrees;
        s.angularVelocity = p.angularVelocity * kLegacyRadiansToDegrees;
        s.energy = p.energy;
        s.startEnergy = p.startEnergy;
        s.color = static_cast<ColorRGBAf>(p.color);
    }
}

// Replaces the whole particle array from script records and rebuilds the bounds. An excessive
// count is reported and cut down, and a negative one empties the array.
void ParticleEmitter::WriteParticles(const SimpleParticle* in, int count)
{
    if (count > kMaxParticleCount)
    {
        ErrorString(("You are assigning more than " + std::to_string(kMaxParticleCount) + " particles").c_str());
        count = kMaxParticleCount;
    }
    count = std::max(count, 0);
    m_Info.bounds.Init();
    // Sized for the full input first, so that the loop can store by index; the final resize trims
    // it to what was kept.
    m_Particles.resize_uninitialized(static_cast<size_t>(count));
    bool changed = false;
    size_t kept = 0;
    for (int i = 0; i < count; ++i)
    {
        const SimpleParticle& s = in[i];
        Particle p;
        p.position = LegacySanitize(s.position, changed);
        p.velocity = LegacySanitize(s.velocity, changed);
        p.size = LegacySanitize(s.size, changed);
        p.rotation = LegacySanitize(s.rotation, changed) * kLegacyDegreesToRadians;
        p.angularVelocity = LegacySanitize(s.angularVelocity, changed) * kLegacyDegreesToRadians;
        p.energy = LegacySanitize(s.energy, changed);
        // The start energy is never below the energy left, so the animator's colour age does not
        // go beyond the first key. Energy 5 with a start of 3 is stored as 5 of 5.
        p.startEnergy = std::max(LegacySanitize(s.startEnergy, changed), p.energy);
        const ColorRGBAf c(LegacySanitize(s.color.r, changed), LegacySanitize(s.color.g, changed),
                           LegacySanitize(s.color.b, changed), LegacySanitize(s.color.a, changed));
        p.color = ColorRGBA32(c);
        m_Info.bounds.Encapsulate(p.position);
        // Records without energy left are dropped and the kept ones move up. The kept index cannot
        // overtake i, so the write stays inside the array.
        if (p.energy > 0.0f)
            m_Particles[kept++] = p;
    }
    if (changed)
        WarningString("ParticleEmitter.particles was given values that are not finite; they were set to 0");
    m_Particles.resize_uninitialized(kept);
}

// ---- script-facing properties ------------------------------------------------------

#define LEGACY_EMITTER_FLOAT_SETTER(NAME, FIELD, PROPERTY)                                                             \
    void ParticleEmitter::Set##NAME(float v)                                                                           \
    {                                                                                                                  \
        if (AcceptEmitterValue(std::isfinite(v), PROPERTY))                                                            \
            m_Settings.FIELD = v;                                                                                      \
    }
// One bad component rejects the whole vector, so the setting never mixes old and new components.
#define LEGACY_EMITTER_VECTOR_SETTER(NAME, FIELD, PROPERTY)                                                            \
    void ParticleEmitter::Set##NAME(const Vector3f& v)                                                                 \
    {                                                                                                                  \
        if (AcceptEmitterValue(LegacyIsFinite(v), PROPERTY))                                                           \
            m_Settings.FIELD = v;                                                                                      \
    }

// The strings are the property names shown in the error message. The generated setters check
// finiteness only: a negative energy or emission is stored as given and limited when particles are
// emitted.
LEGACY_EMITTER_FLOAT_SETTER(MinSize, minSize, "minSize")
LEGACY_EMITTER_FLOAT_SETTER(MaxSize, maxSize, "maxSize")
LEGACY_EMITTER_FLOAT_SETTER(MinEnergy, minEnergy, "minEnergy")
LEGACY_EMITTER_FLOAT_SETTER(MaxEnergy, maxEnergy, "maxEnergy")
LEGACY_EMITTER_FLOAT_SETTER(MinEmission, minEmission, "minEmission")
LEGACY_EMITTER_FLOAT_SETTER(MaxEmission, maxEmission, "maxEmission")
LEGACY_EMITTER_FLOAT_SETTER(EmitterVelocityScale, emitterVelocityScale, "emitterVelocityScale")
LEGACY_EMITTER_FLOAT_SETTER(AngularVelocity, angularVelocity, "angularVelocity")
LEGACY_EMITTER_FLOAT_SETTER(RndAngularVelocity, rndAngularVelocity, "rndAngularVelocity")
LEGACY_EMITTER_VECTOR_SETTER(WorldVelocity, worldVelocity, "worldVelocity")
LEGACY_EMITTER_VECTOR_SETTER(LocalVelocity, localVelocity, "localVelocity")
LEGACY_EMITTER_VECTOR_SETTER(RndVelocity, rndVelocity, "rndVelocity")
LEGACY_EMITTER_VECTOR_SETTER(TangentVelocity, tangentVelocity, "tangentVelocity")

#undef LEGACY_EMITTER_FLOAT_SETTER
#undef LEGACY_EMITTER_VECTOR_SETTER
