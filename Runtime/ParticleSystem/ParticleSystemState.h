#pragma once
// The stored main settings of a particle system and its runtime state.
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <memory>

struct ParticleSystemSubEmitterTables;

// One wind zone as the particles see it for a frame: strength already pulsed for that frame.
struct CachedWindZone
{
    Vector3f position;
    // The zone's forward axis in world space, scaled by its transform's scale.
    Vector3f direction;
    int mode;
    float radius;
    float strength;
};

enum ParticleSystemScalingMode
{
    kParticleSystemScalingHierarchy = 0,
    kParticleSystemScalingLocal = 1,
    kParticleSystemScalingShape = 2,
};

// The main settings, stored inline in the component.
struct ParticleSystemReadOnlyState
{
    ParticleSystemReadOnlyState();

    // Non-finite stored floats take their defaults first, so no NaN reaches a clamp.
    void CheckConsistency();

    // The fields are inline in the component's own node, so the component's version decides
    // the old layout: a plain float start delay and no scaling mode (which then means shape).
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    float lengthInSec;
    MinMaxCurve startDelay;
    float speed;
    uint32_t randomSeed;
    bool looping;
    bool prewarm;
    bool playOnAwake;
    bool useLocalSpace; // stored as "moveWithTransform"
    int scalingMode;
};

template<class TransferFunction>
void ParticleSystemReadOnlyState::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(lengthInSec, "lengthInSec");
    if (transfer.IsOldVersion(1))
    {
        float delay = 0.0f;
        transfer.Transfer(delay, "startDelay");
        startDelay.SetScalar(delay);
    }
    else
        transfer.Transfer(startDelay, "startDelay");
    transfer.Transfer(speed, "speed");
    transfer.Transfer(randomSeed, "randomSeed");
    transfer.Transfer(looping, "looping");
    transfer.Transfer(prewarm, "prewarm");
    transfer.Transfer(playOnAwake, "playOnAwake");
    transfer.Transfer(useLocalSpace, "moveWithTransform");
    transfer.Align();
    if (transfer.IsOldVersion(1))
        scalingMode = kParticleSystemScalingShape;
    else
        transfer.Transfer(scalingMode, "scalingMode");
}

// One recorded emission of a procedural system: its particles are regenerated from it.
struct ParticleSystemEmitReplay
{
    float t;              // cycle time of the emission
    float aliveTime;      // time since the emission
    float emissionOffset; // the emission accumulator at emission
    float emissionGap;    // the emission spacing times the step
    uint32_t particleCount;
    uint32_t numContinuous;
    uint32_t reserved;
};
static_assert(sizeof(ParticleSystemEmitReplay) == 28, "emit replay record layout");

// The emission module's memory between steps.
struct ParticleSystemEmissionState
{
    float m_ParticleSpacing = 0.0f;
    float m_ToEmitAccumulator = 0.0f;
};

// Runtime state; nothing of it is stored.
struct ParticleSystemState
{
    ParticleSystemState();
    ~ParticleSystemState();
    ParticleSystemState(const ParticleSystemState&) = delete;
    ParticleSystemState& operator=(const ParticleSystemState&) = delete;

    // Frees the frame's sub-emitter tables and command buffer.
    void ClearSubEmitterCommandBuffer();

    template<class TransferFunction>
    void Transfer(TransferFunction&)
    {
    }

    // Advances the cycle time by one step: a looping system wraps once and counts the loop, a
    // finite one stops at the cycle's end.
    void Tick(const ParticleSystemReadOnlyState& roState, float step);

    float accumulatedDt;
    float delayT;
    bool playing;
    bool needRestart;
    bool stopEmitting;
    int rayBudget;
    uint32_t collisionCursor;
    bool isSubEmitter;
    bool updatedByJobs;
    bool supportsProcedural;
    bool invalidateProcedural;
    bool scalingModeChanged;
    bool culled;
    bool evaluateStartDelay;
    double cullTime;
    int numLoops;
    Matrix4x4f localToWorld;
    Matrix4x4f worldToLocal;
    Vector3f previousPosition;
    Vector3f emitterVelocity;
    Vector3f emitterScale;
    Vector3f systemScale;
    Vector3f minBounds;
    Vector3f maxBounds;
    float maxSize;
    float t;
    dynamic_array<ParticleSystemEmitReplay> emitReplay;
    ParticleSystemEmissionState emissionState;
    // The collision module's planes of this frame, in simulation space after its Cache.
    dynamic_array<Plane> collisionPlanes;
    // The external forces module's snapshot of the active wind zones, taken once a frame.
    dynamic_array<CachedWindZone> cachedWindZones;
    // Set while sub-emitter particles are being started in this system: a command reaching it
    // again from inside (a death of one of those particles emitting back into it) is dropped,
    // so the buffer being walked never grows under the walk.
    bool emittingSubParticles = false;
    // Built at the frame's start while the sub-emitters module is on; null otherwise.
    std::unique_ptr<ParticleSystemSubEmitterTables> subEmitters;
};
