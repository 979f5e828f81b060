/*
 * Draws the loaded navigation mesh as geometry, with a marker sphere at each corner of one fixed
 * path. Start gathers everything into three shared lists: the floor plan goes in first, then
 * AddSphere appends one sphere per corner, so later indices must count from what the lists already
 * hold. Only the finished lists go into m_Mesh, which is then handed to the object's mesh filter.
 */
#include "scripting-api/SampleNavMeshView.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/AI/Internal/NavMesh/QueryFilter.h"
#include "Runtime/AI/Internal/NavMeshManager.h"
#include "Runtime/AI/Internal/NavMeshPath.h"
#include "scripting-api/Debug.h"
#include "scripting-api/SampleNavMeshFloor.h"
#include "scripting-api/SampleSphere.h"

#include <cmath>
#include <vector>

namespace Samples
{
namespace
{
// From the first room's far corner to the second room's, through the door.
const Vector3f kPathFrom(2.0f, 0.0f, 2.0f);
const Vector3f kPathTo(14.0f, 0.0f, 14.0f);

// Builds a sphere of 13 rings by 25 columns, 325 vertices and 1728 indices, after whatever the
// lists already hold. The last column repeats the first one's places, so that the quads close the
// circle without wrapping an index.
void AddSphere(const Vector3f& centre, float radius, std::vector<OrvaneEngine::Vector3>& positions,
               std::vector<OrvaneEngine::Vector3>& normals, std::vector<int>& triangles)
{
    constexpr int kRings = 12;
    constexpr int kSegments = 24;
    constexpr float kPi = 3.14159265f;
    // Taken before any vertex is pushed: the indices below are offsets into the whole list, so
    // without it a sphere would be stitched to the floor's vertices.
    const int first = int(positions.size());
    for (int r = 0; r <= kRings; ++r)
    {
        const float theta = kPi * float(r) / kRings;
        for (int s = 0; s <= kSegments; ++s)
        {
            const float phi = 2.0f * kPi * float(s) / kSegments;
            const OrvaneEngine::Vector3 n(std::sin(theta) * std::cos(phi), std::cos(theta),
                                          std::sin(theta) * std::sin(phi));
            normals.push_back(n);
            positions.emplace_back(centre.x + n.x * radius, centre.y + n.y * radius, centre.z + n.z * radius);
        }
    }
    // Clockwise seen from outside, the winding the renderer keeps when culling back faces.
    const int row = kSegments + 1;
    for (int r = 0; r < kRings; ++r)
    {
        for (int s = 0; s < kSegments; ++s)
        {
            // a and b are the same column on neighbouring rings, b the lower one. With first 0, r
            // 1 and s 2, a is 27 and b is 52. At the poles one triangle of each quad has no area,
            // as a whole ring shares one point there.
            const int a = first + r * row + s;
            const int b = a + row;
            triangles.insert(triangles.end(), {a, a + 1, b, a + 1, b + 1, b});
        }
    }
}
} // namespace

void SampleNavMeshView::Start()
{
    // With no manager or no mesh it stops before m_Mesh is touched, so the filter is given
    // nothing.
    NavMeshManager* manager = GetNavMeshManagerPtr();
    if (manager == nullptr || manager->GetInternalNavMesh() == nullptr)
    {
        OrvaneEngine::Debug::LogWarning("SampleNavMeshView: no navigation mesh is loaded");
        return;
    }
    std::vector<OrvaneEngine::Vector3> positions;
    std::vector<OrvaneEngine::Vector3> normals;
    std::vector<int> triangles;
    AppendNavMeshFloorPlan(positions, normals, triangles);

    dtQueryFilter filter;
    NavMeshPath path;
    if (manager->CalculatePolygonPath(&path, kPathFrom, kPathTo, filter) > 0)
    {
        Vector3f corners[kMaxCorners];
        const int n = manager->CalculatePathCorners(corners, kMaxCorners, path);
        // Lifted by its own radius, so the sphere rests on the corner instead of being half sunk
        // in the floor. A path with more corners than kMaxCorners shows at most that many.
        for (int i = 0; i < n; ++i)
            AddSphere(corners[i] + Vector3f(0.0f, kCornerRadius, 0.0f), kCornerRadius, positions, normals, triangles);
    }
    else
        OrvaneEngine::Debug::LogWarning("SampleNavMeshView: no path between the rooms");

    // Reached without a path too: the floor is still drawn, just without spheres.
    m_Mesh = OrvaneEngine::Mesh();
    m_Mesh.set_vertices(positions);
    m_Mesh.set_normals(normals);
    m_Mesh.set_triangles(triangles);
    m_Mesh.RecalculateBounds();
    GiveMeshToFilter(*this, m_Mesh, "SampleNavMeshView");
}

MonoClass* RegisterSampleNavMeshView(MonoImage* image)
{
    MonoClass* monoBehaviour =
        mono_class_from_name(mono_orvane_image_loaded("OrvaneEngine.dll"), "OrvaneEngine", "MonoBehaviour");
    return ManagedClassBuilder(image, "Samples", "SampleNavMeshView")
        .Parent(monoBehaviour)
        .CppType<SampleNavMeshView>()
        .Method<&SampleNavMeshView::Start>("Start");
}
} // namespace Samples
