#pragma once
// Particle sorting for drawing: one key per particle (its distance in front of the camera
// plane, or its age), an introspective sort of the keys, and a remap that moves the particles
// of every stream into the sorted order by following cycles.
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

#include <cstddef>
#include <cstdint>

struct ParticleSystemParticles;

enum ParticleSystemSortMode
{
    kParticleSortModeNone = 0,
    kParticleSortModeDistance = 1,
    kParticleSortModeOldestInFront = 2,
    kParticleSortModeYoungestInFront = 3,
};

struct ParticleSort
{
    uint32_t index;
    // A float's bits, compared as an unsigned integer.
    uint32_t key;

    // a before b: larger key bits first (distance keys are negative, so the farthest first;
    // age keys are not, so the largest first).
    static bool CompareValue(const ParticleSort& a, const ParticleSort& b) { return a.key > b.key; }
};
static_assert(sizeof(ParticleSort) == 8, "sort records are two words");

struct ParticleSortPlane
{
    Vector3f normal;
    float distance;
};

// One record per particle in storage order. Modes outside 1..3 write indices and zero keys.
void GenerateSortIndices(ParticleSort* sorts, const ParticleSortPlane& plane, const ParticleSystemParticles& particles,
                         int sortMode);
// sorts[p].index is the particle that goes to p; the records are rewritten as destinations and
// the particles of every stream moved there.
void ApplySortRemap(ParticleSort* sorts, ParticleSystemParticles& particles);
// The whole sort of the streams for a camera; mode 0 and modes above 3 leave them as they are.
void Sort(const Matrix4x4f& particleToCamera, const Matrix4x4f& cameraToWorld, ParticleSystemParticles& particles,
          int sortMode);
