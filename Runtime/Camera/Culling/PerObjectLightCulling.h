#pragma once
// Per-object lights: for every visible node lit by forward lighting, the active lights whose
// volume touches it, strongest first. Jobs of about 500 node-light pairs each write their own
// records and offsets; the combine job alone writes the outputs, in job order, so the lists do
// not depend on the number of workers. Records name lights by index into the active-light
// array, never by pointer.
#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class BaseRenderer;
class AABB;
struct ActiveLights;
struct JobFence;
struct ShadowCullData;

struct CulledLight
{
    // Index into ActiveLights::lights.
    uint32_t lightIndex;
    // The sort key; an object's records run from the highest down.
    float weight;
};

// Schedules the jobs into fence; with no visible node or no active light it schedules
// nothing and leaves both outputs empty. The lights of node n end up in
// perObjectLights[offsets[n], offsets[n + 1]).
void CullAllPerObjectLights(JobFence& fence, int renderingPath, dynamic_array<VisibleNode>& nodes,
                            const ActiveLights& lights, dynamic_array<CulledLight>& perObjectLights,
                            dynamic_array<uint32_t>& perObjectLightOffsets);

// Whether an object with these bounds can receive shadows within the shadow range.
bool IsObjectWithinShadowRange(const ShadowCullData& cullData, const AABB& worldBounds);

// The sort bias of a light's render mode: 0, +1000 forced per-pixel, -1000 forced per-vertex.
float GetRenderModeSortBias(int renderMode);
