/*
 * Appends the loaded navigation mesh's triangles to the caller's lists, or returns false and
 * leaves them untouched when there is no manager or mesh.
 */
#include "scripting-api/SampleNavMeshFloor.h"

#include "Runtime/AI/Internal/NavMeshManager.h"

namespace Samples
{
bool AppendNavMeshFloorPlan(std::vector<OrvaneEngine::Vector3>& positions, std::vector<OrvaneEngine::Vector3>& normals,
                            std::vector<int>& triangles)
{
    NavMeshManager* manager = GetNavMeshManagerPtr();
    if (manager == nullptr || manager->GetInternalNavMesh() == nullptr)
        return false;
    NavMeshManager::Triangulation triangulation;
    manager->Triangulate(triangulation);
    // Indices are shifted past what the lists already hold: after 10 existing positions, index 0
    // becomes 10.
    const int first = int(positions.size());
    for (const Vector3f& v : triangulation.vertices)
    {
        positions.emplace_back(v.x, v.y, v.z);
        normals.emplace_back(0.0f, 1.0f, 0.0f);
    }
    for (size_t i = 0; i + 2 < triangulation.indices.size(); i += 3)
    {
        const int a = first + triangulation.indices[i], b = first + triangulation.indices[i + 1],
                  c = first + triangulation.indices[i + 2];
        // Each triangle is added in both windings, so back-face culling hides it from neither
        // side.
        triangles.insert(triangles.end(), {a, b, c, a, c, b});
    }
    return true;
}
} // namespace Samples
