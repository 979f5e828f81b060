// The batched raycast service against real colliders: nearest hits per segment, short
// segments, starts inside, triggers never in results, the all-hits raycast appending, the hit's
// game object, job threads raycasting while the main thread steps, and calls that reuse a
// thread's query answering as a fresh query does.
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/PhysXRaycast.h"
#include "Runtime/Dynamics/PhysicsQuery.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Dynamics/Tests/PhysicsTestFixture.h"

#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace PhysXRaycastTests
{
namespace
{
using namespace PhysicsTesting;

class PhysXRaycastTest : public PhysicsTest
{
protected:
    Orvane::GameObject& Make(const char* name, const Vector3f& position, const char* first,
                             const char* second = nullptr)
    {
        Orvane::GameObject& go = CreateGameObject(name, "Transform", first, second, nullptr);
        go.GetComponentTransform().SetPosition(position);
        return go;
    }
    template<class T>
    static T& Get(Orvane::GameObject& go)
    {
        return ObjectModelTesting::Get<T>(go);
    }
    int Batch(const std::vector<BatchedRaycast>& segments, std::vector<BatchedRaycastResult>& results,
              bool acceptStartInside = false, int maxCandidates = 64)
    {
        dynamic_array<BatchedRaycast> rays;
        for (const BatchedRaycast& segment : segments)
            rays.push_back(segment);
        results.assign(segments.size(), BatchedRaycastResult());
        const int count = raycast.BatchIntersect(rays, results.data(), 0xFFFFFFFFu, true, maxCandidates, 2,
                                                 acceptStartInside);
        results.resize(static_cast<size_t>(count));
        return count;
    }
    PhysXRaycast raycast;
};

TEST_F(PhysXRaycastTest, EachSegmentGetsItsNearestNonTriggerHit)
{
    Orvane::GameObject& near = Make("near", Vector3f(2, 0, 0), "BoxCollider");
    Make("far", Vector3f(4, 0, 0), "BoxCollider");
    Orvane::GameObject& zone = Make("zone", Vector3f(0, 3, 0), "BoxCollider");
    Get<BoxCollider>(zone).SetIsTrigger(true);
    Orvane::GameObject& body = Make("body", Vector3f(0, -3, 0), "Rigidbody");
    Orvane::GameObject& part = Make("part", Vector3f(0, -3, 0), "SphereCollider");
    part.GetComponentTransform().SetParent(&body.GetComponentTransform(), Transform::kWorldPositionStays);
    std::vector<BatchedRaycastResult> results;
    const std::vector<BatchedRaycast> segments = {
        BatchedRaycast(Vector3f(0, 0, 0), Vector3f(10, 0, 0)),        // near, then far behind it
        BatchedRaycast(Vector3f(0, 0, 0), Vector3f(5e-7f, 0, 0)),     // too short
        BatchedRaycast(Vector3f(-1, 3, 0), Vector3f(1, 3, 0)),        // through the trigger only
        BatchedRaycast(Vector3f(0, -1, 0), Vector3f(0, -5, 0)),       // the body's sphere
        BatchedRaycast(Vector3f(2, 0, 0), Vector3f(2, 0, 5)),         // starts inside "near"
    };
    ASSERT_EQ(Batch(segments, results), 2);
    EXPECT_EQ(results[0].index, 0);
    EXPECT_NEAR(results[0].point.x, 1.5f, 1e-4f);
    EXPECT_EQ(results[0].normal, Vector3f(-1, 0, 0));
    EXPECT_EQ(results[0].colliderInstanceID, Get<BoxCollider>(near).GetInstanceID());
    EXPECT_EQ(results[0].bodyOrColliderInstanceID, Get<BoxCollider>(near).GetInstanceID());
    EXPECT_EQ(results[1].index, 3);
    EXPECT_NEAR(results[1].point.y, -2.5f, 1e-4f);
    EXPECT_EQ(results[1].colliderInstanceID, Get<SphereCollider>(part).GetInstanceID());
    EXPECT_EQ(results[1].bodyOrColliderInstanceID, Get<Rigidbody>(body).GetInstanceID());
    // Accepting starts inside, the last segment hits the box it starts in.
    ASSERT_EQ(Batch(segments, results, true), 3);
    EXPECT_EQ(results[2].index, 4);
    EXPECT_EQ(results[2].colliderInstanceID, Get<BoxCollider>(near).GetInstanceID());
    // No candidates allowed, no results.
    EXPECT_EQ(Batch(segments, results, false, 0), 0);
}

TEST_F(PhysXRaycastTest, RaycastAllAppendsAndTheHitNamesTheBodysObject)
{
    Orvane::GameObject& body = Make("body", Vector3f(3, 0, 0), "Rigidbody");
    Orvane::GameObject& child = Make("child", Vector3f(3, 0, 0), "BoxCollider");
    child.GetComponentTransform().SetParent(&body.GetComponentTransform(), Transform::kWorldPositionStays);
    Make("wall", Vector3f(6, 0, 0), "BoxCollider");
    dynamic_array<RaycastHit> hits;
    hits.push_back(RaycastHit());
    raycast.RaycastAll(Ray(Vector3f(0, 0, 0), Vector3f(1, 0, 0)), 100.0f, 0xFFFFFFFFu, 0, hits);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].collider, nullptr);
    EXPECT_EQ(raycast.GetGameObjectForRaycastHit(hits[0]), nullptr);
    RaycastHit nearest;
    ASSERT_TRUE(raycast.Raycast(Ray(Vector3f(0, 0, 0), Vector3f(1, 0, 0)), 100.0f, 0xFFFFFFFFu, 0, nearest));
    EXPECT_EQ(nearest.collider, &Get<BoxCollider>(child));
    EXPECT_EQ(raycast.GetGameObjectForRaycastHit(nearest), &body);
}

// Four job threads raycast and batch while the main thread steps a falling pile: every answer
// is one of the shapes there, and nothing races (the sanitizer builds check the second part).
TEST_F(PhysXRaycastTest, JobThreadsQueryWhileTheMainThreadSteps)
{
    Make("ground", Vector3f(0, -0.5f, 0), "BoxCollider");
    for (int i = 0; i < 6; ++i)
        Make("box", Vector3f(0, 1.0f + 1.1f * static_cast<float>(i), 0), "Rigidbody", "BoxCollider");
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::atomic<int> queries{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&, t]
            {
                dynamic_array<BatchedRaycast> rays;
                rays.push_back(BatchedRaycast(Vector3f(0.1f * static_cast<float>(t), 20, 0),
                                              Vector3f(0.1f * static_cast<float>(t), -2, 0)));
                BatchedRaycastResult result;
                while (!stop.load())
                {
                    RaycastHit hit;
                    if (!raycast.Raycast(Ray(Vector3f(0, 20, 0), Vector3f(0, -1, 0)), 30.0f, 0xFFFFFFFFu, 0, hit) ||
                        hit.collider == nullptr)
                        ++wrong;
                    if (raycast.BatchIntersect(rays, &result, 0xFFFFFFFFu, true, 16, 0, false) != 1)
                        ++wrong;
                    ++queries;
                }
            });
    for (int step = 0; step < 60; ++step)
        manager->FixedUpdate();
    // Each thread answers at least once more after the last step.
    const int seen = queries.load();
    while (queries.load() < seen + 4)
        std::this_thread::yield();
    stop.store(true);
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

// What one ray is asked and what a fresh query object answers for it.
struct RayCase
{
    Ray ray;
    int triggerHandling;
    bool hit;
    RaycastHit nearest;
    std::vector<RaycastHit> all;
};

bool SameHit(const RaycastHit& a, const RaycastHit& b)
{
    return a.collider == b.collider && a.point == b.point && a.normal == b.normal && a.distance == b.distance &&
           a.faceID == b.faceID && a.u == b.u && a.v == b.v;
}

// A row of boxes, a sphere and a trigger, crossed by a fan of rays (some hitting nothing); the
// expected answers come from a query object made for each ray.
class PhysXRaycastReuseTest : public PhysXRaycastTest
{
protected:
    void SetUp() override
    {
        PhysXRaycastTest::SetUp();
        for (int i = 0; i < 4; ++i)
            Make("box", Vector3f(3.0f + 2.5f * static_cast<float>(i), 0.4f * static_cast<float>(i), 0), "BoxCollider");
        Make("ball", Vector3f(4, 2, 1), "SphereCollider");
        Orvane::GameObject& zone = Make("zone", Vector3f(2, -0.5f, 0), "BoxCollider");
        Get<BoxCollider>(zone).SetIsTrigger(true);
        for (int i = 0; i < 24; ++i)
        {
            RayCase c{Ray(Vector3f(0, 0, 0),
                          Normalize(Vector3f(1, -0.3f + 0.03f * static_cast<float>(i), 0.002f * static_cast<float>(i)))),
                      i % 2 == 0 ? 1 : 2, false, RaycastHit(), {}};
            Orvane::PhysicsQuery nearestQuery;
            c.hit = nearestQuery.Raycast(c.ray, 40.0f, c.nearest, -1, c.triggerHandling);
            Orvane::PhysicsQuery allQuery;
            c.all = allQuery.RaycastAll(c.ray, 40.0f, -1, c.triggerHandling);
            cases.push_back(c);
        }
        size_t hits = 0, several = 0;
        for (const RayCase& c : cases)
        {
            hits += c.hit ? 1 : 0;
            several += c.all.size() > 1 ? 1 : 0;
        }
        // The fan must both hit and miss, and cross several shapes at once, to tell anything.
        ASSERT_GT(hits, 4u);
        ASSERT_LT(hits, cases.size());
        ASSERT_GT(several, 2u) << hits << " rays hit";
    }
    // Casts case i's nearest and all-hits rays; false when either answer differs from a fresh query's.
    bool Matches(size_t i)
    {
        const RayCase& c = cases[i];
        RaycastHit nearest;
        const bool hit = raycast.Raycast(c.ray, 40.0f, 0xFFFFFFFFu, c.triggerHandling, nearest);
        if (hit != c.hit || (hit && !SameHit(nearest, c.nearest)))
            return false;
        dynamic_array<RaycastHit> all;
        raycast.RaycastAll(c.ray, 40.0f, 0xFFFFFFFFu, c.triggerHandling, all);
        if (all.size() != c.all.size())
            return false;
        for (size_t h = 0; h < all.size(); ++h)
            if (!SameHit(all[h], c.all[h]))
                return false;
        return true;
    }
    std::vector<RayCase> cases;
};

TEST_F(PhysXRaycastReuseTest, InterleavedCallsAnswerAsFreshQueries)
{
    // Forwards, backwards and alternating ends, so each call follows a different earlier one.
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_TRUE(Matches(i)) << "forwards, ray " << i;
    for (size_t i = cases.size(); i-- > 0;)
        EXPECT_TRUE(Matches(i)) << "backwards, ray " << i;
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const size_t ray = i % 2 == 0 ? i / 2 : cases.size() - 1 - i / 2;
        EXPECT_TRUE(Matches(ray)) << "alternating, ray " << ray;
    }
}

TEST_F(PhysXRaycastReuseTest, TwoThreadsAnswerAsFreshQueries)
{
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
        threads.emplace_back(
            [&, t]
            {
                // The threads walk the fan in opposite directions, so they mostly cast different rays.
                for (int round = 0; round < 50; ++round)
                    for (size_t i = 0; i < cases.size(); ++i)
                        if (!Matches(t == 0 ? i : cases.size() - 1 - i))
                            ++wrong;
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}
} // namespace
} // namespace PhysXRaycastTests
