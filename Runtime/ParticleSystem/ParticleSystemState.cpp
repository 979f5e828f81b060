/*
 * Gives a particle system's stored settings and runtime state their starting values, forces the
 * settings into usable ranges, and moves the cycle clock, which Tick keeps in the runtime state
 * and steers by the settings' length and looping flag.
 */
#include "Runtime/ParticleSystem/ParticleSystemState.h"

#include "Runtime/ParticleSystem/ParticleSystemSubEmitters.h"

#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"

#include <algorithm>

ParticleSystemReadOnlyState::ParticleSystemReadOnlyState()
    : lengthInSec(5.0f), speed(1.0f), randomSeed(0), looping(true), prewarm(false), playOnAwake(true),
      useLocalSpace(true), scalingMode(kParticleSystemScalingLocal)
{
    startDelay.SetScalar(0.0f);
}

void ParticleSystemReadOnlyState::CheckConsistency()
{
    // The positive lower limit matters to the sub-emitter count bound too: it takes fmod by this
    // length, and a zero would give NaN.
    lengthInSec = std::clamp(FiniteOr(lengthInSec, 5.0f), 0.1f, 100000.0f);
    speed = std::max(FiniteOr(speed, 1.0f), 0.0f);
    startDelay.SetScalar(std::max(FiniteOr(startDelay.GetScalar(), 0.0f), 0.0f));
}

ParticleSystemState::ParticleSystemState()
    : accumulatedDt(0.0f), delayT(0.0f), playing(false), needRestart(true), stopEmitting(false), rayBudget(0),
      collisionCursor(0), isSubEmitter(false), updatedByJobs(false), supportsProcedural(true),
      invalidateProcedural(false), scalingModeChanged(false), culled(false), evaluateStartDelay(true), cullTime(0.0),
      numLoops(0), worldToLocal(), previousPosition(Vector3f::zero), emitterVelocity(Vector3f::zero),
      emitterScale(Vector3f::one), systemScale(Vector3f::one), minBounds(Vector3f::zero), maxBounds(Vector3f::zero),
      maxSize(0.0f), t(0.0f)
{
}

// Defined here, where the sub-emitter tables are a complete type; the header only declares them,
// and unique_ptr cannot delete an incomplete type.
ParticleSystemState::~ParticleSystemState() = default;

void ParticleSystemState::Tick(const ParticleSystemReadOnlyState& roState, float step)
{
    // Commands waiting for playback age with the parent, so their particles catch up.
    if (subEmitters != nullptr)
        for (SubEmitterEmitCommand& command : subEmitters->commands)
            command.age += step;
    t += step;
    if (!roState.looping)
    {
        t = std::min(t, roState.lengthInSec);
        return;
    }
    if (t > roState.lengthInSec)
    {
        // With a length of 5, t at 4.9 and a step of 0.2 reach 5.1 and wrap to 0.1, so the
        // overshoot is kept.
        t -= roState.lengthInSec;
        ++numLoops;
    }
}
