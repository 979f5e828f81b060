#pragma once
// IParticleSystem: what the core calls of the particle module, installed by the module when it
// initialises (GetIParticleSystem).
class IParticleSystem
{
public:
    virtual ~IParticleSystem() = default;
    // Waits for this frame's particle jobs and finishes their systems.
    virtual void SyncJobs() = 0;
};
