// One vehicle update of 20 cars on four wheel colliders each (restamp, the batch of 80
// suspension rays, the sub-stepped wheel update) beside Bullet's raycast vehicle updating the
// same 20 chassis. The scenes' own steps between updates are not timed.
#include "Platform/Physics3D/PxPhysics.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/Vehicles.h"
#include "Runtime/Dynamics/WheelCollider.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "bench/common/PhysicsBenchMain.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

namespace
{
constexpr int kCars = 20;
// Seconds per step, shared by both engines. The 25 warm-up steps therefore cover half a second.
constexpr float kStep = 0.02f;
// Wheel offsets from the car's centre. The two with positive z come first, and the Bullet setup
// relies on that order when it marks wheels 0 and 1 as front wheels.
const Vector3f kCorners[4] = {{-0.8f, -0.2f, 1.3f}, {0.8f, -0.2f, 1.3f}, {-0.8f, -0.2f, -1.3f}, {0.8f, -0.2f, -1.3f}};

struct EngineCars
{
    std::vector<Orvane::GameObject*> objects;
    std::vector<WheelCollider*> wheels;
    physx::PxRigidStatic* ground = nullptr;
    // Builds the ground and the cars in the global dynamics scene, so they stay there until the
    // destructor takes them out.
    EngineCars()
    {
        // The ground is a bare kit box: the row is about the wheels, not the ground's collider.
        ground = GetDynamicsSDK()->createRigidStatic(physx::PxTransform(physx::PxVec3(0.0f, -0.5f, 0.0f)));
        ground->createShape(physx::PxBoxGeometry(400.0f, 0.5f, 400.0f), *GetDefaultPxMaterial());
        GetDynamicsScene()->addActor(*ground);
        for (int c = 0; c < kCars; ++c)
        {
            Orvane::GameObject& car = CreateGameObject("car", "Transform", "Rigidbody", "BoxCollider", nullptr);
            // Cars stand 5 apart and are 2 wide, so neighbours leave a gap of 3 and don't touch.
            // The last one is at x = 95, well inside the ground's half width of 400.
            car.GetComponentTransform().SetPosition(Vector3f(static_cast<float>(c) * 5.0f, 0.7f, 0.0f));
            // Full sizes here; Bullet's box takes half extents, so its (1, 0.25, 2) is the same
            // chassis.
            car.QueryComponent<BoxCollider>()->SetSize(Vector3f(2.0f, 0.5f, 4.0f));
            car.QueryComponent<Rigidbody>()->SetMass(1000.0f);
            // With a threshold of zero the body is not put to sleep while it stands still.
            car.QueryComponent<Rigidbody>()->GetActor()->setSleepThreshold(0.0f);
            // The scene is stepped directly here, without the manager's transform sync.
            car.QueryComponent<Rigidbody>()->GetActor()->setGlobalPose(
                physx::PxTransform(physx::PxVec3(static_cast<float>(c) * 5.0f, 0.7f, 0.0f)));
            // Only the cars are listed for the destructor; the wheel objects are children of their
            // car.
            objects.push_back(&car);
            for (const Vector3f& corner : kCorners)
            {
                Orvane::GameObject& go = CreateGameObject("wheel", "Transform", "WheelCollider", nullptr);
                go.GetComponentTransform().SetParent(&car.GetComponentTransform(), Transform::kLocalPositionStays);
                // Set after the parent, so the corner is an offset from the car. The wheel's
                // centre starts at 0.7 - 0.2 = 0.5, and with a radius of 0.4 its lowest point is
                // 0.1 above the ground.
                go.GetComponentTransform().SetLocalPosition(corner);
                auto* wheel = go.QueryComponent<WheelCollider>();
                wheel->SmartReset();
                // Set after the reset, so that the reset can't replace it.
                wheel->SetRadius(0.4f);
                wheels.push_back(wheel);
            }
        }
        // The cars stand still, awake, on their springs: driven for the whole run they would
        // leave the ground.
    }
    ~EngineCars()
    {
        for (Orvane::GameObject* go : objects)
            DestroyObjectHighLevel(go, true);
        ground->release();
    }
};

void EngineUpdateVehicles(benchmark::State& state)
{
    EngineCars cars;
    physx::PxScene* scene = GetDynamicsScene();
    // Lets the suspension settle for 25 * 0.02 = 0.5 s before timing. The order is that of the
    // timed loop: vehicles first, then the scene step.
    for (int i = 0; i < 25; ++i)
    {
        UpdateVehicles(kStep);
        scene->simulate(kStep);
        // Blocks until the step is finished, so the next update doesn't read bodies that are still
        // being simulated.
        scene->fetchResults(true);
    }
    for (auto _ : state)
    {
        // Within the timed part, so its cost counts towards the row.
        InvalidateVehicle(0);
        UpdateVehicles(kStep);
        state.PauseTiming();
        scene->simulate(kStep);
        scene->fetchResults(true);
        state.ResumeTiming();
    }
    // Every wheel holds a slot and touches the ground: the row times real raycasts and contacts.
    int grounded = 0;
    // With 20 cars of four wheels the counter reads 80 when all of them touch. A lower value means
    // that the row timed less contact work than intended.
    for (WheelCollider* wheel : cars.wheels)
        grounded += wheel->IsGrounded() ? 1 : 0;
    state.counters["grounded"] = grounded;

    benchmark::DoNotOptimize(gVehicleWheelQueryResults.data());
}

// Member order matters: the world takes pointers to the members above it, so they must be built
// first. On destruction the order is reversed, and the vehicles and bodies go before the world.
struct BulletCars
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    btBoxShape groundShape{btVector3(400.0f, 0.5f, 400.0f)};
    btBoxShape chassisShape{btVector3(1.0f, 0.25f, 2.0f)};
    std::unique_ptr<btRigidBody> ground;
    std::vector<std::unique_ptr<btRigidBody>> chassis;
    btDefaultVehicleRaycaster raycaster{&world};
    btRaycastVehicle::btVehicleTuning tuning;
    std::vector<std::unique_ptr<btRaycastVehicle>> vehicles;
    BulletCars()
    {
        world.setGravity(btVector3(0.0f, -9.81f, 0.0f));
        // A mass of zero makes the body static in Bullet.
        ground = std::make_unique<btRigidBody>(0.0f, nullptr, &groundShape);
        ground->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0.0f, -0.5f, 0.0f)));
        world.addRigidBody(ground.get());
        // The spring and damper values are divided by 250, a quarter of the 1000 kg chassis for
        // each of the four wheels. That gives 140 for the stiffness and 18 for both damping
        // values.
        tuning.m_suspensionStiffness = 35000.0f / 250.0f;
        tuning.m_suspensionDamping = 4500.0f / 250.0f;
        tuning.m_suspensionCompression = 4500.0f / 250.0f;
        // In centimetres, so it equals the rest length of 0.3 given to addWheel.
        tuning.m_maxSuspensionTravelCm = 30.0f;
        for (int c = 0; c < kCars; ++c)
        {
            btVector3 inertia;
            chassisShape.calculateLocalInertia(1000.0f, inertia);
            auto body = std::make_unique<btRigidBody>(1000.0f, nullptr, &chassisShape, inertia);
            body->setWorldTransform(
                btTransform(btQuaternion::getIdentity(), btVector3(static_cast<float>(c) * 5.0f, 0.7f, 0.0f)));
            // Bullet's counterpart of the zero sleep threshold: the standing chassis stays active.
            body->setActivationState(DISABLE_DEACTIVATION);
            world.addRigidBody(body.get());
            auto vehicle = std::make_unique<btRaycastVehicle>(tuning, body.get(), &raycaster);
            // Axis indices for right, up and forward: x, y and z.
            vehicle->setCoordinateSystem(0, 1, 2);
            for (int w = 0; w < 4; ++w)
            {
                const Vector3f& corner = kCorners[w];
                // The suspension points down and the axle along negative x. The last argument
                // marks the front wheels, which are the first two corners.
                vehicle->addWheel(btVector3(corner.x, corner.y, corner.z), btVector3(0.0f, -1.0f, 0.0f),
                                  btVector3(-1.0f, 0.0f, 0.0f), 0.3f, 0.4f, tuning, w < 2);
            }
            world.addAction(vehicle.get());
            // The vehicle holds a plain pointer to the body. Moving the unique_ptr into the vector
            // leaves the body at its address, so that pointer stays valid even when the vector
            // grows.
            chassis.push_back(std::move(body));
            vehicles.push_back(std::move(vehicle));
        }
    }
    // The world keeps plain pointers and outlives the vehicles and bodies by member order, so
    // everything is taken out of it here first.
    ~BulletCars()
    {
        for (auto& vehicle : vehicles)
            world.removeAction(vehicle.get());
        for (auto& body : chassis)
            world.removeRigidBody(body.get());
        world.removeRigidBody(ground.get());
    }
};

void BulletRaycastVehicles(benchmark::State& state)
{
    BulletCars cars;
    // The vehicles run as actions inside the world's step; here they are taken out of it so that
    // only their update is timed, as the engine's row times only its own.
    for (auto& vehicle : cars.vehicles)
        cars.world.removeAction(vehicle.get());
    for (int i = 0; i < 25; ++i)
    {
        for (auto& vehicle : cars.vehicles)
            vehicle->updateVehicle(kStep);
        // With zero substeps Bullet takes one step of exactly kStep, rather than gathering time
        // for its own fixed step.
        cars.world.stepSimulation(kStep, 0);
    }
    for (auto _ : state)
    {
        for (auto& vehicle : cars.vehicles)
            vehicle->updateVehicle(kStep);
        state.PauseTiming();
        cars.world.stepSimulation(kStep, 0);
        state.ResumeTiming();
    }
    // Put back because the destructor removes every vehicle from the world.
    for (auto& vehicle : cars.vehicles)
        cars.world.addAction(vehicle.get());
    benchmark::DoNotOptimize(cars.vehicles.data());
}

BENCHMARK(EngineUpdateVehicles)->Unit(benchmark::kMicrosecond);
BENCHMARK(BulletRaycastVehicles)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    return RunPhysicsBenchmarks(argc, argv);
}
