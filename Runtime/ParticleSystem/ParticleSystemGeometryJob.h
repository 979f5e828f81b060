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
    // particleCount: the colour, size (and with needsSheetIndex, sheet) entries the job's
    // modules fill; 0 for the index-only record.
    ParticleSystemGeometryJob(size_t particleCount, bool needsSheetIndex)
        : particlesTemp(particleCount, needsSheetIndex)
    {
    }

    // Filled by the device before the job runs; first, since the device writes through it.
    GeometryJobData header;
    ParticleSystemTempData temp;
    ParticleSystemTempMeshData meshData;
    // Held in the record itself: a frame makes one record per renderer and camera, and a
    // separate allocation for this small part cost as much as the record's own.
    ParticleSystemParticlesTempData particlesTemp;
    ParticleSystemRendererData rendererData;
    // One owner count held on the streams; null in the index-only record.
    ParticleSystemParticles* particles = nullptr;
    // Mesh particles of several meshes are sorted when scheduled, so that the chunks laid out
    // then hold what the job writes.
    bool sortedWhenScheduled = false;
    ParticleSystemNonIncrementalModules modules;

    static void ScheduleJobs(BaseRenderer** renderers, size_t count, const Camera& camera);
    static void RenderJob(GeometryJobData* data);
};
// A record is made over memory earlier jobs wrote and is not cleared first (clearing its
// kilobyte for every renderer and camera cost about an eighth of a frame): every member, here
// and in the structures it holds, has its initial value. Whoever adds one gives it one and then
// updates this size.
static_assert(sizeof(ParticleSystemGeometryJob) == 1024, "each member of a geometry job record has an initial value");

// The mesh a particle of the seed draws among meshCount meshes (the scheduler's chunk layout
// and the job choose alike).
int ChooseParticleMesh(uint32_t randomSeed, int meshCount);
// Writes the mesh particles of the job: vertices into vertexData (vertexCapacity vertices) and
// 16-bit indices into indexData (indexCapacity); stops at the eighth chunk or when a particle
// would not fit. Returns the particles written.
size_t WriteMeshParticles(ParticleSystemGeometryJob& job, uint8_t* vertexData, size_t vertexCapacity,
                          uint16_t* indexData, size_t indexCapacity);
