/*
 * Finds paths over the navigation mesh in slices and turns them into corner points. A search
 * starts in initSlicedFindPath, advances through repeated updateSlicedFindPath calls, is closed by
 * one of the two finalize methods and is read out once by getPath; all of them share m_Search, the
 * node pool and the open queue. The resulting polygon corridor can then go to findStraightPath,
 * which pulls a string through the portals between its polygons and does not touch the search
 * state. References name either ground polygons or off-mesh connections, and most methods branch
 * on that first.
 */
#include "Runtime/AI/Internal/NavMesh/NavMeshQuery.h"

#include "Runtime/AI/Internal/NavMesh/NavMeshAlloc.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshGeometry.h"

#include <cfloat>
#include <cmath>
#include <new>

namespace
{
// Keeps the straight-line estimate a little under the measured distance, so that rounding does not
// push it above: 100 units are estimated as 99.9.
constexpr float kHeuristicScale = 0.999f;
constexpr int kSmallPoolNodes = 64;
constexpr int kSmallPoolBuckets = 32;

// Smallest power of two not below v, and 1 for v of 1 or less: 250 gives 256. v must not exceed
// 2^30, the largest power an int holds.
int NextPowerOfTwo(int v)
{
    int p = 1;
    while (p < v)
        p <<= 1;
    return p;
}

bool Finite3(const float* v)
{
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

// Ground height at pos over the polygon's detail triangles, or over their nearest edge when no
// triangle lies under pos; the largest float for a polygon without triangles.
float PolyHeightInTile(const dtMeshTile* tile, const dtPoly* poly, const float* pos)
{
    // Detail records run parallel to the polygons, so poly must point into this tile's own array
    // for the index to be right.
    const dtDetailMesh* detail = &tile->detailRecords[poly - tile->polygons];
    for (int t = 0; t < detail->triangleCount; ++t)
    {
        const dtDetailTriangle& tri = tile->detailTriangles[detail->firstTriangle + t];
        float h;
        if (dtClosestHeightPointTriangle(pos, dtDetailTriangleVertex(tile, poly, detail, tri.vertices[0]),
                                         dtDetailTriangleVertex(tile, poly, detail, tri.vertices[1]),
                                         dtDetailTriangleVertex(tile, poly, detail, tri.vertices[2]), h))
            return h;
    }
    // No triangle covers pos, so every triangle edge is measured in x-z and the height is
    // interpolated along the nearest one.
    float height = FLT_MAX;
    float best = FLT_MAX;
    for (int t = 0; t < detail->triangleCount; ++t)
    {
        const dtDetailTriangle& tri = tile->detailTriangles[detail->firstTriangle + t];
        for (int k = 0; k < 3; ++k)
        {
            const float* a = dtDetailTriangleVertex(tile, poly, detail, tri.vertices[k]);
            const float* b = dtDetailTriangleVertex(tile, poly, detail, tri.vertices[(k + 1) % 3]);
            float u;
            float d = dtDistancePtSegSqr2D(pos, a, b, u);
            if (d < best)
            {
                best = d;
                height = a[1] + u * (b[1] - a[1]);
            }
        }
    }
    return height;
}

// verts needs room for three floats per vertex of the polygon.
void PolyVertices(const dtMeshTile* tile, const dtPoly* poly, float* verts)
{
    for (int i = 0; i < poly->vertexCount; ++i)
        dtVcopy(&verts[i * 3], &tile->vertices[poly->vertexIndices[i] * 3]);
}

// Outline point of the polygon nearest to pos from above: pos itself when inside.
void ClosestOnOutline(const dtMeshTile* tile, const dtPoly* poly, const float* pos, float* closest)
{
    // Initialised: the optimiser cannot see that a tile's polygons have 3..6 vertices.
    float verts[kNavMaxPolyVertices * 3] = {};
    // Squared distance to each edge, and how far along that edge its nearest point lies.
    float ed[kNavMaxPolyVertices] = {}, et[kNavMaxPolyVertices] = {};
    const int n = poly->vertexCount;
    PolyVertices(tile, poly, verts);
    if (dtDistancePtPolyEdgesSqr(pos, verts, n, ed, et))
    {
        // The y of pos is kept here, while a point taken from an edge gets the y of the outline.
        dtVcopy(closest, pos);
        return;
    }
    int best = 0;
    for (int i = 1; i < n; ++i)
    {
        if (ed[i] < ed[best])
            best = i;
    }
    // Edge best runs to the following vertex, and the modulo closes the loop from the last vertex
    // to the first.
    dtVlerp(closest, &verts[best * 3], &verts[((best + 1) % n) * 3], et[best]);
}

// The portal of a link between two ground polygons: the owner's edge, narrowed to the part a
// border link covers. False for an edge index the polygon does not have.
bool PortalOfLink(const dtMeshTile* tile, const dtPoly* poly, const dtLink& link, float* left, float* right)
{
    if (link.edge >= poly->vertexCount)
        return false;
    const float* va = &tile->vertices[poly->vertexIndices[link.edge] * 3];
    const int next = link.edge + 1 == poly->vertexCount ? 0 : link.edge + 1;
    const float* vb = &tile->vertices[poly->vertexIndices[next] * 3];
    // A range of 0 to 255 spans the whole edge, so the vertices are copied exactly instead of
    // being interpolated. Otherwise the bytes are fractions of the edge: on an edge from x 0 to x
    // 10, a range of 51 to 204 gives a portal from x 2 to x 8.
    if (link.side != kNavLinkInsideTile && !(link.rangeMin == 0 && link.rangeMax == 255))
    {
        dtVlerp(left, va, vb, std::max(0.0f, link.rangeMin / 255.0f));
        dtVlerp(right, va, vb, std::min(1.0f, link.rangeMax / 255.0f));
        return true;
    }
    dtVcopy(left, va);
    dtVcopy(right, vb);
    return true;
}

// The portal from -> to between two decoded ground polygons: from's link to `to`, walked from its
// tile without decoding it again.
NavStatus GroundPortal(const dtNavMesh& mesh, uint64_t from, const dtMeshTile* fromTile, const dtPoly* fromPoly,
                       uint64_t to, float* left, float* right)
{
    // fromTile and fromPoly must be the decoding of from, because the link list is taken from this
    // tile by from's index. The list ends at -1.
    for (int l = fromTile->firstLinks[dtRefIndex(from)]; l != -1;)
    {
        const dtLink* link = mesh.getLink(l);
        if (link->target == to)
            return PortalOfLink(fromTile, fromPoly, *link, left, right) ? kNavSuccess : kNavFailure | kNavInvalidParam;
        l = link->next;
    }
    return kNavFailure | kNavInvalidParam;
}

// The connection end nearer to pos (the start only when strictly nearer).
void NearerConnectionEnd(const dtOffMeshConnection* c, const float* pos, float* closest)
{
    const float* s = c->ends[0].snapPoint;
    const float* e = c->ends[1].snapPoint;
    dtVcopy(closest, dtVdistSqr(pos, s) < dtVdistSqr(pos, e) ? s : e);
}
} // namespace

// ---- creation ----

dtNavMeshQuery::~dtNavMeshQuery()
{
    releasePools();
}

// Also clears the pointers, so that a later initPools or the destructor does not destroy the same
// pool twice.
void dtNavMeshQuery::releasePools()
{
    dtNodePool::destroy(m_SmallPool);
    dtNodePool::destroy(m_SearchPool);
    dtNodeQueue::destroy(m_OpenQueue);
    m_SmallPool = nullptr;
    m_SearchPool = nullptr;
    m_OpenQueue = nullptr;
}

// May be called again on a live query. The search state is dropped along with the pools because it
// holds pointers to their nodes. A failure can leave some of the pools made; they stay owned by
// the query until the next release.
NavStatus dtNavMeshQuery::initPools(const dtNavMesh* mesh, int nodeCapacity)
{
    releasePools();
    clearSearch();
    m_Mesh = mesh;
    if (nodeCapacity < 0 || nodeCapacity > dtNodePool::kMaxNodes)
        return kNavFailure | kNavInvalidParam;
    m_SmallPool = dtNodePool::create(kSmallPoolNodes, kSmallPoolBuckets);
    if (m_SmallPool == nullptr)
        return kNavFailure | kNavOutOfMemory;
    // With no capacity the query still answers point, height and portal questions, but
    // initSlicedFindPath refuses because there is no search pool.
    if (nodeCapacity == 0)
        return kNavSuccess;
    // About four nodes share a bucket: 1000 nodes give 250, rounded up to 256 buckets. The lower
    // bound of 1 covers capacities under 4, where the division gives 0.
    m_SearchPool = dtNodePool::create(nodeCapacity, NextPowerOfTwo(std::max(1, nodeCapacity / 4)));
    // As large as the pool is enough, since an open node is moved within the queue rather than
    // pushed a second time.
    m_OpenQueue = dtNodeQueue::create(nodeCapacity);
    if (m_SearchPool == nullptr || m_OpenQueue == nullptr)
        return kNavFailure | kNavOutOfMemory;
    return kNavSuccess;
}

// The query is built in memory from the allocation hooks, so it must be released with
// dtFreeNavMeshQuery and not with delete. The mesh is only pointed to and has to outlive the
// query's use.
dtNavMeshQuery* dtAllocNavMeshQuery(const dtNavMesh* mesh, int nodeCapacity)
{
    void* memory = dtAllocBytes(sizeof(dtNavMeshQuery));
    if (memory == nullptr)
        return nullptr;
    dtNavMeshQuery* query = new (memory) dtNavMeshQuery();
    if (NavStatusFailed(query->initPools(mesh, nodeCapacity)))
    {
        // Runs the destructor too, which releases whichever pools were made before the failure.
        dtFreeNavMeshQuery(query);
        return nullptr;
    }
    return query;
}

void dtFreeNavMeshQuery(dtNavMeshQuery* query)
{
    if (query == nullptr)
        return;
    // Placement new made the object, so its destructor has to be run by hand before the memory
    // goes back.
    query->~dtNavMeshQuery();
    dtFree(query);
}

// ---- points on polygons ----

void dtNavMeshQuery::closestPointOnPolyInTile(const dtMeshTile* tile, const dtPoly* poly, uint64_t, const float* pos,
                                              float* closest) const
{
    // The x-z position is settled first, because the height is then sampled at that point and not
    // at pos.
    ClosestOnOutline(tile, poly, pos, closest);
    closest[1] = PolyHeightInTile(tile, poly, closest);
}

// On a ground polygon the result lies on the detail surface. On a connection it is one of the two
// end points, never a point between them.
NavStatus dtNavMeshQuery::closestPointOnPoly(uint64_t ref, const float* pos, float* closest) const
{
    if (dtRefType(ref) == kNavRefTypeOffMesh)
    {
        const dtOffMeshConnection* c = m_Mesh->getOffMeshConnection(ref);
        if (c == nullptr)
            return kNavFailure;
        NearerConnectionEnd(c, pos, closest);
        return kNavSuccess;
    }
    const dtMeshTile* tile;
    const dtPoly* poly;
    if (NavStatusFailed(m_Mesh->getTileAndPolyByRef(ref, &tile, &poly)) || poly == nullptr)
        return kNavFailure | kNavInvalidParam;
    closestPointOnPolyInTile(tile, poly, ref, pos, closest);
    return kNavSuccess;
}

// A position that lies over the polygon in x-z comes back unchanged, including its y; only one
// outside is moved to an edge. Unlike closestPointOnPoly, no height is sampled from the detail
// triangles.
NavStatus dtNavMeshQuery::closestPointOnPolyBoundary(uint64_t ref, const float* pos, float* closest) const
{
    if (dtRefType(ref) == kNavRefTypeOffMesh)
    {
        const dtOffMeshConnection* c = m_Mesh->getOffMeshConnection(ref);
        if (c == nullptr)
            return kNavFailure | kNavInvalidParam;
        NearerConnectionEnd(c, pos, closest);
        return kNavSuccess;
    }
    const dtMeshTile* tile;
    const dtPoly* poly;
    if (NavStatusFailed(m_Mesh->getTileAndPolyByRef(ref, &tile, &poly)) || poly == nullptr)
        return kNavFailure | kNavInvalidParam;
    ClosestOnOutline(tile, poly, pos, closest);
    return kNavSuccess;
}

NavStatus dtNavMeshQuery::getPolyHeight(uint64_t ref, const float* pos, float* height) const
{
    if (dtRefType(ref) == kNavRefTypeOffMesh)
    {
        const dtOffMeshConnection* c = m_Mesh->getOffMeshConnection(ref);
        if (c == nullptr)
            return kNavFailure | kNavInvalidParam;
        // The height is weighted by the distances to both ends. With ends at heights 0 and 4, and
        // pos 1 from the start and 3 from the end, the result is 1.
        const float* s = c->ends[0].snapPoint;
        const float* e = c->ends[1].snapPoint;
        const float d0 = dtVdist(pos, s);
        const float d1 = dtVdist(pos, e);
        // Both ends at pos: the start's height rather than 0/0.
        *height = d0 + d1 > 0.0f ? s[1] + (e[1] - s[1]) * d0 / (d0 + d1) : s[1];
        return kNavSuccess;
    }
    const dtMeshTile* tile;
    const dtPoly* poly;
    if (NavStatusFailed(m_Mesh->getTileAndPolyByRef(ref, &tile, &poly)) || poly == nullptr)
        return kNavFailure | kNavInvalidParam;
    *height = PolyHeightInTile(tile, poly, pos);
    return kNavSuccess;
}

// ---- sliced path search ----

void dtNavMeshQuery::clearSearch()
{
    // Drops the node pointers, the filter and the status together, so that nothing of an old
    // search can be read after its nodes are reused.
    m_Search = SearchState{};
}

// Checks the request and opens the start node; no polygon is expanded yet. The filter is kept by
// pointer, so it must stay alive until the search has ended. Any search in progress is discarded,
// even when the new request is refused.
NavStatus dtNavMeshQuery::initSlicedFindPath(uint64_t startRef, uint64_t endRef, const float* startPos,
                                             const float* endPos, const dtQueryFilter* filter)
{
    clearSearch();
    // Set before the checks, so that after an early return the update, finalize and getPath calls
    // report a failure too.
    m_Search.status = kNavFailure;
    m_Search.startRef = startRef;
    m_Search.endRef = endRef;
    dtVcopy(m_Search.startPos, startPos);
    dtVcopy(m_Search.endPos, endPos);
    m_Search.filter = filter;
    // Non-finite positions would make every cost compare false and reopen nodes without end.
    if (m_Mesh == nullptr || m_SearchPool == nullptr || filter == nullptr || startRef == 0 || endRef == 0 ||
        !m_Mesh->isValidPolyRef(startRef) || !m_Mesh->isValidPolyRef(endRef) || !Finite3(startPos) || !Finite3(endPos))
        return kNavFailure | kNavInvalidParam;
    // Only the start is tested here. An end polygon that the filter rejects is never entered, and
    // the search then ends with a partial path.
    if (!filter->passFilter(m_Mesh->getPolyFlags(startRef)))
        return kNavFailure;
    // No node is made for this case; the finalize methods and getPath recognise it by comparing
    // the two references again.
    if (startRef == endRef)
    {
        m_Search.status = kNavSuccess;
        return kNavSuccess;
    }
    // Everything allocated by the previous search becomes invalid here, which is why m_Search was
    // reset first.
    m_SearchPool->clear();
    m_OpenQueue->clear();
    dtNode* start = m_SearchPool->getNode(startRef);
    float nearest[3];
    closestPointOnPoly(startRef, endPos, nearest);
    dtVcopy(start->position, startPos);
    start->cost = 0.0f;
    start->total = dtVdist(endPos, nearest) * kHeuristicScale;
    start->state = dtNode::kOpen;
    m_OpenQueue->push(start);
    // The start is the first best node, so a search that gets no nearer to the goal still yields a
    // path of one polygon.
    m_Search.bestNode = start;
    m_Search.bestHeuristic = start->total;
    m_Search.status = kNavInProgress;
    return kNavInProgress;
}

// Tries to reach one neighbour from the node being expanded and records the route if it is cheaper
// than the known one. Returning early skips just this link; the search goes on with the others.
void dtNavMeshQuery::updateNeighbourLink(const dtLink& link, uint64_t parentRef, const Expansion& current)
{
    const uint64_t neighbourRef = link.target;
    // Going straight back to the parent cannot shorten a route, so that link is not costed.
    if (neighbourRef == 0 || neighbourRef == parentRef)
        return;
    // A ground neighbour is decoded once for its flags, area and outline; a reference that no
    // longer names anything fails here, so stale links are skipped.
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    uint32_t flags;
    if (dtRefType(neighbourRef) == kNavRefTypeGround)
    {
        if (NavStatusFailed(m_Mesh->getTileAndPolyByRef(neighbourRef, &tile, &poly)))
            return;
        flags = poly->flags;
    }
    else
        flags = m_Mesh->getPolyFlags(neighbourRef);
    if (!m_Search.filter->passFilter(flags))
        return;
    dtNode* node = m_SearchPool->getNode(neighbourRef);
    // The pool is full. The search goes on with the nodes it has, and the flag stays in the status
    // so that the caller learns the result may be limited.
    if (node == nullptr)
    {
        m_Search.status |= kNavOutOfNodes;
        return;
    }
    float position[3];
    // A node keeps the position from its first visit, so later routes to it are compared at the
    // same point even if they enter through another portal.
    if (node->isOpen() || node->isClosed())
        dtVcopy(position, node->position);
    else
    {
        float left[3], right[3];
        // Between two ground polygons the link itself is the portal (two convex polygons share at
        // most one edge); a connection's portal is looked up, as either end may be meant.
        if (poly != nullptr && current.poly != nullptr)
        {
            if (!PortalOfLink(current.tile, current.poly, link, left, right))
                return;
        }
        else if (NavStatusFailed(getPortalPoints(current.ref, neighbourRef, left, right)))
            return;
        float d[3], toCurrent[3];
        dtVsub(d, right, left);
        const float lengthSqr = dtVdot(d, d);
        // Portals no longer than 0.01 units are treated as a point, which also covers the
        // zero-length portal of a connection and avoids dividing by almost nothing.
        if (lengthSqr > 0.0001f)
        {
            dtVsub(toCurrent, current.node->position, left);
            float t = dtVdot(toCurrent, d) / lengthSqr;
            // The crossing point is the one nearest to the current position, held off the portal's
            // ends. On a portal from x 0 to x 10 with the current node at x 12, t is 1.2, becomes
            // 0.95 and the crossing lies at x 9.5.
            t = std::max(0.05f, std::min(t, 0.95f));
            dtVlerp(position, left, right, t);
        }
        else
            dtVcopy(position, left);
        dtVcopy(node->position, position);
    }

    const dtQueryFilter& filter = *m_Search.filter;
    // The stretch between the two positions is charged at the rate of the polygon being left: a
    // cost of 10 and 4 units at modifier 2 give 18.
    float cost = current.node->cost + dtVdist(position, current.node->position) * current.costModifier;
    float heuristic;
    if (neighbourRef == m_Search.endRef)
    {
        const float modifier =
            poly != nullptr ? filter.getAreaCost(poly->area) : GetCostModifier(*m_Mesh, filter, neighbourRef);
        // In the goal polygon the remaining way to the end position is charged at once at that
        // polygon's own rate, so its total is the full cost and needs no estimate. The clamp keeps
        // a negative modifier from lowering a cost.
        cost += dtVdist(m_Search.endPos, position) * std::max(0.0f, modifier);
        heuristic = 0.0f;
    }
    else
    {
        float nearest[3];
        if (poly != nullptr)
            ClosestOnOutline(tile, poly, m_Search.endPos, nearest);
        else if (NavStatusFailed(closestPointOnPolyBoundary(neighbourRef, m_Search.endPos, nearest)))
            return;
        // Measured from the neighbour's outline, not from the crossing point. When the goal lies
        // over the polygon in x-z the estimate is 0, whatever the height between them.
        heuristic = dtVdist(m_Search.endPos, nearest) * kHeuristicScale;
    }
    // The best node is chosen by nearness to the goal alone, since it is where a partial path will
    // end. On a tie the earlier node stays.
    if (heuristic < m_Search.bestHeuristic)
    {
        m_Search.bestHeuristic = heuristic;
        m_Search.bestNode = node;
    }
    const float total = cost + heuristic;
    // Equal totals do not count as an improvement; otherwise nodes could reopen each other over
    // routes of the same cost. A closed node with a better total is opened again.
    if ((node->isOpen() || node->isClosed()) && total >= node->total)
        return;
    const bool wasOpen = node->isOpen();
    node->setParent(m_SearchPool->getNodeIndex(current.node));
    node->state &= ~dtNode::kClosed;
    node->id = neighbourRef;
    node->cost = cost;
    node->total = total;
    // An open node is already in the queue, so it is only moved to its new place; pushing it again
    // would leave it there twice.
    if (wasOpen)
        m_OpenQueue->modify(node);
    else
    {
        node->state |= dtNode::kOpen;
        m_OpenQueue->push(node);
    }
}

// Expands up to maxIter nodes, cheapest total first, and returns the status. Call it until the
// status is no longer in progress; doneIters receives the number of nodes taken from the queue.
// Once a search has ended, further calls just return its status.
NavStatus dtNavMeshQuery::updateSlicedFindPath(int maxIter, int* doneIters)
{
    if (doneIters != nullptr)
        *doneIters = 0;
    if (!NavStatusInProgress(m_Search.status))
        return m_Search.status;
    // The mesh may have changed since the previous slice, so both ends are checked again.
    if (!m_Mesh->isValidPolyRef(m_Search.startRef) || !m_Mesh->isValidPolyRef(m_Search.endRef))
    {
        m_Search.status = kNavFailure;
        return kNavFailure;
    }
    int iterations = 0;
    while (iterations < maxIter && !m_OpenQueue->empty())
    {
        dtNode* current = m_OpenQueue->pop();
        current->state = (current->state & ~dtNode::kOpen) | dtNode::kClosed;
        ++iterations;
        // The goal counts when it is taken from the queue, not when it is first reached, so open
        // nodes with a lower total get their turn before the route is fixed.
        if (current->id == m_Search.endRef)
        {
            m_Search.bestNode = current;
            // The detail bits, such as running out of nodes, are carried over into the final
            // status.
            m_Search.status = kNavSuccess | (m_Search.status & kNavDetailMask);
            if (doneIters != nullptr)
                *doneIters = iterations;
            return m_Search.status;
        }
        // The polygon may have been removed after its node was queued in an earlier slice. Its
        // links can no longer be followed, so the whole search fails.
        if (!m_Mesh->isValidPolyRef(current->id))
        {
            m_Search.status = kNavFailure;
            if (doneIters != nullptr)
                *doneIters = iterations;
            return kNavFailure;
        }
        const dtNode* parent = m_SearchPool->getNodeAtIndex(current->parent());
        // The start has no parent and gives 0 here, which excludes no neighbour.
        const uint64_t parentRef = parent != nullptr ? parent->id : 0;
        Expansion expansion = {current->id, current, nullptr, nullptr, 0.0f};
        // The reference has just been validated, so the unchecked decoding is allowed. For a
        // connection tile and poly stay null, and updateNeighbourLink relies on that to tell the
        // two kinds apart.
        if (dtRefType(current->id) == kNavRefTypeGround)
            m_Mesh->getTileAndPolyByRefUnsafe(current->id, &expansion.tile, &expansion.poly);
        expansion.costModifier =
            std::max(0.0f, expansion.poly != nullptr ? m_Search.filter->getAreaCost(expansion.poly->area)
                                                     : GetCostModifier(*m_Mesh, *m_Search.filter, current->id));
        for (const dtLink* link = m_Mesh->getFirstLink(current->id); link != nullptr;
             link = link->next != -1 ? m_Mesh->getLink(link->next) : nullptr)
            updateNeighbourLink(*link, parentRef, expansion);
    }
    // Nothing is left to expand, which counts as success even if the goal was not reached;
    // finalizeSlicedFindPath tells the difference from the best node.
    if (m_OpenQueue->empty())
        m_Search.status = kNavSuccess | (m_Search.status & kNavDetailMask);
    if (doneIters != nullptr)
        *doneIters = iterations;
    return m_Search.status;
}

// Turns the parent links around in place so that they lead from the start to node, and returns the
// number of polygons. For a route A, B, C the links C to B to A become A to B to C, pathHead is A
// and the count is 3. It fits once per search: a second call from C would find no parent and give
// a path of C alone.
int dtNavMeshQuery::reversePathFrom(dtNode* node)
{
    // The walk is bounded by the nodes in use: costs never fall, so parents form a tree, and the
    // bound keeps it so for any mesh.
    uint32_t previous = 0;
    int count = 0;
    const int limit = m_SearchPool->getUsedCount();
    dtNode* last = node;
    while (node != nullptr && count < limit)
    {
        dtNode* next = m_SearchPool->getNodeAtIndex(node->parent());
        node->setParent(previous);
        previous = m_SearchPool->getNodeIndex(node);
        last = node;
        ++count;
        node = next;
    }
    // The last node visited is the start of the path, where getPath begins reading.
    m_Search.pathHead = last;
    return count;
}

// Fixes the path to the goal or, failing that, to the best node, and gives its length so that the
// caller can size the buffer for getPath. A search still in progress is accepted as well and gives
// the path found so far. The parent links are reversed, so the search must not be continued
// afterwards.
NavStatus dtNavMeshQuery::finalizeSlicedFindPath(int* pathCount)
{
    *pathCount = 0;
    // A status of 0 means that no search has been started since the last reset.
    if (NavStatusFailed(m_Search.status) || m_Search.status == 0)
    {
        clearSearch();
        return kNavFailure;
    }
    if (m_Search.startRef == m_Search.endRef)
    {
        *pathCount = 1;
        return kNavSuccess | (m_Search.status & kNavDetailMask);
    }
    if (m_Search.bestNode == nullptr)
    {
        clearSearch();
        return kNavFailure;
    }
    // Stored in the search status and not just returned, so that getPath reports it as well.
    if (m_Search.bestNode->id != m_Search.endRef)
        m_Search.status |= kNavPartialResult;
    *pathCount = reversePathFrom(m_Search.bestNode);
    return kNavSuccess | (m_Search.status & kNavDetailMask);
}

// Ends the path at the furthest polygon of an existing corridor that the search has reached,
// rather than at the node nearest to the goal.
NavStatus dtNavMeshQuery::finalizeSlicedFindPathPartial(int* pathCount, const uint64_t* existing, int existingSize)
{
    *pathCount = 0;
    if (existing == nullptr || existingSize <= 0)
        return kNavFailure;
    if (NavStatusFailed(m_Search.status) || m_Search.status == 0)
    {
        clearSearch();
        return kNavFailure;
    }
    if (m_Search.startRef == m_Search.endRef)
    {
        *pathCount = 1;
        return kNavSuccess | (m_Search.status & kNavDetailMask);
    }
    dtNode* node = nullptr;
    // Walks the existing corridor from its far end. With A, B, C, D and a search that has nodes
    // for A, B and C, D is not found and the path ends at C.
    for (int i = existingSize - 1; i >= 0 && node == nullptr; --i)
        node = m_SearchPool->findNode(existing[i]);
    // The search state is kept here, so the caller can still use finalizeSlicedFindPath.
    if (node == nullptr)
        return kNavFailure;
    *pathCount = reversePathFrom(node);
    return kNavSuccess | (m_Search.status & kNavDetailMask);
}

// Copies the path from start to end and then resets the search, so it works once per search.
// Without a finalize call before it there is no path head, and it fails unless start and end are
// the same polygon.
NavStatus dtNavMeshQuery::getPath(uint64_t* path, int* pathCount, int maxPath)
{
    *pathCount = 0;
    if (NavStatusFailed(m_Search.status) || m_Search.status == 0)
    {
        clearSearch();
        return kNavFailure;
    }
    NavStatus details = m_Search.status & kNavDetailMask;
    int n = 0;
    if (m_Search.startRef == m_Search.endRef)
    {
        if (maxPath >= 1)
            path[n++] = m_Search.startRef;
        else
            details |= kNavBufferTooSmall;
    }
    else
    {
        dtNode* node = m_Search.pathHead;
        if (node == nullptr)
        {
            clearSearch();
            return kNavFailure;
        }
        const int limit = m_SearchPool->getUsedCount();
        if (maxPath <= 0)
            details |= kNavBufferTooSmall;
        while (node != nullptr && n < maxPath && n < limit)
        {
            path[n++] = node->id;
            // Flags the buffer when it is full, even if the path ended exactly there: three
            // polygons with maxPath 3 are flagged, with maxPath 4 they are not. The single-polygon
            // case above does not do this.
            if (n == maxPath)
            {
                details |= kNavBufferTooSmall;
                break;
            }
            node = m_SearchPool->getNodeAtIndex(node->parent());
        }
    }
    clearSearch();
    *pathCount = n;
    return kNavSuccess | details;
}

// ---- portals and string pulling ----

NavStatus dtNavMeshQuery::getPortalPoints(uint64_t from, uint64_t to, float* left, float* right) const
{
    // A connection is entered and left at a point, so left and right come out equal. The link is
    // searched in from's list, so the two references must be neighbours in that direction.
    if (dtRefType(from) == kNavRefTypeOffMesh || dtRefType(to) == kNavRefTypeOffMesh)
    {
        const dtLink* found = nullptr;
        for (const dtLink* link = m_Mesh->getFirstLink(from); link != nullptr;
             link = link->next != -1 ? m_Mesh->getLink(link->next) : nullptr)
        {
            if (link->target == to)
            {
                found = link;
                break;
            }
        }
        if (found == nullptr)
            return kNavFailure;
        const dtOffMeshConnection* c = m_Mesh->getOffMeshConnection(dtRefType(from) == kNavRefTypeOffMesh ? from : to);
        if (c == nullptr)
            return kNavFailure;
        // The low bit of the link's edge says which end of the connection this link joins.
        dtVcopy(left, c->ends[found->edge & 1].snapPoint);
        dtVcopy(right, left);
        return kNavSuccess;
    }
    const dtMeshTile* fromTile;
    const dtPoly* fromPoly;
    const dtMeshTile* toTile;
    const dtPoly* toPoly;
    if (NavStatusFailed(m_Mesh->getTileAndPolyByRef(from, &fromTile, &fromPoly)) ||
        NavStatusFailed(m_Mesh->getTileAndPolyByRef(to, &toTile, &toPoly)))
        return kNavFailure | kNavInvalidParam;
    return GroundPortal(*m_Mesh, from, fromTile, fromPoly, to, left, right);
}

namespace
{
// A corridor polygon decoded as the `to` of one portal, kept for the next portal, whose `from`
// it is: string pulling decodes each polygon once. The mesh does not change during a call, so
// the kept decoding is the one decoding it again would give.
struct DecodedPoly
{
    // 0 means that nothing is held.
    uint64_t ref = 0;
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
};

// getPortalPoints for the corridor's portal from -> to, with from's decoding taken from `last`
// when it holds it; `last` then holds to's.
NavStatus CorridorPortal(const dtNavMeshQuery& query, const dtNavMesh& mesh, uint64_t from, uint64_t to,
                         DecodedPoly& last, float* left, float* right)
{
    // Connections bypass the kept decoding and leave it as it was; the comparison with from below
    // then decides whether it still fits.
    if (dtRefType(from) == kNavRefTypeOffMesh || dtRefType(to) == kNavRefTypeOffMesh)
        return query.getPortalPoints(from, to, left, right);
    // Taken out before the record is overwritten with the decoding of to, as both are needed for
    // the portal.
    const dtMeshTile* fromTile = last.tile;
    const dtPoly* fromPoly = last.poly;
    // The test for 0 keeps an empty record from passing as the decoding of a zero reference.
    if (last.ref != from || from == 0)
    {
        if (NavStatusFailed(mesh.getTileAndPolyByRef(from, &fromTile, &fromPoly)))
            return kNavFailure | kNavInvalidParam;
    }
    // Decoded in place, field by field: a copy of the whole record would load as one wide word
    // what the look-up has just stored as two, and wait for the stores to drain.
    last.ref = 0;
    if (NavStatusFailed(mesh.getTileAndPolyByRef(to, &last.tile, &last.poly)))
        return kNavFailure | kNavInvalidParam;
    // Set only after the look-up has succeeded, so that a failed one leaves the record marked
    // empty whatever it did to the pointers.
    last.ref = to;
    return GroundPortal(mesh, from, fromTile, fromPoly, to, left, right);
}

// The portals a string pulling has looked up, by their index in the corridor: after each new
// apex the funnel walks again over the portals it has just passed. A ring, so a walk back
// further than it holds looks the portal up again. The funnel reads a portal where the look-up
// wrote it.
struct PortalMemo
{
    struct Entry
    {
        // -1 matches no corridor position and so marks an unused entry.
        int index = -1;
        float left[3];
        float right[3];
    };
    static constexpr unsigned kEntries = 32;
    Entry entries[kEntries];

    // Portals 32 apart share an entry, for example 3 and 35, so the caller must compare the
    // entry's index before using its points.
    Entry& at(int index) { return entries[static_cast<unsigned>(index) % kEntries]; }
};

// The output of the string pulling: appends merge a point equal to the last one into it.
struct StraightPathWriter
{
    // points is required, while flags and refs may be null. All three belong to the caller and
    // hold max entries.
    float* points;
    uint8_t* flags;
    uint64_t* refs;
    int count;
    int max;

    // In progress while the pulling may go on; success (| buffer too small) when it must stop.
    NavStatus append(const float* pos, uint8_t flag, uint64_t ref, bool overwritePosition)
    {
        // The count does not grow for a repeated point, but its flag and reference are replaced,
        // so the later meaning wins.
        if (count > 0 && dtVequal(&points[(count - 1) * 3], pos))
        {
            if (flags != nullptr)
                flags[count - 1] = flag;
            if (refs != nullptr)
                refs[count - 1] = ref;
            if (overwritePosition)
                dtVcopy(&points[(count - 1) * 3], pos);
        }
        else if (count < max)
        {
            dtVcopy(&points[count * 3], pos);
            if (flags != nullptr)
                flags[count] = flag;
            if (refs != nullptr)
                refs[count] = ref;
            ++count;
        }
        // Tested before the end flag, so a path whose last point fills the buffer is also reported
        // as too small.
        if (count >= max)
            return kNavSuccess | kNavBufferTooSmall;
        if (flag == kStraightPathEnd)
            return kNavSuccess;
        return kNavInProgress;
    }
};
} // namespace

// Pulls a string through the corridor. A funnel from the current apex is narrowed portal by
// portal; when one side crosses the other, the crossed side's point becomes a corner and the new
// apex. The reference stored with a corner is the polygon entered there, and 0 goes with the end.
// The points are written as they are found, so those before a stop are valid.
NavStatus dtNavMeshQuery::findStraightPath(const float* startPos, const float* endPos, const uint64_t* path,
                                           int pathSize, float* points, uint8_t* flags, uint64_t* refs, int* count,
                                           int maxPoints) const
{
    *count = 0;
    if (path == nullptr || pathSize <= 0 || path[0] == 0 || points == nullptr || maxPoints < 1)
        return kNavFailure | kNavInvalidParam;
    StraightPathWriter out{points, flags, refs, 0, maxPoints};
    // With maxPoints 1 the start already fills the buffer, and the call ends here.
    NavStatus status = out.append(startPos, kStraightPathStart, path[0], false);
    if (status != kNavInProgress)
    {
        *count = out.count;
        return status;
    }

    if (pathSize >= 2)
    {
        float apex[3], portalLeft[3], portalRight[3];
        dtVcopy(apex, startPos);
        dtVcopy(portalLeft, apex);
        dtVcopy(portalRight, apex);
        // The portals that supplied the apex and each side, so that the walk can resume just
        // behind a new corner.
        int apexIndex = 0, leftIndex = 0, rightIndex = 0;
        uint32_t leftType = kNavRefTypeGround, rightType = kNavRefTypeGround;
        uint64_t leftRef = 0, rightRef = 0;
        PortalMemo portals;
        DecodedPoly lastDecoded;

        for (int i = 0; i < pathSize; ++i)
        {
            const float* left;
            const float* right;
            uint32_t toType;
            if (i + 1 < pathSize)
            {
                PortalMemo::Entry& portal = portals.at(i);
                // A failed look-up may have overwritten part of the entry, which is why its index
                // is reset below.
                if (portal.index != i &&
                    NavStatusFailed(CorridorPortal(*this, *m_Mesh, path[i], path[i + 1], lastDecoded, portal.left,
                                                   portal.right)))
                {
                    portal.index = -1;
                    // The corridor breaks here: end at the point of this polygon nearest the goal.
                    float clamped[3];
                    if (NavStatusFailed(closestPointOnPolyBoundary(path[i], endPos, clamped)))
                        return kNavFailure | kNavInvalidParam;
                    // Written directly and not through append, so it is neither merged with the
                    // previous point nor marked as the end.
                    if (out.count < maxPoints)
                    {
                        dtVcopy(&points[out.count * 3], clamped);
                        if (flags != nullptr)
                            flags[out.count] = 0;
                        if (refs != nullptr)
                            refs[out.count] = path[i];
                        ++out.count;
                    }
                    *count = out.count;
                    return kNavSuccess | kNavPartialResult | (out.count >= maxPoints ? kNavBufferTooSmall : 0);
                }
                portal.index = i;
                left = portal.left;
                right = portal.right;
                toType = dtRefType(path[i + 1]);
                if (i == 0)
                {
                    float t;
                    // The start lies on the first portal, within 0.001 units in x-z. A funnel from
                    // there would have almost no area to judge sides by, so the portal is skipped.
                    if (dtDistancePtSegSqr2D(apex, left, right, t) < 0.001f * 0.001f)
                    {
                        if (toType == kNavRefTypeOffMesh)
                        {
                            // Skipping the portal must not lose the entry into a connection, so it
                            // is reported here. If the point equals the start it is merged and the
                            // start takes over this flag and reference.
                            status = out.append(left, kStraightPathOffMeshConnection, path[1], false);
                            if (status != kNavInProgress)
                            {
                                *count = out.count;
                                return status;
                            }
                        }
                        continue;
                    }
                }
            }
            else
            {
                // The goal acts as a last portal of zero width, so the same side tests show
                // whether it is visible from the apex.
                left = endPos;
                right = endPos;
                toType = kNavRefTypeGround;
            }

            // The new right point does not widen the funnel. With the apex at (0,0), left (-1,1)
            // and right (1,1) in x-z, a new right of (0.5,2) narrows it, while (-3,2) passes
            // beyond the left side and makes (-1,1) a corner.
            if (dtTriArea2D(apex, portalRight, right) <= 0.0f)
            {
                // A side equal to the apex means the funnel was just started or restarted, so any
                // point is taken for it.
                if (dtVequal(apex, portalRight) || dtTriArea2D(apex, portalLeft, right) > 0.0f)
                {
                    dtVcopy(portalRight, right);
                    rightRef = i + 1 < pathSize ? path[i + 1] : 0;
                    rightType = toType;
                    rightIndex = i;
                }
                else
                {
                    dtVcopy(apex, portalLeft);
                    apexIndex = leftIndex;
                    // A reference of 0 means that this side came from the goal itself, so the
                    // corner is the end of the path and append stops the walk.
                    uint8_t flag = leftRef == 0                     ? kStraightPathEnd
                                   : leftType == kNavRefTypeOffMesh ? kStraightPathOffMeshConnection
                                                                    : 0;
                    status = out.append(apex, flag, leftRef, false);
                    if (status != kNavInProgress)
                    {
                        *count = out.count;
                        return status;
                    }
                    // Both sides collapse onto the new apex, which lets the next portal open the
                    // funnel afresh.
                    dtVcopy(portalLeft, apex);
                    dtVcopy(portalRight, apex);
                    leftIndex = rightIndex = apexIndex;
                    // The loop's increment then goes to the portal after the corner, so portals
                    // already passed are walked again, mostly out of the memo.
                    i = apexIndex;
                    continue;
                }
            }

            // Mirror image of the right side with the signs reversed. It runs second and so
            // compares with the right point as just updated.
            if (dtTriArea2D(apex, portalLeft, left) >= 0.0f)
            {
                if (dtVequal(apex, portalLeft) || dtTriArea2D(apex, portalRight, left) < 0.0f)
                {
                    dtVcopy(portalLeft, left);
                    leftRef = i + 1 < pathSize ? path[i + 1] : 0;
                    leftType = toType;
                    leftIndex = i;
                }
                else
                {
                    // The left side crossed the right one, so the right point is the corner.
                    dtVcopy(apex, portalRight);
                    apexIndex = rightIndex;
                    uint8_t flag = rightRef == 0                     ? kStraightPathEnd
                                   : rightType == kNavRefTypeOffMesh ? kStraightPathOffMeshConnection
                                                                     : 0;
                    status = out.append(apex, flag, rightRef, false);
                    if (status != kNavInProgress)
                    {
                        *count = out.count;
                        return status;
                    }
                    dtVcopy(portalLeft, apex);
                    dtVcopy(portalRight, apex);
                    leftIndex = rightIndex = apexIndex;
                    i = apexIndex;
                    continue;
                }
            }
        }
    }

    // The goal is visible from the last apex. If the last corner equals the goal they are merged,
    // and the overwrite makes the final point exactly endPos. The returned status is not needed,
    // because the count below shows whether the buffer is full.
    out.append(endPos, kStraightPathEnd, 0, true);
    *count = out.count;
    return kNavSuccess | (out.count >= maxPoints ? kNavBufferTooSmall : 0);
}
