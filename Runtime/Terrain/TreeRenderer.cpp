#include "Runtime/Terrain/TreeRenderer.h"

#include <algorithm>
#include <cmath>

TreeDrawDistances CalculateTreeDrawDistances(float treeDistance, float billboardDistance, float crossFadeLength,
                                             bool impostersSupported)
{
    TreeDrawDistances d;
    if (!impostersSupported)
    {
        treeDistance = billboardDistance;
        crossFadeLength = 0.0f;
    }
    else
    {
        billboardDistance = std::min(billboardDistance, treeDistance);
        crossFadeLength = crossFadeLength < 0.0f ? 0.0f : std::min(crossFadeLength, treeDistance - billboardDistance);
    }
    d.treeDistance = treeDistance;
    d.billboardDistance = billboardDistance;
    d.crossFadeLength = crossFadeLength;
    d.meshLimit = billboardDistance + crossFadeLength;
    d.squaredMeshLimit = d.meshLimit * d.meshLimit;
    d.squaredTreeDistance = treeDistance * treeDistance;
    return d;
}

float CalculateTreeCrossFade(const TreeDrawDistances& distances, float squaredDistance)
{
    if (std::fabs(distances.crossFadeLength) <= 1e-6f)
        return 1.0f;
    const float x =
        std::clamp((distances.meshLimit - std::sqrt(squaredDistance)) / distances.crossFadeLength, 0.0f, 1.0f);
    return 3.0f * x * x - 2.0f * x * x * x;
}
