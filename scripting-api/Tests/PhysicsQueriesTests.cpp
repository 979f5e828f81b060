// The script raycasts' 3D calls: no hits without the physics module's raycaster; with one,
// its hits (point, normal, distance) and the game object it names for each.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Scripting/Tests/BehaviourScriptFixture.h"
#include "scripting-api/PhysicsQueries.h"

#include <gtest/gtest.h>

#include <vector>

namespace PhysicsQueriesTests
{
namespace
{
// Two hits along any ray; the second names the given object.
struct TwoHits : IRaycast
{
    // Stays null until a test sets it, and a null here means the hit has no object to name.
    Orvane::GameObject* named = nullptr;
    // Both casts overwrite this, so a test can set it to 0 and later see whether the raycaster was
    // called at all.
    uint32_t maskSeen = 0;
    bool Raycast(const ::Ray&, float, uint32_t layerMask, int, ::RaycastHit& hit) override
    {
        maskSeen = layerMask;
        hit = Hits()[0];
        return true;
    }
    void RaycastAll(const ::Ray&, float, uint32_t layerMask, int, dynamic_array<::RaycastHit>& hits) override
    {
        maskSeen = layerMask;
        for (const ::RaycastHit& hit : Hits())
            hits.push_back(hit);
    }
    Orvane::GameObject* GetGameObjectForRaycastHit(const ::RaycastHit& hit) override
    {
        // The distance tells the two hits apart: 1.0 gives null, 3.0 gives the named object.
        return hit.distance > 2.0f ? named : nullptr;
    }
    static std::vector<::RaycastHit> Hits()
    {
        ::RaycastHit first;
        first.point = Vector3f(1, 0, 0);
        first.normal = Vector3f(-1, 0, 0);
        first.distance = 1.0f;
        ::RaycastHit second = first;
        // Copied from the first hit, so the normal stays (-1, 0, 0) and only point and distance
        // differ.
        second.point = Vector3f(3, 0, 0);
        second.distance = 3.0f;
        return {first, second};
    }
};

class PhysicsQueriesTest : public BehaviourScriptTesting::BehaviourScriptTest
{
protected:
    void TearDown() override
    {
        // The registered raycaster is a local of the test body and is already gone here, so the
        // pointer must be cleared before the base fixture tears down.
        SetRaycastInterface(nullptr);
        BehaviourScriptTest::TearDown();
    }
};

TEST_F(PhysicsQueriesTest, ScriptRaycastsAnswerThroughThePhysicsRaycaster)
{
    using namespace OrvaneEngine;
    const OrvaneEngine::Ray ray(Vector3(0, 0, 0), Vector3(2, 0, 0));
    // Three stale entries, so an empty list afterwards shows that the call cleared it and did not
    // merely add nothing.
    std::vector<OrvaneEngine::RaycastHit> hits(3);
    GetPhysicsQueries().RaycastAll(ray, 10.0f, -1, hits);
    EXPECT_TRUE(hits.empty()) << "no physics: no hits, the list replaced";
    OrvaneEngine::RaycastHit one;
    EXPECT_FALSE(GetPhysicsQueries().Raycast(ray, one, 10.0f, -1));

    TwoHits raycaster;
    raycaster.named = &MakeObject("target");
    SetRaycastInterface(&raycaster);
    GetPhysicsQueries().RaycastAll(ray, 10.0f, 5, hits);
    EXPECT_EQ(raycaster.maskSeen, 5u);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].point.x, 1.0f);
    EXPECT_EQ(hits[0].normal.x, -1.0f);
    EXPECT_EQ(hits[0].distance, 1.0f);
    // At distance 1.0 the raycaster names no object, so the collider must convert to false, while
    // the hit itself is still reported.
    EXPECT_FALSE(static_cast<bool>(hits[0].collider));
    ASSERT_TRUE(static_cast<bool>(hits[1].collider));
    EXPECT_EQ(hits[1].collider.get_name(), "target");
    ASSERT_TRUE(GetPhysicsQueries().Raycast(ray, one, 10.0f, -1));
    // The single cast returns the first of the two hits, hence 1.0 and not 3.0.
    EXPECT_EQ(one.distance, 1.0f);
    // A direction too short to normalise asks nothing.
    raycaster.maskSeen = 0;
    // The mask is 7 here, so a maskSeen still at 0 proves that the raycaster was never reached,
    // not just that it found nothing.
    EXPECT_FALSE(GetPhysicsQueries().Raycast(OrvaneEngine::Ray(Vector3(0, 0, 0), Vector3(0, 0, 0)), one, 10.0f, 7));
    EXPECT_EQ(raycaster.maskSeen, 0u);
}
} // namespace
} // namespace PhysicsQueriesTests
