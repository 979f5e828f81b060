#pragma once
// A terrain module for the height tests: its terrain data are two objects the test names, a
// plane (height + position y) and a ramp (rising 0.1 per unit along x from position y), each
// over the 10 x 10 square from its position; points outside are answered false.
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Math/Vector3.h"

namespace NavMeshManagerTesting
{
class StubTerrainManager : public ITerrainManager
{
public:
    void CullAllTerrains(const Camera&, const SceneCullingParameters&) override {}
    void CollectTreeRenderers(const Camera&, dynamic_array<SceneNode>&, dynamic_array<AABB>&) override {}
    bool GetInterpolatedHeight(const Object& terrainData, const Vector3f& position, const Vector3f& point,
                               float& height) const override
    {
        const float u = point.x - position.x;
        const float v = point.z - position.z;
        if (u < 0.0f || u > 10.0f || v < 0.0f || v > 10.0f)
            return false;
        if (&terrainData == plane)
            height = position.y + planeHeight;
        else if (&terrainData == ramp)
            height = position.y + 0.1f * u;
        else
            return false;
        return true;
    }

    const Object* plane = nullptr;
    const Object* ramp = nullptr;
    float planeHeight = 0.0f;
};
} // namespace NavMeshManagerTesting
