/*
 * Picks a velocity by turning nearby things into circles, edges and wall segments and scoring
 * candidate velocities against them. reset has to come first, because the add methods use the
 * stored position, radius and height. sampleVelocityAdaptive then calls prepare, which fills in
 * the edge geometry and scales, and keeps the candidate to which processSample gives the lowest
 * penalty. The three lists are fixed arrays, and an item that finds its list full is dropped
 * silently.
 */
#include "Runtime/AI/Internal/Crowd/ObstacleAvoidance.h"

#include "Runtime/AI/Internal/NavMesh/NavMeshAlloc.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshGeometry.h"
#include "Runtime/AI/Internal/Obstacles/HullAvoidance.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>

namespace
{
constexpr float kAvoidanceTouchDistanceSqr = 0.05f * 0.05f;
constexpr float kAvoidancePi = 3.14159265358979323846f;

float AvoidanceDistSqrPointSegment(const float* pt, const float* p, const float* q)
{
    const float dx = q[0] - p[0], dz = q[1] - p[1];
    const float d = dx * dx + dz * dz;
    float t = 0.0f;
    // A segment of zero length keeps t = 0, so the result is the distance to p and nothing is
    // divided by zero.
    if (d > 0.0f)
        t = std::clamp(((pt[0] - p[0]) * dx + (pt[1] - p[1]) * dz) / d, 0.0f, 1.0f);
    const float ex = p[0] + t * dx - pt[0], ez = p[1] + t * dz - pt[1];
    return ex * ex + ez * ez;
}

// The times at which the ray pos + v·t is inside the circle; false without a hit.
bool AvoidanceSweepCircle(const float* centre, float radius, const float* pos, const float* v, float& t0, float& t1)
{
    // Solves a·t² - 2b·t + c = 0 with the factor 2 cancelled. For s = (5, 0), radius 1 and v = (2,
    // 0): a = 4, b = 10, c = 24, disc = 4, so the hit lasts from t0 = 2 to t1 = 3.
    const float a = v[0] * v[0] + v[1] * v[1];
    if (a < 0.0001f)
        return false;
    const float s[2] = {centre[0] - pos[0], centre[1] - pos[1]};
    const float b = v[0] * s[0] + v[1] * s[1];
    const float c = s[0] * s[0] + s[1] * s[1] - radius * radius;
    const float disc = b * b - a * c;
    if (disc < 0.0f)
        return false;
    const float root = std::sqrt(disc);
    t0 = (b - root) / a;
    t1 = (b + root) / a;
    return true;
}

// One slab of the rectangle around an edge: the t range in which |offset + rate·t| ≤ half.
// False when the ray does not move across the slab (it limits nothing).
bool AvoidanceSlab(float offset, float rate, float half, float& lo, float& hi)
{
    if (std::fabs(rate) <= 0.000001f)
        return false;
    // These are the times at which the ray crosses the two faces; the sign of rate decides which
    // comes first, hence the min and max. Offset -5, rate 2 and half 1 give 3 and 2.
    const float a = -(offset - half) / rate;
    const float b = -(offset + half) / rate;
    lo = std::min(a, b);
    hi = std::max(a, b);
    return true;
}
} // namespace

dtObstacleAvoidanceQuery* dtAllocObstacleAvoidanceQuery()
{
    void* memory = dtAllocBytes(sizeof(dtObstacleAvoidanceQuery));
    return memory != nullptr ? new (memory) dtObstacleAvoidanceQuery() : nullptr;
}

void dtFreeObstacleAvoidanceQuery(dtObstacleAvoidanceQuery* query)
{
    if (query == nullptr)
        return;
    // The object was built by placement new in memory from dtAllocBytes, so it is destroyed by
    // hand and released with dtFree; delete would not match.
    query->~dtObstacleAvoidanceQuery();
    dtFree(query);
}

void dtObstacleAvoidanceQuery::reset(const float* pos, float radius, float height)
{
    m_CircleCount = 0;
    m_SegmentCount = 0;
    m_EdgeCount = 0;
    dtVcopy(m_Position, pos);
    m_Radius = radius;
    m_Height = height;
}

void dtObstacleAvoidanceQuery::addCircle(const float* pos, float radius, float weight, const float* vel,
                                         const float*)
{
    if (m_CircleCount >= kMaxItems)
        return;
    dtObstacleCircle& c = m_Circles[m_CircleCount++];
    c.p[0] = pos[0];
    c.p[1] = pos[2];
    c.vel[0] = vel[0];
    c.vel[1] = vel[2];
    // Growing the circle by the agent's radius lets the sweep treat the agent as a point.
    c.radius = radius + m_Radius;
    c.weight = weight;
}

void dtObstacleAvoidanceQuery::addBoundarySegment(const float* p, const float* q)
{
    if (m_SegmentCount >= kMaxItems)
        return;
    const float a[2] = {m_Position[0], m_Position[2]};
    const float p2[2] = {p[0], p[2]};
    const float q2[2] = {q[0], q[2]};
    const float distSqr = AvoidanceDistSqrPointSegment(a, p2, q2);
    // Farther than 0.05 away, a wall is kept only if the agent is on its front side: with p = (0,
    // 0) and q = (1, 0), an agent at z = -1 gets side = 1 and keeps it, one at z = 1 gets -1 and
    // skips it. Closer than that, the side is not asked, so a slight step over the line does not
    // lose the wall.
    if (distSqr >= kAvoidanceTouchDistanceSqr)
    {
        const float side = (a[0] - p2[0]) * (q2[1] - p2[1]) - (q2[0] - p2[0]) * (a[1] - p2[1]);
        if (side < 0.0f)
            return;
    }
    dtObstacleSegment& s = m_Segments[m_SegmentCount++];
    s.p[0] = p2[0];
    s.p[1] = p2[1];
    s.q[0] = q2[0];
    s.q[1] = q2[1];
    s.weight = 0.5f;
    s.touch = distSqr < kAvoidanceTouchDistanceSqr;
}

// The end points are (x, z) pairs but vel has three components, so its z is at index 2. centre,
// dir and halfLength stay zero until prepare works them out.
void dtObstacleAvoidanceQuery::addEdge(const float* p0, const float* p1, const float* vel, float radius)
{
    if (m_EdgeCount >= kMaxItems)
        return;
    dtObstacleEdge& e = m_Edges[m_EdgeCount++];
    e.p0[0] = p0[0];
    e.p0[1] = p0[1];
    e.p1[0] = p1[0];
    e.p1[1] = p1[1];
    e.vel[0] = vel[0];
    e.vel[1] = vel[2];
    e.radius = radius;
    e.weight = 1.0f;
    e.centre[0] = e.centre[1] = 0.0f;
    e.dir[0] = e.dir[1] = 0.0f;
    e.halfLength = 0.0f;
}

void dtObstacleAvoidanceQuery::addCapsule(const float* centre, const float* extents, const float* axis,
                                          const float* vel)
{
    float segment[4];
    float r = 0.0f;
    const int kind = CalculateClippedCapsule(segment, r, centre, extents, axis, m_Position[1],
                                             m_Position[1] + m_Height);
    if (kind == 0)
        return;
    const float zero[3] = {0.0f, 0.0f, 0.0f};
    for (int i = 0; i < kind; ++i)
    {
        const float point[3] = {segment[2 * i], 0.0f, segment[2 * i + 1]};
        addCircle(point, r, 1.0f, vel, zero);
    }
    // addCircle adds the agent's radius itself, but addEdge stores the radius as given, so it is
    // added here.
    if (kind == 2)
        addEdge(&segment[0], &segment[2], vel, r + m_Radius);
}

void dtObstacleAvoidanceQuery::addBox(const float* centre, const float* extents, const float* xAxis,
                                      const float* yAxis, const float* zAxis, const float* vel)
{
    enum
    {
        kMaxHull = 32
    };
    float corners[24];
    CalculateOrientedBoxCorners(corners, centre, extents, xAxis, yAxis, zAxis);
    float segments[4 * kMaxHull];
    float hull[2 * kMaxHull];
    const int n = CalculateExpandedClippedBoxConvexHull(segments, hull, corners, m_Position[1],
                                                        m_Position[1] + m_Height, m_Radius);
    if (n == 0)
        return;
    const float a[2] = {m_Position[0], m_Position[2]};
    bool facing[kMaxHull];
    for (int j = 0; j < n; ++j)
    {
        const float* h0 = &hull[2 * j];
        const float* h1 = &hull[2 * ((j + 1) % n)];
        const float side = (a[0] - h0[0]) * (h1[1] - h0[1]) - (h1[0] - h0[0]) * (a[1] - h0[1]);
        // An edge counts as facing if side is zero or negative, or if the agent is within 0.05 of
        // its segment (0.0025 is 0.05 squared).
        facing[j] = side <= 0.0f || AvoidanceDistSqrPointSegment(a, &segments[4 * j], &segments[4 * j + 2]) < 0.0025f;
    }
    const float zero[3] = {0.0f, 0.0f, 0.0f};
    for (int j = 0; j < n; ++j)
    {
        if (facing[j])
            addEdge(&hull[2 * j], &hull[2 * ((j + 1) % n)], vel, m_Radius);
    }
    for (int j = 0; j < n; ++j)
    {
        // Corner j ends edge j - 1 and starts edge j, and gets a single circle if either faces the
        // agent. Adding n before the modulo makes corner 0 look at edge n - 1 instead of index -1.
        const bool ends = facing[(j + n - 1) % n];
        if (facing[j] || ends)
        {
            const float point[3] = {hull[2 * j], 0.0f, hull[2 * j + 1]};
            addCircle(point, 0.0f, 1.0f, vel, zero);
        }
    }
}

void dtObstacleAvoidanceQuery::prepare(float maxSpeed, float horizon, const dtObstacleAvoidanceParams& params)
{
    for (int i = 0; i < m_EdgeCount; ++i)
    {
        dtObstacleEdge& e = m_Edges[i];
        e.centre[0] = (e.p0[0] + e.p1[0]) * 0.5f;
        e.centre[1] = (e.p0[1] + e.p1[1]) * 0.5f;
        const float dx = e.p1[0] - e.p0[0], dz = e.p1[1] - e.p0[1];
        const float length = std::sqrt(dx * dx + dz * dz);
        // A shorter edge has no usable direction; its zero halfLength makes processSample sweep it
        // as a circle.
        if (length >= 0.000001f)
        {
            e.dir[0] = dx / length;
            e.dir[1] = dz / length;
            e.halfLength = length * 0.5f;
        }
        else
        {
            e.dir[0] = e.dir[1] = 0.0f;
            e.halfLength = 0.0f;
        }
    }
    m_Params = params;
    m_Horizon = horizon;
    // Both divisors must be above zero; sampleVelocityAdaptive returns before this call if either
    // is below 0.00001.
    m_InvHorizon = 1.0f / horizon;
    m_InvMaxSpeed = 1.0f / maxSpeed;
}

float dtObstacleAvoidanceQuery::processSample(const float* vcand, const float* pos, const float* vel,
                                              const float* desiredVel) const
{
    float tmin = m_Horizon;
    for (int i = 0; i < m_CircleCount; ++i)
    {
        const dtObstacleCircle& c = m_Circles[i];
        const float w = c.weight;
        // At weight 1 the candidate is measured against the obstacle's velocity alone; at 0.5,
        // against the mean of that and the agent's current velocity.
        const float vab[2] = {vcand[0] - (w * c.vel[0] + (1.0f - w) * vel[0]),
                              vcand[1] - (w * c.vel[1] + (1.0f - w) * vel[1])};
        float t0, t1;
        if (!AvoidanceSweepCircle(c.p, c.radius, pos, vab, t0, t1))
            continue;
        // The agent already overlaps the circle. The replacement time grows the sooner the
        // candidate gets out: t0 = -1 gives 0.5 with t1 = 4, but 4 with t1 = 0.5, so quick exits
        // score better.
        if (t0 < 0.0f && t1 > 0.0f)
            t0 = -2.0f * t0 / t1;
        if (t0 >= 0.0f && t0 < tmin)
            tmin = t0;
    }
    for (int i = 0; i < m_EdgeCount; ++i)
    {
        const dtObstacleEdge& e = m_Edges[i];
        const float w = e.weight;
        const float vab[2] = {vcand[0] - (w * e.vel[0] + (1.0f - w) * vel[0]),
                              vcand[1] - (w * e.vel[1] + (1.0f - w) * vel[1])};
        float tNear, tFar;
        if (e.halfLength < 0.000001f)
        {
            if (!AvoidanceSweepCircle(e.centre, e.radius, pos, vab, tNear, tFar))
                continue;
        }
        else
        {
            const float rel[2] = {pos[0] - e.centre[0], pos[1] - e.centre[1]};
            const float n[2] = {-e.dir[1], e.dir[0]};
            float loA = 0, hiA = 0, loN = 0, hiN = 0;
            const bool along = AvoidanceSlab(rel[0] * e.dir[0] + rel[1] * e.dir[1], vab[0] * e.dir[0] + vab[1] * e.dir[1],
                                    e.halfLength, loA, hiA);
            const bool across =
                AvoidanceSlab(rel[0] * n[0] + rel[1] * n[1], vab[0] * n[0] + vab[1] * n[1], e.radius, loN, hiN);
            if (!along && !across)
                continue;
            // The ray is in the rectangle only while it is in both slabs, so the later entry and
            // the earlier exit bound the hit, and an exit before the entry is a miss.
            tNear = -FLT_MAX;
            tFar = FLT_MAX;
            if (along)
            {
                tNear = std::max(tNear, loA);
                tFar = std::min(tFar, hiA);
            }
            if (across)
            {
                tNear = std::max(tNear, loN);
                tFar = std::min(tFar, hiN);
            }
            if (tFar < tNear)
                continue;
        }
        if (tFar > 0.0f && tNear < 0.0f)
            tNear = -2.0f * tNear / tFar;
        const float dx = e.p1[0] - e.p0[0], dz = e.p1[1] - e.p0[1];
        const float lengthSqr = dx * dx + dz * dz;
        float u = 0.0f;
        if (lengthSqr > 0.0f)
        {
            const float px = pos[0] + vab[0] * tNear - e.p0[0];
            const float pz = pos[1] + vab[1] * tNear - e.p0[1];
            u = std::clamp((px * dx + pz * dz) / lengthSqr, 0.0f, 1.0f);
        }
        // Weighs the hit by its place on the edge: the middle, u = 0.5, gives m = 0 and halves the
        // time, while either end leaves it unchanged. Candidates that pass near an end are thus
        // preferred.
        const float m = 1.0f - 2.0f * u;
        const float t = tNear * (0.5f * m * m + 0.5f);
        if (t >= 0.0f && t < tmin)
            tmin = t;
    }
    for (int i = 0; i < m_SegmentCount; ++i)
    {
        const dtObstacleSegment& g = m_Segments[i];
        const float s[2] = {g.q[0] - g.p[0], g.q[1] - g.p[1]};
        if (g.touch)
        {
            // At a touching wall only the direction counts. A candidate that heads into the wall,
            // runs along it or stands still gets time 0, which no later wall can lower, so the
            // loop ends.
            if (s[1] * vcand[0] - s[0] * vcand[1] <= 0.0f)
            {
                tmin = 0.0f;
                break;
            }
            continue;
        }
        // Walls do not move, so the candidate is used directly. t is the time of the crossing and
        // k its place along the wall, 0 at p and 1 at q; a den near zero means parallel lines and
        // no hit.
        const float den = s[0] * vcand[1] - s[1] * vcand[0];
        float htmin = FLT_MAX;
        if (std::fabs(den) >= 0.000001f)
        {
            const float ox = pos[0] - g.p[0], oz = pos[1] - g.p[1];
            const float t = (s[1] * ox - s[0] * oz) / den;
            const float k = (ox * vcand[1] - oz * vcand[0]) / den;
            // The wall weight of 0.5 doubles the time, so a hit at t = 1 counts as 2 and presses
            // less than an obstacle would.
            if (t >= 0.0f && k >= 0.0f && k <= 1.0f)
                htmin = t / g.weight;
        }
        tmin = std::min(tmin, htmin);
    }
    const float dvx = desiredVel[0] - vcand[0], dvz = desiredVel[1] - vcand[1];
    const float cvx = vel[0] - vcand[0], cvz = vel[1] - vcand[1];
    const float desiredPenalty = m_Params.desiredVelocityWeight * std::sqrt(dvx * dvx + dvz * dvz) * m_InvMaxSpeed;
    const float currentPenalty = m_Params.currentVelocityWeight * std::sqrt(cvx * cvx + cvz * cvz) * m_InvMaxSpeed;
    // The 0.1 keeps the divisor above zero. With impactTimeWeight 2, an immediate hit costs 2 /
    // 0.1 = 20, and no hit within the horizon about 2 / 1.1 = 1.8.
    const float impactPenalty = m_Params.impactTimeWeight / (0.1f + tmin * m_InvHorizon);
    return desiredPenalty + currentPenalty + impactPenalty;
}

int dtObstacleAvoidanceQuery::sampleVelocityAdaptive(const float* vel, const float* desiredVel, float, float,
                                                     float maxSpeed, float* newVel, float horizon,
                                                     const dtObstacleAvoidanceParams* params,
                                                     dtCrowdAgentDebugInfo*)
{
    // Edges need no test of their own, since addCapsule and addBox never add one without a circle.
    if (horizon < 0.00001f || (m_CircleCount == 0 && m_SegmentCount == 0))
    {
        dtVcopy(newVel, desiredVel);
        return 0;
    }
    newVel[0] = newVel[1] = newVel[2] = 0.0f;
    if (maxSpeed < 0.00001f || params->adaptiveDepth == 0)
        return 0;
    prepare(maxSpeed, horizon, *params);
    // These limits match the pattern array: 1 + 7 · 3 = 22 points is kMaxPatternPoints, so raising
    // them alone would overrun it.
    const int divisions = std::clamp<int>(params->adaptiveDivisions, 1, 7);
    const int rings = std::clamp<int>(params->adaptiveRings, 1, 3);
    float pattern[kMaxPatternPoints * 2];
    int points = 1;
    pattern[0] = pattern[1] = 0.0f;
    const float da = 2.0f * kAvoidancePi / float(divisions);
    const float dang = std::atan2(desiredVel[2], desiredVel[0]);
    for (int j = 0; j < rings; ++j)
    {
        const float r = float(rings - j) / float(rings);
        // Rings run from the outermost inwards, starting at the desired direction; each odd ring
        // is turned by half a step so that its points fall between those of the ring before.
        float a = dang + da * 0.5f * float(j % 2);
        for (int i = 0; i < divisions; ++i)
        {
            pattern[points * 2] = std::cos(a) * r;
            pattern[points * 2 + 1] = std::sin(a) * r;
            ++points;
            a += da;
        }
    }
    const float bias = params->velocityBias;
    // The 0.04 terms push the centre slightly sideways, so mirrored candidates to the left and
    // right differ. With bias 0.7, maxSpeed 10 and desired velocity (10, 0), the centre is (7,
    // -0.4) and cr is 3.
    float res[2] = {desiredVel[0] * bias + 0.04f * desiredVel[2], desiredVel[2] * bias - 0.04f * desiredVel[0]};
    float cr = (1.0f - bias) * maxSpeed;
    const float limit = (maxSpeed + 0.001f) * (maxSpeed + 0.001f);
    const float pos[2] = {m_Position[0], m_Position[2]};
    const float vel2[2] = {vel[0], vel[2]};
    const float desired2[2] = {desiredVel[0], desiredVel[2]};
    int count = 0;
    for (int k = 0; k < params->adaptiveDepth; ++k)
    {
        float best = FLT_MAX;
        float bres[2] = {0.0f, 0.0f};
        for (int i = 0; i < points; ++i)
        {
            float vcand[2];
            // The first centre is not the desired velocity, so that is tried explicitly in its
            // place.
            if (k == 0 && i == 0)
            {
                vcand[0] = desired2[0];
                vcand[1] = desired2[1];
            }
            else
            {
                vcand[0] = res[0] + pattern[i * 2] * cr;
                vcand[1] = res[1] + pattern[i * 2 + 1] * cr;
            }
            // The 0.001 of slack lets a velocity at exactly maxSpeed pass despite rounding.
            if (vcand[0] * vcand[0] + vcand[1] * vcand[1] > limit)
                continue;
            const float penalty = processSample(vcand, pos, vel2, desired2);
            ++count;
            if (penalty < best)
            {
                best = penalty;
                bres[0] = vcand[0];
                bres[1] = vcand[1];
            }
        }
        res[0] = bres[0];
        res[1] = bres[1];
        // The next round searches half as wide around the winner. Pattern point 0 tries that
        // winner again, so a later round cannot end with a worse one.
        cr *= 0.5f;
    }
    newVel[0] = res[0];
    newVel[1] = 0.0f;
    newVel[2] = res[1];
    return count;
}
