#include "Runtime/ParticleSystem/ParticleSystemSort.h"

#include "Runtime/ParticleSystem/ParticleSystemParticle.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>

namespace
{
// Sort records of fewer bytes than this stay on the stack.
constexpr size_t kStackSortBytes = 2000;
constexpr size_t kStackSorts = kStackSortBytes / sizeof(ParticleSort);
} // namespace

void GenerateSortIndices(ParticleSort* sorts, const ParticleSortPlane& plane, const ParticleSystemParticles& particles,
                         int sortMode)
{
    const size_t count = particles.array_size();
    for (size_t i = 0; i < count; ++i)
    {
        float key = 0.0f;
        switch (sortMode)
        {
        case kParticleSortModeDistance:
            // Never above the smallest negative step: a particle on or behind the plane still
            // sorts among the negative keys, after every particle in front.
            key = std::min(Dot(plane.normal, particles.position[i]) + plane.distance, -1.1920929e-7f);
            break;
        case kParticleSortModeOldestInFront:
            key = 100.0f - particles.agePercent[i];
            break;
        case kParticleSortModeYoungestInFront:
            key = particles.agePercent[i];
            break;
        default:
            break;
        }
        sorts[i].index = static_cast<uint32_t>(i);
        sorts[i].key = std::bit_cast<uint32_t>(key);
    }
}

void ApplySortRemap(ParticleSort* sorts, ParticleSystemParticles& particles)
{
    const size_t count = particles.array_size();
    // Destination of each particle: the record at the particle's index learns where it goes.
    // The keys are no longer needed, so they hold the destinations.
    for (size_t p = 0; p < count; ++p)
        sorts[sorts[p].index].key = static_cast<uint32_t>(p);
    for (size_t i = 0; i < count; ++i)
        while (sorts[i].key != i)
        {
            const uint32_t destination = sorts[i].key;
            std::swap(sorts[i], sorts[destination]);
            particles.element_swap(i, destination);
        }
}

void Sort(const Matrix4x4f& particleToCamera, const Matrix4x4f& cameraToWorld, ParticleSystemParticles& particles,
          int sortMode)
{
    if (sortMode < kParticleSortModeDistance || sortMode > kParticleSortModeYoungestInFront)
        return;
    const size_t count = particles.array_size();
    if (count < 2)
        return;
    ParticleSortPlane plane;
    const Vector3f row(particleToCamera.Get(2, 0), particleToCamera.Get(2, 1), particleToCamera.Get(2, 2));
    plane.normal = row / Magnitude(row);
    plane.distance = -Dot(plane.normal, cameraToWorld.GetPosition());

    ParticleSort stackSorts[kStackSorts];
    std::unique_ptr<ParticleSort[]> heapSorts;
    ParticleSort* sorts = stackSorts;
    if (count > kStackSorts)
    {
        heapSorts.reset(new ParticleSort[count]);
        sorts = heapSorts.get();
    }
    GenerateSortIndices(sorts, plane, particles, sortMode);
    std::sort(sorts, sorts + count, &ParticleSort::CompareValue);
    ApplySortRemap(sorts, particles);
}
