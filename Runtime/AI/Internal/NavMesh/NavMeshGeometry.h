#pragma once
// Pure geometric helpers shared by the mesh, its queries, the crowd and carving. Points are
// float[3] with y up; "2-D" means x and z. Their tolerances decide how tiles link and how heights
// are picked, so they are fixed values, computed in float.
#include <cmath>

// The squared distance below which two points are one point: (1/16384)^2.
constexpr float kNavEqualThresholdSqr = (1.0f / 16384.0f) * (1.0f / 16384.0f);

inline void dtVcopy(float* out, const float* a)
{
    out[0] = a[0];
    out[1] = a[1];
    out[2] = a[2];
}
inline void dtVsub(float* out, const float* a, const float* b)
{
    out[0] = a[0] - b[0];
    out[1] = a[1] - b[1];
    out[2] = a[2] - b[2];
}
inline void dtVlerp(float* out, const float* a, const float* b, float t)
{
    out[0] = a[0] + (b[0] - a[0]) * t;
    out[1] = a[1] + (b[1] - a[1]) * t;
    out[2] = a[2] + (b[2] - a[2]) * t;
}
inline float dtVdot(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
inline float dtVdistSqr(const float* a, const float* b)
{
    float dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
    return dx * dx + dy * dy + dz * dz;
}
inline float dtVdist(const float* a, const float* b)
{
    return std::sqrt(dtVdistSqr(a, b));
}
inline float dtVdist2DSqr(const float* a, const float* b)
{
    float dx = b[0] - a[0], dz = b[2] - a[2];
    return dx * dx + dz * dz;
}
// Twice the signed area of abc in the x-z plane, in the sign the string pulling uses.
inline float dtTriArea2D(const float* a, const float* b, const float* c)
{
    return (c[0] - a[0]) * (b[2] - a[2]) - (b[0] - a[0]) * (c[2] - a[2]);
}

inline bool dtVequal(const float* p, const float* q)
{
    return dtVdistSqr(p, q) < kNavEqualThresholdSqr;
}

void dtClosestPtPointTriangle(float* closest, const float* p, const float* a, const float* b, const float* c);
bool dtClosestHeightPointTriangle(const float* p, const float* a, const float* b, const float* c, float& h);
bool dtIntersectSegmentPoly2D(const float* p0, const float* p1, const float* verts, int n, float& tmin, float& tmax,
                              int& segMin, int& segMax);
float dtDistancePtSegSqr2D(const float* pt, const float* p, const float* q, float& t);
float dtDistancePtSegSqr(const float* pt, const float* p, const float* q, float& t);
bool dtPointInPolygon(const float* pt, const float* verts, int n);
bool dtDistancePtPolyEdgesSqr(const float* pt, const float* verts, int n, float* ed, float* et);
bool dtOverlapPolyPoly2D(const float* a, int na, const float* b, int nb);
// corners: 8 points (24 floats); corner i takes +extent on axis k when bit k of i is set.
void CalculateOrientedBoxCorners(float* corners, const float* center, const float* extents, const float* axisX,
                                 const float* axisY, const float* axisZ);
