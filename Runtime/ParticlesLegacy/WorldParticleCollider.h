#pragma once
// WorldParticleCollider: bounces the particles of the legacy emitter on the same game object
// off the physics world, one ray per moving particle along its last step. Hits may cost
// energy or kill, and may be reported to both game objects once the emitter's update is over.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/ParticlesLegacy/Particle.h"
#include "Runtime/Utilities/BitField.h"

class WorldParticleCollider : public Orvane::Component
{
    ORVANE_DECLARE_OBJECT(WorldParticleCollider, Orvane::Component, 76, "WorldParticleCollider")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    // The two game objects of one hit, as instance IDs: either may be gone by delivery time.
    struct PendingMessage
    {
        int ownGameObject;
        int hitGameObject;
    };

    WorldParticleCollider(MemLabelIdentifier label, ObjectCreationMode mode);

    void Reset() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Casts each moving particle's step; bounces, ages or kills the hit ones and records the
    // hits whose messages are wanted.
    void UpdateParticleCollider(ParticleArray& particles, PrivateParticleInfo& info, float deltaTime);
    // Hands over the recorded hits (the list here becomes empty).
    void TakePendingMessages(dynamic_array<PendingMessage>& out);
    // Sends "OnParticleCollision" for each hit in order, own object first, each object looked
    // up again just before its message: a receiver may destroy either object.
    static void SendCollisionMessages(const dynamic_array<PendingMessage>& messages);

    float m_BounceFactor = 0.5f;
    float m_CollisionEnergyLoss = 0.0f;
    BitField m_CollidesWith{0xFFFFFFFFu};
    bool m_SendCollisionMessage = false;
    float m_MinKillVelocity = 0.0f;

private:
    dynamic_array<PendingMessage> m_Pending;
};

void RegisterClass_WorldParticleCollider();
