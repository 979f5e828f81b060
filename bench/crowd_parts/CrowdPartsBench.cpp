// The crowd's per-agent and per-frame parts, each beside a baseline doing the same work:
// - sampleVelocityAdaptive with 8 neighbours, 2 boxes and 8 walls against a plain loop that scores
//   the same 66 candidates with the same ray tests against the same lists;
// - a proximity grid rebuild of 1,000 agents and their 1,000 queries against a brute-force scan of
//   the agents' boxes and against nanoflann's k-d tree (built and searched by radius each frame);
// - CalculateConvexHull of 12 points against the same monotone chain on std::vector and std::sort.
#include "Runtime/AI/Internal/Crowd/ObstacleAvoidance.h"
#include "Runtime/AI/Internal/Crowd/ProximityGrid.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshAlloc.h"
#include "Runtime/AI/Internal/Obstacles/HullAvoidance.h"

#include <benchmark/benchmark.h>
#include <nanoflann.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

namespace
{
// aligned_alloc needs a size that is a multiple of the alignment, so the request is rounded up to
// the next 16: 20 bytes become 32, and 32 stay 32.
void* CrowdBenchAlloc(int size)
{
    return std::aligned_alloc(16, (static_cast<size_t>(size) + 15) & ~static_cast<size_t>(15));
}
void* CrowdBenchRealloc(void* p, int size)
{
    return std::realloc(p, static_cast<size_t>(size));
}
// One release function serves both allocators, because std::free accepts blocks from aligned_alloc
// as well as from realloc.
void CrowdBenchFree(void* p)
{
    std::free(p);
}
struct CrowdBenchHooks
{
    // Each allocation hook is passed in two slots, so both kinds of allocation the library
    // distinguishes end in the same pair of functions.
    CrowdBenchHooks()
    {
        dtAllocSetCustom(CrowdBenchAlloc, CrowdBenchFree, CrowdBenchAlloc, CrowdBenchFree, CrowdBenchRealloc);
    }
};
// Constructing this namespace-scope object is what installs the hooks. No benchmark does it, so
// removing the apparently unused constant would change the allocator under all of them.
const CrowdBenchHooks gCrowdBenchHooks;

// ---- avoidance ----

const float kAgent[3] = {0, 0, 0};
const float kDesired[3] = {1.2f, 0, 0.3f};
const float kVelocity[3] = {1.0f, 0, 0.2f};
const float kMaxSpeed = 1.5f;
// Serves both sides of the comparison: it is passed to the sampler as its horizon, and PlainScore
// starts its earliest hit from it.
const float kHorizon = 2.0f;

// Builds the same obstacles on every call, since the generator is seeded with a constant. The
// sampler and the plain loop each fill their own query and still score against identical lists.
void FillQuery(dtObstacleAvoidanceQuery& q)
{
    q.reset(kAgent, 0.5f, 2.0f);
    std::mt19937 rng(123);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (int i = 0; i < 8; ++i)
    {
        // 0.785 is about an eighth of a turn, so eight steps go once round the agent.
        const float a = float(i) * 0.785f;
        // x and z are scaled by separate draws between 1 and 3, which scatters the centres off a
        // true ring but keeps each at least 1 from the agent. Braced initialisers evaluate left to
        // right, so the draws come in a fixed order.
        const float pos[3] = {std::cos(a) * (2.0f + unit(rng)), 0, std::sin(a) * (2.0f + unit(rng))};
        const float vel[3] = {unit(rng), 0, unit(rng)};
        q.addCircle(pos, 0.5f, 0.5f, vel, kDesired);
    }
    const float up[3] = {0, 1, 0};
    const float boxes[2][3] = {{3.0f, 1.0f, 1.0f}, {-1.0f, 1.0f, 3.0f}};
    for (const auto& centre : boxes)
    {
        // 0.8 and 0.6 are the cosine and sine of one angle (0.64 + 0.36 = 1), which makes x and zz
        // unit length and perpendicular, as box axes must be.
        const float c = 0.8f, s = 0.6f;
        const float x[3] = {c, 0, s}, zz[3] = {-s, 0, c};
        const float extents[3] = {0.7f, 1.5f, 0.4f}, vel[3] = {0, 0, 0};
        q.addBox(centre, extents, x, up, zz, vel);
    }
    for (int i = 0; i < 8; ++i)
    {
        // Walls around the agent, each facing it.
        const float a = float(i) * 0.785f, r = 4.0f;
        // Each wall is a chord spanning 0.6 radians at radius 4, about 2.4 long. Neighbouring
        // walls are 0.785 apart, so gaps remain between them.
        const float p[3] = {std::cos(a + 0.3f) * r, 0, std::sin(a + 0.3f) * r};
        const float qq[3] = {std::cos(a - 0.3f) * r, 0, std::sin(a - 0.3f) * r};
        q.addBoundarySegment(p, qq);
        // After wall i the count should be i + 1. If it is still i or less, the wall was not taken
        // in that direction, so it is offered again with its ends swapped.
        if (q.getSegmentCount() <= i)
            q.addBoundarySegment(qq, p);
    }
}

void BM_SampleVelocityAdaptive(benchmark::State& state)
{
    dtObstacleAvoidanceQuery q;
    // Filled once, before timing starts; the iterations then sample the same unchanged obstacle
    // lists.
    FillQuery(q);
    const dtObstacleAvoidanceParams params;
    float out[3];
    int samples = 0;
    for (auto _ : state)
    {
        samples = q.sampleVelocityAdaptive(kVelocity, kDesired, 0.5f, 2.0f, kMaxSpeed, out, kHorizon, &params, nullptr);
        benchmark::DoNotOptimize(out);
    }
    state.counters["samples"] = float(samples);
    state.counters["circles"] = float(q.getCircleCount());
    state.counters["edges"] = float(q.getEdgeCount());
    state.counters["walls"] = float(q.getSegmentCount());
}
BENCHMARK(BM_SampleVelocityAdaptive);

// The baseline: 66 candidates fixed in advance, each scored by a straightforward loop over the
// same circles, edges and walls with the same tests.
float PlainScore(const dtObstacleAvoidanceQuery& q, const float* v, const float* vel, const float* desired)
{
    // Starting at the horizon means later hits change nothing, and a candidate that hits nothing
    // scores as if it hit exactly at the horizon.
    float tmin = kHorizon;
    for (int i = 0; i < q.getCircleCount(); ++i)
    {
        const dtObstacleCircle& c = q.getCircle(i);
        // The candidate is measured against a blend of the obstacle's velocity and the agent's
        // current one. With weight 0.5, an obstacle at rest and a current x speed of 1.0, a
        // candidate of 1.2 gives 1.2 - 0.5 = 0.7.
        const float vx = v[0] - (c.weight * c.vel[0] + (1 - c.weight) * vel[0]);
        const float vz = v[1] - (c.weight * c.vel[1] + (1 - c.weight) * vel[1]);
        const float a = vx * vx + vz * vz;
        // A relative speed under 0.01 would make the divisions by a blow up, and such a pair
        // hardly closes at all.
        if (a < 0.0001f)
            continue;
        const float sx = c.p[0], sz = c.p[1];
        const float b = vx * sx + vz * sz;
        // Solves for the times when the ray is exactly one radius from the centre, using half of
        // the linear coefficient so that no factors of 2 or 4 appear. For speed 1 towards a circle
        // of radius 1 at distance 3: a = 1, b = 3, disc = 9 - 8 = 1, so entry is at 2 and exit at
        // 4.
        const float disc = b * b - a * (sx * sx + sz * sz - c.radius * c.radius);
        if (disc < 0)
            continue;
        const float root = std::sqrt(disc);
        float t0 = (b - root) / a;
        const float t1 = (b + root) / a;
        // Entry in the past and exit in the future means the agent is already inside. The
        // rewritten time is small when moving deeper (-0.1 and 1.9 give about 0.1) and large when
        // nearly out (-1.9 and 0.1 give 38), so leaving candidates are not punished.
        if (t0 < 0 && t1 > 0)
            t0 = -2 * t0 / t1;
        // A time still negative here belongs to a circle that lies wholly behind the motion.
        if (t0 >= 0 && t0 < tmin)
            tmin = t0;
    }
    for (int i = 0; i < q.getEdgeCount(); ++i)
    {
        const dtObstacleEdge& e = q.getEdge(i);
        const float vx = v[0] - (e.weight * e.vel[0] + (1 - e.weight) * vel[0]);
        const float vz = v[1] - (e.weight * e.vel[1] + (1 - e.weight) * vel[1]);
        // The agent sits at the origin, so its position relative to the edge's centre is the
        // centre negated.
        const float rx = -e.centre[0], rz = -e.centre[1];
        float lo = -FLT_MAX, hi = FLT_MAX;
        // Position and velocity are projected on the edge's direction here and on its normal
        // below. The edge thereby becomes an upright rectangle of halfLength by radius, which two
        // slab tests can handle.
        const float va = vx * e.dir[0] + vz * e.dir[1], pa = rx * e.dir[0] + rz * e.dir[1];
        const float vn = -vx * e.dir[1] + vz * e.dir[0], pn = -rx * e.dir[1] + rz * e.dir[0];
        bool limited = false;
        if (std::fabs(va) > 0.000001f)
        {
            const float t0 = -(pa - e.halfLength) / va, t1 = -(pa + e.halfLength) / va;
            // The sign of va decides which side is crossed first, hence the min and max. With pa =
            // -3, halfLength 1 and va = 1 the crossings are 4 and 2, narrowing the interval to
            // 2..4.
            lo = std::max(lo, std::min(t0, t1));
            hi = std::min(hi, std::max(t0, t1));
            limited = true;
        }
        if (std::fabs(vn) > 0.000001f)
        {
            const float t0 = -(pn - e.radius) / vn, t1 = -(pn + e.radius) / vn;
            lo = std::max(lo, std::min(t0, t1));
            hi = std::min(hi, std::max(t0, t1));
            limited = true;
        }
        // Without a limit there is no relative motion and the interval is still infinite; with hi
        // below lo the two slabs are never occupied at the same time, so the ray misses.
        if (!limited || hi < lo)
            continue;
        if (hi > 0 && lo < 0)
            lo = -2 * lo / hi;
        const float dx = e.p1[0] - e.p0[0], dz = e.p1[1] - e.p0[1];
        const float l2 = dx * dx + dz * dz;
        // Finds how far along p0 to p1 the contact lies, held to 0..1. A zero-length edge takes 0
        // instead of dividing by zero.
        const float u = l2 > 0 ? std::clamp(((vx * lo - e.p0[0]) * dx + (vz * lo - e.p0[1]) * dz) / l2, 0.0f, 1.0f)
                               : 0.0f;
        // Scales the time by 1 at either end of the edge and by 0.5 in the middle (0.625 at u =
        // 0.25). Hits near the middle therefore look more urgent, which favours passing round the
        // ends.
        const float t = lo * (0.5f * (1 - 2 * u) * (1 - 2 * u) + 0.5f);
        if (t >= 0 && t < tmin)
            tmin = t;
    }
    for (int i = 0; i < q.getSegmentCount(); ++i)
    {
        const dtObstacleSegment& g = q.getSegment(i);
        const float sx = g.q[0] - g.p[0], sz = g.q[1] - g.p[1];
        if (g.touch)
        {
            // The sign tells on which side of the wall's line the candidate points, so the order
            // of p and q matters. Moving exactly along the wall also counts as blocked. Nothing
            // can lower a time of 0, so the loop ends.
            if (sz * v[0] - sx * v[1] <= 0)
            {
                tmin = 0;
                break;
            }
            continue;
        }
        const float den = sx * v[1] - sz * v[0];
        if (std::fabs(den) < 0.000001f)
            continue;
        // Intersects the candidate's ray with the wall: t is the time along the ray, k the
        // fraction from p to q. For p = (2, 1), q = (2, -1) and v = (1, 0), den is 2, t is 2 and k
        // is 0.5.
        const float t = (sz * -g.p[0] - sx * -g.p[1]) / den;
        const float k = (-g.p[0] * v[1] - -g.p[1] * v[0]) / den;
        if (t >= 0 && k >= 0 && k <= 1)
            tmin = std::min(tmin, t / g.weight);
    }
    const float inv = 1.0f / kMaxSpeed;
    // Lower is better. Straying from the desired velocity costs twice as much as straying from the
    // current one, while the collision term runs from about 1.8 with no hit to 20 for an immediate
    // one, so it dominates.
    return 0.2f * std::hypot(desired[0] - v[0], desired[1] - v[1]) * inv +
           0.1f * std::hypot(vel[0] - v[0], vel[1] - v[1]) * inv + 2.0f / (0.1f + tmin / kHorizon);
}

void BM_PlainRayLoop(benchmark::State& state)
{
    dtObstacleAvoidanceQuery q;
    FillQuery(q);
    // Prepares the edges' centres and directions as the sampler does.
    const dtObstacleAvoidanceParams params;
    float out[3];
    q.sampleVelocityAdaptive(kVelocity, kDesired, 0.5f, 2.0f, kMaxSpeed, out, kHorizon, &params, nullptr);
    std::vector<float> candidates;
    for (int level = 0; level < 3; ++level)
        for (int i = 0; i < 22; ++i)
        {
            // 22 steps of 0.2856 make one turn. The level sets the outer radius (1.5, 1.05, 0.6)
            // and i % 3 takes a third, two thirds or all of it, so no candidate exceeds the
            // maximum speed.
            const float a = float(i) * 0.2856f, r = kMaxSpeed * (1.0f - 0.3f * float(level)) * float(i % 3 + 1) / 3.0f;
            candidates.push_back(std::cos(a) * r);
            candidates.push_back(std::sin(a) * r);
        }
    // PlainScore reads x and z from indices 0 and 1, so the three-component vectors must be packed
    // first.
    const float vel[2] = {kVelocity[0], kVelocity[2]}, desired[2] = {kDesired[0], kDesired[2]};
    for (auto _ : state)
    {
        float best = FLT_MAX, bx = 0, bz = 0;
        for (size_t i = 0; i < candidates.size(); i += 2)
        {
            const float score = PlainScore(q, &candidates[i], vel, desired);
            if (score < best)
            {
                best = score;
                bx = candidates[i];
                bz = candidates[i + 1];
            }
        }
        benchmark::DoNotOptimize(bx);
        benchmark::DoNotOptimize(bz);
    }
    state.counters["samples"] = float(candidates.size() / 2);
}
BENCHMARK(BM_PlainRayLoop);

// ---- proximity ----

struct Crowd1000
{
    std::vector<float> x, z;
    Crowd1000()
    {
        // The constant seed gives each proximity benchmark the same agents.
        std::mt19937 rng(1000);
        std::uniform_real_distribution<float> pos(0.0f, 100.0f);
        for (int i = 0; i < 1000; ++i)
        {
            x.push_back(pos(rng));
            z.push_back(pos(rng));
        }
    }
};
const float kItemHalf = 1.0f;  // the box an agent may sweep this frame
const float kQueryHalf = 4.0f; // the box an agent looks for neighbours in
const int kMaxNeighbours = 32;

void BM_ProximityGridFrame(benchmark::State& state)
{
    const Crowd1000 c;
    dtProximityGrid grid;
    grid.init(1000 * 8);
    uint16_t ids[kMaxNeighbours];
    long found = 0;
    for (auto _ : state)
    {
        grid.resetCellSize(2.0f, 2.0f);
        for (int i = 0; i < 1000; ++i)
        {
            // Boxes are given as minimum x, minimum z, maximum x, maximum z.
            const float b[4] = {c.x[i] - kItemHalf, c.z[i] - kItemHalf, c.x[i] + kItemHalf, c.z[i] + kItemHalf};
            grid.addItem(i, b);
        }
        // Reset each frame, so the reported counter is one frame's total and not a sum over the
        // iterations.
        found = 0;
        for (int i = 0; i < 1000; ++i)
        {
            const float b[4] = {c.x[i] - kQueryHalf, c.z[i] - kQueryHalf, c.x[i] + kQueryHalf, c.z[i] + kQueryHalf};
            found += grid.queryItems(b, ids, kMaxNeighbours);
        }
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = float(found);
}
BENCHMARK(BM_ProximityGridFrame);

void BM_BruteForceBoxScan(benchmark::State& state)
{
    const Crowd1000 c;
    uint16_t ids[kMaxNeighbours];
    long found = 0;
    // Two boxes overlap when their centres differ by no more than the sum of their half sizes on
    // both axes, here 1 + 4 = 5.
    const float reach = kItemHalf + kQueryHalf;
    for (auto _ : state)
    {
        found = 0;
        for (int i = 0; i < 1000; ++i)
        {
            int n = 0;
            // The bound on n keeps the writes inside ids and ends the scan early once 32 are
            // found. An agent also finds itself, since j is allowed to equal i.
            for (int j = 0; j < 1000 && n < kMaxNeighbours; ++j)
                if (std::fabs(c.x[j] - c.x[i]) <= reach && std::fabs(c.z[j] - c.z[i]) <= reach)
                    ids[n++] = uint16_t(j);
            found += n;
        }
        benchmark::DoNotOptimize(ids);
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = float(found);
}
BENCHMARK(BM_BruteForceBoxScan);

struct CloudAdaptor
{
    // Held by reference: the crowd must outlive the adaptor and any tree built on it.
    const Crowd1000& c;
    size_t kdtree_get_point_count() const { return c.x.size(); }
    float kdtree_get_pt(size_t i, size_t dim) const { return dim == 0 ? c.x[i] : c.z[i]; }
    template<class Box>
    bool kdtree_get_bbox(Box&) const
    {
        // Returning false makes nanoflann compute the bounding box from the points itself.
        return false;
    }
};
using CloudTree =
    nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<float, CloudAdaptor>, CloudAdaptor, 2, size_t>;

void BM_NanoflannRadius(benchmark::State& state)
{
    const Crowd1000 c;
    const CloudAdaptor adaptor{c};
    std::vector<std::pair<size_t, float>> matches;
    matches.reserve(64);
    // The circle around the query's box corners: everything the box scan can find.
    const float reach = kItemHalf + kQueryHalf;
    // The L2 metric compares squared distances, so the radius is passed squared: 2 * 5 * 5 = 50.
    // The circle also covers ground outside the square, so its count can exceed that of the box
    // scan.
    const float radiusSqr = 2.0f * reach * reach;
    nanoflann::SearchParams params(32, 0.0f, false);
    long found = 0;
    for (auto _ : state)
    {
        CloudTree tree(2, adaptor, nanoflann::KDTreeSingleIndexAdaptorParams(10));
        tree.buildIndex();
        found = 0;
        for (int i = 0; i < 1000; ++i)
        {
            const float p[2] = {c.x[i], c.z[i]};
            matches.clear();
            // The search gathers every match before the count is capped at 32, whereas the box
            // scan stops at the cap.
            found += long(std::min<size_t>(tree.radiusSearch(p, radiusSqr, matches, params), kMaxNeighbours));
        }
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = float(found);
}
BENCHMARK(BM_NanoflannRadius);

// ---- convex hull ----

std::vector<Vector2f> TwelvePoints()
{
    // Both hull benchmarks call this and, thanks to the constant seed, get the same points in the
    // same order.
    std::mt19937 rng(12);
    std::uniform_real_distribution<float> coord(-3.0f, 3.0f);
    std::vector<Vector2f> points;
    for (int i = 0; i < 12; ++i)
        points.push_back(Vector2f{coord(rng), coord(rng)});
    return points;
}

void BM_CalculateConvexHull(benchmark::State& state)
{
    const std::vector<Vector2f> source = TwelvePoints();
    dynamic_array<Vector2f> points, hull;
    for (auto _ : state)
    {
        points.assign(source.begin(), source.end());
        CalculateConvexHull(hull, points);
        benchmark::DoNotOptimize(hull.data());
    }
    state.counters["hull"] = float(hull.size());
}
BENCHMARK(BM_CalculateConvexHull);

void BM_StdVectorMonotoneChain(benchmark::State& state)
{
    const std::vector<Vector2f> source = TwelvePoints();
    std::vector<Vector2f> points, hull;
    // Negative for a left turn from a through b to p, with y up, and zero when they are in line: a
    // = (0, 0), b = (1, 0), p = (1, 1) gives -1.
    auto turn = [](const Vector2f& a, const Vector2f& b, const Vector2f& p) {
        return (b.y - a.y) * (p.x - a.x) - (b.x - a.x) * (p.y - a.y);
    };
    for (auto _ : state)
    {
        // std::sort reorders points in place, so without a new copy later iterations would sort an
        // already sorted list.
        points.assign(source.begin(), source.end());
        hull.clear();
        std::sort(points.begin(), points.end(),
                  [](const Vector2f& a, const Vector2f& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
        for (const Vector2f& p : points)
        {
            // Drops middle points that make a left turn or lie on a straight line, leaving strict
            // corners only.
            while (hull.size() >= 2 && turn(hull[hull.size() - 2], hull.back(), p) <= 0)
                hull.pop_back();
            hull.push_back(p);
        }
        // Protects the finished first chain: if it holds 5 points, popping needs at least 6, so
        // its last point, where the second chain starts, is never removed.
        const size_t lower = hull.size() + 1;
        // The test decrements i before the body runs, so with 12 points it goes from 10 down to 0.
        // Point 11 is skipped because it already ends the first chain.
        for (size_t i = points.size() - 1; i-- > 0;)
        {
            while (hull.size() >= lower && turn(hull[hull.size() - 2], hull.back(), points[i]) <= 0)
                hull.pop_back();
            hull.push_back(points[i]);
        }
        // The way back ends on points[0], which also opened the hull, so the duplicate is removed.
        hull.pop_back();
        benchmark::DoNotOptimize(hull.data());
    }
    state.counters["hull"] = float(hull.size());
}
BENCHMARK(BM_StdVectorMonotoneChain);
} // namespace
