// The local queries of dtNavMeshQuery: nearest polygon, sliding along the surface, ray casts,
// neighbourhoods, wall segments and the distance to the nearest wall.
#include "Runtime/AI/Internal/NavMesh/NavMeshGeometry.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshQuery.h"

#include <cfloat>
#include <cmath>

namespace
{
// Both breadth-first walks use their queue as a plain array: head and tail only grow and no slot
// is reused. A single call can therefore queue at most 48 polygons, the start included.
constexpr int kLocalQueueSize = 48;
// Stride of the neighbour arrays: the refs across edge j start at index j * 4, and a 0 ends the
// list early.
constexpr int kNeighboursPerEdge = 4;
// Room for the intervals of one portal edge, which includes the two end markers that
// getPolyWallSegments adds.
constexpr int kMaxIntervals = 16;
// A ray that grazes a vertex can hand over between two polygons without advancing; this bounds
// the walk far above any real crossing count.
constexpr int kMaxRaySteps = 1 << 18;

// Keeps the closest accepted polygon while queryPolygons hands over candidates. The best distance
// lives in the object, so the result holds across several batches. It stores references and the
// caller's center pointer, so it must not outlive the call that created it.
class NearestPolyQuery : public dtQueryCallback
{
public:
    NearestPolyQuery(const dtNavMeshQuery& query, const dtQueryFilter& filter, const float* center)
        : m_Query(query), m_Filter(filter), m_Center(center)
    {
    }

    void processPolygons(const dtMeshTile* tile, const uint64_t* refs, const dtPoly** polygons, int count) override
    {
        for (int i = 0; i < count; ++i)
        {
            // Rejected polygons are dropped before the closest point is worked out, so they can
            // never shrink the best distance.
            if (!m_Filter.passFilter(polygons[i]->flags))
                continue;
            float closest[3];
            m_Query.closestPointOnPolyInTile(tile, polygons[i], refs[i], m_Center, closest);
            const float d = dtVdistSqr(m_Center, closest);
            // The strict comparison keeps the first of two equally near polygons, which makes the
            // result depend on the order of delivery.
            if (d < m_BestDistance)
            {
                m_BestDistance = d;
                m_BestRef = refs[i];
                dtVcopy(m_BestPoint, closest);
            }
        }
    }

    const dtNavMeshQuery& m_Query;
    const dtQueryFilter& m_Filter;
    const float* m_Center;
    // Starts at the largest float so that the first accepted polygon at an ordinary distance wins.
    float m_BestDistance = FLT_MAX;
    // Stays 0 when no polygon was accepted.
    uint64_t m_BestRef = 0;
    float m_BestPoint[3] = {0.0f, 0.0f, 0.0f};
};

// A stretch of a polygon edge in link range units, where 0 is the edge's first vertex and 255 its
// second. A target of 0 marks a stretch with no neighbour behind it.
struct SegInterval
{
    uint64_t target;
    // Signed 16 bits are needed because the end markers use -1 and 256, which an 8-bit range could
    // not hold.
    int16_t tmin, tmax;
};

// Insertion sort step that keeps the list ordered along the edge. getPolyWallSegments relies on
// this order, since it reads the gaps between neighbouring entries as walls.
void InsertInterval(SegInterval* list, int& count, int tmin, int tmax, uint64_t target)
{
    // Ignoring further intervals once the list is full keeps the writes inside the caller's fixed
    // array.
    if (count >= kMaxIntervals)
        return;
    int at = 0;
    // Comparing with the new interval's tmax puts the marker (-1, 0) ahead of a link that starts
    // at 0: 0 < 0 is false, so the position stays at the front.
    while (at < count && list[at].tmin < tmax)
        ++at;
    for (int i = count; i > at; --i)
        list[i] = list[i - 1];
    list[at].target = target;
    list[at].tmin = static_cast<int16_t>(tmin);
    list[at].tmax = static_cast<int16_t>(tmax);
    ++count;
}
} // namespace

// Runs a box query with a callback that remembers the nearest accepted polygon. Both outputs are
// optional. If nothing was accepted, ref becomes 0 and point the origin, so callers must test ref
// and not just the status.
NavStatus dtNavMeshQuery::findNearestPoly(const float* center, const float* extents, const dtQueryFilter* filter,
                                          uint64_t* ref, float* point) const
{
    NearestPolyQuery nearest(*this, *filter, center);
    const NavStatus status = m_Mesh->queryPolygons(center, extents, &nearest);
    if (ref != nullptr)
        *ref = nearest.m_BestRef;
    if (point != nullptr)
        dtVcopy(point, nearest.m_BestPoint);
    return status;
}

// Slides from startPos towards endPos without leaving the linked, accepted polygons. A
// breadth-first walk inside a small circle looks for the polygon containing endPos and otherwise
// settles for the nearest tested edge point. Parent indices in the small pool then give the
// polygons crossed. On failure visitedCount is 0 and resultPos is not written.
NavStatus dtNavMeshQuery::moveAlongSurface(uint64_t startRef, const float* startPos, const float* endPos,
                                           const dtQueryFilter* filter, float* resultPos, uint64_t* visited,
                                           int* visitedCount, int maxVisited)
{
    *visitedCount = 0;
    if (m_SmallPool == nullptr || startRef == 0 || !m_Mesh->isValidPolyRef(startRef))
        return kNavFailure | kNavInvalidParam;
    // The start polygon must pass the filter too; raycast and findLocalNeighbourhood make no such
    // check.
    if (!filter->passFilter(m_Mesh->getPolyFlags(startRef)))
        return kNavFailure;

    // The small pool is shared with findLocalNeighbourhood, and each call begins by wiping it.
    // Node pointers must not be kept from one call to the next.
    m_SmallPool->clear();
    dtNode* start = m_SmallPool->getNode(startRef);
    start->state = dtNode::kClosed;
    float bestPos[3];
    dtVcopy(bestPos, startPos);
    float bestDistance = FLT_MAX;
    dtNode* bestNode = nullptr;

    float searchPos[3];
    dtVlerp(searchPos, startPos, endPos, 0.5f);
    // The circle is centred halfway along the move and reaches both ends, with 0.001 to spare for
    // rounding and for moves of zero length. A move from x = 0 to x = 4 gives centre 2 and radius
    // 2.001.
    const float radius = dtVdist(startPos, endPos) * 0.5f + 0.001f;
    const float searchRadSqr = radius * radius;

    dtNode* queue[kLocalQueueSize];
    int head = 0, tail = 0;
    queue[tail++] = start;
    while (head < tail)
    {
        dtNode* current = queue[head++];
        float verts[kNavMaxPolyVertices * 3];
        uint64_t neighbours[kNavMaxPolyVertices * kNeighboursPerEdge];
        const int nv = m_Mesh->getPolyGeometry(current->id, verts, neighbours, kNeighboursPerEdge);
        if (nv == 0)
            continue;
        // Reaching the target ends the walk at once. The result is endPos exactly as given, height
        // included; it is not projected onto the polygon.
        if (dtPointInPolygon(endPos, verts, nv))
        {
            bestNode = current;
            dtVcopy(bestPos, endPos);
            break;
        }
        // j trails i by one, so edge j runs from vertex j to vertex i, and the first pass handles
        // the closing edge from the last vertex to vertex 0. The neighbour arrays are indexed by j
        // for the same reason.
        for (int i = 0, j = nv - 1; i < nv; j = i++)
        {
            const float* vj = &verts[j * 3];
            const float* vi = &verts[i * 3];
            int taken = 0;
            for (int k = 0; k < kNeighboursPerEdge; ++k)
            {
                const uint64_t ref = neighbours[j * kNeighboursPerEdge + k];
                if (ref == 0)
                    break;
                dtNode* node = m_SmallPool->getNode(ref);
                // getNode yields null when the pool has no node left, so this test has to come
                // before the node is used.
                if (node == nullptr || node->isClosed() || !filter->passFilter(m_Mesh->getPolyFlags(ref)))
                    continue;
                float t;
                // Edges outside the circle are not crossed, which keeps the walk local however
                // large the mesh is.
                if (dtDistancePtSegSqr2D(searchPos, vj, vi, t) > searchRadSqr)
                    continue;
                ++taken;
                if (tail < kLocalQueueSize)
                {
                    node->setParent(m_SmallPool->getNodeIndex(current));
                    // Marking the node when it is queued, not when it is taken out, stops a second
                    // polygon from queuing it again and overwriting its parent.
                    node->state |= dtNode::kClosed;
                    queue[tail++] = node;
                }
            }
            if (taken == 0)
            {
                float t;
                const float d = dtDistancePtSegSqr2D(endPos, vj, vi, t);
                // bestDistance is squared and carries over from polygon to polygon, so the resting
                // point is the closest among all edges tested so far. On a tie the earlier edge
                // stays.
                if (d < bestDistance)
                {
                    dtVlerp(bestPos, vj, vi, t);
                    bestDistance = d;
                    bestNode = current;
                }
            }
        }
    }

    // No polygon contained endPos and no edge was tested, for example because the start gave no
    // geometry. The agent stays where it was and visitedCount remains 0.
    if (bestNode == nullptr)
    {
        dtVcopy(resultPos, startPos);
        return kNavSuccess;
    }
    // The chain runs from the best node back to the start; it is at most the pool's 64 nodes.
    uint64_t chain[64];
    int length = 0;
    for (dtNode* node = bestNode; node != nullptr && length < 64; node = m_SmallPool->getNodeAtIndex(node->parent()))
        chain[length++] = node->id;
    NavStatus status = kNavSuccess;
    int n = 0;
    // The chain was collected from the end backwards, so reading it in reverse makes visited begin
    // with the start polygon.
    for (int i = length - 1; i >= 0; --i)
    {
        if (n >= maxVisited)
        {
            status |= kNavBufferTooSmall;
            break;
        }
        visited[n++] = chain[i];
        if (n == maxVisited)
        {
            status |= kNavBufferTooSmall;
            break;
        }
    }
    dtVcopy(resultPos, bestPos);
    *visitedCount = n;
    return status;
}

// Walks the ray from polygon to polygon, leaving each through the edge where the segment exits and
// following the link that covers that point. It needs no node pool. hit->t is the fraction of the
// way to endPos: 1 when the end is reached, less when something stops the ray. Passing path
// without pathCount leaves the caller unable to tell how many entries were written.
NavStatus dtNavMeshQuery::raycast(uint64_t startRef, const float* startPos, const float* endPos,
                                  const dtQueryFilter* filter, dtRaycastResult* hit, uint64_t* path, int* pathCount,
                                  int maxPath) const
{
    *hit = dtRaycastResult{};
    if (pathCount != nullptr)
        *pathCount = 0;
    if (startRef == 0 || !m_Mesh->isValidPolyRef(startRef))
        return kNavFailure | kNavInvalidParam;

    uint64_t current = startRef;
    uint64_t previous = startRef;
    // Furthest fraction reached so far. It only grows, so a polygon that is merely touched at a
    // corner adds neither distance nor cost.
    float t = 0.0f;
    float cost = 0.0f;
    int n = 0;
    NavStatus status = kNavSuccess;
    float dir[3];
    dtVsub(dir, endPos, startPos);

    for (int step = 0; step < kMaxRaySteps; ++step)
    {
        float verts[kNavMaxPolyVertices * 3];
        const int nv = m_Mesh->getPolyGeometry(current, verts, nullptr, 0);
        float tmin, tmax;
        int segMin, segMax;
        // When the ray cannot be followed through this polygon, the hit keeps the fraction gained
        // earlier. It names the polygon just entered as the one hit and its predecessor as the
        // last one crossed.
        if (nv == 0 ||
            (!dtIntersectSegmentPoly2D(startPos, endPos, verts, nv, tmin, tmax, segMin, segMax) && segMax != -1))
        {
            hit->t = t;
            hit->lastPolygon = previous;
            hit->hitPolygon = current;
            break;
        }
        if (tmax > t)
        {
            // Cost is summed over fractions of the ray and scaled to its length at the end. For a
            // ray 10 long with 0.4 in an area of cost 1 and 0.6 in one of cost 3, the sum is 2.2
            // and pathCost 22.
            cost += (tmax - t) * filter->getAreaCost(m_Mesh->getPolyArea(current));
            t = tmax;
        }
        // A full path buffer only sets a status bit; the walk goes on so that the hit is still
        // complete.
        if (path != nullptr && n < maxPath)
            path[n++] = current;
        else if (path != nullptr)
            status |= kNavBufferTooSmall;
        // No exit edge means that the segment ends inside this polygon, so nothing blocked the
        // ray. The normal stays zero.
        if (segMax == -1)
        {
            hit->t = 1.0f;
            hit->lastPolygon = current;
            hit->hitPolygon = current;
            break;
        }

        const float* va = &verts[segMax * 3];
        const float* vb = &verts[((segMax + 1) % nv) * 3];
        const dtLink* exit = nullptr;
        for (const dtLink* link = m_Mesh->getFirstLink(current); link != nullptr;
             link = link->next != -1 ? m_Mesh->getLink(link->next) : nullptr)
        {
            // Only ground links on the exit edge count, so a ray never travels along an off-mesh
            // connection.
            if (dtRefType(link->target) != kNavRefTypeGround || link->edge != segMax)
                continue;
            // A link within the tile, or one spanning the full range, covers the whole edge and
            // needs no position test.
            if (link->side == kNavLinkInsideTile || (link->rangeMin == 0 && link->rangeMax == 255))
            {
                exit = link;
                break;
            }
            // One border edge can lead to several polygons, each covering part of it. Sides 0 and
            // 4 compare along z, sides 2 and 6 along x; links with another side value are passed
            // over.
            int axis;
            if (link->side == 0 || link->side == 4)
                axis = 2;
            else if (link->side == 2 || link->side == 6)
                axis = 0;
            else
                continue;
            // Ranges are in 255ths of the edge. On an edge from z = 0 to z = 10, a range of 51 to
            // 153 covers z = 2 to z = 6, so a ray crossing at z = 3 takes this link.
            float lmin = va[axis] + (vb[axis] - va[axis]) * (link->rangeMin / 255.0f);
            float lmax = va[axis] + (vb[axis] - va[axis]) * (link->rangeMax / 255.0f);
            // An edge may run towards smaller coordinates, which would turn the bounds round and
            // make the test below fail for every point.
            if (lmin > lmax)
                std::swap(lmin, lmax);
            const float at = startPos[axis] + dir[axis] * tmax;
            if (at >= lmin && at <= lmax)
            {
                exit = link;
                break;
            }
        }
        const bool wall = exit == nullptr || exit->target == 0;
        // A missing link and a polygon the filter rejects both stop the ray. hitPolygon tells them
        // apart: 0 for a real border, the rejected polygon's ref otherwise.
        if (wall || !filter->passFilter(m_Mesh->getPolyFlags(exit->target)))
        {
            hit->hitPolygon = wall ? 0 : exit->target;
            hit->lastPolygon = current;
            hit->t = t;
            const float dx = vb[0] - va[0];
            const float dz = vb[2] - va[2];
            const float length = std::sqrt(dx * dx + dz * dz);
            // An edge with no length in the xz plane has no direction, so the normal stays zero
            // and a division by zero is avoided.
            if (length > 0.0f)
            {
                hit->normal[0] = dz / length;
                hit->normal[1] = -dx / length;
            }
            break;
        }
        previous = current;
        current = exit->target;
    }
    hit->pathCost = cost * dtVdist(startPos, endPos);
    if (pathCount != nullptr)
        *pathCount = n;
    return status;
}

// Collects the polygons around center that can be reached through portals within radius, breadth
// first from startRef. Polygons that overlap earlier results in plan view are left out, so the set
// can be treated as flat. parents runs parallel to refs and may be null; the start has parent 0.
NavStatus dtNavMeshQuery::findLocalNeighbourhood(uint64_t startRef, const float* center, float radius,
                                                 const dtQueryFilter* filter, uint64_t* refs, uint64_t* parents,
                                                 int* count, int maxCount)
{
    *count = 0;
    if (m_SmallPool == nullptr || startRef == 0 || !m_Mesh->isValidPolyRef(startRef))
        return kNavFailure | kNavInvalidParam;
    m_SmallPool->clear();
    dtNode* start = m_SmallPool->getNode(startRef);
    start->state = dtNode::kClosed;
    NavStatus status = kNavSuccess;
    int n = 0;
    if (maxCount > 0)
    {
        refs[0] = startRef;
        if (parents != nullptr)
            parents[0] = 0;
        n = 1;
    }
    else
        status |= kNavBufferTooSmall;

    // Squared once here because the distance helper returns squared distances.
    const float radiusSqr = radius * radius;
    dtNode* queue[kLocalQueueSize];
    int head = 0, tail = 0;
    queue[tail++] = start;
    while (head < tail)
    {
        const dtNode* current = queue[head++];
        const uint64_t currentRef = current->id;
        for (const dtLink* link = m_Mesh->getFirstLink(currentRef); link != nullptr;
             link = link->next != -1 ? m_Mesh->getLink(link->next) : nullptr)
        {
            const uint64_t ref = link->target;
            if (ref == 0 || dtRefType(ref) == kNavRefTypeOffMesh)
                continue;
            dtNode* node = m_SmallPool->getNode(ref);
            if (node == nullptr || node->isClosed() || !filter->passFilter(m_Mesh->getPolyFlags(ref)))
                continue;
            float left[3], right[3];
            if (NavStatusFailed(getPortalPoints(currentRef, ref, left, right)))
                continue;
            float t;
            // The test measures the shared portal, not the polygon. A neighbour whose portal lies
            // outside the radius is not entered from here, even if part of it is closer.
            if (dtDistancePtSegSqr2D(center, left, right, t) > radiusSqr)
                continue;
            // Closed before the overlap test, so a polygon dropped for overlapping is not tried
            // again from another side.
            node->state |= dtNode::kClosed;
            node->setParent(m_SmallPool->getNodeIndex(current));

            float verts[kNavMaxPolyVertices * 3];
            const int nv = m_Mesh->getPolyGeometry(ref, verts, nullptr, 0);
            bool overlap = false;
            for (int k = 0; k < n && !overlap; ++k)
            {
                // Earlier results linked to the current polygon are exempt from the overlap test.
                // This spares the costlier polygon test for direct neighbours.
                bool linked = false;
                for (const dtLink* l = m_Mesh->getFirstLink(currentRef); l != nullptr;
                     l = l->next != -1 ? m_Mesh->getLink(l->next) : nullptr)
                {
                    if (l->target == refs[k])
                    {
                        linked = true;
                        break;
                    }
                }
                if (linked)
                    continue;
                float pastVerts[kNavMaxPolyVertices * 3];
                const int npv = m_Mesh->getPolyGeometry(refs[k], pastVerts, nullptr, 0);
                if (dtOverlapPolyPoly2D(verts, nv, pastVerts, npv))
                    overlap = true;
            }
            // A dropped polygon is not queued either, so the walk does not continue through it.
            if (overlap)
                continue;
            // When refs is full the walk still goes on, but the overlap test sees just the
            // polygons that were stored.
            if (n < maxCount)
            {
                refs[n] = ref;
                if (parents != nullptr)
                    parents[n] = currentRef;
                ++n;
            }
            else
                status |= kNavBufferTooSmall;
            // With the queue full, the polygon stays in the results but its own neighbours are not
            // explored.
            if (tail < kLocalQueueSize)
                queue[tail++] = node;
        }
    }
    *count = n;
    return status;
}

// Lists the edges of one polygon as segments of six floats, start point then end point. Without
// segmentRefs the output holds walls only. With it, passages are listed too, each with its
// neighbour's ref, and walls carry 0. Off-mesh connections are refused because they have no such
// edges.
NavStatus dtNavMeshQuery::getPolyWallSegments(uint64_t ref, const dtQueryFilter* filter, float* segments,
                                              uint64_t* segmentRefs, int* count, int maxSegments) const
{
    *count = 0;
    const dtMeshTile* tile;
    const dtPoly* poly;
    if (dtRefType(ref) == kNavRefTypeOffMesh || NavStatusFailed(m_Mesh->getTileAndPolyByRef(ref, &tile, &poly)) ||
        poly == nullptr)
        return kNavFailure | kNavInvalidParam;
    NavStatus status = kNavSuccess;
    int n = 0;
    const bool wantRefs = segmentRefs != nullptr;
    // The one place that writes output, so the limit is checked for every segment. Once full,
    // later segments are dropped and the status says so.
    auto emit = [&](const float* a, const float* b, uint64_t segmentRef)
    {
        if (n >= maxSegments)
        {
            status |= kNavBufferTooSmall;
            return;
        }
        dtVcopy(&segments[n * 6], a);
        dtVcopy(&segments[n * 6 + 3], b);
        if (wantRefs)
            segmentRefs[n] = segmentRef;
        ++n;
    };
    const uint64_t base = m_Mesh->getPolyRefBase(tile);
    const int nv = poly->vertexCount;
    for (int i = 0, j = nv - 1; i < nv; j = i++)
    {
        const float* vj = &tile->vertices[poly->vertexIndices[j] * 3];
        const float* vi = &tile->vertices[poly->vertexIndices[i] * 3];
        const uint16_t adjacency = poly->adjacency[j];
        // A portal edge may be shared by several polygons of other tiles, so its neighbours come
        // from the links and not from the adjacency value.
        if ((adjacency & kNavPortalBit) != 0)
        {
            SegInterval intervals[kMaxIntervals];
            int ni = 0;
            for (const dtLink* link = m_Mesh->getFirstLink(ref); link != nullptr;
                 link = link->next != -1 ? m_Mesh->getLink(link->next) : nullptr)
            {
                // Links the filter rejects add no interval, so their stretch becomes part of a gap
                // and is reported as wall.
                if (link->edge != j || link->target == 0 || !filter->passFilter(m_Mesh->getPolyFlags(link->target)))
                    continue;
                InsertInterval(intervals, ni, link->rangeMin, link->rangeMax, link->target);
            }
            // Empty markers at both ends let the loop below find gaps before the first link and
            // after the last. With one link over 64 to 128, the list becomes (-1, 0), (64, 128),
            // (255, 256), and the gaps 0 to 64 and 128 to 255 come out as walls.
            InsertInterval(intervals, ni, -1, 0, 0);
            InsertInterval(intervals, ni, 255, 256, 0);
            for (int k = 1; k < ni; ++k)
            {
                float a[3], b[3];
                if (wantRefs && intervals[k].target != 0)
                {
                    dtVlerp(a, vj, vi, intervals[k].tmin / 255.0f);
                    dtVlerp(b, vj, vi, intervals[k].tmax / 255.0f);
                    emit(a, b, intervals[k].target);
                }
                const int imin = intervals[k - 1].tmax;
                const int imax = intervals[k].tmin;
                // Equal bounds mean that two stretches meet, or that a link reaches the end of the
                // edge, so there is no wall to report.
                if (imin != imax)
                {
                    dtVlerp(a, vj, vi, imin / 255.0f);
                    dtVlerp(b, vj, vi, imax / 255.0f);
                    emit(a, b, 0);
                }
            }
            continue;
        }
        // Inside a tile, adjacency holds the neighbour's index plus one, leaving 0 free for a
        // border. A value of 5 means polygon 4, whose index is merged into the tile's base ref.
        const uint64_t neighbour = adjacency != 0 ? base | static_cast<uint64_t>(adjacency - 1) : 0;
        if (!wantRefs)
        {
            if (neighbour != 0 && filter->passFilter(m_Mesh->getPolyFlags(neighbour)))
                continue;
            emit(vj, vi, 0);
        }
        else
            emit(vj, vi, neighbour);
    }
    *count = n;
    return status;
}

// Finds the nearest wall by spreading out from startRef, cheapest node first, while the best
// distance found so far narrows the search. It uses the same pool and open queue as the path
// search, so it replaces the nodes getNodePool exposes and must not be called while a sliced
// search is still needed.
NavStatus dtNavMeshQuery::findDistanceToWall(uint64_t startRef, const float* center, const dtQueryFilter* filter,
                                             float* hitDist, float* hitPos, float* hitNormal, uint32_t* hitFlags)
{
    if (startRef == 0 || !m_Mesh->isValidPolyRef(startRef) || m_SearchPool == nullptr)
        return kNavFailure | kNavInvalidParam;
    m_SearchPool->clear();
    m_OpenQueue->clear();
    dtNode* start = m_SearchPool->getNode(startRef);
    dtVcopy(start->position, center);
    start->cost = 0.0f;
    start->total = 0.0f;
    start->state = dtNode::kOpen;
    m_OpenQueue->push(start);

    // Squared distance to the best wall. If no wall is reached it stays at the largest float:
    // hitDist is then about 1.8e19, hitPos equals center and the normal is zero.
    float radiusSqr = FLT_MAX;
    float wallStart[3] = {0.0f, 0.0f, 0.0f}, wallEnd[3] = {0.0f, 0.0f, 0.0f};
    bool haveWall = false;
    dtVcopy(hitPos, center);
    if (hitFlags != nullptr)
        *hitFlags = 0;
    NavStatus status = kNavSuccess;

    while (!m_OpenQueue->empty())
    {
        dtNode* current = m_OpenQueue->pop();
        current->state = (current->state & ~dtNode::kOpen) | dtNode::kClosed;
        const dtNode* parent = m_SearchPool->getNodeAtIndex(current->parent());
        const uint64_t parentRef = parent != nullptr ? parent->id : 0;
        float verts[kNavMaxPolyVertices * 3];
        uint64_t neighbours[kNavMaxPolyVertices * kNeighboursPerEdge];
        const int nv = m_Mesh->getPolyGeometry(current->id, verts, neighbours, kNeighboursPerEdge);
        if (nv == 0)
            continue;
        const uint32_t flags = m_Mesh->getPolyFlags(current->id);

        // Walls are measured before any neighbour is opened, so a wall found here already limits
        // the expansion below.
        for (int i = 0, j = nv - 1; i < nv; j = i++)
        {
            // An edge counts as a wall unless at least one polygon across it passes the filter, so
            // ground closed to this agent acts as a wall.
            bool wall = true;
            for (int k = 0; k < kNeighboursPerEdge; ++k)
            {
                const uint64_t ref = neighbours[j * kNeighboursPerEdge + k];
                if (ref == 0)
                    break;
                if (filter->passFilter(m_Mesh->getPolyFlags(ref)))
                {
                    wall = false;
                    break;
                }
            }
            if (!wall)
                continue;
            const float* vj = &verts[j * 3];
            const float* vi = &verts[i * 3];
            float t;
            const float d = dtDistancePtSegSqr2D(center, vj, vi, t);
            if (d > radiusSqr)
                continue;
            radiusSqr = d;
            // These are the flags of the polygon that owns the wall edge, not of whatever lies
            // behind it.
            if (hitFlags != nullptr)
                *hitFlags = flags;
            dtVlerp(hitPos, vj, vi, t);
            dtVcopy(wallStart, vj);
            dtVcopy(wallEnd, vi);
            haveWall = true;
        }

        for (int i = 0, j = nv - 1; i < nv; j = i++)
        {
            const float* vj = &verts[j * 3];
            const float* vi = &verts[i * 3];
            for (int k = 0; k < kNeighboursPerEdge; ++k)
            {
                const uint64_t ref = neighbours[j * kNeighboursPerEdge + k];
                if (ref == 0)
                    break;
                if (ref == parentRef || dtRefType(ref) == kNavRefTypeOffMesh)
                    continue;
                float t;
                // A wall beyond this edge cannot be nearer than the edge itself, so edges outside
                // the current best distance are not crossed.
                if (dtDistancePtSegSqr2D(center, vj, vi, t) > radiusSqr)
                    continue;
                if (!filter->passFilter(m_Mesh->getPolyFlags(ref)))
                    continue;
                dtNode* node = m_SearchPool->getNode(ref);
                if (node == nullptr)
                {
                    // Running out of nodes does not end the search. It continues with the nodes it
                    // has, and the status warns that the answer covers only the polygons reached.
                    status |= kNavOutOfNodes;
                    continue;
                }
                if (node->isClosed())
                    continue;
                // The position is the middle of the edge through which the polygon was first
                // reached. Later, cheaper routes change the total but keep this point.
                if (!node->isOpen())
                    dtVlerp(node->position, vj, vi, 0.5f);
                const float total = current->total + dtVdist(current->position, node->position);
                // An open node is updated only for a strictly shorter route.
                if (node->isOpen() && total >= node->total)
                    continue;
                node->id = ref;
                node->setParent(m_SearchPool->getNodeIndex(current));
                node->total = total;
                node->state &= ~dtNode::kClosed;
                // A node already in the queue has to be moved to fit its lower total; pushing it
                // again would enter it twice.
                if (node->isOpen())
                    m_OpenQueue->modify(node);
                else
                {
                    node->state |= dtNode::kOpen;
                    m_OpenQueue->push(node);
                }
            }
        }
    }

    *hitDist = std::sqrt(radiusSqr);
    hitNormal[0] = hitNormal[1] = hitNormal[2] = 0.0f;
    if (haveWall)
    {
        const float hx = center[0] - hitPos[0];
        const float hz = center[2] - hitPos[2];
        const float ex = wallEnd[2] - wallStart[2];
        // The edge direction turned by a right angle, in the same sense as the normal that raycast
        // returns.
        const float ez = wallStart[0] - wallEnd[0];
        float nx = ex, nz = ez;
        // If center lies clearly on the normal's side, the direction from the wall point to center
        // is used, which also suits a hit on a corner. Otherwise, as when center is on the wall,
        // that vector is useless and the edge normal serves. For a wall from (0, 0) to (0, 2) in x
        // and z and a center at (3, 1), the product is 6 and the normal becomes (1, 0).
        if (hx * ex + hz * ez > 0.0001f)
        {
            nx = hx;
            nz = hz;
        }
        const float length = std::sqrt(nx * nx + nz * nz);
        if (length > 0.0f)
        {
            hitNormal[0] = nx / length;
            hitNormal[2] = nz / length;
        }
    }
    return status;
}
