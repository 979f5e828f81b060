/*
 * Collects the walls near an agent by asking the navmesh query for the polygons around a point and
 * keeping those of their edges that cannot be crossed. update empties the list, then hands each
 * wall in range to addSegment, which inserts it in order of squared distance. Since the list stays
 * sorted, a new wall only has to beat the last entry once the list is full.
 */
#include "Runtime/AI/Internal/Crowd/LocalBoundary.h"

#include "Runtime/AI/Internal/NavMesh/NavMeshGeometry.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshQuery.h"

#include <cfloat>
#include <cstring>

void dtLocalBoundary::reset()
{
    m_Center[0] = m_Center[1] = m_Center[2] = FLT_MAX;
    m_SegmentCount = 0;
}

void dtLocalBoundary::addSegment(float dist, const float* seg)
{
    Segment* slot = nullptr;
    if (m_SegmentCount == 0)
        slot = &m_Segments[0];
    else if (dist >= m_Segments[m_SegmentCount - 1].d)
    {
        if (m_SegmentCount >= kMaxSegments)
            return;
        slot = &m_Segments[m_SegmentCount];
    }
    else
    {
        int i = 0;
        while (i < m_SegmentCount && m_Segments[i].d < dist)
            ++i;
        // In a full list the last entry falls off: with 8 entries and i = 3, tail is 8 - 3 - 1 =
        // 4, so entries 3 to 6 move to 4 to 7. Without the 1 the move would write past the array.
        const int tail = m_SegmentCount - i - (m_SegmentCount >= kMaxSegments ? 1 : 0);
        if (tail > 0)
            std::memmove(&m_Segments[i + 1], &m_Segments[i], sizeof(Segment) * size_t(tail));
        slot = &m_Segments[i];
    }
    slot->d = dist;
    std::memcpy(slot->s, seg, sizeof(slot->s));
    if (m_SegmentCount < kMaxSegments)
        ++m_SegmentCount;
}

void dtLocalBoundary::update(uint64_t ref, const float* pos, float range, dtNavMeshQuery* query,
                             const dtQueryFilter* filter)
{
    enum
    {
        kMaxPolys = 16,
        kMaxSegsPerPoly = 18,
    };
    if (ref == 0)
    {
        reset();
        return;
    }
    dtVcopy(m_Center, pos);
    m_SegmentCount = 0;
    uint64_t polys[kMaxPolys];
    int polyCount = 0;
    query->findLocalNeighbourhood(ref, pos, range, filter, polys, nullptr, &polyCount, kMaxPolys);
    const dtNavMesh* mesh = query->getAttachedNavMesh();
    const float rangeSqr = range * range;
    float segments[kMaxSegsPerPoly * 6];
    uint64_t neighbours[kMaxSegsPerPoly];
    for (int j = 0; j < polyCount; ++j)
    {
        int segmentCount = 0;
        query->getPolyWallSegments(polys[j], filter, segments, neighbours, &segmentCount, kMaxSegsPerPoly);
        for (int k = 0; k < segmentCount; ++k)
        {
            const uint64_t neighbour = neighbours[k];
            // An edge leading to a polygon that the filter lets through is an opening, not a wall.
            if (neighbour != 0 && filter->passFilter(mesh->getPolyFlags(neighbour)))
                continue;
            const float* s = &segments[k * 6];
            float t;
            const float distSqr = dtDistancePtSegSqr2D(pos, s, s + 3, t);
            if (distSqr > rangeSqr)
                continue;
            addSegment(distSqr, s);
        }
    }
}
