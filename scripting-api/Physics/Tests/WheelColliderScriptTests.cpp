// The wheel collider's script face over the real 3D physics module: every setting written and
// read through it, the wheel's own clamps and refusals reaching scripts unchanged, a car on four
// wheels driven and braked through the face with its ground hits naming the ground's collider and
// its poses matching the wheel's, an airborne wheel leaving a filled hit alone, and a destroyed
// wheel raising before it writes anything.
#include "Platform/Physics3D/PxExtensions.h"
#include "Platform/Physics3D/PxVehicle.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/DynamicsClasses.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/WheelCollider.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/Tests/ScriptingFixture.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/Physics/Tests/PhysicsScriptFixture.h"
#include "scripting-api/Physics/WheelCollider.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace WheelColliderScriptTests
{
using OrvaneEngine::JointSpring;
using OrvaneEngine::Quaternion;
using OrvaneEngine::Vector3;
using OrvaneEngine::WheelColliderRef;
using OrvaneEngine::WheelFrictionCurve;
using OrvaneEngine::WheelHit;

// Builds a ground and a car and steps the physics by hand. The native wheels and their script
// faces sit in two lists with matching indices, so a test can write through one side and check on
// the other.
class WheelColliderScriptTest : public PhysicsScriptTesting::PhysicsScriptTest
{
protected:
    // A static box collider whose top is at y = 0.
    Orvane::GameObject& AddGround()
    {
        Orvane::GameObject& go = CreateGameObject("Ground", "Transform", nullptr);
        // The box is 1 high after scaling, so a centre at -0.5 puts its top at -0.5 + 0.5 = 0.
        go.GetComponentTransform().SetPosition(Vector3f(0.0f, -0.5f, 0.0f));
        go.GetComponentTransform().SetLocalScale(Vector3f(100.0f, 1.0f, 100.0f));
        AddComponents(go, "BoxCollider", nullptr);
        return go;
    }
    // A 1,000 kg box body (2 × 0.5 × 4) with four wheels of radius 0.4 at its corners, 0.2 below
    // its centre: front left, front right, rear left, rear right.
    Rigidbody& MakeCar(float height)
    {
        Orvane::GameObject& car = CreateGameObject("Car", "Transform", nullptr);
        car.GetComponentTransform().SetPosition(Vector3f(0.0f, height, 0.0f));
        AddComponents(car, "Rigidbody", "BoxCollider", nullptr);
        static_cast<BoxCollider*>(car.QueryComponentExactTypeImplementation(BoxCollider::kClassID))
            ->SetSize(Vector3f(2.0f, 0.5f, 4.0f));
        auto& body = *static_cast<Rigidbody*>(car.QueryComponentExactTypeImplementation(Rigidbody::kClassID));
        body.SetMass(1000.0f);
        // The order fixes the indices that the tests use: 0 and 1 are the front wheels, 2 and 3
        // the rear ones, with +z as forward.
        const Vector3f corners[4] = {
            {-0.8f, -0.2f, 1.3f}, {0.8f, -0.2f, 1.3f}, {-0.8f, -0.2f, -1.3f}, {0.8f, -0.2f, -1.3f}};
        for (const Vector3f& corner : corners)
        {
            Orvane::GameObject& go = CreateGameObject("Wheel", "Transform", nullptr);
            go.GetComponentTransform().SetParent(&car.GetComponentTransform(), Transform::kLocalPositionStays);
            // Set after the parent, so the corner counts from the car's centre and not from the
            // world's origin.
            go.GetComponentTransform().SetLocalPosition(corner);
            AddComponents(go, "WheelCollider", nullptr);
            auto* native = static_cast<::WheelCollider*>(go.QueryComponentExactTypeImplementation(146));
            // Push to both lists together, or natives[i] and wheels[i] stop naming the same wheel.
            natives.push_back(native);
            wheels.push_back(WheelColliderRef::From(native));
            // The radius goes in through the face, so each car built here already depends on the
            // script setter.
            wheels.back().set_radius(0.4f);
        }
        return body;
    }
    void Run(float seconds)
    {
        // Steps of 0.02 s: 2.0 gives 100 and 0.1 gives 5. Rounding keeps a quotient that lands
        // just under a whole number from losing a step.
        for (int i = 0; i < static_cast<int>(std::lround(seconds / 0.02f)); ++i)
            physics->FixedUpdate();
    }

    // Plain pointers that own nothing. An entry dangles once its wheel is destroyed, while the
    // face at the same index can still be called and raises.
    std::vector<::WheelCollider*> natives;
    std::vector<WheelColliderRef> wheels;
};

TEST_F(WheelColliderScriptTest, EverySettingCrossesTheFaceWithTheWheelsOwnClampsAndRefusals)
{
    // No step is run in this test, so the height does not matter and what is read back comes from
    // the setters alone.
    MakeCar(5.0f);
    const WheelColliderRef& wheel = wheels[0];
    ::WheelCollider& native = *natives[0];

    wheel.set_center(Vector3(0.1f, -0.2f, 0.3f));
    EXPECT_EQ(native.GetCenter(), Vector3f(0.1f, -0.2f, 0.3f));
    EXPECT_EQ(wheel.get_center().z, 0.3f);
    wheel.set_suspensionSpring(JointSpring{30000.0f, 4000.0f, 0.25f});
    EXPECT_EQ(native.GetSuspensionSpring().spring, 30000.0f);
    EXPECT_EQ(native.GetSuspensionSpring().damper, 4000.0f);
    EXPECT_EQ(wheel.get_suspensionSpring().targetPosition, 0.25f);
    // The five numbers within each curve differ, so a field that crosses into its neighbour's
    // place shows up. The checks read some fields natively and others through the face, which
    // covers both directions of the copy.
    wheel.set_forwardFriction(WheelFrictionCurve{0.4f, 1.0f, 0.8f, 0.5f, 1.5f});
    wheel.set_sidewaysFriction(WheelFrictionCurve{0.2f, 1.2f, 0.5f, 0.75f, 2.0f});
    EXPECT_EQ(native.GetForwardFriction().m_AsymptoteSlip, 0.8f);
    EXPECT_EQ(native.GetSidewaysFriction().m_Stiffness, 2.0f);
    EXPECT_EQ(wheel.get_forwardFriction().extremumSlip, 0.4f);
    EXPECT_EQ(wheel.get_sidewaysFriction().asymptoteValue, 0.75f);

    // Each float: written through the face, what the wheel keeps, read back through the face.
    struct FloatCase
    {
        const char* what;
        // The setters are const because they change the wheel behind the reference, not the
        // reference itself.
        void (WheelColliderRef::*set)(float) const;
        float (WheelColliderRef::*get)() const;
        float written;
        // Differs from written where the wheel clamps or replaces the value, as with a mass of 0
        // kept as 1e-5.
        float kept;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The rows run in order on one wheel, and the checks after the loop count on the radius of
    // 0.45 and the motor torque of 120 left here. The NaN steer row starts from -360, so reading 0
    // shows that NaN resets the angle instead of keeping the old one.
    const FloatCase cases[] = {
        {"radius", &WheelColliderRef::set_radius, &WheelColliderRef::get_radius, 0.45f, 0.45f},
        {"suspension distance", &WheelColliderRef::set_suspensionDistance, &WheelColliderRef::get_suspensionDistance,
         0.35f, 0.35f},
        {"force point", &WheelColliderRef::set_forceAppPointDistance, &WheelColliderRef::get_forceAppPointDistance,
         0.1f, 0.1f},
        {"mass", &WheelColliderRef::set_mass, &WheelColliderRef::get_mass, 30.0f, 30.0f},
        {"mass 0", &WheelColliderRef::set_mass, &WheelColliderRef::get_mass, 0.0f, 1e-5f},
        {"damping 0", &WheelColliderRef::set_wheelDampingRate, &WheelColliderRef::get_wheelDampingRate, 0.0f, 0.001f},
        {"motor", &WheelColliderRef::set_motorTorque, &WheelColliderRef::get_motorTorque, 120.0f, 120.0f},
        {"brake", &WheelColliderRef::set_brakeTorque, &WheelColliderRef::get_brakeTorque, 80.0f, 80.0f},
        {"steer", &WheelColliderRef::set_steerAngle, &WheelColliderRef::get_steerAngle, 15.0f, 15.0f},
        {"steer 400", &WheelColliderRef::set_steerAngle, &WheelColliderRef::get_steerAngle, 400.0f, 360.0f},
        {"steer -1000", &WheelColliderRef::set_steerAngle, &WheelColliderRef::get_steerAngle, -1000.0f, -360.0f},
        {"steer NaN", &WheelColliderRef::set_steerAngle, &WheelColliderRef::get_steerAngle, nan, 0.0f},
        {"steer 1e-6", &WheelColliderRef::set_steerAngle, &WheelColliderRef::get_steerAngle, 1e-6f, 0.0f},
    };
    for (const FloatCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        (wheel.*c.set)(c.written);
        // The tolerance has to stay far below the smallest values in the table: with 1e-5 instead
        // of 1e-9, a steer angle of 1e-6 kept unchanged would pass as 0.
        EXPECT_NEAR((wheel.*c.get)(), c.kept, 1e-9f);
    }
    EXPECT_EQ(native.GetRadius(), 0.45f);
    EXPECT_EQ(native.GetMotorTorque(), 120.0f);

    // Values that are not finite reach the wheel, which refuses them with its error and keeps
    // what it had.
    CapturedLog log;
    wheel.set_radius(nan);
    wheel.set_motorTorque(std::numeric_limits<float>::infinity());
    // One bad component refuses the whole vector, so x stays at the 0.1 set at the start. With the
    // radius and the torque that makes the three log entries counted below.
    wheel.set_center(Vector3(nan, 0.0f, 0.0f));
    EXPECT_EQ(wheel.get_radius(), 0.45f);
    EXPECT_EQ(wheel.get_motorTorque(), 120.0f);
    EXPECT_EQ(wheel.get_center().x, 0.1f);
    EXPECT_EQ(log.Count("must be finite; the value is refused"), 3u) << log.Text();

    // Cleared so that the next checks see just the messages from the substep calls: 3 and 1 are
    // accepted, while a count of 0 is refused.
    log.Clear();
    wheel.ConfigureVehicleSubsteps(5.0f, 3, 1);
    EXPECT_FALSE(log.Contains("Invalid configuration of vehicle substeps.")) << log.Text();
    wheel.ConfigureVehicleSubsteps(5.0f, 0, 1);
    EXPECT_TRUE(log.Contains("Invalid configuration of vehicle substeps.")) << log.Text();
}

// A fixed step runs every wheel once per sub-step: counts a step could never finish are refused
// with the configuration error and the vehicle keeps the counts it had.
TEST_F(WheelColliderScriptTest, SubstepCountsNoStepCouldFinishAreRefusedAndTheOldOnesKept)
{
    Rigidbody& car = MakeCar(5.0f);
    const WheelColliderRef& wheel = wheels[0];
    ASSERT_NE(car.GetVehicle(), nullptr);
    // A reference into the live vehicle, so the checks below see each change without fetching it
    // again. It holds as long as the vehicle is not rebuilt or destroyed.
    const physx::PxVehicleWheelsSimData& sim = car.GetVehicle()->mWheelsSimData;
    wheel.ConfigureVehicleSubsteps(5.0f, 12, 1000);
    // getSubStepCount(false) reads the count for below the speed threshold, and true the one for
    // above it.
    EXPECT_EQ(sim.getSubStepCount(false), 12u);
    EXPECT_EQ(sim.getSubStepCount(true), 1000u) << "a thousand sub-steps is still a setting";
    // Known counts for the refusals to leave in place; they differ from each other and from the
    // earlier 12 and 1000.
    wheel.ConfigureVehicleSubsteps(5.0f, 8, 15);
    struct Case
    {
        int below;
        int above;
    };
    // Each row makes one of the two counts too large and leaves the other valid. 1001 is the first
    // value past the accepted 1000, and 1 << 20 is 1,048,576.
    const Case cases[] = {
        {std::numeric_limits<int>::max(), 15}, {8, std::numeric_limits<int>::max()}, {1001, 15}, {8, 1 << 20}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.below << " below, " << c.above << " above");
        // A new capture for each row, so the count of 1 belongs to this call alone.
        CapturedLog log;
        wheel.ConfigureVehicleSubsteps(5.0f, c.below, c.above);
        EXPECT_EQ(log.Count("Invalid configuration of vehicle substeps."), 1u) << log.Text();
        EXPECT_EQ(sim.getSubStepCount(false), 8u);
        EXPECT_EQ(sim.getSubStepCount(true), 15u);
    }
    // Five steps with the kept counts; a position that is still finite shows that the vehicle goes
    // on simulating after the refusals.
    Run(0.1f);
    EXPECT_TRUE(std::isfinite(car.GetPosition().y));
}

TEST_F(WheelColliderScriptTest, ACarDrivenThroughTheFaceStandsOnTheGroundDrivesAndBrakes)
{
    Orvane::GameObject& ground = AddGround();
    // The wheel centres start at 0.8 - 0.2 = 0.6 and their lowest points at 0.6 - 0.4 = 0.2 above
    // the ground. The two seconds let the car drop and its suspension settle before anything is
    // measured.
    Rigidbody& car = MakeCar(0.8f);
    Run(2.0f);
    for (size_t i = 0; i < wheels.size(); ++i)
    {
        SCOPED_TRACE(i);
        const WheelColliderRef& wheel = wheels[i];
        EXPECT_TRUE(wheel.get_isGrounded());
        // The 1,000 kg rest evenly on four wheels, 250 kg each. The contact force checked below is
        // that share times 9.81, about 2,452 N, within 5 percent.
        EXPECT_NEAR(wheel.get_sprungMass(), 250.0f, 1.0f);
        WheelHit hit;
        ASSERT_TRUE(wheel.GetGroundHit(hit));
        EXPECT_NEAR(hit.point.y, 0.0f, 0.01f);
        EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
        EXPECT_NEAR(hit.force, 250.0f * 9.81f, 250.0f * 9.81f * 0.05f);
        // The hit names the ground's collider as its script object.
        ASSERT_TRUE(static_cast<bool>(hit.collider));
        EXPECT_EQ(hit.collider.GetCachedPtr(), ground.QueryComponentExactTypeImplementation(BoxCollider::kClassID));
        EXPECT_EQ(std::string(hit.collider.get_gameObject().get_name()), "Ground");

        // Start values that a resting wheel cannot have, so a call that wrote nothing would fail
        // the comparisons with the native pose.
        Vector3 position(9, 9, 9);
        Quaternion rotation(0, 0, 0, 0);
        wheel.GetWorldPose(position, rotation);
        Vector3f nativePosition;
        Quaternionf nativeRotation;
        natives[i]->GetWorldPose(&nativePosition, &nativeRotation);
        EXPECT_EQ(position.x, nativePosition.x);
        EXPECT_EQ(position.y, nativePosition.y);
        EXPECT_EQ(position.z, nativePosition.z);
        EXPECT_EQ(rotation.w, nativeRotation.w);
        EXPECT_NEAR(position.y, 0.4f, 0.01f); // one radius above the ground
    }

    // Torque on the rear pair alone. The car must gain speed along +z, and the front wheel's
    // torque must still read 0, since each wheel keeps its own.
    wheels[2].set_motorTorque(200.0f);
    wheels[3].set_motorTorque(200.0f);
    Run(2.0f);
    EXPECT_GT(car.GetVelocity().z, 1.0f);
    EXPECT_GT(wheels[2].get_rpm(), 0.0f);
    EXPECT_EQ(wheels[0].get_motorTorque(), 0.0f);

    for (const WheelColliderRef& wheel : wheels)
    {
        // The motor torque is taken off as the brakes go on, so the rear wheels do not drive
        // against them.
        wheel.set_motorTorque(0.0f);
        wheel.set_brakeTorque(1500.0f);
    }
    Run(3.0f);
    EXPECT_LT(Magnitude(car.GetVelocity()), 0.05f);
    EXPECT_NEAR(wheels[2].get_rpm(), 0.0f, 0.5f);
}

TEST_F(WheelColliderScriptTest, AnAirborneWheelLeavesTheHitAloneAndADeadWheelRaisesFirst)
{
    // This test adds no ground, so the wheels have nothing to touch during the five steps.
    MakeCar(10.0f);
    Run(0.1f);
    WheelHit hit;
    // Marker values: they must survive the failed query here, and the force must survive the
    // raising one at the end too.
    hit.force = 7.0f;
    hit.point = Vector3(1, 2, 3);
    EXPECT_FALSE(wheels[0].get_isGrounded());
    EXPECT_FALSE(wheels[0].GetGroundHit(hit));
    EXPECT_EQ(hit.force, 7.0f);
    EXPECT_EQ(hit.point.y, 2.0f);
    EXPECT_FALSE(static_cast<bool>(hit.collider));

    // The reference is copied before the wheel is destroyed, as a script would still hold it.
    // natives[1] must not be used after the next line.
    const WheelColliderRef dead = wheels[1];
    DestroyObjectHighLevel(natives[1]);
    // Markers again: the call has to raise before it writes to either output.
    Vector3 position(1, 2, 3);
    Quaternion rotation(0.5f, 0.5f, 0.5f, 0.5f);
    EXPECT_EQ(ScriptingApiTesting::ScriptExceptionRaisedBy([&] { dead.GetWorldPose(position, rotation); }),
              "NullReferenceException: ");
    EXPECT_EQ(position.y, 2.0f);
    EXPECT_EQ(rotation.w, 0.5f);
    EXPECT_EQ(ScriptingApiTesting::ScriptExceptionRaisedBy([&] { dead.set_motorTorque(1.0f); }),
              "NullReferenceException: ");
    EXPECT_EQ(ScriptingApiTesting::ScriptExceptionRaisedBy([&] { (void)dead.GetGroundHit(hit); }),
              "NullReferenceException: ");
    // A reference that was never given a wheel must raise as well; the check accepts whatever
    // exception text comes.
    EXPECT_NE(ScriptingApiTesting::ScriptExceptionRaisedBy([&] { (void)WheelColliderRef().get_radius(); }), "");
    EXPECT_EQ(hit.force, 7.0f);
}
} // namespace WheelColliderScriptTests
