// The kit's vehicles in Bullet: a 1,000 kg box on four sprung wheels rests on its springs,
// drives forward under motor torque, brakes to a stop and turns when its front wheels steer.
#include "Platform/Physics3D/PxVehicle.h"
#include "Platform/Physics3D/Testing/KitTestFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace VehicleKitTests
{
using namespace physx;

// The lowest bit of the upper half that SkipOwnBody compares, carried by the chassis and by every
// wheel's ray.
constexpr PxU32 kVehicleWord = 1u << 16;

// The vehicle's own shapes and wheels share word2's upper half and never hit each other.
PxU32 SkipOwnBody(PxFilterData query, PxFilterData object, const void*, PxU32, PxU8&)
{
    // The test for nonzero keeps two untagged sides, both 0 in the upper half, from counting as
    // the same vehicle. A wheel's ray meets the chassis with equal tags and passes through; the
    // ground carries no tag and blocks.
    if ((query.word2 & 0xFFFF0000u) != 0 && (query.word2 & 0xFFFF0000u) == (object.word2 & 0xFFFF0000u))
        return PxQueryHitType::eNONE;
    return PxQueryHitType::eBLOCK;
}

// Grip in proportion to slip up to one load's worth.
void LinearTire(const void*, PxReal, PxReal longSlip, PxReal latSlip, PxReal, PxReal, PxReal radius, PxReal, PxReal,
                PxReal, PxReal load, PxReal, PxReal, PxReal& wheelTorque, PxReal& longForce, PxReal& latForce,
                PxReal& align)
{
    // Grip is full at a slip of 0.2, since 0.2 × 5 = 1; a slip of 0.1 gives half the load.
    longForce = std::clamp(longSlip * 5.0f, -1.0f, 1.0f) * load;
    // Sideways force works against the slip, hence the sign.
    latForce = -std::clamp(latSlip * 5.0f, -1.0f, 1.0f) * load;
    // The road's reaction on the wheel: the force that pushes the car forward slows the wheel's
    // spin.
    wheelTorque = -longForce * radius;
    align = 0.0f;
}

class VehicleKitTest : public physx::testing::KitTest
{
protected:
    static constexpr float kSpring = 35000.0f;
    // Split evenly about the rest position: 0.15 of compression and 0.15 of droop.
    static constexpr float kTravel = 0.3f;

    void SetUp() override
    {
        // Runs first, because the physics object and material used below come from the base
        // fixture.
        KitTest::SetUp();
        MakeScene();
        PxRigidStatic* ground = physics->createRigidStatic(PxTransform(PxVec3(0.0f, -1.0f, 0.0f)));
        ground->createShape(PxBoxGeometry(200.0f, 1.0f, 200.0f), *material);
        scene->addActor(*ground);

        car = physics->createRigidDynamic(PxTransform(PxVec3(0.0f, 0.8f, 0.0f)));
        PxShape* box = car->createShape(PxBoxGeometry(1.0f, 0.25f, 2.0f), *material);
        // Without the tag the wheels' rays would take the chassis for ground.
        box->setQueryFilterData(PxFilterData{0, 0, kVehicleWord, 0});
        car->setMass(1000.0f);
        // Set by hand, near the values of a solid 2 × 0.5 × 4 box of this mass, about 1354, 1667
        // and 354.
        car->setMassSpaceInertiaTensor(PxVec3(1400.0f, 1600.0f, 400.0f));
        scene->addActor(*car);

        PxVehicleWheelsSimData* sim = PxVehicleWheelsSimData::allocate(4);
        const PxVec3 corners[4] = {{-0.8f, -0.2f, 1.3f}, {0.8f, -0.2f, 1.3f}, {-0.8f, -0.2f, -1.3f}, {0.8f, -0.2f, -1.3f}};
        PxVec3 offsets[4];
        for (PxU32 i = 0; i < 4; ++i)
        {
            PxVehicleWheelData wheel;
            wheel.mRadius = 0.4f;
            wheel.mMass = 20.0f;
            // A solid disc's ½mr², with 0.16 = 0.4²: 1.6 for each wheel.
            wheel.mMOI = 0.5f * 20.0f * 0.16f;
            sim->setWheelData(i, wheel);
            PxVehicleSuspensionData suspension;
            suspension.mSpringStrength = kSpring;
            suspension.mSpringDamperRate = 4500.0f;
            suspension.mMaxCompression = kTravel * 0.5f;
            suspension.mMaxDroop = kTravel * 0.5f;
            sim->setSuspensionData(i, suspension);
            offsets[i] = PxVec3(corners[i].x, corners[i].y - kTravel * 0.5f, corners[i].z);
            sim->setWheelCentreOffset(i, offsets[i]);
            // Both forces act at the bottom of the tyre, one radius below the wheel's centre: -0.2
            // - 0.15 - 0.4 = -0.75. With the body at 0.8 the tyres start 0.05 above the ground.
            sim->setSuspForceAppPointOffset(i, PxVec3(offsets[i].x, offsets[i].y - 0.4f, offsets[i].z));
            sim->setTireForceAppPointOffset(i, PxVec3(offsets[i].x, offsets[i].y - 0.4f, offsets[i].z));
            sim->setSceneQueryFilterData(i, PxFilterData{0, 1, kVehicleWord, 0});
        }
        PxReal masses[4];
        // Needs all four offsets, so the masses go in with a second loop. The centre of mass lies
        // midway between the wheels, and each carries 250.
        PxVehicleComputeSprungMasses(4, offsets, PxVec3(), 1000.0f, 1, masses);
        for (PxU32 i = 0; i < 4; ++i)
        {
            // Read, changed and written back, so that the spring settings from the first loop
            // survive.
            PxVehicleSuspensionData suspension = sim->getSuspensionData(i);
            suspension.mSprungMass = masses[i];
            sim->setSuspensionData(i, suspension);
        }
        vehicle = PxVehicleNoDrive::allocate(4);
        vehicle->setup(physics, car, *sim);
        vehicle->setToRestState();
        vehicle->mWheelsDynData.setTireForceShaderFunction(&LinearTire);
        // The vehicle keeps its own wheel data after setup, which the tests read long after this
        // is gone.
        sim->free();

        // The batch query is given this vector's address, so it must not be resized afterwards;
        // the same goes for the results vector below.
        rays.resize(8);
        PxBatchQueryDesc desc;
        desc.queryMemory.userRaycastResultBuffer = rays.data();
        desc.queryMemory.raycastResultBufferSize = static_cast<PxU32>(rays.size());
        desc.maxRaycastResults = static_cast<PxU32>(rays.size());
        desc.preFilterShader = &SkipOwnBody;
        batch = scene->createBatchQuery(desc);
        pairs = PxVehicleDrivableSurfaceToTireFrictionPairs::allocate(1, 1);
        results.resize(4);
        wheelResults.wheelQueryResults = results.data();
        wheelResults.nbWheelQueryResults = 4;
    }
    void TearDown() override
    {
        // Undone in the reverse order of their making, and before the base fixture takes its own
        // objects down.
        pairs->release();
        batch->release();
        vehicle->free();
        KitTest::TearDown();
    }
    void Drive(int steps)
    {
        for (int i = 0; i < steps; ++i)
        {
            PxVehicleWheels* vehicles[1] = {vehicle};
            // The order matters: the rays find the ground under each wheel, the update turns those
            // hits into spring and tyre forces, and the step then moves the body by them.
            PxVehicleSuspensionRaycasts(batch, 1, vehicles, static_cast<PxU32>(rays.size()), rays.data());
            PxVehicleUpdates(0.02f, scene->getGravity(), *pairs, 1, vehicles, &wheelResults);
            Step(1);
        }
    }
    PxVec3 Forward() const
    {
        // This is the third column of the rotation matrix. Unturned it gives (0, 0, 1); a turn by
        // an angle about y gives the angle's sine as x.
        const PxQuat q = car->getGlobalPose().q;
        // The body's z axis turned by its rotation.
        return PxVec3(2.0f * (q.x * q.z + q.w * q.y), 2.0f * (q.y * q.z - q.w * q.x), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
    }

    PxRigidDynamic* car = nullptr;
    PxVehicleNoDrive* vehicle = nullptr;
    PxBatchQuery* batch = nullptr;
    PxVehicleDrivableSurfaceToTireFrictionPairs* pairs = nullptr;
    std::vector<PxRaycastQueryResult> rays;
    std::vector<PxWheelQueryResult> results;
    PxVehicleWheelQueryResult wheelResults;
};

TEST_F(VehicleKitTest, RestsWithEachSpringCompressedBySprungWeightOverStiffness)
{
    Drive(250);
    // Weight over stiffness: 250 × 9.81 / 35000, about 0.07, well inside the 0.15 of compression
    // allowed.
    const float expected = 250.0f * 9.81f / kSpring;
    for (PxU32 i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_FALSE(results[i].isInAir);
        EXPECT_EQ(results[i].tireContactActor != nullptr, true);
        EXPECT_NEAR(vehicle->mWheelsSimData.getSuspensionData(i).mSprungMass, 250.0f, 0.5f);
        EXPECT_NEAR(results[i].suspJounce, expected, expected * 0.05f);
        EXPECT_NEAR(results[i].tireContactPoint.y, 0.0f, 0.01f);
    }
    EXPECT_LT(std::fabs(car->getLinearVelocity().y), 0.01f);
}

TEST_F(VehicleKitTest, MotorTorqueDrivesForwardAndTheBrakeStopsIt)
{
    Drive(50);
    // Wheels 2 and 3 are the rear pair, at z = -1.3.
    vehicle->setDriveTorque(2, 200.0f);
    vehicle->setDriveTorque(3, 200.0f);
    Drive(100);
    const PxVec3 moving = car->getLinearVelocity();
    // 400 N·m on 0.4 m wheels pushes 1,000 kg at up to 1 m/s².
    EXPECT_GT(moving.z, 1.0f);
    // 100 steps of 0.02 make 2 seconds, so at 1 m/s² the speed cannot pass 2 m/s; the rest is
    // tolerance.
    EXPECT_LT(moving.z, 2.1f);
    EXPECT_LT(std::fabs(moving.x), 0.05f);
    EXPECT_GT(vehicle->mWheelsDynData.getWheelRotationSpeed(2), 0.0f);
    const float startZ = car->getGlobalPose().p.z;
    EXPECT_GT(startZ, 0.5f);

    for (PxU32 i = 0; i < 4; ++i)
    {
        // The motor is taken off as well, so that only the brake and the tyres act on the wheels.
        vehicle->setDriveTorque(i, 0.0f);
        vehicle->setBrakeTorque(i, 1500.0f);
    }
    Drive(150);
    EXPECT_LT(std::fabs(car->getLinearVelocity().z), 0.05f);
    // Exactly zero, because the brake locks the wheel: its 1500 N·m outweighs the 250 × 9.81 × 0.4
    // = 981 N·m the tyre can return at its resting load.
    EXPECT_EQ(vehicle->mWheelsDynData.getWheelRotationSpeed(0), 0.0f);
    EXPECT_GT(car->getGlobalPose().p.z, startZ);
}

TEST_F(VehicleKitTest, SteeredFrontWheelsTurnTheCarTowardsPositiveX)
{
    Drive(50);
    for (PxU32 i = 2; i < 4; ++i)
        vehicle->setDriveTorque(i, 200.0f);
    Drive(75);
    const float angle = 20.0f * 3.1415927f / 180.0f;
    // Only the front pair, 0 and 1, is steered, while the rear pair goes on driving.
    vehicle->setSteerAngle(0, angle);
    vehicle->setSteerAngle(1, angle);
    Drive(100);
    const PxVec3 forward = Forward();
    // The x part is the sine of the heading, so 0.2 asks for a turn of more than about 11.5
    // degrees.
    EXPECT_GT(forward.x, 0.2f);
    EXPECT_GT(car->getLinearVelocity().x, 0.1f);
    EXPECT_NEAR(results[0].steerAngle, angle, 1e-6f);
}

TEST_F(VehicleKitTest, WheelsWithoutGroundAreInTheAirAndFullyDrooped)
{
    // Lifted so that the tyres hang about 4.25 above the ground, far out of the suspension's
    // reach.
    car->setGlobalPose(PxTransform(PxVec3(0.0f, 5.0f, 0.0f)));
    Drive(1);
    for (PxU32 i = 0; i < 4; ++i)
    {
        EXPECT_TRUE(results[i].isInAir);
        EXPECT_EQ(results[i].tireContactShape, nullptr);
        // With no ground to push back, the spring hangs at its droop limit, -0.15.
        EXPECT_FLOAT_EQ(results[i].suspJounce, -kTravel * 0.5f);
    }
}
} // namespace VehicleKitTests
