#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Physics2D/AreaEffector2D.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/PointEffector2D.h"
#include "Runtime/Physics2D/SurfaceEffector2D.h"
#include "Runtime/Physics2D/Tests/Physics2DFixture.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace Effector2DTests
{
namespace
{
using Physics2DTesting::MakeEffector;
using Physics2DTesting::Physics2DTest;
using Physics2DTesting::StepPhysics2D;

constexpr float kDt = 0.02f;

// A weightless unit-mass body with a box collider of the given size.
BoxCollider2D& AddBox(Rigidbody2D& body, float size)
{
    body.SetGravityScale(0.0f);
    body.SetAngularDrag(0.0f);
    auto& box = Physics2DTesting::AddToBody<BoxCollider2D>(body, "BoxCollider2D");
    box.SetSize(Vector2f(size, size));
    return box;
}

Vector2f Velocity(const Rigidbody2D& body)
{
    return body.GetVelocity();
}

// Replaces, in the stored bytes, every 32-bit word that holds marker with value.
void ReplaceStoredFloat(dynamic_array<uint8_t>& bytes, float marker, float value)
{
    for (size_t at = 0; at + 4 <= bytes.size(); at += 4)
    {
        float word;
        std::memcpy(&word, &bytes[at], 4);
        if (word == marker)
            std::memcpy(&bytes[at], &value, 4);
    }
}

// The byte offset just past the stored float marker.
size_t AfterStoredFloat(const dynamic_array<uint8_t>& bytes, float marker)
{
    for (size_t at = 0; at + 4 <= bytes.size(); at += 4)
    {
        float word;
        std::memcpy(&word, &bytes[at], 4);
        if (word == marker)
            return at + 4;
    }
    ADD_FAILURE() << "marker not stored";
    return 0;
}

// The generator the effectors must use: xorshift128 seeded with 0, floats from the low 23 bits.
struct ReferenceXorshift
{
    uint32_t x = 0, y = 1, z = 0x6C078966u, w = 0x714ACB3Fu;
    float Next()
    {
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        float scale;
        const uint32_t bits = 0x34000001u;
        std::memcpy(&scale, &bits, 4);
        return static_cast<float>(w & 0x7FFFFFu) * scale;
    }
};
} // namespace

// The area effector's force in world axes: its angle, turned with the object unless the angle
// is global; a body whose two colliders are both inside is pushed once a step.
TEST_F(Physics2DTest, AreaEffectorPushesEachBodyOncePerStep)
{
    const struct
    {
        float angle;
        bool global;
        float objectAngle;
        Vector2f force;
    } cases[] = {{90.0f, true, 0.0f, Vector2f(0.0f, 10.0f)},
                 {0.0f, false, 90.0f, Vector2f(0.0f, 10.0f)},
                 {0.0f, true, 90.0f, Vector2f(10.0f, 0.0f)}};
    for (const auto& test : cases)
    {
        SCOPED_TRACE(testing::Message() << test.angle << (test.global ? " global" : " local") << " turned "
                                        << test.objectAngle);
        auto& area = MakeEffector<AreaEffector2D>("area", 0.0f, 0.0f, 6.0f, 6.0f, true);
        area.GetGameObject().GetComponentTransform().SetRotation(
            Quaternionf(0.0f, 0.0f, std::sin(test.objectAngle * 0.5f * 0.017453292f),
                        std::cos(test.objectAngle * 0.5f * 0.017453292f)));
        area.SetForceAngle(test.angle);
        area.SetUseGlobalAngle(test.global);
        Rigidbody2D& body = MakeBody("pushed", 0.0f, 0.0f);
        AddBox(body, 0.5f);
        auto& second = Physics2DTesting::AddToBody<BoxCollider2D>(body, "BoxCollider2D");
        second.SetSize(Vector2f(0.5f, 0.5f));
        second.SetOffset(Vector2f(0.5f, 0.0f));
        StepPhysics2D(2);
        EXPECT_EQ(area.GetContacts().size(), 2u);
        const Vector2f before = Velocity(body);
        StepPhysics2D();
        const Vector2f gained = Velocity(body) - before;
        EXPECT_NEAR(gained.x, test.force.x * kDt, 1e-5);
        EXPECT_NEAR(gained.y, test.force.y * kDt, 1e-5);
        DestroyObjectHighLevel(&body.GetGameObject(), true);
        DestroyObjectHighLevel(&area.GetGameObject(), true);
    }
}

// Drag 1 at a step of 0.02 multiplies the velocities by 1 / 1.02 a step; a kinematic body
// inside is left alone, drag included, and so is the angular velocity of a body whose rotation
// is fixed.
TEST_F(Physics2DTest, AreaEffectorDragAndNonDynamicBodies)
{
    auto& area = MakeEffector<AreaEffector2D>("area", 0.0f, 0.0f, 100.0f, 100.0f, true);
    area.SetForceMagnitude(0.0f);
    area.SetDrag(1.0f);
    area.SetAngularDrag(1.0f);
    Rigidbody2D& dragged = MakeBody("dragged", 0.0f, 0.0f);
    AddBox(dragged, 0.5f);
    Rigidbody2D& kinematic = MakeBody("kinematic", 3.0f, 0.0f);
    AddBox(kinematic, 0.5f);
    kinematic.SetIsKinematic(true);
    StepPhysics2D();
    dragged.SetVelocity(Vector2f(1.0f, 0.0f));
    dragged.SetAngularVelocity(90.0f);
    kinematic.SetVelocity(Vector2f(1.0f, 0.0f));
    StepPhysics2D(); // moves, then the drag acts
    const float w0 = dragged.GetBody()->GetAngularVelocity();
    EXPECT_NEAR(Velocity(dragged).x, 1.0f / 1.02f, 1e-6);
    StepPhysics2D();
    EXPECT_NEAR(Velocity(dragged).x, 1.0f / (1.02f * 1.02f), 1e-6);
    EXPECT_NEAR(dragged.GetBody()->GetAngularVelocity(), w0 / 1.02f, 1e-5);
    EXPECT_EQ(Velocity(kinematic).x, 1.0f);

    // Angular drag passes over a body whose rotation is fixed.
    Rigidbody2D& fixed = MakeBody("fixed", -3.0f, 0.0f);
    AddBox(fixed, 0.5f);
    fixed.SetFreezeRotation(true);
    StepPhysics2D();
    fixed.GetBody()->SetAngularVelocity(2.0f);
    StepPhysics2D(2);
    EXPECT_EQ(fixed.GetBody()->GetAngularVelocity(), 2.0f);
}

// The point effector's fall-off along the line from its source: inverse-squared with distance
// scale 1 gives m / 4 at 2 units and m at 0.5 (the divisor never drops below 1); a body on the
// source gets nothing. A negative magnitude pulls towards the source.
TEST_F(Physics2DTest, PointEffectorFallOff)
{
    const struct
    {
        EffectorForceMode2D mode;
        float distance;
        float force; // along +x
    } cases[] = {{kEffectorForceModeInverseSquared, 2.0f, -2.0f},
                 {kEffectorForceModeInverseSquared, 0.5f, -8.0f},
                 {kEffectorForceModeInverseLinear, 2.0f, -4.0f},
                 {kEffectorForceModeConstant, 2.0f, -8.0f},
                 {kEffectorForceModeInverseSquared, 0.0f, 0.0f}};
    for (const auto& test : cases)
    {
        SCOPED_TRACE(testing::Message() << test.mode << " at " << test.distance);
        auto& point = MakeEffector<PointEffector2D>("point", 0.0f, 0.0f, 10.0f, 10.0f, true);
        point.SetForceMagnitude(-8.0f);
        point.SetForceMode(test.mode);
        Rigidbody2D& body = MakeBody("pulled", test.distance, 0.0f);
        AddBox(body, 0.2f);
        StepPhysics2D(2);
        const Vector2f before = Velocity(body);
        StepPhysics2D();
        const Vector2f gained = Velocity(body) - before;
        // The body moved a little during the steps: the fall-off at its distance then.
        EXPECT_NEAR(gained.x, test.force * kDt, std::fabs(test.force) * kDt * 0.01f + 1e-7f);
        EXPECT_NEAR(gained.y, 0.0f, 1e-7);
        DestroyObjectHighLevel(&body.GetGameObject(), true);
        DestroyObjectHighLevel(&point.GetGameObject(), true);
    }
}

// Stored values out of range: an angle of -400 becomes -359.9999, a force target of 5 the
// rigid body, a point force mode of 7 inverse-squared, a selection of 5 the rigid body.
TEST_F(Physics2DTest, EffectorConsistencyClampsStoredValues)
{
    auto& area = MakeEffector<AreaEffector2D>("area", 0.0f, 0.0f, 1.0f, 1.0f, true);
    area.SetForceAngle(123.25f);
    area.SetAngularDrag(77.5f);
    dynamic_array<uint8_t> bytes = ObjectTransferTesting::WriteObject(area);
    ReplaceStoredFloat(bytes, 123.25f, -400.0f);
    bytes[AfterStoredFloat(bytes, 77.5f)] = 5;
    ObjectTransferTesting::ReadObject<false>(area, bytes);
    area.CheckConsistency();
    EXPECT_EQ(area.GetForceAngle(), -359.9999f);
    EXPECT_EQ(area.GetForceTarget(), kEffectorSelectionRigidbody);

    auto& point = MakeEffector<PointEffector2D>("point", 5.0f, 0.0f, 1.0f, 1.0f, true);
    point.SetAngularDrag(77.5f);
    point.SetDistanceScale(55.25f);
    bytes = ObjectTransferTesting::WriteObject(point);
    ReplaceStoredFloat(bytes, 55.25f, 0.0f);
    const size_t selections = AfterStoredFloat(bytes, 77.5f);
    bytes[selections] = 5;
    bytes[selections + 1] = 5;
    bytes[selections + 2] = 7;
    ObjectTransferTesting::ReadObject<false>(point, bytes);
    point.CheckConsistency();
    EXPECT_EQ(point.GetDistanceScale(), 0.0001f);
    EXPECT_EQ(point.GetForceSource(), kEffectorSelectionRigidbody);
    EXPECT_EQ(point.GetForceTarget(), kEffectorSelectionRigidbody);
    EXPECT_EQ(point.GetForceMode(), kEffectorForceModeInverseSquared);

    CapturedLog log;
    area.SetForceMagnitude(NAN);
    EXPECT_EQ(area.GetForceMagnitude(), 10.0f);
    EXPECT_TRUE(log.Contains("AreaEffector2D.forceMagnitude: the value is not finite and is ignored."));
}

// The collider mask replaces the layer matrix for an effector's colliders: mask 0 lets nothing
// touch; the default lets every non-static body touch whatever the matrix says, and a static
// collider never; with the mask off the matrix decides.
TEST_F(Physics2DTest, EffectorColliderMaskDecidesWhoTouches)
{
    const struct
    {
        const char* name;
        bool useMask;
        int mask;
        bool ignoreLayers;
        bool staticOther;
        bool touches;
    } cases[] = {{"mask 0", true, 0, false, false, false},
                 {"default mask, ignored layers", true, -1, true, false, true},
                 {"default mask, static", true, -1, false, true, false},
                 {"layer 9 missing", true, ~(1 << 9), false, false, false},
                 {"no mask, ignored layers", false, 0, true, false, false},
                 {"no mask", false, 0, false, false, true}};
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        auto& area = MakeEffector<AreaEffector2D>("area", 0.0f, 0.0f, 4.0f, 4.0f, true);
        area.GetGameObject().SetLayer(8);
        area.SetUseColliderMask(test.useMask);
        area.SetColliderMask(test.mask);
        GetPhysicsManager2D().IgnoreLayerCollision(8, 9, test.ignoreLayers);
        Orvane::GameObject* other = nullptr;
        Collider2D* otherCollider = nullptr;
        if (test.staticOther)
        {
            Transform& transform = ObjectModelTesting::MakeTransform("other");
            other = &transform.GetGameObject();
            AddComponents(*other, "BoxCollider2D", nullptr);
            otherCollider = &ObjectModelTesting::Get<BoxCollider2D>(*other);
        }
        else
        {
            Rigidbody2D& body = MakeBody("other", 0.0f, 0.0f);
            otherCollider = &AddBox(body, 0.5f);
            other = &body.GetGameObject();
        }
        other->SetLayer(9);
        StepPhysics2D(2);
        EXPECT_EQ(otherCollider->IsTouching(area.GetGameObject().QueryComponent<Collider2D>()), test.touches);
        EXPECT_EQ(area.GetContacts().size(), test.touches ? 1u : 0u);
        GetPhysicsManager2D().IgnoreLayerCollision(8, 9, false);
        DestroyObjectHighLevel(other, true);
        DestroyObjectHighLevel(&area.GetGameObject(), true);
    }
}

// The contact list: a contact that ends leaves it even when the effector's collider stopped
// being used by the effector meanwhile. An effector with an empty list is not called after the
// step (its generator does not move); with a body inside it draws once a step, the values of
// the reference generator.
TEST_F(Physics2DTest, EffectorContactListAndGenerator)
{
    auto& area = MakeEffector<AreaEffector2D>("area", 0.0f, 0.0f, 2.0f, 2.0f, true);
    area.SetForceMagnitude(0.0f);
    StepPhysics2D(3);
    EXPECT_EQ(area.GetRandom().x, 0u);
    EXPECT_EQ(area.GetRandom().w, 0x714ACB3Fu);

    Rigidbody2D& body = MakeBody("visitor", 0.0f, 0.0f);
    AddBox(body, 0.5f);
    ReferenceXorshift reference;
    StepPhysics2D(3);
    ASSERT_EQ(area.GetContacts().size(), 1u);
    Rand copy = area.GetRandom();
    Rand expected(0);
    for (int i = 0; i < 3; ++i)
        expected.GetFloat();
    EXPECT_EQ(copy.w, expected.w);
    for (int i = 0; i < 3; ++i)
        reference.Next();
    EXPECT_EQ(copy.GetFloat(), reference.Next());
    EXPECT_EQ(copy.GetFloat(), reference.Next());

    area.GetGameObject().QueryComponent<Collider2D>()->SetUsedByEffector(false);
    body.SetPosition(Vector2f(50.0f, 0.0f));
    StepPhysics2D(2);
    EXPECT_TRUE(area.GetContacts().empty());
}

// A surface effector with friction off starts each new contact with friction 0; turning it on
// restores Box2D's mix on the recorded contacts. Each step moves a resting body's x velocity a
// force-scale fraction of the way to the speed; force scale 0 and a trigger surface change
// nothing.
TEST_F(Physics2DTest, SurfaceEffectorDrivesAlongTheSurface)
{
    const struct
    {
        const char* name;
        float forceScale;
        bool trigger;
        float fraction;
    } cases[] = {{"scale 0.1", 0.1f, false, 0.1f}, {"scale 0", 0.0f, false, 0.0f}, {"trigger", 0.1f, true, 0.0f}};
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        auto& surface = MakeEffector<SurfaceEffector2D>("belt", 0.0f, -0.5f, 20.0f, 1.0f, test.trigger);
        surface.SetSpeed(2.0f);
        surface.SetForceScale(test.forceScale);
        surface.SetUseFriction(false);
        Rigidbody2D& box = MakeBody("box", 0.0f, 0.25f);
        AddBox(box, 0.5f);
        box.SetFreezeRotation(true);
        StepPhysics2D(3);
        ASSERT_EQ(surface.GetContacts().size(), 1u);
        if (!test.trigger)
        {
            EXPECT_EQ(surface.GetContacts()[0].m_Contact->GetFriction(), 0.0f);
            const float before = Velocity(box).x;
            StepPhysics2D();
            EXPECT_NEAR(Velocity(box).x, before + test.fraction * (2.0f - before), 1e-4);
            surface.SetUseFriction(true);
            const b2Contact& contact = *surface.GetContacts()[0].m_Contact;
            EXPECT_FLOAT_EQ(contact.GetFriction(),
                            std::sqrt(contact.GetFixtureA()->GetFriction() * contact.GetFixtureB()->GetFriction()));
        }
        else
        {
            StepPhysics2D();
            EXPECT_EQ(Velocity(box).x, 0.0f);
        }
        DestroyObjectHighLevel(&box.GetGameObject(), true);
        DestroyObjectHighLevel(&surface.GetGameObject(), true);
    }
}
} // namespace Effector2DTests
