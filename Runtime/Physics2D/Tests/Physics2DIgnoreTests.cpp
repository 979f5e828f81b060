#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Physics2D/ColliderPairMap.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Physics2D/Tests/Physics2DFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Physics2DIgnoreTests
{
namespace
{
using ObjectModelTesting::Journal;
using Physics2DTesting::ColliderStandIn;
using Physics2DTesting::Physics2DTest;
} // namespace

// The mixing steps worked by hand for the IDs 2 and 5 (32-bit, logical shifts).
TEST(ColliderPairHash, MixesBothInstanceIDs)
{
    uint32_t h = 2u * 4097u + 0x7ED55D16u;
    // The second ID enters only here, after the first has been spread over the word, so the two
    // are not interchangeable. For 2 and 5 the value goes from 0x7ED57D18 to 0xB9B4B0FB, then
    // 0x06A1380C after the next line; unsigned arithmetic wraps at 32 bits.
    h = h ^ 0xC761C23Cu ^ (h >> 19) ^ 5u;
    h = h * 33u + 0x165667B1u;
    h = (h + 0xD3A2646Cu) ^ (h << 9);
    EXPECT_EQ(HashColliderInstanceIDs(2, 5), h);
    // The literal pins the result independently of the steps above.
    EXPECT_EQ(HashColliderInstanceIDs(2, 5), 0x98338478u);
    EXPECT_NE(HashColliderInstanceIDs(2, 5), HashColliderInstanceIDs(2, 6));
}

TEST_F(Physics2DTest, IgnoredPairIsOneKeyAndRecalculatesBothColliders)
{
    ColliderStandIn& a = MakeCollider("a");
    ColliderStandIn& b = MakeCollider("b");
    Physics2DManager& manager = GetPhysicsManager2D();
    // Drops whatever making the colliders wrote, so the checks below see only the effects of
    // IgnoreCollision.
    Journal().clear();

    manager.IgnoreCollision(&a, &b, false); // never ignored: nothing happens
    EXPECT_TRUE(Journal().empty());
    // A collider paired with itself or with null is turned down without storing a pair or
    // recalculating anything.
    manager.IgnoreCollision(&a, &a, true);
    EXPECT_FALSE(manager.GetIgnoreCollision(&a, &a));
    manager.IgnoreCollision(&a, nullptr, true);
    EXPECT_EQ(manager.GetIgnoredPairCount(), 0u);
    EXPECT_TRUE(Journal().empty());

    manager.IgnoreCollision(&a, &b, true);
    EXPECT_TRUE(manager.GetIgnoreCollision(&b, &a));
    EXPECT_EQ(manager.GetIgnoredPairCount(), 1u);
    // The key's order: the lower instance ID first (run-time IDs count down).
    const std::string first = a.GetInstanceID() < b.GetInstanceID() ? "a" : "b";
    const std::string second = first == "a" ? "b" : "a";
    // The recalculations follow the key's order, not the order of the arguments.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"recalculate " + first, "recalculate " + second}));

    Journal().clear();
    // The swapped arguments must find the same key; both colliders are recalculated again when the
    // pair is removed.
    manager.IgnoreCollision(&b, &a, false);
    EXPECT_FALSE(manager.GetIgnoreCollision(&a, &b));
    EXPECT_EQ(Journal().size(), 2u);
}

TEST_F(Physics2DTest, DeactivatingOrDestroyingAColliderDropsItsPairs)
{
    ColliderStandIn& a = MakeCollider("a");
    ColliderStandIn& b = MakeCollider("b");
    ColliderStandIn& c = MakeCollider("c");
    Physics2DManager& manager = GetPhysicsManager2D();
    manager.IgnoreCollision(&a, &b, true);
    manager.IgnoreCollision(&a, &c, true);
    manager.IgnoreCollision(&b, &c, true);

    // Deactivation removes the two pairs that contain a and leaves (b, c). Activating a again does
    // not bring them back, so they are added anew below.
    a.GetGameObject().Deactivate(Orvane::kNormalDeactivate);
    EXPECT_FALSE(manager.GetIgnoreCollision(&a, &b));
    EXPECT_FALSE(manager.GetIgnoreCollision(&a, &c));
    EXPECT_TRUE(manager.GetIgnoreCollision(&b, &c));
    a.GetGameObject().Activate();
    EXPECT_FALSE(manager.GetIgnoreCollision(&a, &b));

    manager.IgnoreCollision(&a, &b, true);
    manager.IgnoreCollision(&a, &c, true);
    // Three pairs exist at this point; destroying c takes (a, c) and (b, c) with it, which leaves
    // one.
    DestroyObjectHighLevel(&c.GetGameObject(), true);
    EXPECT_TRUE(manager.GetIgnoreCollision(&a, &b));
    EXPECT_EQ(manager.GetIgnoredPairCount(), 1u);
}

TEST_F(Physics2DTest, MaterialValuesClamp)
{
    auto* material = static_cast<PhysicsMaterial2D*>(
        Object::Produce(PhysicsMaterial2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    material->Reset();
    EXPECT_EQ(material->GetFriction(), 0.4f);
    EXPECT_EQ(material->GetBounciness(), 0.0f);
    struct Case
    {
        float friction;
        float bounciness;
        float expectedFriction;
        float expectedBounciness;
    };
    // Friction has a floor of 0 but 3 passes unchanged, bounciness stops at 100000, and a NaN
    // friction becomes 0. Negative zero compares equal to zero, so its sign is not checked.
    const Case cases[] = {{-1.0f, 200000.0f, 0.0f, 100000.0f}, {NAN, 0.5f, 0.0f, 0.5f}, {3.0f, -0.0f, 3.0f, 0.0f}};
    for (const Case& test : cases)
    {
        material->SetFriction(test.friction);
        material->SetBounciness(test.bounciness);
        EXPECT_EQ(material->GetFriction(), test.expectedFriction);
        EXPECT_EQ(material->GetBounciness(), test.expectedBounciness);
    }
    // Loaded values go through the consistency pass.
    material->SetFriction(2.0f);
    dynamic_array<uint8_t> bytes = ObjectTransferTesting::WriteObject(*material);
    const float negative = -1.0f;
    // "friction" follows the name: the last eight bytes are friction then bounciness.
    std::memcpy(bytes.data() + bytes.size() - 8, &negative, 4);
    ObjectTransferTesting::ReadObject<false>(*material, bytes);
    EXPECT_EQ(material->GetFriction(), -1.0f);
    material->CheckConsistency();
    EXPECT_EQ(material->GetFriction(), 0.0f);
    // The test produced the material itself, so it also deletes it.
    delete_object_internal(material);
}
} // namespace Physics2DIgnoreTests
