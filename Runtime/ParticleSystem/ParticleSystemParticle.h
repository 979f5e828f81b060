#pragma once
// The live particles of one system as a structure of arrays: one stream per property, all of
// the particle count, so that a module walks just the property it changes. Optional streams
// stay empty until a module switches them on, and are never switched off again.
//
// ParticleSystemParticle is the array-of-structures record scripts exchange particles in; its
// layout is shared byte for byte with the script side.
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace Orvane
{
class Component;
}

struct ParticleSystemParticle
{
    Vector3f position;
    Vector3f velocity;
    Vector3f animatedVelocity;
    Vector3f initialVelocity;
    Vector3f axisOfRotation;
    Vector3f rotation; // radians; z is the 2D rotation
    Vector3f angularVelocity;
    float size;
    ColorRGBA32 color;
    uint32_t randomSeed;
    float lifetime; // remaining seconds
    float startLifetime;
    float emitAccumulator[2];
};
static_assert(sizeof(ParticleSystemParticle) == 112 && alignof(ParticleSystemParticle) == 4,
              "the script side reads particles as 112-byte records");
static_assert(offsetof(ParticleSystemParticle, axisOfRotation) == 48 &&
                  offsetof(ParticleSystemParticle, angularVelocity) == 72 &&
                  offsetof(ParticleSystemParticle, size) == 84 && offsetof(ParticleSystemParticle, color) == 88 &&
                  offsetof(ParticleSystemParticle, randomSeed) == 92 &&
                  offsetof(ParticleSystemParticle, lifetime) == 96 &&
                  offsetof(ParticleSystemParticle, startLifetime) == 100 &&
                  offsetof(ParticleSystemParticle, emitAccumulator) == 104,
              "script record field order");

// A record's normalised age, from its remaining and start lifetimes (0 without a start lifetime).
inline float RecordNormalizedAge(const ParticleSystemParticle& particle)
{
    return particle.startLifetime != 0.0f ? (particle.startLifetime - particle.lifetime) / particle.startLifetime
                                          : 0.0f;
}

// A parameterised emission: the record and which of its values the caller set.
struct ParticleSystemEmitParams
{
    ParticleSystemParticle particle;
    bool positionSet;
    bool velocitySet;
    bool axisOfRotationSet;
    bool rotationSet;
    bool rotationalSpeedSet;
    bool startSizeSet;
    bool startColorSet;
    bool randomSeedSet;
    bool startLifetimeSet;
};
static_assert(offsetof(ParticleSystemEmitParams, startLifetimeSet) == 120, "record then nine bools");

struct ParticleCollisionEvent
{
    Vector3f intersection;
    Vector3f normal;
    Vector3f velocity;
    int colliderInstanceID;
    int receiverInstanceID; // the component whose game object is told; events are grouped by it
};
static_assert(offsetof(ParticleCollisionEvent, colliderInstanceID) == 36 &&
                  offsetof(ParticleCollisionEvent, receiverInstanceID) == 40 && sizeof(ParticleCollisionEvent) == 44,
              "collision event field order");

struct MonoParticleCollisionEvent
{
    Vector3f intersection;
    Vector3f normal;
    Vector3f velocity;
    int colliderInstanceID;
};

bool SortCollisionEventsByGameObject(const ParticleCollisionEvent& a, const ParticleCollisionEvent& b);

// Collisions are written by the system's job into one array while scripts and the message
// dispatch read the other; the swap after the job hands the new ones over.
class CollisionEvents
{
public:
    CollisionEvents();

    void Clear();
    void AddEvent(const ParticleCollisionEvent& event) { m_Events[m_CurrentIndex].push_back(event); }
    int GetCollisionEventCount() const { return static_cast<int>(ReadArray().size()); }
    void SwapCollisionEventArrays();
    void SortCollisionEventThreadArray();

    // Main thread: one message pair per run of events with the same receiver.
    void SendCollisionEvents(Orvane::Component& particleSystem) const;
    // The events from the first one whose receiver sits on the game object, at most count.
    int GetCollisionEvents(int gameObjectInstanceID, MonoParticleCollisionEvent* out, int count) const;

    const dynamic_array<ParticleCollisionEvent>& ReadArray() const { return m_Events[m_CurrentIndex ^ 1]; }
    const dynamic_array<ParticleCollisionEvent>& WriteArray() const { return m_Events[m_CurrentIndex]; }

private:
    dynamic_array<ParticleCollisionEvent> m_Events[2];
    int m_CurrentIndex;
};

struct ParticleSystemParticles
{
    ParticleSystemParticles();

    // --- streams, in declaration order -----------------------------------------------
    dynamic_array<Vector3f> position;
    dynamic_array<Vector3f> velocity;
    dynamic_array<Vector3f> animatedVelocity;
    dynamic_array<Vector3f> initialVelocity; // usesInitialVelocity
    dynamic_array<Vector3f> axisOfRotation;  // usesAxisOfRotation
    dynamic_array<float> rotation[3];        // x, y with uses3DRotation; z always
    dynamic_array<float> rotationalSpeed[3]; // z with usesRotationalSpeed; x, y with 3D rotation too
    dynamic_array<float> size;
    dynamic_array<ColorRGBA32> color;
    dynamic_array<uint32_t> randomSeed;
    dynamic_array<float> agePercent; // 0..100; dead above 100
    dynamic_array<float> invStartLifetime;
    dynamic_array<float> emitAccumulator[2]; // numEmitAccumulators of them

    CollisionEvents collisionEvents;
    bool usesAxisOfRotation;
    bool usesRotationalSpeed;
    bool uses3DRotation;
    bool usesInitialVelocity;
    bool usesCollisionEvents;
    int numEmitAccumulators;

    size_t array_size() const { return position.size(); }
    void array_reserve(size_t n);
    // New elements are left for the caller to write.
    void array_resize(size_t n);
    void element_assign(size_t dst, size_t src);
    void element_swap(size_t a, size_t b);
    // The swaps (pairs[2k], pairs[2k + 1]) for k = 0 .. count - 1, in that order, made one
    // stream at a time: every stream ends as element_swap of each pair in turn leaves it.
    void element_swap_each(const uint32_t* pairs, size_t count);
    // Copies every particle of src to [pos, pos + src count); the caller resized this buffer.
    void array_merge_preallocated(const ParticleSystemParticles& src, size_t pos, bool copyAxisOfRotation,
                                  bool copyEmitAccumulators);

    void SetUsesAxisOfRotation();
    void SetUsesRotationalSpeed();
    void SetUses3DRotation();
    void SetUsesInitialVelocity();
    void SetUsesEmitAccumulator(int count);
    void SetUsesCollisionEvents(bool uses);
    bool GetUsesCollisionEvents() const { return usesCollisionEvents; }

    // Script records. Non-finite values are stored as 0, with one warning per call.
    void AddParticles(const ParticleSystemParticle* records, size_t count, const Vector3f& initialVelocityValue);
    // kClampLifetimeToStart stores a lifetime past its start lifetime as the start lifetime.
    enum LifetimeRule
    {
        kLifetimeAsGiven,
        kClampLifetimeToStart,
    };
    void CopyFromArrayAOS(const ParticleSystemParticle* records, size_t count, LifetimeRule rule = kLifetimeAsGiven);
    void CopyToArrayAOS(ParticleSystemParticle* records, size_t count) const;

    // Shared with the renderer's geometry jobs; starts at 1. RemoveOwner says whether the
    // caller removed the last count and so deletes the buffer.
    void AddOwner() { m_OwnerCount.fetch_add(1, std::memory_order_seq_cst); }
    bool RemoveOwner() { return m_OwnerCount.fetch_sub(1, std::memory_order_seq_cst) == 1; }
    int GetOwnerCount() const { return m_OwnerCount.load(std::memory_order_seq_cst); }

    // Every present stream has the particle count, every absent one is empty.
    bool CheckConsistency() const;

private:
    template<class Function>
    void ForEachPresentStream(Function&& function);

    std::atomic<int> m_OwnerCount;
};
