#include "Runtime/Camera/Culling/CullingUtils.h"

#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Graphics/LOD/LODDataArray.h"

bool IsNodeVisibleFast(const SceneNode& node, const SceneCullingParameters& parameters)
{
    if (!IsLayerInMask(node.layer, parameters.cullingMask))
        return false;
    if (node.renderer == nullptr || node.disable)
        return false;
    if (node.lodMask == 0)
        return true;
    const LODDataArray& lod = parameters.lodDataArrays[node.lodGroupManagerIndex];
    return (lod.activeLODMask[node.lodGroupIndex] & node.lodMask) != 0;
}

bool IsNodeVisibleSlow(const SceneNode& node, const AABB& bounds, const SceneCullingParameters& parameters)
{
    if (node.layer >= 32)
        return false;
    const float distance = parameters.layerCullDistances[node.layer];
    switch (parameters.layerCull)
    {
    case kLayerCullSpherical:
    {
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
    int count = 0;
    for (int i = begin; i < end; ++i)
        if (IsNodeVisibleFast(nodes[i], parameters))
            list.indices[count++] = i;
    list.size = count;
}

void ProcessIndexListIsNodeVisibleStep2(const SceneCullingParameters& parameters, const SceneNode* nodes,
                                        const AABB* bounds, IndexList& list)
{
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
