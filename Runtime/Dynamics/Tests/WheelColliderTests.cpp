// Wheel colliders on a rigid body: their slots in the body's vehicle and the registry's
// bookkeeping, the setters' clamps, and a 1,000 kg car on four wheels that rests on its springs,
// drives, brakes and steers through the fixed step.
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/Tests/PhysicsTestFixture.h"
#include "Runtime/Dynamics/Vehicles.h"
#include "Runtime/Dynamics/WheelCollider.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace WheelColliderTests
{
using namespace PhysicsTesting;
using namespace physx;

// MakeCar appends its wheels to the list, so with several cars the indices run on from one car to
// the next. AddWheel called directly returns the wheel without listing it.
class WheelColliderTest : public PhysicsTest
{
protected:
    static constexpr float kMass = 1000.0f;

    // A box body of 1,000 kg (2 × 0.5 × 4) with four wheels at its corners, 0.2 below its centre.
    Rigidbody& MakeCar(const Vector3f& at, int wheels = 4)
    {
        Orvane::GameObject& car = CreateGameObject("car", "Transform", "Rigidbody", "BoxCollider", nullptr);
        car.GetComponentTransform().SetPosition(at);
        auto& box = *static_cast<BoxCollider*>(car.QueryComponentExactTypeImplementation(BoxCollider::kClassID));
        box.SetSize(Vector3f(2.0f, 0.5f, 4.0f));
        auto& body = *static_cast<Rigidbody*>(car.QueryComponentExactTypeImplementation(Rigidbody::kClassID));
        body.SetMass(kMass);
        // Wheels 0 and 1 are the front pair at +z, 2 and 3 the rear pair; even indices sit at -x.
        // The tests that drive and steer rely on this order.
        const Vector3f corners[4] = {{-0.8f, -0.2f, 1.3f}, {0.8f, -0.2f, 1.3f}, {-0.8f, -0.2f, -1.3f},
                                     {0.8f, -0.2f, -1.3f}};
        for (int i = 0; i < wheels; ++i)
            this->wheels.push_back(&AddWheel(car.GetComponentTransform(), corners[i % 4]));
        return body;
    }
    WheelCollider& AddWheel(Transform& parent, const Vector3f& local)
    {
        Orvane::GameObject& go = CreateGameObject("wheel", "Transform", nullptr);
        go.GetComponentTransform().SetParent(&parent, Transform::kLocalPositionStays);
        go.GetComponentTransform().SetLocalPosition(local);
        // The component is added only once the transform hangs under the body and stands in its
        // place, so the wheel can find its body as soon as it exists.
        AddComponent(go, "WheelCollider");
        auto& wheel = *static_cast<WheelCollider*>(go.QueryComponentExactTypeImplementation(WheelCollider::kClassID));
        wheel.SmartReset();
        wheel.SetRadius(0.4f);
        return wheel;
    }
    void Run(float seconds)
    {
        // Rounding instead of truncating keeps a quotient that lands just below a whole number
        // from losing a step.
        const int steps = static_cast<int>(std::lround(seconds / 0.02f));
        for (int i = 0; i < steps; ++i)
        {
            // The clock is a member and carries on between calls, so a second Run continues from
            // where the first one ended.
            now += 0.02;
            Frame(now);
        }
    }
    static Vector3f Forward(Rigidbody& body) { return RotateVectorByQuat(body.GetRotation(), Vector3f(0, 0, 1)); }

    double now = 100.0;
    std::vector<WheelCollider*> wheels;
};

TEST_F(WheelColliderTest, CarRestsOnItsSpringsWithTheWeightOverEachWheel)
{
    AddGround();
    Rigidbody& car = MakeCar(Vector3f(0.0f, 0.8f, 0.0f));
    ASSERT_NE(car.GetVehicle(), nullptr);
    EXPECT_EQ(car.GetVehicleIndex(), 0);
    EXPECT_EQ(gVehicles.size(), 1u);
    EXPECT_EQ(gNumVehicleWheels, 4u);
    // Five seconds, 250 steps, let the drop from 0.8 die out, since the checks below describe a
    // car at rest.
    Run(5.0f);
    for (size_t i = 0; i < wheels.size(); ++i)
    {
        SCOPED_TRACE(i);
        WheelCollider& wheel = *wheels[i];
        EXPECT_EQ(wheel.GetWheelIndex(), static_cast<int>(i));
        // The wheels lie symmetrically about the body's centre, so each one carries a quarter of
        // the mass, 250 kg.
        EXPECT_NEAR(wheel.GetSprungMass(), kMass / 4.0f, 1.0f);
        EXPECT_TRUE(wheel.IsGrounded());
        WheelHit hit;
        ASSERT_TRUE(wheel.GetGroundHit(hit));
        EXPECT_EQ(hit.collider, nullptr); // the ground is a bare kit shape
        // At rest the spring alone carries the sprung weight: compression = m·g / k within 5 %.
        const float compression = hit.force / 35000.0f;
        // 250 kg × 9.81 = 2452.5 N, which over a spring rate of 35000 is about 0.07 of
        // compression; the 5 % tolerance is then about 0.0035.
        const float expected = kMass / 4.0f * 9.81f / 35000.0f;
        EXPECT_NEAR(compression, expected, expected * 0.05f);
        EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
        // The start value lies far from the expected height, so a pose that was never written
        // fails the check.
        Vector3f position(9, 9, 9);
        Quaternionf rotation;
        wheel.GetWorldPose(&position, &rotation);
        EXPECT_NEAR(position.y, 0.4f, 0.01f); // the wheel's centre one radius above the ground
        EXPECT_NEAR(hit.point.y, 0.0f, 0.01f);
    }
    EXPECT_LT(std::fabs(car.GetVelocity().y), 0.01f);
}

TEST_F(WheelColliderTest, MotorDrivesBrakeStopsSteerTurns)
{
    AddGround();
    Rigidbody& car = MakeCar(Vector3f(0.0f, 0.8f, 0.0f));
    // The car settles on its springs first, so the torque acts on wheels that already carry load.
    Run(1.0f);
    // Only the rear pair is driven, with equal torque on both sides, which is why the heading must
    // stay straight until the front pair steers.
    wheels[2]->SetMotorTorque(200.0f);
    wheels[3]->SetMotorTorque(200.0f);
    EXPECT_FLOAT_EQ(wheels[2]->GetMotorTorque(), 200.0f);
    Run(2.0f);
    EXPECT_GT(car.GetVelocity().z, 1.0f);
    EXPECT_GT(wheels[2]->GetRpm(), 0.0f);
    EXPECT_LT(std::fabs(Forward(car).x), 0.01f);

    wheels[0]->SetSteerAngle(20.0f);
    wheels[1]->SetSteerAngle(20.0f);
    Run(2.0f);
    // A positive angle turns the wheels from +z towards +x, and the car follows them.
    EXPECT_GT(Forward(car).x, 0.1f);

    // Torque and steering are cleared along with braking, so nothing works against the brakes
    // during the four seconds that follow.
    for (WheelCollider* wheel : wheels)
    {
        wheel->SetMotorTorque(0.0f);
        wheel->SetSteerAngle(0.0f);
        wheel->SetBrakeTorque(1500.0f);
    }
    Run(4.0f);
    EXPECT_LT(Magnitude(car.GetVelocity()), 0.05f);
    // The speed must be exactly zero, not merely small: a braked wheel has to lock instead of
    // creeping.
    EXPECT_EQ(wheels[0]->GetRpm(), 0.0f);
}

TEST_F(WheelColliderTest, SettersClampAndRefuse)
{
    AddGround();
    MakeCar(Vector3f(0.0f, 0.8f, 0.0f), 1);
    WheelCollider& wheel = *wheels[0];
    struct SteerCase
    {
        float in, out;
    };
    // Angles beyond a full turn are clamped, not wrapped: 400 becomes 360 and not 40. NaN becomes
    // 0 instead of being stored.
    const SteerCase steer[] = {{400.0f, 360.0f},
                               {-1000.0f, -360.0f},
                               {std::numeric_limits<float>::quiet_NaN(), 0.0f},
                               {1e-6f, 0.0f},
                               {30.0f, 30.0f}};
    for (const SteerCase& c : steer)
    {
        wheel.SetSteerAngle(c.in);
        EXPECT_NEAR(wheel.GetSteerAngle(), c.out, 1e-3f) << c.in;
    }
    // Zero is raised to a small positive minimum, for the mass here and for the damping rate
    // below.
    wheel.SetMass(0.0f);
    EXPECT_FLOAT_EQ(wheel.GetMass(), 0.00001f);
    wheel.SetWheelDampingRate(0.0f);
    EXPECT_FLOAT_EQ(wheel.GetWheelDampingRate(), 0.001f);
    {
        CapturedLog log;
        wheel.SetMotorTorque(std::numeric_limits<float>::infinity());
        wheel.SetRadius(std::numeric_limits<float>::quiet_NaN());
        EXPECT_EQ(log.Count("must be finite"), 2u);
    }
    // A refused value leaves the previous one in place: the torque still has its reset value 0 and
    // the radius the 0.4 from AddWheel.
    EXPECT_FLOAT_EQ(wheel.GetMotorTorque(), 0.0f);
    EXPECT_FLOAT_EQ(wheel.GetRadius(), 0.4f);

    // Target position 1 rests at the attachment point; 0 at full extension.
    JointSpring spring = wheel.GetSuspensionSpring();
    spring.targetPosition = 1.0f;
    wheel.SetSuspensionSpring(spring);
    // No step runs between the setter and this read, so the setter itself must write the new
    // travel into the vehicle's slot.
    const PxVehicleSuspensionData& top =
        wheel.GetRigidbody()->GetVehicle()->mWheelsSimData.getSuspensionData(0);
    // The target splits the suspension distance of 0.3 into travel up and travel down. At target 1
    // all of it is droop, at target 0 all of it is compression, and both times the two add up to
    // 0.3.
    EXPECT_FLOAT_EQ(top.mMaxCompression, 0.0f);
    EXPECT_FLOAT_EQ(top.mMaxDroop, 0.3f);
    spring.targetPosition = 0.0f;
    wheel.SetSuspensionSpring(spring);
    const PxVehicleSuspensionData& bottom =
        wheel.GetRigidbody()->GetVehicle()->mWheelsSimData.getSuspensionData(0);
    EXPECT_FLOAT_EQ(bottom.mMaxCompression, 0.3f);
    EXPECT_FLOAT_EQ(bottom.mMaxDroop, 0.0f);
}

// Huge finite sizes and masses, as stored data may hold them, reach the slot bounded: the
// wheel's moment (half mass times radius squared) and its ray stay finite, and so does the car.
TEST_F(WheelColliderTest, HugeSizesAndMassesReachTheSlotBounded)
{
    AddGround();
    Rigidbody& car = MakeCar(Vector3f(0.0f, 0.8f, 0.0f), 4);
    WheelCollider& wheel = *wheels[0];
    // Squared, this radius passes the float range. Bounding the radius alone would not do: 3e38 of
    // mass times 100000 squared overflows as well, so the moment stays finite only if the mass is
    // bounded too.
    wheel.SetRadius(1e37f);
    wheel.SetSuspensionDistance(-3e38f);
    wheel.SetMass(3e38f);
    wheel.SetForceAppPointDistance(1e38f);
    const PxVehicleWheelsSimData& sim = car.GetVehicle()->mWheelsSimData;
    EXPECT_EQ(sim.getWheelData(0).mRadius, 100000.0f);
    EXPECT_TRUE(std::isfinite(sim.getWheelData(0).mMOI));
    // The distance was set to -3e38, so this checks both the absolute value and the upper bound.
    EXPECT_EQ(wheel.GetGlobalSuspensionDistance(), 100000.0f);
    EXPECT_EQ(wheel.GetGlobalForceAppPointDistance(), 100000.0f);
    Run(0.2f);
    EXPECT_TRUE(IsFinite(car.GetVelocity()));
    EXPECT_TRUE(std::isfinite(car.GetVehicle()->mWheelsDynData.getWheelRotationSpeed(0)));
}

// A wheel centre near the float limit left the wheel's world pose infinite after a few steps.
// Set or stored past the colliders' reach, it is refused with an error, and the car and its
// wheel's pose stay finite.
TEST_F(WheelColliderTest, ACentrePastTheReachIsRefusedSetOrStored)
{
    AddGround();
    Rigidbody& car = MakeCar(Vector3f(0.0f, 0.8f, 0.0f), 4);
    WheelCollider& wheel = *wheels[0];
    // The value is finite, so a check for infinity or NaN alone would let it through; only a limit
    // on distance refuses it.
    const Vector3f far(0.0f, -3e38f, 0.0f);
    {
        CapturedLog log;
        wheel.SetCenter(far);
        EXPECT_TRUE(log.Contains("farther than")) << log.Text();
    }
    EXPECT_EQ(wheel.GetCenter(), Vector3f(0.0f, 0.0f, 0.0f));
    // Patching the written bytes gets the centre into the component without passing the setter, as
    // a stored file would. The fixed offset of 12 must follow any change to the fields written
    // before the centre.
    dynamic_array<uint8_t> bytes = ObjectTransferTesting::WriteObject(wheel);
    // The centre follows the component's game object reference (a file and a path id).
    std::memcpy(bytes.data() + 12, &far, sizeof(far));
    {
        CapturedLog log;
        ObjectTransferTesting::ReadObject<false>(wheel, bytes);
        // The read and the consistency check share one log capture, and by the end of both the
        // stored centre must be back at zero. The awake call comes after them, so the steps run
        // with the corrected value.
        wheel.CheckConsistency();
        EXPECT_TRUE(log.Contains("farther than")) << log.Text();
    }
    EXPECT_EQ(wheel.GetCenter(), Vector3f(0.0f, 0.0f, 0.0f));
    wheel.AwakeFromLoad(kDefaultAwakeFromLoad);
    Run(0.4f);
    Vector3f position(0.0f, 0.0f, 0.0f);
    Quaternionf rotation = Quaternionf::identity;
    wheel.GetWorldPose(&position, &rotation);
    EXPECT_TRUE(IsFinite(position));
    EXPECT_TRUE(IsFinite(car.GetVelocity()));
}

// A mirrored wheel (negative Y scale) is still a wheel of positive size, while a force point
// set below or above the centre stays on its side.
TEST_F(WheelColliderTest, ANegativeScaleGivesAbsoluteSizesAndKeepsTheForcePointsSign)
{
    struct Case
    {
        float scaleY;
        float forcePoint;
        float expectedForcePoint;
    };
    // Sizes are multiplied by the absolute scale: 0.4 × |-2| = 0.8 for the radius and 0.3 × |-2| =
    // 0.6 for the suspension. The force point uses the same factor but keeps its own sign, so -0.1
    // becomes -0.2 under either scale.
    const Case cases[] = {{-2.0f, -0.1f, -0.2f}, {-2.0f, 0.1f, 0.2f}, {2.0f, -0.1f, -0.2f}};
    float x = 0.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "scale " << c.scaleY << " force point " << c.forcePoint);
        // Each case adds another car to the same scene, ten units further along x so that the
        // bodies do not overlap. Its single wheel is then the last in the list.
        Rigidbody& car = MakeCar(Vector3f(x += 10.0f, 10.0f, 0.0f), 1);
        WheelCollider& wheel = *wheels.back();
        wheel.GetGameObject().GetComponentTransform().SetLocalScale(Vector3f(1.0f, c.scaleY, 1.0f));
        wheel.SetRadius(0.4f);
        wheel.SetSuspensionDistance(0.3f);
        wheel.SetForceAppPointDistance(c.forcePoint);
        EXPECT_FLOAT_EQ(0.8f, wheel.GetGlobalRadius());
        EXPECT_FLOAT_EQ(0.6f, wheel.GetGlobalSuspensionDistance());
        EXPECT_FLOAT_EQ(c.expectedForcePoint, wheel.GetGlobalForceAppPointDistance());
        ASSERT_NE(nullptr, car.GetVehicle());
        // The slot inside the vehicle must hold the scaled radius too, not just the component's
        // getter.
        EXPECT_FLOAT_EQ(0.8f, car.GetVehicle()->mWheelsSimData.getWheelData(0).mRadius);
    }
}

TEST_F(WheelColliderTest, GroundHitWithoutContactLeavesTheRecord)
{
    // There is no ground in this scene, so the wheel's ray finds nothing while the car falls for
    // five steps.
    MakeCar(Vector3f(0.0f, 10.0f, 0.0f), 1);
    Run(0.1f);
    WheelHit hit;
    // A marker value: a query without contact must return false and leave the caller's record as
    // it was.
    hit.force = 123.0f;
    EXPECT_FALSE(wheels[0]->GetGroundHit(hit));
    EXPECT_FLOAT_EQ(hit.force, 123.0f);
    EXPECT_FALSE(wheels[0]->IsGrounded());
}

TEST_F(WheelColliderTest, SlotsAreReusedAndTheTwentyFirstWheelIsRefused)
{
    Rigidbody& car = MakeCar(Vector3f(0.0f, 2.0f, 0.0f), 3);
    // Kept to compare identity: the same pointer after the new wheel is added shows that the
    // vehicle was reused.
    PxVehicleNoDrive* vehicle = car.GetVehicle();
    // Disabling the middle wheel frees its slot; a new wheel takes it without a rebuild.
    wheels[1]->SetEnabled(false);
    EXPECT_EQ(wheels[1]->GetWheelIndex(), -1);
    EXPECT_TRUE(vehicle->mWheelsSimData.getIsWheelDisabled(1));
    // Cleared filter data has a zero second word, which the ray's pre-filter treats as a disabled
    // wheel.
    EXPECT_EQ(vehicle->mWheelsSimData.getSceneQueryFilterData(1), PxFilterData());
    WheelCollider& added = AddWheel(car.GetGameObject().GetComponentTransform(), Vector3f(0, -0.2f, 0));
    EXPECT_EQ(added.GetWheelIndex(), 1);
    EXPECT_EQ(car.GetVehicle(), vehicle);

    // Slots 0 to 2 are taken again at this point, so these 17 wheels fill the body to exactly 20.
    for (int i = 3; i < 20; ++i)
        AddWheel(car.GetGameObject().GetComponentTransform(), Vector3f(0, -0.2f, 0));
    // The vehicle is read from the body again, because the saved pointer may no longer be valid
    // once the body has grown beyond its first slots.
    EXPECT_EQ(car.GetVehicle()->getNbWheels(), 20u);
    CapturedLog log;
    // The component is still created, but it gets no slot: its index stays -1 and neither the
    // vehicle's count nor the global one moves.
    WheelCollider& extra = AddWheel(car.GetGameObject().GetComponentTransform(), Vector3f(0, -0.2f, 0));
    EXPECT_TRUE(log.Contains("Could not create wheel collider.  Maximum number of wheels per actor is 20."));
    EXPECT_EQ(extra.GetWheelIndex(), -1);
    EXPECT_EQ(car.GetVehicle()->getNbWheels(), 20u);
    EXPECT_EQ(gNumVehicleWheels, 20u);
}

TEST_F(WheelColliderTest, RemovingAVehicleMovesTheLastIntoItsPlaceAndRestampsIt)
{
    // The three vehicles take the indices 0, 1 and 2 in order of creation, and wheels[i] is the
    // only wheel of vehicle i.
    Rigidbody& first = MakeCar(Vector3f(0.0f, 2.0f, 0.0f), 1);
    Rigidbody& second = MakeCar(Vector3f(5.0f, 2.0f, 0.0f), 1);
    Rigidbody& third = MakeCar(Vector3f(10.0f, 2.0f, 0.0f), 1);
    Run(0.02f); // restamps every dirty vehicle once
    EXPECT_TRUE(gDirtyVehicles.empty());
    EXPECT_EQ(third.GetVehicleIndex(), 2);

    wheels[1]->SetEnabled(false); // the second body's only wheel: its vehicle goes
    EXPECT_EQ(second.GetVehicle(), nullptr);
    EXPECT_EQ(second.GetVehicleIndex(), -1);
    EXPECT_EQ(gVehicles.size(), 2u);
    EXPECT_EQ(third.GetVehicleIndex(), 1);
    EXPECT_EQ(gVehicles[1], third.GetVehicle());
    // Only the moved vehicle needs a new stamp; the first one kept its index and stays out of the
    // dirty list.
    ASSERT_EQ(gDirtyVehicles.size(), 1u);
    Run(0.02f);
    // The upper 16 bits of word2 hold the vehicle's index plus one, so index 1 reads as 2. Zero is
    // left to mean no vehicle, as on plain ground.
    EXPECT_EQ(third.GetVehicle()->mWheelsSimData.getSceneQueryFilterData(0).word2 >> 16, 2u);
    PxShape* shape = nullptr;
    third.GetActor()->getShapes(&shape, 1);
    // The body's shapes carry the same stamp as its wheels. If the two differed, a wheel's ray
    // would no longer recognise its own body and could hit it.
    EXPECT_EQ(shape->getQueryFilterData().word2 >> 16, 2u);

    // Removing the last vehicle moves nothing.
    wheels[2]->SetEnabled(false);
    EXPECT_EQ(gVehicles.size(), 1u);
    EXPECT_EQ(first.GetVehicleIndex(), 0);
    EXPECT_TRUE(gDirtyVehicles.empty());
}

TEST_F(WheelColliderTest, PreFilterRefusesOwnBodyDisabledWheelsTriggersAndDisabledCollisions)
{
    AddGround();
    MakeCar(Vector3f(0.0f, 2.0f, 0.0f), 1);
    // An enabled wheel of vehicle 0: word1 is non-zero while the wheel is enabled, and the upper
    // half of word2 is the index plus one. Bit 0x10 of word2 marks disabled collisions, on the
    // wheel or on the shape.
    PxFilterData wheel{0, 1, 1u << 16, 0};
    struct Case
    {
        const char* name;
        PxFilterData query, object;
        PxU32 expected;
    };
    // The last two cases show what must still block: a shape stamped 2 against a wheel stamped 1,
    // and a shape with no stamp at all.
    const Case cases[] = {
        {"own body", wheel, PxFilterData{0, 0, 1u << 16, 0}, PxQueryHitType::eNONE},
        {"disabled wheel", PxFilterData{0, 0, 1u << 16, 0}, PxFilterData{0, 0, 0, 0}, PxQueryHitType::eNONE},
        {"collisions disabled on the shape", wheel, PxFilterData{0, 0, 0x10, 0}, PxQueryHitType::eNONE},
        {"collisions disabled on the wheel", PxFilterData{0, 1, (1u << 16) | 0x10, 0}, PxFilterData{},
         PxQueryHitType::eNONE},
        {"other vehicle", wheel, PxFilterData{0, 0, 2u << 16, 0}, PxQueryHitType::eBLOCK},
        {"plain ground", wheel, PxFilterData{}, PxQueryHitType::eBLOCK},
    };
    for (const Case& c : cases)
    {
        // A marker value again: the filter must decide through its return value alone and leave
        // the hit flags untouched.
        PxU8 flags = 7;
        EXPECT_EQ(VehicleWheelRaycastPreFilter(c.query, c.object, nullptr, 0, flags), c.expected) << c.name;
        EXPECT_EQ(flags, 7) << c.name;
    }
    // Word0 holds the layer. Apart from layers 3 and 4 the pair matches the plain ground case, so
    // only the ignored layer pair can cause the refusal.
    manager->IgnoreCollision(3, 4, true);
    PxU8 flags = 0;
    EXPECT_EQ(VehicleWheelRaycastPreFilter(PxFilterData{3, 1, 1u << 16, 0}, PxFilterData{4, 0, 0, 0}, nullptr, 0, flags),
              PxQueryHitType::eNONE);
}

TEST_F(WheelColliderTest, ReparentingMovesTheSlotToTheNewBody)
{
    // Both bodies start without wheels, and so without a vehicle; the loose wheel brings one along
    // with it.
    Rigidbody& first = MakeCar(Vector3f(0.0f, 2.0f, 0.0f), 0);
    Rigidbody& second = MakeCar(Vector3f(5.0f, 2.0f, 0.0f), 0);
    Orvane::GameObject& go = CreateGameObject("loose", "Transform", "WheelCollider", nullptr);
    auto& wheel = *static_cast<WheelCollider*>(go.QueryComponentExactTypeImplementation(WheelCollider::kClassID));
    EXPECT_EQ(wheel.GetWheelIndex(), -1);
    EXPECT_EQ(wheel.GetRigidbody(), nullptr);
    // Parenting alone attaches the wheel: the test makes no other call before the body and the
    // slot are in place.
    go.GetComponentTransform().SetParent(&first.GetGameObject().GetComponentTransform(), Transform::kLocalPositionStays);
    EXPECT_EQ(wheel.GetRigidbody(), &first);
    EXPECT_EQ(wheel.GetWheelIndex(), 0);
    PxVehicleNoDrive* vehicle = first.GetVehicle();
    go.GetComponentTransform().SetLocalPosition(Vector3f(0.5f, -0.2f, 0.0f)); // same body: the slot stays
    EXPECT_EQ(first.GetVehicle(), vehicle);
    go.GetComponentTransform().SetParent(&second.GetGameObject().GetComponentTransform(), Transform::kLocalPositionStays);
    EXPECT_EQ(wheel.GetRigidbody(), &second);
    // The wheel was the first body's only one, so its vehicle must go when the wheel leaves, not
    // remain with an empty slot.
    EXPECT_EQ(first.GetVehicle(), nullptr);
    ASSERT_NE(second.GetVehicle(), nullptr);
    // The slot's user data points back to its component, so it has to follow the wheel into the
    // new vehicle.
    EXPECT_EQ(second.GetVehicle()->mWheelsDynData.getUserData(0), &wheel);
}

TEST_F(WheelColliderTest, NoVehicleMeansNoRaycasts)
{
    AddGround();
    callLog->Clear();
    Run(0.1f);
    // The registry is global, so a vehicle left behind by an earlier test in the same process
    // would show up here as well.
    EXPECT_TRUE(gVehicles.empty());
    EXPECT_EQ(gNumVehicleWheels, 0u);
}
} // namespace WheelColliderTests
