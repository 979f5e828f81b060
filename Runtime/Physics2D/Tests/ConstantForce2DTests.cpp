/*
 * Drives a ConstantForce2D through a real Box2D body and compares the resulting velocities with
 * hand-computed ones, then checks how non-finite values are handled on the two ways in. Loading is
 * imitated by writing the component to bytes, patching them and reading them back; the setters are
 * called directly. Both tests start from the same body setup, whose round numbers keep the
 * expected results simple.
 */
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Physics2D/ConstantForce2D.h"
#include "Runtime/Physics2D/Tests/Physics2DFixture.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace ConstantForce2DTests
{
namespace
{
using Physics2DTesting::Physics2DTest;

// With mass 2, inertia 1 and no drag or gravity, one step changes velocity by force / 2 * dt and
// spin by torque * dt alone.
ConstantForce2D& AddConstantForce(Rigidbody2D& body)
{
    body.SetUseAutoMass(false);
    body.SetMass(2.0f);
    body.SetInertia(1.0f);
    body.SetAngularDrag(0.0f);
    body.SetGravityScale(0.0f);
    AddComponents(body.GetGameObject(), "ConstantForce2D", nullptr);
    return ObjectModelTesting::Get<ConstantForce2D>(body.GetGameObject());
}
} // namespace

// One fixed update pushes the body: the world force as given, the relative force turned with
// the body, the torque in degree units (90 gives pi / 2).
TEST_F(Physics2DTest, ConstantForceAddsItsForcesOncePerFixedUpdate)
{
    Rigidbody2D& body = MakeBody("pushed", 0.0f, 0.0f);
    body.SetRotation(90.0f);
    ConstantForce2D& force = AddConstantForce(body);
    EXPECT_TRUE(force.IsInFixedUpdate());
    force.SetForce(Vector2f(4.0f, 0.0f));
    force.SetRelativeForce(Vector2f(2.0f, 0.0f)); // along the body's x: world +y
    force.SetTorque(90.0f);
    // The component adds its forces first, then the physics step turns them into velocity.
    force.FixedUpdate();
    GetIPhysics2D()->FixedUpdate();
    const float dt = 0.02f;
    // Expected are 4 / 2 * 0.02 = 0.04 along x, 2 / 2 * 0.02 = 0.02 along y from the turned
    // relative force, and about 0.0314 of spin.
    EXPECT_NEAR(body.GetBody()->GetLinearVelocity().x, 4.0f / 2.0f * dt, 1e-6);
    EXPECT_NEAR(body.GetBody()->GetLinearVelocity().y, 2.0f / 2.0f * dt, 1e-6);
    EXPECT_NEAR(body.GetBody()->GetAngularVelocity(), 1.5707964f * dt, 1e-6);
    force.SetEnabled(false);
    EXPECT_FALSE(force.IsInFixedUpdate());
}

// Stored values that are not finite are zeroed whole on loading; script values are refused.
TEST_F(Physics2DTest, ConstantForceRefusesNonFiniteValues)
{
    Rigidbody2D& body = MakeBody("pushed", 0.0f, 0.0f);
    ConstantForce2D& force = AddConstantForce(body);
    // 321.5 is exact in a float, so it can be found again in the bytes by plain equality.
    constexpr float kMarker = 321.5f;
    struct Case
    {
        float stored;
        bool zeroed;
    };
    // The finite case has to stay last: the checks after the loop expect its 7 to be still in
    // place.
    const Case cases[] = {{std::nanf(""), true}, {INFINITY, true}, {7.0f, false}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.stored);
        force.SetForce(Vector2f(kMarker, 1.0f));
        force.SetTorque(kMarker);
        dynamic_array<uint8_t> bytes = ObjectTransferTesting::WriteObject(force);
        // Replaces the marker in both force x and torque, relying on them lying at multiples of
        // four bytes.
        for (size_t at = 0; at + 4 <= bytes.size(); at += 4)
        {
            float word;
            std::memcpy(&word, &bytes[at], 4);
            if (word == kMarker)
                std::memcpy(&bytes[at], &test.stored, 4);
        }
        ObjectTransferTesting::ReadObject<false>(force, bytes);
        force.CheckConsistency();
        EXPECT_EQ(force.GetForce().x, test.zeroed ? 0.0f : test.stored);
        // The y of 1 is finite, yet goes to zero along with a bad x.
        EXPECT_EQ(force.GetForce().y, test.zeroed ? 0.0f : 1.0f);
        EXPECT_EQ(force.GetTorque(), test.zeroed ? 0.0f : test.stored);
    }
    CapturedLog log;
    force.SetForce(Vector2f(std::nanf(""), 1.0f));
    force.SetTorque(-INFINITY);
    EXPECT_EQ(log.Count("ConstantForce2D."), 2u);
    EXPECT_EQ(force.GetForce().x, 7.0f);
    EXPECT_EQ(force.GetTorque(), 7.0f);
}
} // namespace ConstantForce2DTests
