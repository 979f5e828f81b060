#pragma once
// The particle geometry jobs of one camera: ScheduleJobs snapshots each visible particle
// renderer into a job record and hands the device two batches (billboard-like renderers with
// the shared quad index list, and mesh renderers), each into one dynamic-buffer chunk;
// RenderJob is the job body, which sorts, computes the particles' look and writes the
// vertices (and the indices of mesh particles) straight into the chunk.
#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/ParticleSystem/ParticleSystemGeometry.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"

#include <cstddef>
#include <cstdint>

class BaseRenderer;
class Camera;

struct alignas(16) ParticleSystemGeometryJob
{
    // Filled by the device before the job runs; first, since the device writes through it.
    GeometryJobData header;
    ParticleSystemTempData temp;
    ParticleSystemTempMeshData meshData;
    ParticleSystemParticlesTempData* particlesTemp = nullptr;
    ParticleSystemRendererData rendererData;
    // One owner count held on the streams; null in the index-only record.
    ParticleSystemParticles* particles = nullptr;
    ParticleSystemNonIncrementalModules modules;
    // Mesh particles of several meshes are sorted when scheduled, so that the chunks laid out
    // then hold what the job writes.
    bool sortedWhenScheduled = false;

    static void ScheduleJobs(BaseRenderer** renderers, size_t count, const Camera& camera);
    static void RenderJob(GeometryJobData* data);
};

// The mesh a particle of the seed draws among meshCount meshes (the scheduler's chunk layout
// and the job choose alike).
int ChooseParticleMesh(uint32_t randomSeed, int meshCount);
// Writes the mesh particles of the job: vertices into vertexData (vertexCapacity vertices) and
// 16-bit indices into indexData (indexCapacity); stops at the eighth chunk or when a particle
// would not fit. Returns the particles written.
size_t WriteMeshParticles(ParticleSystemGeometryJob& job, uint8_t* vertexData, size_t vertexCapacity,
                          uint16_t* indexData, size_t indexCapacity);
