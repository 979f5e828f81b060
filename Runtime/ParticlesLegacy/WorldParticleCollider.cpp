/*
 * Moves legacy particles out of the surfaces they crossed in their last step and reflects their
 * velocity, using the global raycast interface. The particle array is edited in place: survivors
 * are repositioned and added to the emitter's bounds, dead ones are removed and the array is
 * shortened at the end. Hits to be reported are only queued during that pass. The caller then
 * takes the queue and has it delivered separately, so that receivers cannot change the array while
 * it is being walked.
 */
#include "Runtime/ParticlesLegacy/WorldParticleCollider.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Interfaces/IRaycast.h"

#include <cmath>

ORVANE_IMPLEMENT_OBJECT(WorldParticleCollider, false)

void RegisterClass_WorldParticleCollider()
{
    RegisterInitializeClassCallback(WorldParticleCollider::kClassID, &WorldParticleCollider::RegisterClass, nullptr,
                                    nullptr, nullptr);
}

WorldParticleCollider::WorldParticleCollider(MemLabelIdentifier label, ObjectCreationMode mode)
    : Orvane::Component(label, mode), m_Pending(kMemParticles)
{
}

// These defaults have to agree with the member initialisers and with the fallbacks Transfer uses
// for values that are not finite.
void WorldParticleCollider::Reset()
{
    Super::Reset();
    m_BounceFactor = 0.5f;
    m_CollisionEnergyLoss = 0.0f;
    m_CollidesWith.m_Bits = 0xFFFFFFFFu;
    m_SendCollisionMessage = false;
    m_MinKillVelocity = 0.0f;
}

template<class TransferFunction>
void WorldParticleCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_BounceFactor, "m_BounceFactor");
    transfer.Transfer(m_CollisionEnergyLoss, "m_CollisionEnergyLoss");
    transfer.Transfer(m_CollidesWith, "m_CollidesWith");
    transfer.Transfer(m_SendCollisionMessage, "m_SendCollisionMessage");
    // The flag is a single byte, so padding is needed for the kill speed to start on a four-byte
    // boundary. Changing the order or this call changes the stored layout.
    transfer.Align();
    transfer.Transfer(m_MinKillVelocity, "m_MinKillVelocity");
    if constexpr (TransferFunction::IsReading())
    {
        // Stored values that are not finite take their defaults.
        if (!std::isfinite(m_BounceFactor))
            m_BounceFactor = 0.5f;
        if (!std::isfinite(m_CollisionEnergyLoss))
            m_CollisionEnergyLoss = 0.0f;
        if (!std::isfinite(m_MinKillVelocity))
            m_MinKillVelocity = 0.0f;
    }
}

#include "Runtime/BaseClasses/ObjectTransferImpl.h"
ORVANE_IMPLEMENT_OBJECT_SERIALIZE(WorldParticleCollider)

void WorldParticleCollider::UpdateParticleCollider(ParticleArray& particles, PrivateParticleInfo& info, float dt)
{
    IRaycast* raycast = GetRaycastInterface();
    if (raycast == nullptr)
        return;
    const bool local = !info.worldSpace;
    Matrix4x4f toWorld, toLocal;
    if (local)
    {
        // Without scale the matrix keeps lengths, so particle sizes and speeds mean the same in
        // local and world space and need no conversion.
        toWorld = GetGameObject().QueryComponentTransform()->GetLocalToWorldMatrixNoScale();
        toLocal = toWorld;
        toLocal.Invert_Full();
    }
    const int ownID = GetGameObject().GetInstanceID();
    size_t count = particles.size();
    Particle* array = particles.data();
    // The index advances inside the body, because removing a particle puts another into the same
    // slot.
    for (size_t i = 0; i < count;)
    {
        Particle& p = array[i];
        Vector3f position = p.position;
        Vector3f step = p.velocity * dt;
        if (local)
        {
            position = toWorld.MultiplyPoint3(position);
            step = toWorld.MultiplyVector3(step);
        }
        const float length = Magnitude(step);
        // Also skips a NaN step: nothing to cast.
        if (!(length >= Vector3f::epsilon) || !std::isfinite(length))
        {
            ++i;
            continue;
        }
        RaycastHit hit;
        // Positions have already been advanced, so subtracting the step gives the start of the
        // movement. The length is at least epsilon here, which keeps the division valid.
        const Ray ray(position - step, step / length);
        if (!raycast->Raycast(ray, length + p.size * 0.5f, m_CollidesWith.m_Bits, 0, hit))
        {
            ++i;
            continue;
        }
        const Vector3f& n = hit.normal;
        const Vector3f bounced = p.velocity * m_BounceFactor;
        Vector3f velocity = local ? toWorld.MultiplyVector3(bounced) : bounced;
        // Mirrors the velocity about the surface. For example (3, -4, 0) with factor 0.5 becomes
        // (1.5, -2, 0), and with the normal (0, 1, 0) the result is (1.5, 2, 0): the factor slows
        // sliding as well as bouncing.
        velocity = velocity - n * (2.0f * Dot(velocity, n));
        // Slightly more than half the size, so the particle does not end up touching the surface
        // it has just left.
        Vector3f placed = hit.point + n * (p.size * 0.51f);
        if (local)
        {
            velocity = toLocal.MultiplyVector3(velocity);
            placed = toLocal.MultiplyPoint3(placed);
        }
        p.velocity = velocity;
        p.position = placed;
        // Queued before the death test, so a hit that kills the particle is still reported.
        if (m_SendCollisionMessage && hit.collider != nullptr && hit.collider->GetGameObjectPtr() != nullptr)
            m_Pending.push_back(PendingMessage{ownID, hit.collider->GetGameObject().GetInstanceID()});
        p.energy -= m_CollisionEnergyLoss;
        // The negated test also removes a particle whose energy is NaN. Speeds are compared
        // squared, and one equal to the limit survives.
        const bool dies = !(p.energy > 0.0f) || SqrMagnitude(p.velocity) < m_MinKillVelocity * m_MinKillVelocity;
        if (dies)
        {
            // The last live particle fills the gap and is examined next, as the index stays put.
            // Particle order is therefore not kept.
            p = array[count - 1];
            --count;
            continue;
        }
        info.bounds.Encapsulate(p.position);
        ++i;
    }
    // The count can only have shrunk, so no uninitialised element is exposed.
    particles.resize_uninitialized(count);
}

void WorldParticleCollider::TakePendingMessages(dynamic_array<PendingMessage>& out)
{
    // Clearing first means the swap leaves an empty queue here, and entries from an earlier take
    // are not delivered twice.
    out.clear();
    out.swap(m_Pending);
}

void WorldParticleCollider::SendCollisionMessages(const dynamic_array<PendingMessage>& messages)
{
    for (const PendingMessage& message : messages)
    {
        auto* own = dynamic_object_cast<Orvane::GameObject>(Object::IDToPointer(message.ownGameObject));
        auto* other = dynamic_object_cast<Orvane::GameObject>(Object::IDToPointer(message.hitGameObject));
        // If either object is gone the whole hit is dropped, since each message carries the other
        // object as its argument.
        if (own == nullptr || other == nullptr)
            continue;
        MessageData toOwn;
        toOwn.SetObject(other, Orvane::GameObject::kClassID);
        own->SendMessageAny(kParticleCollisionEvent, toOwn);
        // The first receiver may have destroyed either object.
        own = dynamic_object_cast<Orvane::GameObject>(Object::IDToPointer(message.ownGameObject));
        other = dynamic_object_cast<Orvane::GameObject>(Object::IDToPointer(message.hitGameObject));
        if (own == nullptr || other == nullptr)
            continue;
        MessageData toOther;
        toOther.SetObject(own, Orvane::GameObject::kClassID);
        other->SendMessageAny(kParticleCollisionEvent, toOther);
    }
}
