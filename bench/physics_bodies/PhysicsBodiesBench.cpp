// The rigid body and box collider components against the raw Bullet work they stand for:
// creating and destroying the rigid body and box collider of 1,000 game objects made beforehand
// (and, as a wider reported row, 1,000 whole box bodies: game object, transform, rigid body, box
// collider) beside 1,000 btRigidBody over btBoxShape added to and removed from a world; AddForce on 1,000
// bodies beside applyCentralForce; the mass distribution update of a body with 10 box colliders
// beside btCompoundShape::calculatePrincipalAxisTransform over 10 boxes; and, reported, a resize
// of one body among 1,000 resting boxes (the cost of a rebuild with many pairs in the scene) and
// the physics manager's per-frame interpolation of 1,000 bodies.
#include "Platform/Physics3D/KitHooks.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/DynamicsClasses.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "bench/common/PhysicsBenchMain.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

namespace
{
constexpr int kBodies = 1000;
constexpr int kShapes = 10;

Vector3f BodyPosition(int i)
{
    return Vector3f(static_cast<float>(i % 25) * 1.5f, 1.0f + static_cast<float>(i / 25 % 4) * 1.2f,
                    static_cast<float>(i / 100) * 1.5f);
}

Rigidbody& MakeBoxBody(int i)
{
    Orvane::GameObject& go = CreateGameObject("box", "Transform", "Rigidbody", "BoxCollider", nullptr);
    go.GetComponentTransform().SetPosition(BodyPosition(i));
    return *go.QueryComponent<Rigidbody>();
}

// The components alone: the game objects and their transforms, already placed, outlive the
// loop, as the raw side's world does; the collider goes first, as the raw side removes its body
// before it frees the shape.
void CreateDestroyBoxBodyComponents(benchmark::State& state)
{
    std::vector<Orvane::GameObject*> objects(kBodies);
    for (int i = 0; i < kBodies; ++i)
    {
        objects[i] = &CreateGameObject("box", "Transform", nullptr);
        objects[i]->GetComponentTransform().SetPosition(BodyPosition(i));
    }
    std::vector<Orvane::Component*> bodies(kBodies), colliders(kBodies);
    for (auto _ : state)
    {
        for (int i = 0; i < kBodies; ++i)
        {
            bodies[i] = AddComponent(*objects[i], Rigidbody::kClassID, nullptr);
            colliders[i] = AddComponent(*objects[i], BoxCollider::kClassID, nullptr);
        }
        for (int i = 0; i < kBodies; ++i)
        {
            DestroyObjectHighLevel(colliders[i], true);
            DestroyObjectHighLevel(bodies[i], true);
        }
    }
    for (Orvane::GameObject* go : objects)
        DestroyObjectHighLevel(go, true);
}

// The whole box body: the game object and its transform are made and destroyed with it.
void CreateDestroyBoxBodies(benchmark::State& state)
{
    std::vector<Orvane::GameObject*> objects(kBodies);
    for (auto _ : state)
    {
        for (int i = 0; i < kBodies; ++i)
            objects[i] = &MakeBoxBody(i).GetGameObject();
        for (Orvane::GameObject* go : objects)
            DestroyObjectHighLevel(go, true);
    }
}

struct RawWorld
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    RawWorld() { world.setGravity(btVector3(0.0f, -9.81f, 0.0f)); }
};

std::unique_ptr<btRigidBody> MakeRawBody(btRigidBody::btRigidBodyConstructionInfo& info, btCollisionShape* shape, int i)
{
    const Vector3f p = BodyPosition(i);
    btVector3 inertia;
    shape->calculateLocalInertia(1.0f, inertia);
    info.m_collisionShape = shape;
    info.m_localInertia = inertia;
    info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z));
    return std::make_unique<btRigidBody>(info);
}

void RawBulletCreateDestroyBodies(benchmark::State& state)
{
    RawWorld raw;
    std::vector<std::unique_ptr<btBoxShape>> shapes(kBodies);
    std::vector<std::unique_ptr<btRigidBody>> bodies(kBodies);
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, nullptr);
    for (auto _ : state)
    {
        for (int i = 0; i < kBodies; ++i)
        {
            shapes[i] = std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f));
            bodies[i] = MakeRawBody(info, shapes[i].get(), i);
            raw.world.addRigidBody(bodies[i].get());
        }
        for (int i = 0; i < kBodies; ++i)
        {
            raw.world.removeRigidBody(bodies[i].get());
            bodies[i].reset();
            shapes[i].reset();
        }
    }
}

void AddForceOnBodies(benchmark::State& state)
{
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < kBodies; ++i)
        bodies.push_back(&MakeBoxBody(i));
    const Vector3f force(0.0f, 1.0f, 0.5f);
    for (auto _ : state)
        for (Rigidbody* body : bodies)
            body->AddForce(force);
    for (Rigidbody* body : bodies)
        DestroyObjectHighLevel(&body->GetGameObject(), true);
}

// Reported (beside the interpolation row of the step's folder, which times the batched pass
// alone): the physics manager's per-frame update between two steps for 1,000 interpolating,
// turning bodies. Each body's poses are gathered, the batch's pass runs, each transform is set
// and told of the change.
void InterpolationUpdateOfBodies(benchmark::State& state)
{
    PhysicsManager& manager = *GetPhysicsManagerPtr();
    const Vector3f gravity = manager.GetGravity();
    manager.SetGravity(Vector3f(0.0f, 0.0f, 0.0f));
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < kBodies; ++i)
    {
        Rigidbody& body = MakeBoxBody(i);
        body.SetInterpolation(kInterpolate);
        body.SetAngularVelocity(Vector3f(0.1f * static_cast<float>(i % 7), 0.5f, -1.0f));
        bodies.push_back(&body);
    }
    // The step records every body's previous pose and lets the frames interpolate.
    manager.FixedUpdate();
    TimeManager& time = GetTimeManager();
    const double stepped = time.GetFixedTime();
    int frame = 0;
    for (auto _ : state)
    {
        frame = (frame + 1) % 19;
        time.SetTimesForTests(stepped + 0.001 * (frame + 1), stepped);
        manager.Update();
    }
    int asleep = 0;
    for (Rigidbody* body : bodies)
        asleep += body->IsSleeping() ? 1 : 0;
    state.counters["asleep"] = asleep;
    for (Rigidbody* body : bodies)
        DestroyObjectHighLevel(&body->GetGameObject(), true);
    manager.SetGravity(gravity);
}

void RawBulletApplyCentralForce(benchmark::State& state)
{
    RawWorld raw;
    btBoxShape shape(btVector3(0.5f, 0.5f, 0.5f));
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, nullptr);
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    for (int i = 0; i < kBodies; ++i)
    {
        bodies.push_back(MakeRawBody(info, &shape, i));
        raw.world.addRigidBody(bodies.back().get());
    }
    const btVector3 force(0.0f, 1.0f, 0.5f);
    for (auto _ : state)
        for (const auto& body : bodies)
        {
            body->activate();
            body->applyCentralForce(force);
        }
    for (const auto& body : bodies)
        raw.world.removeRigidBody(body.get());
}

// One body's box resized while the scene holds 1,000 resting boxes and their cached pair answers:
// each resize builds the body's simulated object again, which drops that body's own pairs.
void ResizeOneBoxAmongRestingBoxes(benchmark::State& state)
{
    Orvane::GameObject& ground = CreateGameObject("ground", "Transform", "BoxCollider", nullptr);
    ground.GetComponentTransform().SetPosition(Vector3f(18.0f, -0.5f, 7.0f));
    ground.QueryComponent<BoxCollider>()->SetSize(Vector3f(100.0f, 1.0f, 100.0f));
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < kBodies; ++i)
        bodies.push_back(&MakeBoxBody(i));
    for (int i = 0; i < 100; ++i)
        GetPhysicsManagerPtr()->FixedUpdate();
    state.counters["pairs"] = physx::kit::BroadPhasePairCount(*GetDynamicsScene());
    BoxCollider& box = *bodies[kBodies / 2]->GetGameObject().QueryComponent<BoxCollider>();
    bool wide = false;
    for (auto _ : state)
    {
        wide = !wide;
        box.SetSize(Vector3f(1.0f, 1.0f, wide ? 1.01f : 1.0f));
    }
    for (Rigidbody* body : bodies)
        DestroyObjectHighLevel(&body->GetGameObject(), true);
    DestroyObjectHighLevel(&ground, true);
}

Vector3f ShapeCentre(int i)
{
    return Vector3f(static_cast<float>(i % 3) * 0.7f, static_cast<float>(i / 3) * 0.4f,
                    static_cast<float>(i % 2) * 0.3f);
}

Vector3f ShapeSize(int i)
{
    return Vector3f(0.5f + 0.1f * static_cast<float>(i), 1.0f, 0.6f + 0.05f * static_cast<float>(i));
}

Orvane::GameObject& MakeTenShapeBody()
{
    Orvane::GameObject& go = CreateGameObject("compound", "Transform", "Rigidbody", nullptr);
    for (int i = 0; i < kShapes; ++i)
    {
        auto* box =
            static_cast<BoxCollider*>(Object::Produce(BoxCollider::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        Orvane::GameObject::AddComponentInternal(go, box);
        box->AwakeFromLoad(kDefaultAwakeFromLoad);
        box->SetSize(ShapeSize(i));
        box->SetCenter(ShapeCentre(i));
    }
    return go;
}

void MassDistributionOfTenShapes(benchmark::State& state)
{
    Orvane::GameObject& go = MakeTenShapeBody();
    Rigidbody& body = *go.QueryComponent<Rigidbody>();
    // The kit keeps a body's last mass properties while its shapes and the mass asked for stay
    // the same: the mass alternates, so that each update works them out again, as the raw side
    // does. Setting the mass of a body with an implicit tensor is that update.
    bool heavy = false;
    for (auto _ : state)
    {
        heavy = !heavy;
        body.SetMass(heavy ? 2.0f : 1.0f);
        benchmark::DoNotOptimize(body.GetInertiaTensor());
    }
    DestroyObjectHighLevel(&go, true);
}

// The same update asked again with nothing changed, as a collider's creation and reset ask for it
// (reported: the kit answers from the body's kept result).
void MassDistributionOfTenShapesUnchanged(benchmark::State& state)
{
    Orvane::GameObject& go = MakeTenShapeBody();
    Rigidbody& body = *go.QueryComponent<Rigidbody>();
    for (auto _ : state)
    {
        body.UpdateMassDistribution();
        benchmark::DoNotOptimize(body.GetInertiaTensor());
    }
    DestroyObjectHighLevel(&go, true);
}

void RawBulletPrincipalAxes(benchmark::State& state)
{
    std::vector<std::unique_ptr<btBoxShape>> boxes;
    btCompoundShape compound;
    btScalar masses[kShapes];
    for (int i = 0; i < kShapes; ++i)
    {
        const Vector3f size = ShapeSize(i), centre = ShapeCentre(i);
        boxes.push_back(std::make_unique<btBoxShape>(btVector3(size.x, size.y, size.z) * 0.5f));
        compound.addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(centre.x, centre.y, centre.z)),
                               boxes.back().get());
        masses[i] = size.x * size.y * size.z; // density 1, as the body's mass is spread by volume
    }
    for (auto _ : state)
    {
        btTransform principal;
        btVector3 inertia;
        compound.calculatePrincipalAxisTransform(masses, principal, inertia);
        benchmark::DoNotOptimize(inertia);
    }
}
} // namespace

BENCHMARK(CreateDestroyBoxBodyComponents)->Unit(benchmark::kMicrosecond);
BENCHMARK(CreateDestroyBoxBodies)->Unit(benchmark::kMicrosecond);
BENCHMARK(RawBulletCreateDestroyBodies)->Unit(benchmark::kMicrosecond);
BENCHMARK(AddForceOnBodies)->Unit(benchmark::kMicrosecond);
BENCHMARK(RawBulletApplyCentralForce)->Unit(benchmark::kMicrosecond);
BENCHMARK(InterpolationUpdateOfBodies)->Unit(benchmark::kMicrosecond);
BENCHMARK(ResizeOneBoxAmongRestingBoxes)->Unit(benchmark::kMicrosecond);
BENCHMARK(MassDistributionOfTenShapes)->Unit(benchmark::kNanosecond);
BENCHMARK(MassDistributionOfTenShapesUnchanged)->Unit(benchmark::kNanosecond);
BENCHMARK(RawBulletPrincipalAxes)->Unit(benchmark::kNanosecond);

int main(int argc, char** argv)
{
    return RunPhysicsBenchmarks(argc, argv);
}
