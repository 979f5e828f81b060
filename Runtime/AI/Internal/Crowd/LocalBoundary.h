#pragma once
// The up to 8 nearest wall segments around a point, nearest first: the walls obstacle
// avoidance steers clear of.
#include <cstdint>

class dtNavMeshQuery;
class dtQueryFilter;

class dtLocalBoundary
{
public:
    enum
    {
        kMaxSegments = 8,
    };
    struct Segment
    {
        float s[6]; // the two end points
        float d;    // squared horizontal distance from the centre
    };

    dtLocalBoundary() { reset(); }

    void reset();
    void addSegment(float dist, const float* seg);
    void update(uint64_t ref, const float* pos, float range, dtNavMeshQuery* query, const dtQueryFilter* filter);

    const float* getCenter() const { return m_Center; }
    int getSegmentCount() const { return m_SegmentCount; }
    const float* getSegment(int i) const { return m_Segments[i].s; }
    float getSegmentDistance(int i) const { return m_Segments[i].d; }

private:
    float m_Center[3];
    Segment m_Segments[kMaxSegments];
    int m_SegmentCount = 0;
};
