// Effector data stored by older versions under field names since renamed, read into today's
// components; and one-way grouping, which lets every collider of a body through a platform
// once one of them passes.
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Physics2D/AreaEffector2D.h"
#include "Runtime/Physics2D/Box2DCompat.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/PlatformEffector2D.h"
#include "Runtime/Physics2D/Tests/Physics2DFixture.h"
#include "Runtime/Serialize/TypeTree.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

namespace EffectorOldData2DTests
{
namespace
{
using Physics2DTesting::MakeEffector;
using Physics2DTesting::Physics2DTest;
using Physics2DTesting::StepPhysics2D;

// The tree an older version wrote: the same layout, with the field under its old name.
void RenameField(TypeTree& tree, const char* now, const char* before)
{
    ASSERT_EQ(ObjectTransferTesting::RenameNodes(tree, now, before), 1) << now;
}

// The contact between the collider and anything, or null.
const b2Contact* ContactOf(const Rigidbody2D& body, const Collider2D& collider)
{
    for (const b2ContactEdge* edge = body.GetBody()->GetContactList(); edge != nullptr; edge = edge->next)
        for (const b2Fixture* fixture : {edge->contact->GetFixtureA(), edge->contact->GetFixtureB()})
            if (Box2DCompat::GetUserData(*fixture) == &collider)
                return edge->contact;
    return nullptr;
}
} // namespace

// Area data of version 1 stored the angle as "m_ForceDirection" and knew only global angles:
// the angle arrives in "m_ForceAngle" and the angle turns global. Version 2 data under the old
// name keeps its local angle.
TEST_F(Physics2DTest, OldAreaEffectorDataKeepsItsAngleUnderTheOldName)
{
    for (const int version : {1, 2})
    {
        SCOPED_TRACE(version);
        auto& written = MakeEffector<AreaEffector2D>("written", 0.0f, 0.0f, 1.0f, 1.0f, true);
        written.SetForceAngle(45.0f);
        written.SetForceMagnitude(3.5f);
        written.SetDrag(0.25f);
        written.SetUseGlobalAngle(false);
        const dynamic_array<uint8_t> bytes = ObjectTransferTesting::WriteObject(written);
        TypeTree stored;
        ObjectTransferTesting::GenerateObjectTree(written, stored);
        RenameField(stored, "m_ForceAngle", "m_ForceDirection");
        stored.GetNode(0).m_Version = int16_t(version);

        // Read back into the same component (the stored game object is its own), values reset.
        AreaEffector2D& read = written;
        read.Reset();
        ASSERT_EQ(read.GetForceAngle(), 0.0f);
        ObjectTransferTesting::SafeReadObject(read, stored, bytes);
        read.CheckConsistency();
        EXPECT_EQ(read.GetForceAngle(), 45.0f);
        EXPECT_EQ(read.GetForceMagnitude(), 3.5f);
        EXPECT_EQ(read.GetDrag(), 0.25f);
        EXPECT_EQ(read.GetUseGlobalAngle(), version == 1);
        DestroyObjectHighLevel(&written.GetGameObject(), true);
    }
}

// Platform data stored under the four old names reads into today's fields, each value kept
// (every one differs from the default it would otherwise keep).
TEST_F(Physics2DTest, OldPlatformDataKeepsItsValuesUnderTheOldNames)
{
    auto& written = MakeEffector<PlatformEffector2D>("written", 0.0f, 0.0f, 1.0f, 1.0f, false);
    written.SetUseOneWay(false);
    written.SetUseSideFriction(true);
    written.SetUseSideBounce(true);
    written.SetSideArc(30.0f);
    written.SetSurfaceArc(90.0f);
    const dynamic_array<uint8_t> bytes = ObjectTransferTesting::WriteObject(written);
    TypeTree stored;
    ObjectTransferTesting::GenerateObjectTree(written, stored);
    RenameField(stored, "m_UseOneWay", "m_OneWay");
    RenameField(stored, "m_UseSideFriction", "m_SideFriction");
    RenameField(stored, "m_UseSideBounce", "m_SideBounce");
    RenameField(stored, "m_SideArc", "m_SideAngleVariance");

    // Read back into the same component (the stored game object is its own), values reset.
    PlatformEffector2D& read = written;
    read.Reset();
    ASSERT_TRUE(read.GetUseOneWay());
    ASSERT_FALSE(read.GetUseSideFriction());
    ASSERT_FALSE(read.GetUseSideBounce());
    ASSERT_EQ(read.GetSideArc(), 1.0f);
    ObjectTransferTesting::SafeReadObject(read, stored, bytes);
    read.CheckConsistency();
    EXPECT_FALSE(read.GetUseOneWay());
    EXPECT_TRUE(read.GetUseSideFriction());
    EXPECT_TRUE(read.GetUseSideBounce());
    EXPECT_EQ(read.GetSideArc(), 30.0f);
    EXPECT_EQ(read.GetSurfaceArc(), 90.0f);
    DestroyObjectHighLevel(&written.GetGameObject(), true);
}

// A body of two colliders under a platform 4 wide and 0.5 thick: its box touches the platform
// from below (that contact passes through, disabled), then the body is carried right so that
// its small circle begins touching the platform's top, where a one-way platform would hold it.
// With grouping the circle's contact is disabled too, because the box's contact with the same
// platform already passes; without grouping the circle stands on the top.
TEST_F(Physics2DTest, PlatformGroupingLetsTheWholeBodyThrough)
{
    for (const bool grouping : {true, false})
    {
        SCOPED_TRACE(grouping);
        auto& platform = MakeEffector<PlatformEffector2D>("platform", 0.0f, 0.0f, 4.0f, 0.5f, false);
        platform.SetUseOneWayGrouping(grouping);
        Rigidbody2D& body = MakeBody("body", -1.0f, -0.7f);
        body.SetGravityScale(0.0f);
        body.SetFreezeRotation(true);
        auto& box = Physics2DTesting::AddToBody<BoxCollider2D>(body, "BoxCollider2D");
        auto& circle = Physics2DTesting::AddToBody<CircleCollider2D>(body, "CircleCollider2D");
        circle.SetRadius(0.2f);
        // Left of the platform's end at first; 0.15 into its top once the body is at x = 0.
        circle.SetOffset(Vector2f(-1.5f, 1.0f));

        StepPhysics2D();
        const b2Contact* below = ContactOf(body, box);
        ASSERT_NE(below, nullptr);
        ASSERT_TRUE(below->IsTouching());
        ASSERT_FALSE(below->IsEnabled()) << "the box arrives from below";
        ASSERT_EQ(ContactOf(body, circle), nullptr);

        body.SetPosition(Vector2f(0.0f, -0.7f));
        StepPhysics2D();
        below = ContactOf(body, box);
        ASSERT_NE(below, nullptr);
        EXPECT_FALSE(below->IsEnabled());
        const b2Contact* top = ContactOf(body, circle);
        ASSERT_NE(top, nullptr);
        ASSERT_TRUE(top->IsTouching());
        EXPECT_EQ(top->IsEnabled(), !grouping);
        DestroyObjectHighLevel(&body.GetGameObject(), true);
        DestroyObjectHighLevel(&platform.GetGameObject(), true);
    }
}
} // namespace EffectorOldData2DTests
