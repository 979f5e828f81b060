#pragma once
// The one process-wide list of particle systems to update this frame, with the fences of their
// jobs. Created and destroyed by the particle system class's initialisation and clean-up.
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class ParticleSystem;

struct ParticleSystemManager
{
    // Also hooks the particle renderers' culling callback.
    ParticleSystemManager();
    ~ParticleSystemManager();

    dynamic_array<ParticleSystem*> activeEmitters;
    JobFence collisionJobFence; // systems whose collision module is on
    JobFence jobFence;          // every other system
    uint32_t renderJobsFence = 0;
    bool jobsInFlight = false;
};

// Null before the class is initialised and after its clean-up.
ParticleSystemManager* GetParticleSystemManagerPtr();

void RegisterModule_ParticleSystem();
