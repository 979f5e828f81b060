#pragma once
// The inner loops of culling: the per-node visibility test in its cheap (flags, masks) and
// costly (layer distance) halves, and the loops that apply tests to an index list in place.
// Every filtering loop keeps the survivors in their earlier order, packed at the front of the
// same list, and sets the list's size to their number. Nothing here allocates; all of it runs
// inside culling jobs over data frozen while they run.
#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4.h"

#include <cstdint>

struct BlockRange;
struct ShadowCullData;

// Bit `layer` of mask; a layer of 32 or more is never in a mask.
inline bool IsLayerInMask(uint32_t layer, uint32_t mask)
{
    return layer < 32 && (mask & (1u << layer)) != 0;
}

bool IsNodeVisibleFast(const SceneNode& node, const SceneCullingParameters& parameters);
bool IsNodeVisibleSlow(const SceneNode& node, const AABB& bounds, const SceneCullingParameters& parameters);
inline bool IsNodeVisible(const SceneNode& node, const AABB& bounds, const SceneCullingParameters& parameters)
{
    return IsNodeVisibleFast(node, parameters) && IsNodeVisibleSlow(node, bounds, parameters);
}

// Writes from the list's start the indices in [begin, end) that pass the fast test.
void ProcessIndexListIsNodeVisibleStep1(const SceneCullingParameters& parameters, const SceneNode* nodes, int begin,
                                        int end, IndexList& list);
// Keeps the entries that pass the slow test.
void ProcessIndexListIsNodeVisibleStep2(const SceneCullingParameters& parameters, const SceneNode* nodes,
                                        const AABB* bounds, IndexList& list);
// Keeps the entries that pass both.
void ProcessIndexListIsNodeVisibleInOut(const SceneCullingParameters& parameters, const SceneNode* nodes,
                                        const AABB* bounds, IndexList& list);
// Keeps the entries whose bounds pass the culling planes.
void CullObjectsWithoutUmbra(const CullingParameters& parameters, const AABB* bounds, IndexList& list);
// Writes from the list's start the indices in [begin, end) whose bounds pass the planes.
void CullShadowCastersWithoutUmbra(IndexList& list, const CullingParameters& parameters, const AABB* bounds, int begin,
                                   int end);
// Per sphere (centre, radius) in [begin, end): inside or touching the planes sets `bit` in its
// byte of flags; outside clears it only when clearWhenOutside.
void CullBoundingSpheresWithoutUmbra(const CullingParameters& parameters, const Vector4f* spheres, int begin, int end,
                                     uint8_t* flags, uint8_t bit, bool clearWhenOutside);

// Runs the parameters' custom cull callback, if any, on one job's slice of a list; a callback
// may only shrink the slice.
void ApplyCustomCullCallback(const SceneCullingParameters& parameters, const SceneNode* nodes, const AABB* bounds,
                             IndexList& slice);
// Packs the survivors of a list's job slices in range order: slice r starts at
// ranges[r].startIndex and holds ranges[r].rangeSize entries. The list's size becomes the total.
void PackRangeSlices(IndexList& list, const BlockRange* ranges, int rangeCount);

// ---- Shadow casters ----

// What every light's caster test reads: the camera's shadow state, whether renderers with a
// lightmap are left out, and the light's layer mask (already combined with the camera's).
struct ShadowCullContext
{
    const ShadowCullData* shadowCullData = nullptr;
    bool excludeLightmapped = false;
    uint32_t cullingMask = ~0u;
};
struct DirectionalCullContext : ShadowCullContext
{
};
struct PointCullContext : ShadowCullContext
{
    // Centre and radius of the light's range.
    Vector4f lightSphere = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
};
struct SpotCullContext : ShadowCullContext
{
    // World to the light's view (z flipped), its cone's projection, and the cone's six planes
    // in world space.
    Matrix4x4f worldToLight;
    Matrix4x4f projection;
    Plane frustumPlanes[6];
};

// Casts shadows, has no lightmap when asked, is in the light's mask and within its layer's
// shadow distance.
bool CullCastersCommon(const ShadowCullContext& context, const SceneNode& node, const AABB& bounds);
// Keep the entries that can cast a shadow for that light.
void CullDirectionalShadows(IndexList& list, const SceneNode* nodes, const AABB* bounds,
                            const DirectionalCullContext& context);
void CullPointShadows(IndexList& list, const SceneNode* nodes, const AABB* bounds, const PointCullContext& context);
void CullSpotShadows(IndexList& list, const SceneNode* nodes, const AABB* bounds, const SpotCullContext& context);
