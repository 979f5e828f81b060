#pragma once
// The step of particles whose only module before their integration is the initial one, taken a
// run of particles at a time: the common case of a system that only falls under gravity.
#include "Runtime/Math/Vector3.h"

#include <cstddef>

class ParticleSystem;
struct ParticleSystemParticles;

// A run's streams stay in the first-level cache between its ageing and its motion.
constexpr size_t kParticleIntegrateRun = 64;

// For particles [from, count): velocity += gravity (when addGravity), animated velocity cleared,
// age += dt x 100 x inverse lifetime, position += dt x (velocity + animated velocity), the same
// operations in the same order as particle by particle, one run at a time while no particle of
// the run dies. Returns the first particle of the run where one died (count when none did); it
// and every particle after it are left untouched, for the per-particle step with its deaths.
size_t IntegrateRunsUnderGravity(ParticleSystemParticles& ps, size_t from, const Vector3f& gravity, bool addGravity,
                                 float dt);

// One step of dt for particles [from, count): the modules before the integration in their
// order, the integration with its deaths, then the modules after it.
void UpdateModulesIncremental(ParticleSystem& system, ParticleSystemParticles& ps, size_t from, float dt);
