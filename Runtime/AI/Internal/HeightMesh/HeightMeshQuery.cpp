/*
 * Answers how high the detailed ground lies under a point. SetPositionHeight raises the point by
 * the vertical range to make a probe, asks GetGeometryHeight and GetTerrainHeight for the highest
 * surface strictly below it, and writes the higher answer back. Geometry goes through MeshHeight,
 * which walks a mesh's bounding tree and clips the triangles it reaches to a small square around
 * the probe; terrain goes through the terrain manager. Both read the entries that AddHeightData
 * put in m_HeightData, and Init must have set the range and extent for the probe to reach above
 * the point.
 */
#include "Runtime/AI/Internal/HeightMesh/HeightMeshQuery.h"

#include "Runtime/AI/Internal/NavMeshData.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"

#include <limits>

namespace
{
constexpr float kMinHorizontalExtent = 0.001f;

// Keeps the part of the polygon where normal . v + d >= 0; answers the vertex count written.
int ClipPoly(const Vector3f* in, int n, Vector3f* out, const Vector3f& normal, float d)
{
    // Clipping a convex polygon by one plane adds at most one vertex, so a triangle grows 3, 4, 5,
    // 6, 7 over the four calls and seven slots are enough.
    float dist[7];
    for (int i = 0; i < n; ++i)
        dist[i] = Dot(normal, in[i]) + d;
    int m = 0;
    for (int i = 0, j = n - 1; i < n; j = i, ++i)
    {
        const bool inJ = dist[j] >= 0.0f;
        const bool inI = dist[i] >= 0.0f;
        // The two signs differ here, so the divisor is never zero. With distances 1 at j and -3 at
        // i the factor is 1 / 4, a quarter of the way from j to i.
        if (inJ != inI)
            out[m++] = in[j] + (in[i] - in[j]) * (dist[j] / (dist[j] - dist[i]));
        if (inI)
            out[m++] = in[i];
    }
    return m;
}

// The highest point of the part of triangle a, b, c that lies over the square of half size e
// around q; false when none of it does.
bool ClosestHeightPointTriangle(const Vector3f& q, float e, const Vector3f& a, const Vector3f& b, const Vector3f& c,
                                float& height)
{
    // A triangle clipped by four planes has at most 7 vertices.
    Vector3f first[7] = {a, b, c};
    Vector3f second[7];
    int n = 3;
    // The four planes bound the square in x and z only. For q.x = 5 and e = 0.5 this one keeps x
    // >= 4.5 and the next keeps x <= 5.5. The two buffers swap roles at each step, so the result
    // ends up in first.
    n = ClipPoly(first, n, second, Vector3f(1.0f, 0.0f, 0.0f), -(q.x - e));
    if (n < 3)
        return false;
    n = ClipPoly(second, n, first, Vector3f(-1.0f, 0.0f, 0.0f), q.x + e);
    if (n < 3)
        return false;
    n = ClipPoly(first, n, second, Vector3f(0.0f, 0.0f, 1.0f), -(q.z - e));
    if (n < 3)
        return false;
    n = ClipPoly(second, n, first, Vector3f(0.0f, 0.0f, -1.0f), q.z + e);
    if (n < 3)
        return false;
    // The clipped piece is flat, so its highest point is one of its vertices.
    float best = first[0].y;
    for (int i = 1; i < n; ++i)
        best = std::max(best, first[i].y);
    height = best;
    return true;
}

bool OverlapsSquare(const Vector3f& min, const Vector3f& max, const Vector3f& q, float e)
{
    return min.x <= q.x + e && max.x >= q.x - e && min.z <= q.z + e && max.z >= q.z - e;
}
} // namespace

void HeightMeshQuery::Init(float verticalRange, float horizontalExtent)
{
    m_VerticalRange = verticalRange;
    // A NaN extent fails the comparison and also becomes the minimum.
    m_HorizontalExtent = horizontalExtent > kMinHorizontalExtent ? horizontalExtent : kMinHorizontalExtent;
}

void HeightMeshQuery::AddHeightData(int dataID, const dynamic_array<const HeightMeshData*>& heightMeshes,
                                    const dynamic_array<HeightmapData>* heightmaps)
{
    const bool hasHeightmaps = heightmaps != nullptr && !heightmaps->empty();
    // Returning before the map is touched leaves an entry already stored under this id as it is.
    if (heightMeshes.empty() && !hasHeightmaps)
        return;
    HeightData& entry = m_HeightData[dataID];
    entry.heightMeshes = heightMeshes;
    entry.heightmaps = heightmaps;
}

void HeightMeshQuery::RemoveHeightData(int dataID)
{
    m_HeightData.erase(dataID);
}

bool HeightMeshQuery::SetPositionHeight(float* position) const
{
    if (m_HeightData.empty())
        return false;
    // With y = 2 and a range of 3 the probe is at 5: ground at 4.5 is accepted although it is
    // above the point, ground at 5.5 is not.
    const Vector3f probe(position[0], position[1] + m_VerticalRange, position[2]);
    float geometry = 0.0f;
    float terrain = 0.0f;
    const bool hasGeometry = GetGeometryHeight(probe, geometry);
    const bool hasTerrain = GetTerrainHeight(probe, terrain);
    if (hasGeometry && hasTerrain)
        position[1] = geometry > terrain ? geometry : terrain; // both lie below the probe; a tie is the terrain's
    else if (hasGeometry)
        position[1] = geometry;
    else if (hasTerrain)
        position[1] = terrain;
    else
        return false;
    return true;
}

void HeightMeshQuery::MeshHeight(const HeightMeshData& mesh, const Vector3f& q, float& best) const
{
    const float e = m_HorizontalExtent;
    const Vector3f boundsMin = mesh.m_Bounds.m_Center - mesh.m_Bounds.m_Extent;
    const Vector3f boundsMax = mesh.m_Bounds.m_Center + mesh.m_Bounds.m_Extent;
    // Skips a mesh that is outside the square, lies wholly above the probe, or cannot beat the
    // height already found. best starts at minus infinity, so the last test rejects nothing before
    // a first hit.
    if (!OverlapsSquare(boundsMin, boundsMax, q, e) || q.y < boundsMin.y || best > boundsMax.y)
        return;
    const Vector3f* v = mesh.m_Vertices.data();
    const int* indices = mesh.m_Indices.data();
    auto testTriangles = [&](int first, int count)
    {
        for (int t = first; t < first + count; ++t)
        {
            float y;
            // y is written only on success, so the call has to stay first in this condition.
            // Ground exactly at the probe's height does not count.
            if (ClosestHeightPointTriangle(q, e, v[indices[3 * t]], v[indices[3 * t + 1]], v[indices[3 * t + 2]], y) &&
                y > best && y < q.y)
                best = y;
        }
    };
    const int nodeCount = int(mesh.m_Nodes.size());
    if (nodeCount == 0)
    {
        testTriangles(0, int(mesh.m_Indices.size() / 3));
        return;
    }
    for (int k = 0; k < nodeCount;)
    {
        const HeightMeshBVNode& node = mesh.m_Nodes[size_t(k)];
        // best rises while the walk runs, so nodes that come later are pruned more often.
        const bool overlaps = OverlapsSquare(node.min, node.max, q, e) && !(best > node.max.y) && !(q.y < node.min.y);
        const bool leaf = node.i >= 0;
        if (leaf && overlaps)
            testTriangles(node.i, node.n);
        // Nodes are stored parent first. A missed inner node holds minus the size of its subtree:
        // at k = 4 with i = -6 the walk jumps to 10. A leaf's i is its first triangle instead.
        k += leaf || overlaps ? 1 : -node.i;
    }
}

bool HeightMeshQuery::GetGeometryHeight(const Vector3f& probe, float& height) const
{
    // One best is carried through all meshes, so a high hit in one lets MeshHeight drop others by
    // their bounds alone.
    float best = -std::numeric_limits<float>::infinity();
    for (const auto& [id, entry] : m_HeightData)
    {
        for (const HeightMeshData* mesh : entry.heightMeshes)
            MeshHeight(*mesh, probe, best);
    }
    if (best == -std::numeric_limits<float>::infinity())
    {
        height = probe.y;
        return false;
    }
    height = best;
    return true;
}

bool HeightMeshQuery::GetTerrainHeight(const Vector3f& probe, float& height) const
{
    height = probe.y;
    const ITerrainManager* terrain = GetITerrainManager();
    if (terrain == nullptr || m_HeightData.empty())
        return false;
    float best = -std::numeric_limits<float>::infinity();
    for (const auto& [id, entry] : m_HeightData)
    {
        if (entry.heightmaps == nullptr)
            continue;
        for (const HeightmapData& heightmap : *entry.heightmaps)
        {
            // The terrain data is looked up by id on each query, and a heightmap whose object is
            // not found is skipped.
            const Object* data = Object::IDToPointer(heightmap.terrainData.GetInstanceID());
            float y;
            if (data != nullptr && terrain->GetInterpolatedHeight(*data, heightmap.position, probe, y) && y > best &&
                y < probe.y)
                best = y;
        }
    }
    if (best == -std::numeric_limits<float>::infinity())
        return false;
    height = best;
    return true;
}
