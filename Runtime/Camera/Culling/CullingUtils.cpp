/*
 * Decides which renderers a camera or a light's shadows keep, and packs index lists down to the
 * survivors. A list is first filled from a range of indices by the flag test or the plane test,
 * then narrowed in place by further tests. Narrowing in place works because the write position
 * never passes the read position. The shadow filters share one caster test and add the light's own
 * shape after it. When several jobs have each filtered a slice of one list, a last step closes the
 * gaps between the slices.
 */
#include "Runtime/Camera/Culling/CullingUtils.h"

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Sphere.h"
#include "Runtime/Jobs/BlockRange.h"

#include "Runtime/Graphics/LOD/LODDataArray.h"
#include <cstring>

bool IsNodeVisibleFast(const SceneNode& node, const SceneCullingParameters& parameters)
{
    if (!IsLayerInMask(node.layer, parameters.cullingMask))
        return false;
    if (node.renderer == nullptr || node.disable)
        return false;
    // A node without a LOD mask belongs to no level choice and is done here. For the others one
    // shared bit is enough: with an active mask of 0b010, a node mask of 0b110 shows and 0b001
    // does not.
    if (node.lodMask == 0)
        return true;
    // A group whose manager gave no masks this cull shows none of its levels.
    if (parameters.lodDataArrays == nullptr)
        return false;
    const LODDataArray& lod = parameters.lodDataArrays[node.lodGroupManagerIndex];
    // Must come before the mask read below, which has no entry for a group at or past the count.
    if (lod.activeLODMask == nullptr || node.lodGroupIndex >= lod.groupCount)
        return false;
    return (lod.activeLODMask[node.lodGroupIndex] & node.lodMask) != 0;
}

bool IsNodeVisibleSlow(const SceneNode& node, const AABB& bounds, const SceneCullingParameters& parameters)
{
    // Keeps the index inside the 32-entry distance table, since this half can run without the fast
    // test before it.
    if (node.layer >= 32)
        return false;
    const float distance = parameters.layerCullDistances[node.layer];
    switch (parameters.layerCull)
    {
    case kLayerCullSpherical:
    {
        // Zero means no limit in this mode. Without this exit only a centre exactly at the camera
        // position would pass.
        if (distance == 0.0f)
            return true;
        // The centre decides, not the nearest point of the box.
        return SqrMagnitude(bounds.GetCenter() - parameters.position) <= distance * distance;
    }
    case kLayerCullPlanar:
    {
        // The far plane's normal at the layer's absolute distance.
        const Plane plane(parameters.cullingPlanes[5].normal, distance);
        return IntersectAABBPlaneBounds(bounds, &plane, 1);
    }
    default:
        return true;
    }
}

void ProcessIndexListIsNodeVisibleStep1(const SceneCullingParameters& parameters, const SceneNode* nodes, int begin,
                                        int end, IndexList& list)
{
    // The slice needs room for end - begin entries, as all of them may pass. Stored indices number
    // the whole renderer list, not the range: if only 103 and 150 pass in [100, 200), the slice
    // holds {103, 150} with size 2.
    int count = 0;
    for (int i = begin; i < end; ++i)
        if (IsNodeVisibleFast(nodes[i], parameters))
            list.indices[count++] = i;
    list.size = count;
}

void ProcessIndexListIsNodeVisibleStep2(const SceneCullingParameters& parameters, const SceneNode* nodes,
                                        const AABB* bounds, IndexList& list)
{
    // With no layer mode the slow test could only reject layers of 32 or more, which step 1 has
    // already dropped, so the loop is skipped.
    if (parameters.layerCull != kLayerCullPlanar && parameters.layerCull != kLayerCullSpherical)
        return;
    int count = 0;
    for (int i = 0; i < list.size; ++i)
    {
        const int index = list.indices[i];
        if (IsNodeVisibleSlow(nodes[index], bounds[index], parameters))
            list.indices[count++] = index;
    }
    list.size = count;
}

void ProcessIndexListIsNodeVisibleInOut(const SceneCullingParameters& parameters, const SceneNode* nodes,
                                        const AABB* bounds, IndexList& list)
{
    int count = 0;
    for (int i = 0; i < list.size; ++i)
    {
        const int index = list.indices[i];
        if (IsNodeVisible(nodes[index], bounds[index], parameters))
            list.indices[count++] = index;
    }
    list.size = count;
}

void CullObjectsWithoutUmbra(const CullingParameters& parameters, const AABB* bounds, IndexList& list)
{
    int count = 0;
    for (int i = 0; i < list.size; ++i)
    {
        const int index = list.indices[i];
        if (IntersectAABBPlaneBoundsOptimized(bounds[index], parameters.optimizedPlanes,
                                              parameters.optimizedPlaneCount))
            list.indices[count++] = index;
    }
    list.size = count;
}

void CullShadowCastersWithoutUmbra(IndexList& list, const CullingParameters& parameters, const AABB* bounds, int begin,
                                   int end)
{
    int count = 0;
    for (int i = begin; i < end; ++i)
        if (IntersectAABBPlaneBoundsOptimized(bounds[i], parameters.optimizedPlanes, parameters.optimizedPlaneCount))
            list.indices[count++] = i;
    list.size = count;
}

// Other bits of the byte are left alone, so one array can serve up to eight tests. With bit 4 and
// a byte of 5, a sphere outside leaves 1 when clearing and 5 when not. Leaving the bit set lets
// later plane sets add to the result of earlier ones.
void CullBoundingSpheresWithoutUmbra(const CullingParameters& parameters, const Vector4f* spheres, int begin, int end,
                                     uint8_t* flags, uint8_t bit, bool clearWhenOutside)
{
    for (int i = begin; i < end; ++i)
    {
        if (IntersectSpherePlaneBoundsOptimized(spheres[i], parameters.optimizedPlanes, parameters.optimizedPlaneCount))
            flags[i] |= bit;
        else if (clearWhenOutside)
            flags[i] &= static_cast<uint8_t>(~bit);
    }
}

void ApplyCustomCullCallback(const SceneCullingParameters& parameters, const SceneNode* nodes, const AABB* bounds,
                             IndexList& slice)
{
    if (parameters.customCullCallback == nullptr)
        return;
    const int before = slice.size;
    parameters.customCullCallback(nodes, bounds, slice, parameters.customCullUserData);
    // An impossible size is put back to the old one, so the slice never takes in entries beyond
    // its own, which may belong to the next job.
    if (slice.size < 0 || slice.size > before)
        slice.size = before;
}

void PackRangeSlices(IndexList& list, const BlockRange* ranges, int rangeCount)
{
    // Range 0's survivors stay where they are; later ones move down.
    int total = rangeCount > 0 ? ranges[0].rangeSize : 0;
    for (int r = 1; r < rangeCount; ++r)
    {
        // Source and target can overlap, hence memmove. With starts 0 and 100 and sizes 90 and 60,
        // entries 100 to 159 move to 90 to 149. Ranges must ascend from entry 0, or a move would
        // overwrite survivors still waiting.
        if (ranges[r].rangeSize > 0)
            std::memmove(list.indices + total, list.indices + ranges[r].startIndex,
                         sizeof(int) * static_cast<size_t>(ranges[r].rangeSize));
        total += ranges[r].rangeSize;
    }
    list.size = total;
}

// ---- Shadow casters ----

bool CullCastersCommon(const ShadowCullContext& context, const SceneNode& node, const AABB& bounds)
{
    // The renderer is read at once, so nodes with a null renderer must be gone from the list by
    // now.
    const BaseRenderer& renderer = *node.renderer;
    if (renderer.GetShadowCastingMode() == kShadowCastingOff)
        return false;
    if (context.excludeLightmapped && renderer.GetLightmapIndices().indices[kStaticLightmap] != kLightmapIndexNone)
        return false;
    if (!IsLayerInMask(node.layer, context.cullingMask))
        return false;
    const ShadowCullData& data = *context.shadowCullData;
    // The mask test above has already limited the layer to 0 to 31, which this table read relies
    // on.
    const float distance = data.layerCullDistances[node.layer];
    if (distance == 0.0f)
        return true;
    if (data.layerCullSpherical)
        return SqrMagnitude(bounds.GetCenter() - data.cameraPos) <= distance * distance;
    const Plane plane(data.layerCullPlaneNormal, data.baseFarDistance + distance);
    return IntersectAABBPlaneBounds(bounds, &plane, 1);
}

namespace
{
// The test receives the renderer's index in its own list, not its position in the visible list, so
// it can index nodes and bounds directly.
template<class Test>
void KeepCasters(IndexList& list, Test test)
{
    int count = 0;
    for (int i = 0; i < list.size; ++i)
    {
        const int index = list.indices[i];
        if (test(index))
            list.indices[count++] = index;
    }
    list.size = count;
}
} // namespace

void CullDirectionalShadows(IndexList& list, const SceneNode* nodes, const AABB* bounds,
                            const DirectionalCullContext& context)
{
    KeepCasters(list, [&](int i) { return CullCastersCommon(context, nodes[i], bounds[i]); });
}

void CullPointShadows(IndexList& list, const SceneNode* nodes, const AABB* bounds, const PointCullContext& context)
{
    const Sphere sphere(Vector3f(context.lightSphere.x, context.lightSphere.y, context.lightSphere.z),
                        context.lightSphere.w);
    KeepCasters(list, [&](int i)
                { return CullCastersCommon(context, nodes[i], bounds[i]) && IntersectAABBSphere(bounds[i], sphere); });
}

void CullSpotShadows(IndexList& list, const SceneNode* nodes, const AABB* bounds, const SpotCullContext& context)
{
    KeepCasters(list,
                [&](int i)
                {
                    // Tests run from cheap to costly, so the matrix work below is done only for
                    // casters whose world box already meets the cone's planes.
                    if (!CullCastersCommon(context, nodes[i], bounds[i]))
                        return false;
                    if (!IntersectAABBPlaneBounds(bounds[i], context.frustumPlanes, 6))
                        return false;
                    // The precise test: the cone in the renderer's own space against its local box.
                    const TransformInfo& info = nodes[i].renderer->GetCachedTransformInfo();
                    Matrix4x4f objectToLight, objectToClip;
                    MultiplyMatrices4x4(&context.worldToLight, &info.worldMatrix, &objectToLight);
                    MultiplyMatrices4x4(&context.projection, &objectToLight, &objectToClip);
                    Plane planes[6];
                    // Planes taken from an object-to-clip matrix lie in object space, so the local
                    // box is tested as it is. It fits a rotated object more tightly than the world
                    // box does.
                    ExtractProjectionPlanes(objectToClip, planes);
                    return IntersectAABBPlaneBounds(info.localAABB, planes, 6);
                });
}
