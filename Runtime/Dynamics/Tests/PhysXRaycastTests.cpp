// The batched raycast service against real colliders: nearest hits per segment, short
// segments, starts inside, triggers never in results, the all-hits raycast appending, the hit's
// game object, and job threads raycasting while the main thread steps.
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/PhysXRaycast.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Dynamics/Tests/PhysicsTestFixture.h"

#include <atomic>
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
} // namespace
} // namespace PhysXRaycastTests
