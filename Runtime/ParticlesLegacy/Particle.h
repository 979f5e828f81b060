#pragma once
// The legacy particle records: Particle (the element of an emitter's array), the per-emitter
// record PrivateParticleInfo its sibling components read and update, and SimpleParticle, the
// copy scripts see.
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

// At most this many particles live in one emitter.
constexpr int kMaxParticleCount = 16250;

struct Particle
{
    Vector3f position;     // world space, or the emitter's local space
    Vector3f velocity;     // units per second, same space as position
    float size;            // edge length of the drawn quad
    float rotation;        // radians
    float angularVelocity; // radians per second
    float energy;          // seconds of life left; the particle dies at 0
    float startEnergy;     // life at birth: energy / startEnergy is the normalised age
    ColorRGBA32 color;
};
static_assert(sizeof(Particle) == 48, "the particle array is walked in 48-byte steps");

// 16-byte aligned storage, so whole particles can be moved in vector-sized blocks.
using ParticleArray = dynamic_array<Particle, 16>;

struct PrivateParticleInfo
{
    MinMaxAABB bounds; // particle positions, sizes not added
    float emitterMaxSize = 0.0f;
    float grownMaxSize = 0.0f; // the largest size a particle can reach this frame
    float maxEnergy = 0.0f;    // the emitter's maxEnergy clamped to [0, 1e20]
    bool worldSpace = true;
    bool emitWasOn = false; // emission was on in some update since the last deactivation
    bool emitIsOn = false;  // emission is on in this update
};

struct SimpleParticle
{
    Vector3f position;
    Vector3f velocity;
    float size;
    float rotation;        // degrees
    float angularVelocity; // degrees per second
    float energy;
    float startEnergy;
    ColorRGBAf color;
};
static_assert(sizeof(SimpleParticle) == 60, "scripts exchange particles in 60-byte records");
