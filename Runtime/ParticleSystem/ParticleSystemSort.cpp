#include "Runtime/ParticleSystem/ParticleSystemSort.h"

#include "Runtime/ParticleSystem/ParticleSystemParticle.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <iterator>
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
    // The records' cycles give the swaps; the particles then make the same swaps in the same
    // order, each stream in a pass of its own. A cycle of n records takes n - 1 swaps, so there
    // are fewer swaps than particles.
    uint32_t stackPairs[kStackSortBytes / sizeof(uint32_t)];
    std::unique_ptr<uint32_t[]> heapPairs;
    uint32_t* pairs = stackPairs;
    if (2 * count > std::size(stackPairs))
    {
        heapPairs.reset(new uint32_t[2 * count]);
        pairs = heapPairs.get();
    }
    size_t swaps = 0;
    for (size_t i = 0; i < count; ++i)
        while (sorts[i].key != i)
        {
            const uint32_t destination = sorts[i].key;
            std::swap(sorts[i], sorts[destination]);
            pairs[2 * swaps] = static_cast<uint32_t>(i);
            pairs[2 * swaps + 1] = destination;
            ++swaps;
        }
    particles.element_swap_each(pairs, swaps);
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
    // Through a lambda, so the sort inlines the comparison (through a function pointer it calls
    // it for every comparison); the order is the same.
    std::sort(sorts, sorts + count,
              [](const ParticleSort& a, const ParticleSort& b) { return ParticleSort::CompareValue(a, b); });
    ApplySortRemap(sorts, particles);
}
