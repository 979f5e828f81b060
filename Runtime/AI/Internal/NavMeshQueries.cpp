// The manager's spatial questions, on its one query object and extents; result points are put
// on the detailed ground by the height query.
#include "Runtime/AI/Internal/HeightMesh/HeightMeshQuery.h"
#include "Runtime/AI/Internal/NavMesh/NavMesh.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshQuery.h"
#include "Runtime/AI/Internal/NavMeshManager.h"
#include "Runtime/AI/Internal/NavMeshPath.h"

#include <cmath>
#include <limits>

namespace
{
// The record of a query that found nothing. Position and distance are infinite, so code that keeps
// the smallest distance does not take a miss for a near hit. A ray that simply meets no obstacle
// does not end here: Raycast then fills in a real position.
void SetNoHit(NavMeshHit* hit)
{
    const float inf = std::numeric_limits<float>::infinity();
    hit->position = Vector3f(inf, inf, inf);
    hit->normal = Vector3f(0.0f, 0.0f, 0.0f);
    hit->distance = inf;
    hit->mask = 0;
    hit->hit = 0;
}
} // namespace

// True means the ray was blocked. False has two meanings: no polygon near the source or a failed
// cast, with an infinite distance in the record, or a clear ray, with the target as the position.
// Callers that need to tell them apart must look at the distance.
bool NavMeshManager::Raycast(NavMeshHit* hit, const Vector3f& source, const Vector3f& target,
                             const dtQueryFilter& filter)
{
    uint64_t start = 0;
    Vector3f nearest;
    // The search can succeed without finding a polygon, which leaves the reference 0, so both the
    // status and the reference are tested.
    if (m_NavMeshQuery == nullptr ||
        NavStatusFailed(m_NavMeshQuery->findNearestPoly(&source.x, &m_QueryExtents.x, &filter, &start, &nearest.x)) ||
        start == 0)
    {
        SetNoHit(hit);
        return false;
    }
    dtRaycastResult result = {};
    if (NavStatusFailed(m_NavMeshQuery->raycast(start, &nearest.x, &target.x, &filter, &result, nullptr, nullptr, 0)))
    {
        SetNoHit(hit);
        return false;
    }
    // t is FLT_MAX when nothing blocks the ray: the point is then the target.
    const float t = result.t < 1.0f ? result.t : 1.0f;
    // The ray runs from the snapped point, not from the source. With t = 0.25, a snapped x of 2
    // and a target x of 10 the hit lies at 2 * 0.75 + 10 * 0.25 = 4.
    Vector3f position = nearest * (1.0f - t) + target * t;
    float height;
    // The interpolated y cuts straight through hills and dips. The last polygon's own height
    // replaces it first, and the height query then refines it; if the polygon gives no height, the
    // interpolated one goes into that step.
    if (NavStatusSucceeded(m_NavMeshQuery->getPolyHeight(result.lastPolygon, &position.x, &height)))
        position.y = height;
    m_HeightMeshQuery->SetPositionHeight(&position.x);
    hit->position = position;
    // The cast works in the ground plane, so its normal has two components, which become x and z.
    hit->normal = Vector3f(result.normal[0], 0.0f, result.normal[1]);
    // Measured from the caller's source, so it includes the offset of the snap to the mesh and the
    // height correction.
    hit->distance = Magnitude(position - source);
    hit->mask = int(m_NavMesh->getPolyFlags(result.hitPolygon));
    hit->hit = result.t < 1.0f ? 1 : 0;
    return hit->hit != 0;
}

// The distance runs from the point snapped to the mesh, not from the position passed in. Unlike
// the other point queries, this one leaves the edge point's height as the wall search gives it.
bool NavMeshManager::DistanceToEdge(NavMeshHit* hit, const Vector3f& position, const dtQueryFilter& filter)
{
    uint64_t start = 0;
    Vector3f nearest;
    if (m_NavMeshQuery == nullptr ||
        NavStatusFailed(m_NavMeshQuery->findNearestPoly(&position.x, &m_QueryExtents.x, &filter, &start, &nearest.x)) ||
        start == 0)
    {
        SetNoHit(hit);
        return false;
    }
    uint32_t flags = 0;
    // The search writes straight into the record, so a failure must overwrite the whole record
    // with the no-hit values.
    if (NavStatusFailed(m_NavMeshQuery->findDistanceToWall(start, &nearest.x, &filter, &hit->distance, &hit->position.x,
                                                           &hit->normal.x, &flags)))
    {
        SetNoHit(hit);
        return false;
    }
    hit->mask = int(flags);
    hit->hit = 1;
    return true;
}

// Finds the nearest point within a sphere, though the search itself takes a box.
bool NavMeshManager::SamplePosition(NavMeshHit* hit, const Vector3f& position, const dtQueryFilter& filter,
                                    float maxDistance)
{
    const Vector3f box(maxDistance, maxDistance, maxDistance);
    uint64_t ref = 0;
    Vector3f nearest;
    if (m_NavMeshQuery == nullptr ||
        NavStatusFailed(m_NavMeshQuery->findNearestPoly(&position.x, &box.x, &filter, &ref, &nearest.x)) || ref == 0)
    {
        SetNoHit(hit);
        return false;
    }
    const float distance = Magnitude(nearest - position);
    // The corners of the box lie outside the sphere: with maxDistance 1, a point off by 0.9 in
    // both x and z is about 1.27 away and is refused. The negated comparison also refuses a NaN
    // distance.
    if (!(distance <= maxDistance))
    {
        SetNoHit(hit);
        return false;
    }
    // This comes after the distance was taken, so the reported distance belongs to the point on
    // the polygon and not to the height-corrected position.
    m_HeightMeshQuery->SetPositionHeight(&nearest.x);
    hit->position = nearest;
    hit->normal = Vector3f(0.0f, 0.0f, 0.0f);
    hit->distance = distance;
    hit->mask = int(m_NavMesh->getPolyFlags(ref));
    hit->hit = 1;
    return true;
}

// Returns the polygon count, or 0 on failure. The early returns, for a missing mesh, a non-finite
// point or an end with no polygon nearby, leave the path as it was, with its old polygons and
// status, so callers must go by the return value.
int NavMeshManager::CalculatePolygonPath(NavMeshPath* path, const Vector3f& source, const Vector3f& target,
                                         const dtQueryFilter& filter)
{
    if (m_NavMeshQuery == nullptr || !IsFinite(source) || !IsFinite(target))
        return 0;
    uint64_t endRef = 0;
    uint64_t startRef = 0;
    Vector3f endPoint;
    Vector3f startPoint;
    // The statuses are not needed: both references start at 0, and a 0 afterwards means no polygon
    // was found.
    m_NavMeshQuery->findNearestPoly(&target.x, &m_QueryExtents.x, &filter, &endRef, &endPoint.x);
    m_NavMeshQuery->findNearestPoly(&source.x, &m_QueryExtents.x, &filter, &startRef, &startPoint.x);
    if (endRef == 0 || startRef == 0)
        return 0;

    int count = 0;
    NavStatus status = m_NavMeshQuery->initSlicedFindPath(startRef, endRef, &startPoint.x, &endPoint.x, &filter);
    // The sliced search is run in a single call with a large iteration limit, so the answer is
    // ready on return instead of being spread over frames.
    if (!NavStatusFailed(status))
        status = m_NavMeshQuery->updateSlicedFindPath(65535, nullptr);
    if (!NavStatusFailed(status))
    {
        // Finalizing tells the length, and the room must be made before getPath writes through the
        // raw pointer. A count of 40 makes room for 64. The pointer is fetched after the resize,
        // which may move the array.
        status = m_NavMeshQuery->finalizeSlicedFindPath(&count);
        path->ReservePolygons(count);
        if (!NavStatusFailed(status))
            status = m_NavMeshQuery->getPath(path->GetPolygonPath(), &count, path->GetPolygonCapacity());
    }
    path->SetTimeStamp(m_NavMesh->getChangeStamp());
    path->SetPolygonCount(NavStatusFailed(status) ? 0 : count);
    path->SetSourcePosition(startPoint);
    path->SetTargetPosition(endPoint);
    if (NavStatusFailed(status) || count == 0)
    {
        path->SetStatus(NavMeshPath::kPathInvalid);
        return 0;
    }
    // A partial path cannot end at the requested point, so its target becomes the point of the
    // last polygon closest to it. CalculatePathCorners then draws its line to a place the polygons
    // really reach.
    if (!NavStatusHas(status, kNavPartialResult))
    {
        path->SetStatus(NavMeshPath::kPathComplete);
        return count;
    }
    Vector3f closest;
    const NavStatus projected =
        m_NavMeshQuery->closestPointOnPoly(path->GetPolygonPath()[count - 1], &endPoint.x, &closest.x);
    if (NavStatusFailed(projected))
    {
        path->SetStatus(NavMeshPath::kPathInvalid);
        return 0;
    }
    path->SetStatus(NavMeshPath::kPathPartial);
    path->SetTargetPosition(closest);
    if (NavStatusHas(projected, kNavOutOfNodes))
        path->SetTimeStamp(0);
    return count;
}

// Pulls the polygon path into a line of corner points. Two is the least room accepted, enough for
// the two ends of a straight path. The points are written as consecutive floats from the first
// corner on, which relies on Vector3f being three packed floats.
int NavMeshManager::CalculatePathCorners(Vector3f* corners, int maxCorners, const NavMeshPath& path) const
{
    if (maxCorners < 2 || corners == nullptr || m_NavMeshQuery == nullptr || path.GetPolygonCount() == 0)
        return 0;
    int n = 0;
    const NavStatus status = m_NavMeshQuery->findStraightPath(&path.GetSourcePosition().x, &path.GetTargetPosition().x,
                                                              path.GetPolygonPath(), path.GetPolygonCount(),
                                                              &corners[0].x, nullptr, nullptr, &n, maxCorners);
    return NavStatusFailed(status) ? 0 : n;
}

void NavMeshManager::Triangulate(Triangulation& triangulation) const
{
    triangulation.areas.clear();
    triangulation.indices.clear();
    triangulation.vertices.clear();
    if (m_NavMesh == nullptr)
        return;
    for (int t = 0, slots = m_NavMesh->getTileSlotCapacity(); t < slots; ++t)
    {
        const dtMeshTile* tile = m_NavMesh->getTile(t);
        // A slot without a tile has no header.
        if (tile->header == nullptr)
            continue;
        // A polygon's reference is the tile's base with the polygon index in the low bits, so the
        // index can be joined with an OR.
        const uint64_t base = m_NavMesh->getPolyRefBase(tile);
        for (int k = 0; k < tile->header->polygonCount; ++k)
        {
            const dtPoly& poly = tile->polygons[k];
            const int n = poly.vertexCount;
            // Fewer than three vertices enclose no area and would give no triangle.
            if (n < 3)
                continue;
            // Vertices are shared within the polygon only: its own index map.
            int emitted[kNavMaxPolyVertices];
            int vertexIndex[kNavMaxPolyVertices];
            int emittedCount = 0;
            int outIndex[kNavMaxPolyVertices];
            for (int j = 0; j < n; ++j)
            {
                const int v = poly.vertexIndices[j];
                int found = -1;
                for (int e = 0; e < emittedCount; ++e)
                {
                    if (emitted[e] == v)
                        found = vertexIndex[e];
                }
                if (found < 0)
                {
                    const float* p = &tile->vertices[3 * v];
                    Vector3f position(p[0], p[1], p[2]);
                    float height;
                    // The height is asked of this very polygon, so two neighbours may place a
                    // shared vertex differently; each therefore emits its own copy.
                    if (NavStatusSucceeded(m_NavMeshQuery->getPolyHeight(base | uint64_t(k), &position.x, &height)))
                        position.y = height;
                    found = int(triangulation.vertices.size());
                    triangulation.vertices.push_back(position);
                    emitted[emittedCount] = v;
                    vertexIndex[emittedCount] = found;
                    ++emittedCount;
                }
                outIndex[j] = found;
            }
            // A fan around the first vertex, which suffices for convex polygons: five vertices
            // give (0,1,2), (0,2,3) and (0,3,4). One area goes with each three indices.
            for (int i = 2; i < n; ++i)
            {
                triangulation.indices.push_back(outIndex[0]);
                triangulation.indices.push_back(outIndex[i - 1]);
                triangulation.indices.push_back(outIndex[i]);
                triangulation.areas.push_back(poly.area);
            }
        }
    }
}
