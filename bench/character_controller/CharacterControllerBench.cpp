// 1,000 moves of a capsule (radius 0.3, whole height 2, step 0.3) through a corridor: floor, four
// steps of 0.2 m, a 20 degree ramp and a wall on each side, the motion drifting into one wall so
// the character slides along it. Walked by the kit's controller, by the CharacterController
// component (the same kit move, plus its filters, hit report and transform), and by Bullet's
// btKinematicCharacterController over the same boxes with the same step height. Then the moves'
// contact filter over 10,000 candidate box colliders beside a plain layer-mask test of the same
// shapes.
#include "Platform/Physics3D/PxCharacter.h"
#include "Platform/Physics3D/PxExtensions.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "bench/common/InlineCpuDispatcher.h"
#include "bench/common/PhysicsBenchMain.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
using namespace physx;

constexpr int kMoves = 1000;
constexpr float kRadius = 0.3f;
// The straight part between the two end spheres, not the whole height: 1.4 + 2 * 0.3 gives the 2 m
// capsule, and both the kit's and Bullet's capsules take their height in this sense.
constexpr float kCylinder = 1.4f;
constexpr float kStep = 0.3f;
constexpr float kSkin = 0.08f;
constexpr float kFrame = 1.0f / 60.0f;
// Along +x, a little into the +z wall, and down: 12 m over the 1,000 moves.
const PxVec3 kMotion(0.012f, -0.02f, 0.002f);
const PxVec3 kStart(0.0f, 1.0f + kSkin + 0.005f, 0.0f);

// The neutral description of a corridor piece. Sizes are half extents, which the kit and Bullet
// take as they are and the component row doubles into a scale.
struct Box
{
    PxVec3 centre, half;
    PxQuat rotation;
};

// The corridor's boxes: the floor, four steps, a ramp and the two side walls.
std::vector<Box> Corridor()
{
    std::vector<Box> boxes;
    boxes.push_back({PxVec3(10.0f, -0.5f, 0.0f), PxVec3(20.0f, 0.5f, 3.0f), PxQuat()});
    for (int i = 0; i < 4; ++i)
    {
        // Tops lie at 0.2, 0.4, 0.6 and 0.8, and the left faces at x = 2, 3.5, 5 and 6.5. The
        // boxes are 20 m long and overlap, so each rise is 0.2 m, under the 0.3 step height, and
        // the last top carries on beneath the ramp.
        const float top = 0.2f * float(i + 1);
        boxes.push_back(
            {PxVec3(2.0f + 1.5f * float(i) + 10.0f, top / 2, 0.0f), PxVec3(10.0f, top / 2, 3.0f), PxQuat()});
    }
    const float angle = 20.0f * 3.14159265f / 180.0f;
    const float hx = 3.0f, hy = 0.5f;
    // The ramp is placed by its top face, not its centre: normal points out of that face and along
    // runs up it.
    const PxVec3 normal(-std::sin(angle), std::cos(angle), 0.0f);
    const PxVec3 along(std::cos(angle), std::sin(angle), 0.0f);
    const float x = 8.5f, base = 0.8f;
    // From the lower edge of the top face at (8.5, 0.8), level with the last step, go half a
    // length up the slope and half a thickness into the box to reach the centre. A 6 m ramp at 20
    // degrees then ends near x = 14.1, y = 2.85. The quaternion is a turn about z, hence the half
    // angles.
    boxes.push_back({PxVec3(x - normal.x * hy + along.x * hx, base - normal.y * hy + along.y * hx, 0.0f),
                     PxVec3(hx, hy, 3.0f), PxQuat(0.0f, 0.0f, std::sin(angle / 2), std::cos(angle / 2))});
    // The inner faces are at z = -0.7 and 0.7. Less the 0.3 radius and the 0.08 skin, the centre
    // has 0.32 m of play, so a drift of 0.002 a move meets the +z wall after about 160 moves and
    // slides for the rest.
    for (float side : {-1.0f, 1.0f})
        boxes.push_back({PxVec3(10.0f, 2.0f, side * 0.8f), PxVec3(20.0f, 3.0f, 0.1f), PxQuat()});
    return boxes;
}

// ---- The kit ----

InlineCpuDispatcher s_Dispatcher;

// Owns its scene and controller manager. The SDK object and the default material are shared ones
// that it only borrows, so the destructor leaves them alone.
struct KitCorridor
{
    PxPhysics* physics = GetDynamicsSDK();
    PxScene* scene = nullptr;
    PxControllerManager* manager = nullptr;
    PxController* controller = nullptr;
    KitCorridor()
    {
        PxSceneDesc desc(physics->getTolerancesScale());
        // A scene description is not valid without a filter shader and a CPU dispatcher, even
        // though this scene is never simulated: only controller moves query it.
        desc.filterShader = &PxDefaultSimulationFilterShader;
        desc.cpuDispatcher = &s_Dispatcher;
        scene = physics->createScene(desc);
        for (const Box& box : Corridor())
        {
            PxRigidStatic* actor = physics->createRigidStatic(PxTransform(box.centre, box.rotation));
            actor->createShape(PxBoxGeometry(box.half.x, box.half.y, box.half.z), *GetDefaultPxMaterial());
            scene->addActor(*actor);
        }
        manager = PxCreateControllerManager(*scene);
        PxCapsuleControllerDesc capsule;
        capsule.position = PxExtendedVec3(kStart.x, kStart.y, kStart.z);
        capsule.radius = kRadius;
        capsule.height = kCylinder;
        capsule.contactOffset = kSkin;
        capsule.stepOffset = kStep;
        // The limit is the cosine of the steepest walkable angle, so a larger value is stricter.
        // The ramp's cos 20 = 0.94 is above cos 45 = 0.71, which leaves it walkable.
        capsule.slopeLimit = std::cos(45.0f * 3.14159265f / 180.0f);
        capsule.material = GetDefaultPxMaterial();
        controller = manager->createController(capsule);
    }
    ~KitCorridor()
    {
        // The manager goes first because it works on the scene; releasing it also releases the
        // controller it created.
        manager->release();
        scene->release();
    }
};

void KitControllerMoves(benchmark::State& state)
{
    KitCorridor kit;
    PxControllerFilters filters;
    double end = 0.0;
    for (auto _ : state)
    {
        // Puts the capsule back without sweeping, so every iteration walks the same path from the
        // same place.
        kit.controller->setPosition(PxExtendedVec3(kStart.x, kStart.y, kStart.z));
        for (int i = 0; i < kMoves; ++i)
            kit.controller->move(kMotion, 0.001f, kFrame, filters);
        end = kit.controller->getPosition().x;
    }
    // Where the last walk ended. The three movement rows report it under one name, so a controller
    // that got stuck, and so did different work, shows up beside the others.
    state.counters["end_x"] = end;
    state.SetItemsProcessed(int64_t(state.iterations()) * kMoves);
}
BENCHMARK(KitControllerMoves)->Unit(benchmark::kMillisecond);

// ---- The component ----

void ComponentMoves(benchmark::State& state)
{
    std::vector<Orvane::GameObject*> made;
    for (const Box& box : Corridor())
    {
        Orvane::GameObject& go = CreateGameObject("box", "Transform", "BoxCollider", nullptr);
        Transform& transform = go.GetComponentTransform();
        transform.SetPosition(Vector3f(box.centre.x, box.centre.y, box.centre.z));
        transform.SetRotation(Quaternionf(box.rotation.x, box.rotation.y, box.rotation.z, box.rotation.w));
        // Full sizes from half extents: the floor's 20 x 0.5 x 3 becomes a scale of 40 x 1 x 6.
        transform.SetLocalScale(Vector3f(box.half.x, box.half.y, box.half.z) * 2.0f);
        made.push_back(&go);
    }
    Orvane::GameObject& hero = CreateGameObject("hero", "Transform", "CharacterController", nullptr);
    made.push_back(&hero);
    hero.GetComponentTransform().SetPosition(Vector3f(kStart.x, kStart.y, kStart.z));
    auto& controller = *hero.QueryComponent<CharacterController>();
    // Only the radius and the step offset are set here; whatever else shapes the walk comes from
    // the component's own defaults.
    controller.SetRadius(kRadius);
    controller.SetStepOffset(kStep);
    const Vector3f motion(kMotion.x, kMotion.y, kMotion.z);
    float end = 0.0f;
    for (auto _ : state)
    {
        hero.GetComponentTransform().SetPosition(Vector3f(kStart.x, kStart.y, kStart.z));
        for (int i = 0; i < kMoves; ++i)
            controller.Move(motion);
        end = hero.GetComponentTransform().GetPosition().x;
    }
    state.counters["end_x"] = end;
    state.SetItemsProcessed(int64_t(state.iterations()) * kMoves);
    // The library may call this function several times while it settles on an iteration count.
    // Objects left behind would put a second corridor and a second hero in the way of the next
    // call.
    for (Orvane::GameObject* go : made)
        DestroyObjectHighLevel(go, true);
}
BENCHMARK(ComponentMoves)->Unit(benchmark::kMillisecond);

// ---- Bullet ----

struct BulletCorridor
{
    // Declaration order matters: the dispatcher takes the configuration's address, and the world
    // takes those of all three members above it, so they must be built before it and destroyed
    // after it.
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btGhostPairCallback ghostPairs;
    btCollisionWorld world{&dispatcher, &broadphase, &configuration};
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    btCapsuleShape capsule{kRadius, kCylinder};
    btPairCachingGhostObject ghost;
    std::unique_ptr<btKinematicCharacterController> controller;
    BulletCorridor()
    {
        // Without this callback the ghost's own pair list stays empty and the character finds
        // nothing to collide with. It is installed before any object is added, so no pair is
        // missed.
        broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostPairs);
        for (const Box& box : Corridor())
        {
            shapes.push_back(std::make_unique<btBoxShape>(btVector3(box.half.x, box.half.y, box.half.z)));
            auto object = std::make_unique<btCollisionObject>();
            // The object keeps a bare pointer to the shape. Growing the vector moves only the
            // unique_ptr, not the shape it owns, so the address stays good.
            object->setCollisionShape(shapes.back().get());
            object->setWorldTransform(
                btTransform(btQuaternion(box.rotation.x, box.rotation.y, box.rotation.z, box.rotation.w),
                            btVector3(box.centre.x, box.centre.y, box.centre.z)));
            // Static boxes accept every group but their own, so the overlapping corridor pieces
            // form no pairs with each other. The ghost's mask names the static group in turn,
            // since both sides must agree.
            world.addCollisionObject(object.get(), btBroadphaseProxy::StaticFilter,
                                     btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
            objects.push_back(std::move(object));
        }
        ghost.setCollisionShape(&capsule);
        ghost.setCollisionFlags(btCollisionObject::CF_CHARACTER_OBJECT);
        // Places the ghost before it enters the broadphase. The controller does not exist yet,
        // which is why Reset tests for it.
        Reset();
        world.addCollisionObject(&ghost, btBroadphaseProxy::CharacterFilter,
                                 btBroadphaseProxy::StaticFilter | btBroadphaseProxy::DefaultFilter);
        controller = std::make_unique<btKinematicCharacterController>(&ghost, &capsule, kStep, btVector3(0, 1, 0));
        controller->setGravity(btVector3(0, -9.81f, 0));
        controller->setMaxSlope(btRadians(45.0f));
        world.updateAabbs();
    }
    void Reset()
    {
        btTransform start;
        start.setIdentity();
        start.setOrigin(btVector3(kStart.x, kStart.y, kStart.z));
        ghost.setWorldTransform(start);
        if (controller)
            controller->reset(&world);
    }
    ~BulletCorridor()
    {
        // The world holds bare pointers, and the objects are declared after it and so die before
        // it. They are taken out here, while both still exist.
        world.removeCollisionObject(&ghost);
        for (auto& object : objects)
            world.removeCollisionObject(object.get());
    }
};

void BulletKinematicCharacterMoves(benchmark::State& state)
{
    BulletCorridor bullet;
    float end = 0.0f;
    for (auto _ : state)
    {
        bullet.Reset();
        // The walk as a per-step displacement (a reset clears it); Bullet adds its own gravity.
        bullet.controller->setWalkDirection(btVector3(kMotion.x, 0.0f, kMotion.z));
        for (int i = 0; i < kMoves; ++i)
        {
            // The world is a plain collision world with no stepping of its own, so the row drives
            // the controller by hand, in the order a dynamics world would: preStep, then
            // playerStep.
            bullet.controller->preStep(&bullet.world);
            bullet.controller->playerStep(&bullet.world, kFrame);
        }
        end = bullet.ghost.getWorldTransform().getOrigin().x();
    }
    state.counters["end_x"] = end;
    state.SetItemsProcessed(int64_t(state.iterations()) * kMoves);
}
BENCHMARK(BulletKinematicCharacterMoves)->Unit(benchmark::kMillisecond);

// ---- The contact filter ----

constexpr int kCandidates = 10000;

// Builds the candidates and a character once for both filter rows. Nothing destroys the objects,
// which keeps the bare shape pointers usable for every later pass.
struct FilterScene
{
    std::vector<Orvane::GameObject*> made;
    std::vector<const PxShape*> shapes;
    CharacterController* controller = nullptr;
    FilterScene()
    {
        for (int i = 0; i < kCandidates; ++i)
        {
            Orvane::GameObject& go = CreateGameObject("candidate", "Transform", "BoxCollider", nullptr);
            // A 100 by 100 grid with 3 m spacing at y = 50, well above the corridor.
            go.GetComponentTransform().SetPosition(Vector3f(float(i % 100) * 3.0f, 50.0f, float(i / 100) * 3.0f));
            // A third on a layer the character ignores.
            go.SetLayer(i % 3 == 0 ? 9 : 0);
            made.push_back(&go);
            shapes.push_back(go.QueryComponent<BoxCollider>()->GetShape());
        }
        Orvane::GameObject& hero = CreateGameObject("filterHero", "Transform", "CharacterController", nullptr);
        made.push_back(&hero);
        controller = hero.QueryComponent<CharacterController>();
        // Changes the global layer table, not just this scene, and it is not put back. Of the
        // 10,000 candidates, the 3,334 whose index divides by 3 are on layer 9; the other 6,666
        // are on layer 0.
        GetPhysicsManager().IgnoreCollision(0, 9, true);
    }
};

FilterScene& Candidates()
{
    // Built on the first call, which each row makes ahead of its timed loop, so creating the
    // objects is not measured.
    static FilterScene scene;
    return scene;
}

void ControllerContactFilterCandidates(benchmark::State& state)
{
    FilterScene& scene = Candidates();
    ControllerContactFilter filter;
    filter.m_Shape = scene.controller->GetShape();
    const PxFilterData self = filter.m_Shape->getQueryFilterData();
    int blocked = 0;
    for (auto _ : state)
    {
        // As a move does, for its candidates.
        filter.BeginMove();
        // Cleared on each pass, so the counter reports one pass over the candidates rather than a
        // sum that grows with the iterations.
        blocked = 0;
        for (const PxShape* shape : scene.shapes)
        {
            PxHitFlags flags;
            blocked += filter.preFilter(self, shape, nullptr, flags) == PxQueryHitType::eBLOCK ? 1 : 0;
        }
        filter.EndMove();
        benchmark::DoNotOptimize(blocked);
    }
    state.counters["blocked"] = blocked;
    state.SetItemsProcessed(int64_t(state.iterations()) * kCandidates);
}
BENCHMARK(ControllerContactFilterCandidates)->Unit(benchmark::kMicrosecond);

// The plain test: the character's layer mask against each shape's layer.
void LayerMaskCandidates(benchmark::State& state)
{
    FilterScene& scene = Candidates();
    // Every bit but layer 9's. A shape on layer 0 tests bit 0, which is set, and counts as
    // blocked; one on layer 9 tests the cleared bit and does not.
    const uint32_t mask = ~(1u << 9);
    int blocked = 0;
    for (auto _ : state)
    {
        blocked = 0;
        for (const PxShape* shape : scene.shapes)
            blocked += (mask & (1u << (shape->getQueryFilterData().word0 & 0xFFu))) != 0 ? 1 : 0;
        benchmark::DoNotOptimize(blocked);
    }
    state.counters["blocked"] = blocked;
    state.SetItemsProcessed(int64_t(state.iterations()) * kCandidates);
}
BENCHMARK(LayerMaskCandidates)->Unit(benchmark::kMicrosecond);
} // namespace

// The BENCHMARK lines only register rows during static initialisation. No row body runs before
// main, so the scenes above are not built until then.
int main(int argc, char** argv)
{
    return RunPhysicsBenchmarks(argc, argv);
}
