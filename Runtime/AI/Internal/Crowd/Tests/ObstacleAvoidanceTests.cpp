#include "Runtime/AI/Internal/Crowd/ObstacleAvoidance.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace ObstacleAvoidanceTests
{
const float kZero[3] = {0, 0, 0};

// Only the time of impact counts: penalty = 1 / (0.1 + tmin / horizon).
dtObstacleAvoidanceParams ImpactOnly()
{
    dtObstacleAvoidanceParams p;
    p.desiredVelocityWeight = 0.0f;
    p.currentVelocityWeight = 0.0f;
    p.impactTimeWeight = 1.0f;
    return p;
}

float TimeOfImpact(float penalty, float horizon)
{
    return horizon * (1.0f / penalty - 0.1f);
}

TEST(ObstacleAvoidance, NothingAroundGivesTheDesiredVelocityExactly)
{
    dtObstacleAvoidanceQuery q;
    const float pos[3] = {1, 2, 3};
    q.reset(pos, 0.5f, 2.0f);
    const float vel[3] = {0.3f, 0, 0.1f}, desired[3] = {0.123f, 0.5f, -0.777f};
    float out[3];
    dtObstacleAvoidanceParams params;
    EXPECT_EQ(q.sampleVelocityAdaptive(vel, desired, 0.5f, 2.0f, 3.0f, out, 2.0f, &params, nullptr), 0);
    EXPECT_EQ(out[0], desired[0]);
    EXPECT_EQ(out[1], desired[1]);
    EXPECT_EQ(out[2], desired[2]);
    // A zero horizon turns avoidance off even with a neighbour.
    const float other[3] = {2, 2, 3};
    q.addCircle(other, 0.5f, 0.5f, kZero, kZero);
    EXPECT_EQ(q.sampleVelocityAdaptive(vel, desired, 0.5f, 2.0f, 3.0f, out, 0.0f, &params, nullptr), 0);
    EXPECT_EQ(out[2], desired[2]);
    // No top speed: standing still.
    EXPECT_EQ(q.sampleVelocityAdaptive(vel, desired, 0.5f, 2.0f, 0.0f, out, 2.0f, &params, nullptr), 0);
    EXPECT_EQ(out[0], 0.0f);
    params.adaptiveDepth = 0;
    EXPECT_EQ(q.sampleVelocityAdaptive(vel, desired, 0.5f, 2.0f, 3.0f, out, 2.0f, &params, nullptr), 0);
    EXPECT_EQ(out[2], 0.0f);
}

// With every penalty equal, the first counted candidate wins: with 2 divisions on 1 ring and the
// desired velocity beyond the top speed, that is the centre minus the spread along the desired
// direction, which shows the centre's side lean.
TEST(ObstacleAvoidance, SamplingCentreLeansToOneSide)
{
    dtObstacleAvoidanceQuery q;
    q.reset(kZero, 0.5f, 2.0f);
    const float far[3] = {100, 0, 100};
    q.addCircle(far, 0.5f, 0.5f, kZero, kZero);
    dtObstacleAvoidanceParams params = ImpactOnly();
    params.adaptiveDivisions = 2;
    params.adaptiveRings = 1;
    params.adaptiveDepth = 1;
    const float desired[3] = {1, 0, 0};
    const float maxSpeed = 0.9f; // desired (1, 0) is above it and skipped
    float out[3];
    EXPECT_EQ(q.sampleVelocityAdaptive(kZero, desired, 0.5f, 2.0f, maxSpeed, out, 2.0f, &params, nullptr), 1);
    const float spread = (1.0f - params.velocityBias) * maxSpeed;
    EXPECT_NEAR(out[0] + spread, 0.7f, 1e-6f);
    EXPECT_NEAR(out[2], -0.04f, 1e-6f);
    EXPECT_EQ(out[1], 0.0f);
}

TEST(ObstacleAvoidance, WallsBehindAreIgnoredAndTouchedWallsBlock)
{
    const float p[3] = {-1, 0, 0}, q0[3] = {1, 0, 0};
    struct Case
    {
        float z;
        bool kept;
        bool touch;
    } cases[] = {{-1.0f, true, false}, {1.0f, false, false}, {0.03f, true, true}, {-0.03f, true, true}};
    for (const Case& c : cases)
    {
        dtObstacleAvoidanceQuery q;
        const float pos[3] = {0, 0, c.z};
        q.reset(pos, 0.5f, 2.0f);
        q.addBoundarySegment(p, q0);
        ASSERT_EQ(q.getSegmentCount(), c.kept ? 1 : 0) << c.z;
        if (!c.kept)
            continue;
        EXPECT_EQ(q.getSegment(0).touch, c.touch) << c.z;
        EXPECT_EQ(q.getSegment(0).weight, 0.5f);
        if (!c.touch)
            continue;
        q.prepare(1.0f, 2.0f, ImpactOnly());
        const float pos2[2] = {0, c.z};
        const float into[2] = {0, 1}, away[2] = {0, -1};
        EXPECT_NEAR(q.processSample(into, pos2, kZero, kZero), 1.0f / 0.1f, 1e-4f) << "tmin 0";
        EXPECT_NEAR(q.processSample(away, pos2, kZero, kZero), 1.0f / 1.1f, 1e-4f) << "skipped";
    }
}

TEST(ObstacleAvoidance, HeadOnNeighboursShareTheVelocityObstacleApexAtTheirMean)
{
    dtObstacleAvoidanceQuery q;
    q.reset(kZero, 0.5f, 2.0f);
    const float other[3] = {10, 0, 0}, otherVel[3] = {-1, 0, 0};
    q.addCircle(other, 0.5f, 0.5f, otherVel, kZero);
    const float horizon = 20.0f;
    q.prepare(2.0f, horizon, ImpactOnly());
    const float pos[2] = {0, 0}, vel[2] = {1, 0};
    // The mean of the two velocities is (0, 0): no relative motion, no impact.
    const float mean[2] = {0, 0};
    EXPECT_NEAR(TimeOfImpact(q.processSample(mean, pos, vel, vel), horizon), horizon, 1e-3f);
    // Keeping (1, 0): the relative velocity is 1 - 0 (the other takes half): contact after 9.
    EXPECT_NEAR(TimeOfImpact(q.processSample(vel, pos, vel, vel), horizon), 9.0f, 1e-3f);
    // A neighbour that takes none of the avoidance (weight 1) closes at 2: contact after 4.5.
    dtObstacleAvoidanceQuery full;
    full.reset(kZero, 0.5f, 2.0f);
    full.addCircle(other, 0.5f, 1.0f, otherVel, kZero);
    full.prepare(2.0f, horizon, ImpactOnly());
    EXPECT_NEAR(TimeOfImpact(full.processSample(vel, pos, vel, vel), horizon), 4.5f, 1e-3f);
}

TEST(ObstacleAvoidance, SamplingCountsAreClamped)
{
    auto run = [](uint8_t divisions, uint8_t rings, float* out) {
        dtObstacleAvoidanceQuery q;
        q.reset(kZero, 0.5f, 2.0f);
        const float other[3] = {3, 0, 0.2f};
        q.addCircle(other, 0.5f, 0.5f, kZero, kZero);
        dtObstacleAvoidanceParams params;
        params.adaptiveDivisions = divisions;
        params.adaptiveRings = rings;
        const float desired[3] = {1.5f, 0, 0};
        return q.sampleVelocityAdaptive(desired, desired, 0.5f, 2.0f, 2.0f, out, 2.0f, &params, nullptr);
    };
    float a[3], b[3];
    EXPECT_EQ(run(9, 2, a), run(7, 2, b));
    EXPECT_EQ(a[0], b[0]);
    EXPECT_EQ(a[2], b[2]);
    EXPECT_EQ(run(5, 0, a), run(5, 1, b));
    EXPECT_EQ(a[0], b[0]);
    EXPECT_EQ(a[2], b[2]);
    EXPECT_EQ(run(0, 1, a), run(1, 1, b));
    EXPECT_LE(run(7, 3, a), 3 * 22);
}

TEST(ObstacleAvoidance, AvoidsANeighbourStraightAhead)
{
    dtObstacleAvoidanceQuery q;
    q.reset(kZero, 0.5f, 2.0f);
    const float other[3] = {2, 0, 0};
    q.addCircle(other, 0.5f, 1.0f, kZero, kZero);
    const float desired[3] = {1, 0, 0};
    dtObstacleAvoidanceParams params;
    float out[3];
    EXPECT_GT(q.sampleVelocityAdaptive(desired, desired, 0.5f, 2.0f, 1.0f, out, 3.0f, &params, nullptr), 0);
    // Heading straight on would touch after 1 s: the choice turns aside or slows down.
    const float pos[2] = {0, 0}, chosen[2] = {out[0], out[2]};
    const float straight[2] = {1, 0};
    q.prepare(1.0f, 3.0f, params);
    EXPECT_LT(q.processSample(chosen, pos, straight, straight), q.processSample(straight, pos, straight, straight));
    EXPECT_GT(std::fabs(out[2]) + (1.0f - out[0]), 0.1f);
}

TEST(ObstacleAvoidance, CapsulesAndBoxesBecomeCirclesAndEdges)
{
    dtObstacleAvoidanceQuery q;
    const float agent[3] = {0, 0, -3};
    q.reset(agent, 0.5f, 2.0f);
    const float up[3] = {0, 1, 0}, x[3] = {1, 0, 0}, z[3] = {0, 0, 1};
    const float capsuleExtents[3] = {0.4f, 1.0f, 0.4f};
    const float above[3] = {0, 10, 0};
    q.addCapsule(above, capsuleExtents, up, kZero);
    EXPECT_EQ(q.getCircleCount(), 0) << "above the agent's head";
    EXPECT_EQ(q.getEdgeCount(), 0);
    const float lying[3] = {0, 1, 0};
    q.addCapsule(lying, capsuleExtents, x, kZero);
    EXPECT_EQ(q.getCircleCount(), 2);
    ASSERT_EQ(q.getEdgeCount(), 1);
    EXPECT_NEAR(q.getEdge(0).radius, 0.9f, 1e-6f);
    EXPECT_NEAR(q.getCircle(0).radius, 0.9f, 1e-6f);
    // A box ahead shows one face: one edge and its two corners.
    dtObstacleAvoidanceQuery b;
    b.reset(agent, 0.5f, 2.0f);
    const float centre[3] = {0, 1, 0}, extents[3] = {1, 2, 1}; // taller than the agent
    b.addBox(centre, extents, x, up, z, kZero);
    ASSERT_EQ(b.getEdgeCount(), 1);
    EXPECT_EQ(b.getCircleCount(), 2);
    EXPECT_EQ(b.getEdge(0).p0[1], -1.0f);
    EXPECT_EQ(b.getEdge(0).p1[1], -1.0f);
    EXPECT_EQ(b.getCircle(0).radius, 0.5f);
}

TEST(ObstacleAvoidance, ListsAreCappedAt104)
{
    dtObstacleAvoidanceQuery q;
    q.reset(kZero, 0.5f, 2.0f);
    const float p[3] = {1, 0, 1}, a[3] = {1, 0, -1}, b[3] = {-1, 0, -1};
    for (int i = 0; i < 150; ++i)
    {
        q.addCircle(p, 0.5f, 0.5f, kZero, kZero);
        q.addBoundarySegment(a, b);
    }
    EXPECT_EQ(q.getCircleCount(), 104);
    EXPECT_EQ(q.getSegmentCount(), 104);
    dtObstacleAvoidanceQuery* heap = dtAllocObstacleAvoidanceQuery();
    ASSERT_EQ(heap, nullptr) << "no allocator hooks are installed here";
    dtFreeObstacleAvoidanceQuery(nullptr);
}

// ---- time of impact against a stepped simulation ----

// Steps the agent (at pos with velocity v) and the obstacle (velocity ov) by 1e-4 s until inside
// returns true; the first such time (FLT_MAX within the horizon if never).
template<typename Inside>
float Stepped(const float* pos, const float* v, const float* ov, float horizon, Inside inside)
{
    const float dt = 1e-4f;
    for (int i = 0; float(i) * dt <= horizon; ++i)
    {
        const double t = double(i) * dt;
        const float p[2] = {float(pos[0] + (v[0] - ov[0]) * t), float(pos[1] + (v[1] - ov[1]) * t)};
        if (inside(p, float(t)))
            return float(t);
    }
    return FLT_MAX;
}

TEST(ObstacleAvoidance, TimeOfImpactMatchesASteppedSimulation)
{
    const float horizon = 10.0f;
    const float pos[2] = {0, 0};
    const float vel[2] = {0, 0};
    // Circles: weight 1, so the obstacle moves with its own velocity.
    struct CircleCase
    {
        float centre[2], vel[2], radius, cand[2];
    } circles[] = {
        {{5, 0}, {0, 0}, 0.5f, {1, 0}},
        {{4, 3}, {-0.5f, 0}, 1.0f, {0.8f, 0.7f}},
        {{0, 6}, {0.2f, -1}, 0.7f, {0.1f, 0.4f}},
    };
    for (const CircleCase& c : circles)
    {
        dtObstacleAvoidanceQuery q;
        q.reset(kZero, 0.25f, 2.0f);
        const float centre[3] = {c.centre[0], 0, c.centre[1]}, ov[3] = {c.vel[0], 0, c.vel[1]};
        q.addCircle(centre, c.radius, 1.0f, ov, kZero);
        q.prepare(2.0f, horizon, ImpactOnly());
        const float got = TimeOfImpact(q.processSample(c.cand, pos, vel, vel), horizon);
        const float r = c.radius + 0.25f;
        const float want = Stepped(pos, c.cand, c.vel, horizon, [&](const float* p, float) {
            return std::hypot(p[0] - c.centre[0], p[1] - c.centre[1]) <= r;
        });
        EXPECT_NEAR(got, want, 1e-3f) << c.centre[0];
    }
    // Edges (capsule cores): the hit time is scaled by where along the edge it lands.
    struct EdgeCase
    {
        float p0[2], p1[2], cand[2];
    } edges[] = {
        {{3, -1}, {3, 1}, {1, 0}},     // the middle: counted as half the time
        {{3, 0}, {3, 2}, {1, 0}},      // an end
        {{2, -2}, {4, 1}, {0.7f, 0.3f}},
    };
    for (const EdgeCase& e : edges)
    {
        dtObstacleAvoidanceQuery q;
        const float agent[3] = {0, 0, 0};
        q.reset(agent, 0.25f, 2.0f);
        // A lying capsule whose clipped core is p0 -> p1: one edge and a circle at each end.
        const float mid[3] = {0.5f * (e.p0[0] + e.p1[0]), 0.5f, 0.5f * (e.p0[1] + e.p1[1])};
        const float dx = e.p1[0] - e.p0[0], dz = e.p1[1] - e.p0[1];
        const float len = std::hypot(dx, dz);
        const float axis[3] = {dx / len, 0, dz / len};
        const float ext[3] = {0.3f, 0.5f * len + 0.3f, 0.3f};
        q.addCapsule(mid, ext, axis, kZero);
        ASSERT_EQ(q.getEdgeCount(), 1);
        ASSERT_EQ(q.getCircleCount(), 2);
        const dtObstacleEdge edge = q.getEdge(0);
        q.prepare(2.0f, horizon, ImpactOnly());
        const float got = TimeOfImpact(q.processSample(e.cand, pos, vel, vel), horizon);
        // What the edge alone gives: the stepped entry into its rectangle, scaled by the position.
        float hitU = 0.0f;
        const float ux = (edge.p1[0] - edge.p0[0]) / len, uz = (edge.p1[1] - edge.p0[1]) / len;
        const float cx = 0.5f * (edge.p0[0] + edge.p1[0]), cz = 0.5f * (edge.p0[1] + edge.p1[1]);
        const float tEdge = Stepped(pos, e.cand, kZero, horizon, [&](const float* p, float) {
            const float along = (p[0] - cx) * ux + (p[1] - cz) * uz;
            const float across = -(p[0] - cx) * uz + (p[1] - cz) * ux;
            if (std::fabs(along) > 0.5f * len || std::fabs(across) > edge.radius)
                return false;
            hitU = std::clamp(((p[0] - edge.p0[0]) * dx + (p[1] - edge.p0[1]) * dz) / (len * len), 0.0f, 1.0f);
            return true;
        });
        const float scaled = tEdge * (0.5f * (1 - 2 * hitU) * (1 - 2 * hitU) + 0.5f);
        // The end circles count too: the answer is the earlier of the two.
        float tCircle = FLT_MAX;
        for (int k = 0; k < 2; ++k)
        {
            const float* end = k == 0 ? edge.p0 : edge.p1;
            tCircle = std::min(tCircle, Stepped(pos, e.cand, kZero, horizon, [&](const float* p, float) {
                                   return std::hypot(p[0] - end[0], p[1] - end[1]) <= edge.radius;
                               }));
        }
        EXPECT_NEAR(got, std::min({scaled, tCircle, horizon}), 1e-3f) << e.p0[0] << " " << e.p0[1];
    }
    // Walls: the candidate's own ray, counted at twice the time.
    struct WallCase
    {
        float p[2], q[2], cand[2];
    } walls[] = {
        {{2, -3}, {2, 3}, {1, 0}},
        {{-3, 4}, {3, 4}, {0.5f, 1.2f}},
    };
    for (const WallCase& g : walls)
    {
        dtObstacleAvoidanceQuery q;
        q.reset(kZero, 0.25f, 2.0f);
        // Oriented so that the agent is in front of it.
        const float a[3] = {g.p[0], 0, g.p[1]}, b[3] = {g.q[0], 0, g.q[1]};
        q.addBoundarySegment(a, b);
        if (q.getSegmentCount() == 0)
            q.addBoundarySegment(b, a);
        ASSERT_EQ(q.getSegmentCount(), 1);
        q.prepare(2.0f, horizon, ImpactOnly());
        const float got = TimeOfImpact(q.processSample(g.cand, pos, vel, vel), horizon);
        float previous = 0.0f;
        const float want = Stepped(pos, g.cand, kZero, horizon, [&](const float* p, float) {
            // The side of the wall's line changes sign when the ray crosses it.
            const float side = (p[0] - g.p[0]) * (g.q[1] - g.p[1]) - (g.q[0] - g.p[0]) * (p[1] - g.p[1]);
            const bool crossed = previous != 0.0f && (side == 0.0f || (side > 0.0f) != (previous > 0.0f));
            previous = side;
            return crossed;
        });
        EXPECT_NEAR(got, std::min(2.0f * want, horizon), 1e-3f) << g.p[0];
    }
}
} // namespace ObstacleAvoidanceTests
