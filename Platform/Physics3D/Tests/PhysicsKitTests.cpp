// The 3D physics kit: its objects answer what was set, its step runs as one dispatcher task that
// releases the completion task, reports reach the callback only inside fetchResults, the pair
// filter is asked once per shape pair until the actor is re-filtered, and a kit scene moves its
// bodies exactly as raw Bullet moves the same bodies.
#include "Platform/Physics3D/KitHooks.h"
#include "Platform/Physics3D/KitMirror.h"
#include "Platform/Physics3D/KitPairTable.h"
#include "Platform/Physics3D/PxExtensions.h"
#include "Platform/Physics3D/Testing/PhysicsKitTesting.h"

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace PhysicsKitTests
{
using namespace physx;
namespace
{
using Allocator = physx::testing::CountingAllocator;

struct Errors : PxErrorCallback
{
    std::vector<std::pair<PxErrorCode::Enum, std::string>> seen;
    void reportError(PxErrorCode::Enum code, const char* message, const char*, int) override
    {
        seen.emplace_back(code, message);
    }
};

// Keeps submitted tasks until the test runs them, so their order can be seen.
struct QueueDispatcher : PxCpuDispatcher
{
    std::deque<PxBaseTask*> tasks;
    std::vector<std::string> ran;
    void submitTask(PxBaseTask& task) override { tasks.push_back(&task); }
    PxU32 getWorkerCount() const override { return 0; }
    void RunAll()
    {
        while (!tasks.empty())
        {
            PxBaseTask* task = tasks.front();
            tasks.pop_front();
            ran.emplace_back(task->getName());
            task->run();
            task->release();
        }
    }
};

struct Completion : PxLightCpuTask
{
    bool done = false;
    void run() override { done = true; }
    const char* getName() const override { return "Completion Task"; }
};

struct Recorder : PxSimulationEventCallback
{
    std::vector<std::string> calls;
    void onConstraintBreak(PxConstraintInfo*, PxU32 count) override
    {
        calls.push_back("break " + std::to_string(count));
    }
    void onWake(PxActor**, PxU32) override { calls.emplace_back("wake"); }
    void onSleep(PxActor**, PxU32) override { calls.emplace_back("sleep"); }
    void onContact(const PxContactPairHeader&, const PxContactPair*, PxU32 count) override
    {
        calls.push_back("contact " + std::to_string(count));
    }
    void onTrigger(PxTriggerPair*, PxU32 count) override { calls.push_back("trigger " + std::to_string(count)); }
};

// Counts the shader's calls; layers given by word0 collide unless they are 1 and 2.
int s_ShaderCalls = 0;
PxFilterFlags CountingShader(PxFilterObjectAttributes a0, PxFilterData d0, PxFilterObjectAttributes a1, PxFilterData d1,
                             PxPairFlags& flags, const void* block, PxU32 size)
{
    ++s_ShaderCalls;
    if ((d0.word0 == 1 && d1.word0 == 2) || (d0.word0 == 2 && d1.word0 == 1))
        return PxFilterFlag::eSUPPRESS;
    return PxDefaultSimulationFilterShader(a0, d0, a1, d1, flags, block, size);
}

class PhysicsKit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        foundation = PxCreateFoundation(PX_PHYSICS_VERSION, allocator, errors);
        ASSERT_NE(foundation, nullptr);
        physics = PxCreateBasePhysics(PX_PHYSICS_VERSION, *foundation, PxTolerancesScale(), false, nullptr);
        ASSERT_NE(physics, nullptr);
        material = physics->createMaterial(0.6f, 0.6f, 0.0f);
        s_ShaderCalls = 0;
    }
    void TearDown() override
    {
        if (scene != nullptr)
            scene->release();
        if (physics != nullptr)
            physics->release();
        if (foundation != nullptr)
            foundation->release();
        EXPECT_EQ(allocator.live, 0);
    }
    PxScene* MakeScene(PxSimulationFilterShader shader = &PxDefaultSimulationFilterShader)
    {
        PxSceneDesc desc(physics->getTolerancesScale());
        desc.gravity = PxVec3(0.0f, -9.81f, 0.0f);
        desc.filterShader = shader;
        desc.cpuDispatcher = &dispatcher;
        scene = physics->createScene(desc);
        return scene;
    }
    PxRigidStatic* AddGround()
    {
        PxRigidStatic* ground = physics->createRigidStatic(PxTransform(PxVec3(0.0f, -0.5f, 0.0f)));
        ground->createShape(PxBoxGeometry(50.0f, 0.5f, 50.0f), *material);
        scene->addActor(*ground);
        return ground;
    }
    PxRigidDynamic* AddBox(const PxVec3& position, PxU32 layer = 0)
    {
        PxRigidDynamic* box = physics->createRigidDynamic(PxTransform(position));
        PxShape* shape = box->createShape(PxBoxGeometry(0.5f, 0.5f, 0.5f), *material);
        shape->setSimulationFilterData(PxFilterData{layer, 0, 0, 0});
        PxRigidBodyExtUpdateMassAndInertia(*box, 1.0f);
        scene->addActor(*box);
        return box;
    }
    void Step(float dt = 0.02f)
    {
        ASSERT_TRUE(scene->simulate(dt));
        dispatcher.RunAll();
        ASSERT_TRUE(scene->fetchResults(true));
    }

    Allocator allocator;
    Errors errors;
    QueueDispatcher dispatcher;
    PxFoundation* foundation = nullptr;
    PxPhysics* physics = nullptr;
    PxMaterial* material = nullptr;
    PxScene* scene = nullptr;
};

TEST_F(PhysicsKit, CreationChecksTheVersionAndAllowsOneFoundation)
{
    Allocator other;
    Errors otherErrors;
    EXPECT_EQ(PxCreateFoundation(0x03040000, other, otherErrors), nullptr);
    EXPECT_EQ(PxCreateFoundation(PX_PHYSICS_VERSION, other, otherErrors), nullptr);
    ASSERT_EQ(otherErrors.seen.size(), 2u);
    EXPECT_EQ(otherErrors.seen[0].first, PxErrorCode::eINVALID_PARAMETER);
    EXPECT_EQ(otherErrors.seen[1].first, PxErrorCode::eINVALID_OPERATION);
    EXPECT_EQ(PxGetFoundation(), foundation);
    EXPECT_EQ(other.live, 0);
}

TEST_F(PhysicsKit, ObjectsAnswerWhatWasSet)
{
    MakeScene();
    PxSceneDesc desc = scene->getDesc();
    EXPECT_EQ(desc.bounceThresholdVelocity, 2.0f);
    EXPECT_EQ(desc.wakeCounterResetValue, 0.4f);
    scene->setBounceThresholdVelocity(3.5f);
    EXPECT_EQ(scene->getBounceThresholdVelocity(), 3.5f);
    scene->setGravity(PxVec3(0.0f, NAN, 0.0f)); // refused: the old value stays
    EXPECT_EQ(scene->getGravity(), PxVec3(0.0f, -9.81f, 0.0f));
    ASSERT_EQ(errors.seen.size(), 1u);
    EXPECT_EQ(errors.seen[0].first, PxErrorCode::eINVALID_PARAMETER);

    material->setFlag(PxMaterialFlag::eDISABLE_FRICTION, true);
    material->setFrictionCombineMode(PxCombineMode::eMAX);
    EXPECT_EQ(material->getFlags(), PxMaterialFlag::eDISABLE_FRICTION);
    EXPECT_EQ(material->getFrictionCombineMode(), PxCombineMode::eMAX);
    EXPECT_EQ(material->getRestitutionCombineMode(), PxCombineMode::eAVERAGE);

    PxRigidDynamic* box = AddBox(PxVec3(0.0f, 3.0f, 0.0f));
    box->setSleepThreshold(0.25f);
    box->setSolverIterationCounts(6, 1);
    PxU32 position = 0, velocity = 0;
    box->getSolverIterationCounts(position, velocity);
    EXPECT_EQ(box->getSleepThreshold(), 0.25f);
    EXPECT_EQ(position, 6u);
    EXPECT_EQ(velocity, 1u);
    EXPECT_EQ(box->getMass(), 1.0f);
    PxShape* shape = nullptr;
    ASSERT_EQ(box->getShapes(&shape, 1), 1u);
    EXPECT_EQ(shape->getActor(), box);
    EXPECT_EQ(shape->getSimulationFilterData(), (PxFilterData{0, 0, 0, 0}));
}

TEST_F(PhysicsKit, MaterialsAreListedInCreationOrderAndReleasedHolesRefill)
{
    PxMaterial* second = physics->createMaterial(0.0f, 0.0f, 1.0f);
    PxMaterial* buffer[4] = {};
    ASSERT_EQ(physics->getMaterials(buffer, 1, 0), 1u);
    EXPECT_EQ(buffer[0], material);
    ASSERT_EQ(physics->getMaterials(buffer, 4, 1), 1u);
    EXPECT_EQ(buffer[0], second);
    material->release();
    EXPECT_EQ(physics->getNbMaterials(), 2u); // the hole keeps its index
    PxMaterial* third = physics->createMaterial(1.0f, 1.0f, 0.01f);
    ASSERT_EQ(physics->getMaterials(buffer, 1, 0), 1u);
    EXPECT_EQ(buffer[0], third);
}

TEST_F(PhysicsKit, SimulateSubmitsOneTaskThatReleasesTheCompletionTask)
{
    MakeScene();
    AddBox(PxVec3(0.0f, 3.0f, 0.0f));
    Completion completion;
    completion.setContinuation(*scene->getTaskManager(), nullptr);
    ASSERT_TRUE(scene->simulate(0.02f, &completion));
    completion.removeReference();
    EXPECT_EQ(dispatcher.tasks.size(), 1u); // the step; the completion waits for it
    EXPECT_FALSE(scene->simulate(0.02f));   // a step is pending
    EXPECT_FALSE(scene->fetchResults(false));
    dispatcher.RunAll();
    EXPECT_TRUE(completion.done);
    EXPECT_EQ(dispatcher.ran, (std::vector<std::string>{"Scene Step", "Completion Task"}));
    EXPECT_TRUE(scene->fetchResults(true));
    ASSERT_EQ(errors.seen.size(), 1u);
    EXPECT_EQ(errors.seen[0].first, PxErrorCode::eINVALID_OPERATION);
}

TEST_F(PhysicsKit, EventsAndStepErrorsReachTheirReceiversOnlyInsideFetchResults)
{
    MakeScene();
    Recorder recorder;
    scene->setSimulationEventCallback(&recorder);
    PxRigidDynamic* box = AddBox(PxVec3(0.0f, 3.0f, 0.0f));
    box->setLinearVelocity(PxVec3(INFINITY, 0.0f, 0.0f));
    physx::testing::InjectTrigger(*scene, PxTriggerPair());
    physx::testing::InjectContact(*scene, PxContactPairHeader(), {PxContactPair(), PxContactPair()});
    physx::testing::InjectConstraintBreak(*scene, PxConstraintInfo());
    ASSERT_TRUE(scene->simulate(0.02f));
    dispatcher.RunAll();
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_TRUE(errors.seen.empty()); // queued in the step
    ASSERT_TRUE(scene->fetchResults(true));
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"trigger 1", "contact 2", "break 1"}));
    ASSERT_EQ(errors.seen.size(), 1u);
    EXPECT_EQ(errors.seen[0].first, PxErrorCode::eINTERNAL_ERROR);
    // The bad body was put back where the step began.
    EXPECT_EQ(box->getGlobalPose().p, PxVec3(0.0f, 3.0f, 0.0f));
    recorder.calls.clear();
    Step();
    EXPECT_TRUE(recorder.calls.empty()); // delivered once
}

TEST_F(PhysicsKit, TheErrorLevelDropsMaskedCodes)
{
    MakeScene();
    foundation->setErrorLevel(0xFFFFFF7D & ~PxErrorCode::eINVALID_PARAMETER);
    scene->setGravity(PxVec3(NAN, 0.0f, 0.0f));
    EXPECT_TRUE(errors.seen.empty());
    foundation->setErrorLevel(0xFFFFFF7D);
    scene->setGravity(PxVec3(NAN, 0.0f, 0.0f));
    EXPECT_EQ(errors.seen.size(), 1u);
}

TEST_F(PhysicsKit, ActorsAreSelectedByType)
{
    MakeScene();
    PxRigidStatic* ground = AddGround();
    PxRigidDynamic* a = AddBox(PxVec3(0.0f, 1.0f, 0.0f));
    PxRigidDynamic* b = AddBox(PxVec3(0.0f, 3.0f, 0.0f));
    EXPECT_EQ(scene->getNbActors(PxActorTypeSelectionFlag::eRIGID_STATIC), 1u);
    EXPECT_EQ(scene->getNbActors(PxActorTypeSelectionFlag::eRIGID_DYNAMIC), 2u);
    EXPECT_EQ(scene->getNbActors(PxActorTypeSelectionFlag::eCLOTH), 0u);
    PxActor* buffer[3] = {};
    ASSERT_EQ(scene->getActors(3, buffer, 3), 3u);
    EXPECT_EQ(buffer[0], ground);
    ASSERT_EQ(scene->getActors(PxActorTypeSelectionFlag::eRIGID_DYNAMIC, buffer, 3, 1), 1u);
    EXPECT_EQ(buffer[0], b);
    a->release();
    EXPECT_EQ(scene->getNbActors(PxActorTypeSelectionFlag::eRIGID_DYNAMIC), 1u);
}

TEST_F(PhysicsKit, ThePairFilterIsAskedOncePerPairUntilTheActorIsRefiltered)
{
    MakeScene(&CountingShader);
    AddGround();
    PxRigidDynamic* box = AddBox(PxVec3(0.0f, 0.45f, 0.0f)); // touching the ground from the start
    for (int i = 0; i < 10; ++i)
        Step();
    EXPECT_EQ(s_ShaderCalls, 1);
    scene->resetFiltering(*box);
    Step();
    EXPECT_EQ(s_ShaderCalls, 2);
}

// Giving a shape or body what it already holds keeps the simulated body: its pairs stay filtered
// and its contacts stay (the engine sets its shapes' poses, sizes, flags and materials again on
// every load, transform change and mass update). A new value still reaches the body: its pairs
// are met anew.
TEST_F(PhysicsKit, SettingWhatABodyHoldsKeepsItsPairs)
{
    struct Case
    {
        const char* name;
        void (*same)(PxRigidDynamic& box, PxShape& shape);
        void (*change)(PxRigidDynamic& box, PxShape& shape, PxMaterial& other);
    };
    const Case cases[] = {
        {"centre of mass", [](PxRigidDynamic& box, PxShape&) { box.setCMassLocalPose(box.getCMassLocalPose()); },
         [](PxRigidDynamic& box, PxShape&, PxMaterial&) {
             box.setCMassLocalPose(PxTransform(PxVec3(0.0f, 0.1f, 0.0f)));
         }},
        {"local pose", [](PxRigidDynamic&, PxShape& shape) { shape.setLocalPose(shape.getLocalPose()); },
         [](PxRigidDynamic&, PxShape& shape, PxMaterial&) {
             shape.setLocalPose(PxTransform(PxVec3(0.0f, -0.01f, 0.0f)));
         }},
        {"geometry", [](PxRigidDynamic&, PxShape& shape) { shape.setGeometry(PxBoxGeometry(0.5f, 0.5f, 0.5f)); },
         [](PxRigidDynamic&, PxShape& shape, PxMaterial&) { shape.setGeometry(PxBoxGeometry(0.5f, 0.5f, 0.6f)); }},
        {"shape flags",
         [](PxRigidDynamic&, PxShape& shape)
         {
             shape.setFlags(shape.getFlags());
             shape.setFlag(PxShapeFlag::eSIMULATION_SHAPE, true);
             shape.setFlag(PxShapeFlag::eTRIGGER_SHAPE, false);
         },
         [](PxRigidDynamic&, PxShape& shape, PxMaterial&) { shape.setFlag(PxShapeFlag::eVISUALIZATION, true); }},
        {"material", [](PxRigidDynamic&, PxShape& shape) { shape.setMaterial(*shape.getMaterial()); },
         [](PxRigidDynamic&, PxShape& shape, PxMaterial& other) { shape.setMaterial(other); }},
        {"gravity", [](PxRigidDynamic& box, PxShape&) { box.setActorFlag(PxActorFlag::eDISABLE_GRAVITY, false); },
         [](PxRigidDynamic& box, PxShape&, PxMaterial&) { box.setActorFlag(PxActorFlag::eDISABLE_GRAVITY, true); }},
        {"kinematic", [](PxRigidDynamic& box, PxShape&) { box.setRigidBodyFlag(PxRigidBodyFlag::eKINEMATIC, false); },
         [](PxRigidDynamic& box, PxShape&, PxMaterial&)
         {
             // A kinematic body meets no static one: dynamic again, it meets the ground anew.
             box.setRigidBodyFlag(PxRigidBodyFlag::eKINEMATIC, true);
             box.setRigidBodyFlag(PxRigidBodyFlag::eKINEMATIC, false);
         }},
    };
    PxMaterial* other = physics->createMaterial(0.2f, 0.2f, 0.5f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (scene != nullptr)
            scene->release();
        s_ShaderCalls = 0;
        MakeScene(&CountingShader);
        AddGround();
        PxRigidDynamic* box = AddBox(PxVec3(0.0f, 0.45f, 0.0f));
        PxShape* shape = nullptr;
        ASSERT_EQ(box->getShapes(&shape, 1), 1u);
        for (int i = 0; i < 10; ++i)
            Step();
        for (int i = 0; i < 10; ++i)
        {
            c.same(*box, *shape);
            Step();
        }
        EXPECT_EQ(s_ShaderCalls, 1);
        c.change(*box, *shape, *other);
        Step();
        EXPECT_EQ(s_ShaderCalls, 2);
    }
    other->release();
}

namespace
{
// The bits of a body's mass, centre-of-mass pose and tensor.
std::vector<uint32_t> MassBits(const PxRigidDynamic& body)
{
    const PxTransform centre = body.getCMassLocalPose();
    const PxVec3 tensor = body.getMassSpaceInertiaTensor();
    const float values[] = {body.getMass(), centre.p.x, centre.p.y, centre.p.z, centre.q.x, centre.q.y,
                            centre.q.z,     centre.q.w, tensor.x,   tensor.y,   tensor.z};
    std::vector<uint32_t> out;
    for (const float value : values)
        out.push_back(std::bit_cast<uint32_t>(value));
    return out;
}
} // namespace

// A shape along its body's axes adds its own tensor to the body's diagonal alone; the same shape
// given as a full turn, q = (0, 0, 0, -1), goes through the rotated sum. Both give the same bits.
TEST_F(PhysicsKit, ShapesAlongTheBodysAxesGiveTheBitsOfTheRotatedSum)
{
    const auto makeBody = [&](const PxQuat& turn)
    {
        PxRigidDynamic* body = physics->createRigidDynamic(PxTransform(PxVec3()));
        for (int i = 0; i < 10; ++i)
        {
            const float f = static_cast<float>(i);
            PxShape* shape =
                body->createShape(PxBoxGeometry(0.25f + 0.05f * f, 0.5f, 0.3f + 0.025f * f), *material);
            shape->setLocalPose(PxTransform(PxVec3(static_cast<float>(i % 3) * 0.7f, static_cast<float>(i / 3) * 0.4f,
                                                   static_cast<float>(i % 2) * 0.3f),
                                            turn));
        }
        PxRigidBodyExt::setMassAndUpdateInertia(*body, 3.0f);
        return body;
    };
    PxRigidDynamic* along = makeBody(PxQuat(0.0f, 0.0f, 0.0f, 1.0f));
    PxRigidDynamic* turned = makeBody(PxQuat(0.0f, 0.0f, 0.0f, -1.0f));
    const auto bits = MassBits;
    EXPECT_EQ(bits(*along), bits(*turned));
    EXPECT_NE(along->getMassSpaceInertiaTensor().x, along->getMassSpaceInertiaTensor().y);
    along->release();
    turned->release();
}

// A body in a scene keeps the mass properties it last worked out while its shapes stay as they
// are; a twin out of any scene works them out every time. After each change of the arguments or
// of a shape both hold the same bits, and asking twice with nothing changed gives them again.
TEST_F(PhysicsKit, KeptMassPropertiesFollowEveryArgumentAndShapeChange)
{
    MakeScene();
    PxRigidDynamic* kept = physics->createRigidDynamic(PxTransform(PxVec3(0.0f, 10.0f, 0.0f)));
    PxRigidDynamic* fresh = physics->createRigidDynamic(PxTransform(PxVec3(0.0f, 10.0f, 0.0f)));
    PxShape* first[2] = {kept->createShape(PxBoxGeometry(0.5f, 0.25f, 0.4f), *material),
                         fresh->createShape(PxBoxGeometry(0.5f, 0.25f, 0.4f), *material)};
    scene->addActor(*kept);
    PxShape* second[2] = {nullptr, nullptr};
    const auto bits = MassBits;
    const PxVec3 near(0.1f, 0.0f, 0.0f), far(0.3f, 0.0f, 0.0f);
    struct Case
    {
        const char* name;
        std::function<void(int side, PxRigidDynamic& body)> change; // side 0 in the scene, 1 out of it
        std::function<void(PxRigidDynamic& body)> ask;
    };
    const auto byMass = [](float mass, const PxVec3* centre = nullptr, bool includeNonSim = false)
    { return [=](PxRigidDynamic& body) { PxRigidBodyExt::setMassAndUpdateInertia(body, mass, centre, includeNonSim); }; };
    const auto none = [](int, PxRigidDynamic&) {};
    const Case cases[] = {
        {"mass 2", none, byMass(2.0f)},
        {"mass 2 again", none, byMass(2.0f)},
        {"mass 3", none, byMass(3.0f)},
        {"a centre", none, byMass(3.0f, &near)},
        {"another centre", none, byMass(3.0f, &far)},
        {"no centre", none, byMass(3.0f)},
        {"by density", none, [](PxRigidDynamic& body) { PxRigidBodyExt::updateMassAndInertia(body, 2.0f); }},
        {"geometry", [&](int side, PxRigidDynamic&) { first[side]->setGeometry(PxBoxGeometry(0.5f, 0.25f, 0.8f)); },
         byMass(3.0f)},
        {"local pose",
         [&](int side, PxRigidDynamic&) { first[side]->setLocalPose(PxTransform(PxVec3(0.2f, 0.1f, 0.0f))); },
         byMass(3.0f)},
        {"second shape",
         [&](int side, PxRigidDynamic& body)
         {
             second[side] = body.createShape(PxSphereGeometry(0.3f), *material);
             second[side]->setLocalPose(PxTransform(PxVec3(-0.5f, 0.0f, 0.2f)));
         },
         byMass(3.0f)},
        {"second shape not simulated",
         [&](int side, PxRigidDynamic&) { second[side]->setFlag(PxShapeFlag::eSIMULATION_SHAPE, false); },
         byMass(3.0f)},
        {"non-simulated shapes included", none, byMass(3.0f, nullptr, true)},
        {"second shape a trigger",
         [&](int side, PxRigidDynamic&) { second[side]->setFlag(PxShapeFlag::eTRIGGER_SHAPE, true); },
         byMass(3.0f, nullptr, true)},
        {"second shape detached",
         [&](int side, PxRigidDynamic& body)
         {
             body.detachShape(*second[side]);
             second[side]->release();
         },
         byMass(3.0f, nullptr, true)},
        {"after a step", [&](int side, PxRigidDynamic&) { if (side == 0) Step(); }, byMass(3.0f)},
    };
    PxRigidDynamic* bodies[2] = {kept, fresh};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (int side = 0; side < 2; ++side)
        {
            c.change(side, *bodies[side]);
            c.ask(*bodies[side]);
        }
        EXPECT_EQ(bits(*kept), bits(*fresh));
    }
    fresh->release();
}

// A body placed after it joined the scene (as the engine places every new body from its
// transform) is met by the broad phase where it now is, not where it was made.
TEST_F(PhysicsKit, APlacedBodyPairsWhereItIsBeforeTheNextStep)
{
    MakeScene();
    std::vector<PxRigidDynamic*> boxes;
    for (int i = 0; i < 10; ++i)
    {
        boxes.push_back(AddBox(PxVec3(0.0f, 50.0f, 0.0f)));
        boxes.back()->setGlobalPose(PxTransform(PxVec3(static_cast<float>(i) * 3.0f, 5.0f, 0.0f)));
    }
    EXPECT_EQ(kit::BroadPhasePairCount(*scene), 0u);
    // Two placed into each other pair at once.
    boxes[1]->setGlobalPose(PxTransform(PxVec3(0.5f, 5.0f, 0.0f)));
    EXPECT_EQ(kit::BroadPhasePairCount(*scene), 1u);
    Step();
    EXPECT_EQ(kit::BroadPhasePairCount(*scene), 1u);
}

// Each pair's flags name its two layers, so a cached answer given to the wrong pair shows.
PxFilterFlags PairNamingShader(PxFilterObjectAttributes, PxFilterData d0, PxFilterObjectAttributes, PxFilterData d1,
                               PxPairFlags& flags, const void*, PxU32)
{
    ++s_ShaderCalls;
    flags = static_cast<PxPairFlags>(std::min(d0.word0, d1.word0) * 128 + std::max(d0.word0, d1.word0));
    return PxFilterFlag::eDEFAULT;
}

TEST_F(PhysicsKit, TheCacheKeepsEachPairsOwnAnswerThroughGrowthAndRefiltering)
{
    MakeScene(&PairNamingShader);
    constexpr PxU32 kShapes = 120; // 7,140 pairs: the cache grows many times over
    std::vector<PxRigidDynamic*> boxes;
    std::vector<PxShape*> shapes;
    for (PxU32 i = 1; i <= kShapes; ++i)
    {
        boxes.push_back(AddBox(PxVec3(static_cast<float>(i) * 3.0f, 10.0f, 0.0f), i));
        PxShape* shape = nullptr;
        boxes.back()->getShapes(&shape, 1);
        shapes.push_back(shape);
    }
    const auto expected = [](PxU32 a, PxU32 b) { return static_cast<PxPairFlags>(std::min(a, b) * 128 + std::max(a, b)); };
    const auto askAll = [&]
    {
        for (PxU32 a = 0; a < kShapes; ++a)
            for (PxU32 b = a + 1; b < kShapes; ++b)
            {
                // Asked in both orders: one pair, one answer.
                ASSERT_EQ(kit::FilterShapePair(*scene, *shapes[a], *shapes[b]).pairFlags, expected(a + 1, b + 1));
                ASSERT_EQ(kit::FilterShapePair(*scene, *shapes[b], *shapes[a]).pairFlags, expected(a + 1, b + 1));
            }
    };
    askAll();
    EXPECT_EQ(s_ShaderCalls, static_cast<int>(kShapes * (kShapes - 1) / 2));
    askAll();
    EXPECT_EQ(s_ShaderCalls, static_cast<int>(kShapes * (kShapes - 1) / 2)) << "every answer came from the cache";
    s_ShaderCalls = 0;
    scene->resetFiltering(*boxes[57]);
    askAll();
    EXPECT_EQ(s_ShaderCalls, static_cast<int>(kShapes - 1)) << "only the re-filtered actor's pairs are asked again";
}

// Actors of one to three shapes, re-filtered, removed and added again in turn: each time exactly
// the pairs of that actor's own shapes (among themselves, with every other shape and with
// themselves) are asked again, every other pair keeps its cached answer, and no answer is given
// to the wrong pair.
TEST_F(PhysicsKit, RefilteringAnActorDropsExactlyItsOwnShapesPairs)
{
    MakeScene(&PairNamingShader);
    constexpr PxU32 kActors = 40;
    std::vector<PxRigidDynamic*> actors;
    std::vector<PxShape*> shapes;
    std::vector<PxU32> owner; // the actor of each shape
    PxU32 layer = 1;
    for (PxU32 i = 0; i < kActors; ++i)
    {
        PxRigidDynamic* actor = physics->createRigidDynamic(PxTransform(PxVec3(static_cast<float>(i) * 4.0f, 10.0f, 0.0f)));
        for (PxU32 k = 0; k <= i % 3; ++k)
        {
            PxShape* shape = actor->createShape(PxBoxGeometry(0.5f, 0.5f, 0.5f), *material);
            shape->setSimulationFilterData(PxFilterData{layer++, 0, 0, 0});
            shapes.push_back(shape);
            owner.push_back(i);
        }
        scene->addActor(*actor);
        actors.push_back(actor);
    }
    const PxU32 count = static_cast<PxU32>(shapes.size());
    const auto askAll = [&]
    {
        for (PxU32 a = 0; a < count; ++a)
            for (PxU32 b = a; b < count; ++b)
            {
                const PxU32 la = shapes[a]->getSimulationFilterData().word0;
                const PxU32 lb = shapes[b]->getSimulationFilterData().word0;
                const auto expected = static_cast<PxPairFlags>(std::min(la, lb) * 128 + std::max(la, lb));
                ASSERT_EQ(kit::FilterShapePair(*scene, *shapes[b], *shapes[a]).pairFlags, expected) << a << " " << b;
            }
    };
    // Pairs (self-pairs included) with at least one shape of the actor.
    const auto pairsOf = [&](PxU32 actor)
    {
        int own = 0;
        for (PxU32 a = 0; a < count; ++a)
            own += owner[a] == actor ? 1 : 0;
        return own * static_cast<int>(count) - own * (own - 1) / 2;
    };
    askAll();
    const int all = static_cast<int>(count * (count + 1) / 2);
    EXPECT_EQ(s_ShaderCalls, all);
    const PxU32 order[] = {7, 3, 7, 20, 0, 39, 38, 2, 5, 8, 11, 3, 1, 14};
    for (const PxU32 actor : order)
    {
        SCOPED_TRACE(actor);
        s_ShaderCalls = 0;
        if (actor % 2 == 0)
            scene->resetFiltering(*actors[actor]);
        else
        {
            scene->removeActor(*actors[actor]);
            scene->addActor(*actors[actor]);
        }
        askAll();
        EXPECT_EQ(s_ShaderCalls, pairsOf(actor));
    }
    s_ShaderCalls = 0;
    askAll();
    EXPECT_EQ(s_ShaderCalls, 0) << "every answer came from the cache";
}

// Each pair's flags name its two layers and how often the shader has been asked for it, so an
// answer kept past its re-filtering, or given to another pair, shows. Nothing is solved, so
// heaped bodies stay heaped.
std::map<std::pair<PxU32, PxU32>, int> s_TimesAsked;
PxPairFlags AskedPairFlags(PxU32 a, PxU32 b, int times)
{
    return static_cast<PxPairFlags>(std::min(a, b) * 128 + std::max(a, b) + times * 4096);
}
PxFilterFlags AskCountingShader(PxFilterObjectAttributes, PxFilterData d0, PxFilterObjectAttributes, PxFilterData d1,
                                PxPairFlags& flags, const void*, PxU32)
{
    ++s_ShaderCalls;
    const int times = ++s_TimesAsked[{std::min(d0.word0, d1.word0), std::max(d0.word0, d1.word0)}];
    flags = AskedPairFlags(d0.word0, d1.word0, times);
    return PxFilterFlag::eSUPPRESS;
}

// A step asks the filter of every pair of compound children it meets. Pairs of two one-shape
// actors keep their answer in Bullet's own record of the object pair; pairs with an actor of two
// shapes do not (the object pair is two shape pairs there). Stage by stage (steps, re-filtering a
// one-shape and a two-shape actor, removing and adding an actor again), the shader is asked
// exactly for the pairs whose answer was dropped, every record keeps an answer exactly when it
// should, and every shape pair gets its own latest answer, from the record and from the cache.
TEST_F(PhysicsKit, AStepKeepsAOneShapePairsAnswerInBulletsPairUntilItsActorIsRefiltered)
{
    MakeScene(&AskCountingShader);
    scene->setGravity(PxVec3(0.0f, 0.0f, 0.0f));
    s_TimesAsked.clear();
    // 10 one-shape boxes and 2 actors of two shapes, heaped: every two children overlap.
    std::vector<PxRigidDynamic*> actors;
    PxU32 layer = 1;
    for (int i = 0; i < 12; ++i)
    {
        PxRigidDynamic* actor = physics->createRigidDynamic(PxTransform(PxVec3(0.0f, 10.0f, 0.0f)));
        for (int k = 0; k < (i < 10 ? 1 : 2); ++k)
        {
            PxShape* shape = actor->createShape(PxBoxGeometry(0.5f, 0.5f, 0.5f), *material);
            shape->setLocalPose(PxTransform(PxVec3(0.1f * static_cast<float>(k), 0.0f, 0.0f)));
            shape->setSimulationFilterData(PxFilterData{layer++, 0, 0, 0});
        }
        PxRigidBodyExtUpdateMassAndInertia(*actor, 1.0f);
        scene->addActor(*actor);
        actors.push_back(actor);
    }
    const auto shapesOf = [](const btBroadphaseProxy* proxy)
    {
        const auto* actor =
            static_cast<const PxRigidActor*>(static_cast<const btCollisionObject*>(proxy->m_clientObject)->getUserPointer());
        std::vector<PxShape*> shapes(actor->getNbShapes());
        actor->getShapes(shapes.data(), static_cast<PxU32>(shapes.size()));
        return shapes;
    };
    const auto layerOf = [](const PxShape* shape) { return shape->getSimulationFilterData().word0; };
    const auto check = [&]
    {
        ASSERT_EQ(kit::BroadPhasePairs(*scene).size(), 66u);
        for (btBroadphasePair& pair : kit::BroadPhasePairs(*scene))
        {
            const std::vector<PxShape*> first = shapesOf(pair.m_pProxy0), second = shapesOf(pair.m_pProxy1);
            const bool oneShapeEach = first.size() == 1 && second.size() == 1;
            EXPECT_EQ(pair.m_internalInfo1 != nullptr, oneShapeEach) << layerOf(first[0]) << " " << layerOf(second[0]);
            for (PxShape* a : first)
                for (PxShape* b : second)
                {
                    const PxU32 la = layerOf(a), lb = layerOf(b);
                    const PxPairFlags expected =
                        AskedPairFlags(la, lb, s_TimesAsked[{std::min(la, lb), std::max(la, lb)}]);
                    ASSERT_EQ(kit::FilterShapePair(*scene, *b, *a, pair).pairFlags, expected) << la << " " << lb;
                    ASSERT_EQ(kit::FilterShapePair(*scene, *a, *b).pairFlags, expected) << la << " " << lb;
                }
        }
    };
    constexpr int kShapes = 14;
    // The pairs between children of different actors: 91 less the two pairs inside an actor.
    constexpr int kPairs = kShapes * (kShapes - 1) / 2 - 2;
    struct Stage
    {
        const char* name;
        std::function<void()> change;
        int asked; // by the next step
    };
    const Stage stages[] = {
        {"first step", [] {}, kPairs},
        {"second step", [] {}, 0},
        {"a one-shape actor re-filtered", [&] { scene->resetFiltering(*actors[4]); }, kShapes - 1},
        {"a two-shape actor re-filtered", [&] { scene->resetFiltering(*actors[11]); }, 2 * (kShapes - 2)},
        {"a one-shape actor removed and added", [&]
         {
             scene->removeActor(*actors[7]);
             scene->addActor(*actors[7]);
         },
         kShapes - 1},
        {"third step", [] {}, 0},
    };
    for (const Stage& stage : stages)
    {
        SCOPED_TRACE(stage.name);
        s_ShaderCalls = 0;
        stage.change();
        Step();
        EXPECT_EQ(s_ShaderCalls, stage.asked);
        s_ShaderCalls = 0;
        check();
        EXPECT_EQ(s_ShaderCalls, 0) << "every answer came from the record or the cache";
    }
}

// The cache on its own, over shapes at scattered addresses (shapes made one after another sit at
// even strides, which the table's hash spreads without a single collision, so the moves that
// keep its runs unbroken would never be needed). Shapes are forgotten one by one, some of them
// paired again with the living ones on the way: after every step each pair is found exactly
// when both its shapes live, with its own answer.
TEST(PairFilterCache, ForgettingAShapeKeepsEveryOtherPairAndItsAnswer)
{
    constexpr int kShapes = 90;
    std::vector<std::byte> arena(1 << 20);
    std::mt19937 random(7);
    std::vector<const PxShape*> shapes;
    std::set<size_t> used;
    while (shapes.size() < kShapes)
    {
        const size_t offset = random() % (arena.size() / 16) * 16;
        if (used.insert(offset).second)
            shapes.push_back(reinterpret_cast<const PxShape*>(arena.data() + offset));
    }
    const auto answer = [](int a, int b) { return static_cast<PxPairFlags>(std::min(a, b) * 128 + std::max(a, b)); };
    PairFilterCache cache;
    std::vector<bool> live(kShapes, true);
    const auto insert = [&](int a, int b)
    {
        kit::PairFilter filter;
        filter.pairFlags = answer(a, b);
        cache.Insert(std::min(shapes[a], shapes[b]), std::max(shapes[a], shapes[b]), filter);
    };
    for (int a = 0; a < kShapes; ++a)
        for (int b = a; b < kShapes; ++b)
            insert(a, b);
    const auto check = [&]
    {
        size_t stored = 0;
        for (int a = 0; a < kShapes; ++a)
            for (int b = a; b < kShapes; ++b)
            {
                const kit::PairFilter* found = cache.Find(std::min(shapes[a], shapes[b]), std::max(shapes[a], shapes[b]));
                ASSERT_EQ(found != nullptr, live[a] && live[b]) << a << " " << b;
                if (found != nullptr)
                {
                    ASSERT_EQ(found->pairFlags, answer(a, b)) << a << " " << b;
                    ++stored;
                }
            }
        ASSERT_EQ(cache.Size(), stored);
    };
    std::vector<int> order(kShapes);
    for (int i = 0; i < kShapes; ++i)
        order[i] = i;
    std::shuffle(order.begin(), order.end(), random);
    for (int step = 0; step < 70; ++step)
    {
        SCOPED_TRACE(step);
        cache.Forget(shapes[order[step]]);
        live[order[step]] = false;
        check();
        if (step == 35)
            for (int again = 0; again < 24; again += 2)
            {
                // Living again: paired with itself and every shape living by then.
                const int shape = order[again];
                live[shape] = true;
                for (int other = 0; other < kShapes; ++other)
                    if (live[other])
                        insert(shape, other);
            }
    }
}

TEST_F(PhysicsKit, SuppressedPairsPassThroughAndTriggersNeverSolve)
{
    MakeScene(&CountingShader);
    PxRigidStatic* ground = AddGround();
    PxShape* groundShape = nullptr;
    ground->getShapes(&groundShape, 1);
    groundShape->setSimulationFilterData(PxFilterData{1, 0, 0, 0});
    PxRigidDynamic* suppressed = AddBox(PxVec3(-3.0f, 2.0f, 0.0f), 2);
    PxRigidDynamic* lands = AddBox(PxVec3(0.0f, 2.0f, 0.0f), 0);
    PxRigidDynamic* trigger = AddBox(PxVec3(3.0f, 2.0f, 0.0f), 0);
    PxShape* triggerShape = nullptr;
    trigger->getShapes(&triggerShape, 1);
    triggerShape->setFlag(PxShapeFlag::eSIMULATION_SHAPE, false);
    triggerShape->setFlag(PxShapeFlag::eTRIGGER_SHAPE, true);
    for (int i = 0; i < 100; ++i)
        Step();
    EXPECT_LT(suppressed->getGlobalPose().p.y, -3.0f);
    EXPECT_NEAR(lands->getGlobalPose().p.y, 0.5f, 0.01f);
    EXPECT_LT(trigger->getGlobalPose().p.y, -3.0f);
}

// Runs every task on a thread of its own, as the engine's job workers would.
struct ThreadDispatcher : PxCpuDispatcher
{
    std::mutex mutex;
    std::vector<std::thread> threads;
    void submitTask(PxBaseTask& task) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        threads.emplace_back(
            [&task]
            {
                task.run();
                task.release();
            });
    }
    PxU32 getWorkerCount() const override { return 1; }
    void Join()
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (std::thread& thread : threads)
            thread.join();
        threads.clear();
    }
};

struct AtomicCompletion : PxLightCpuTask
{
    std::atomic<bool> done{false};
    void run() override { done.store(true, std::memory_order_release); }
    const char* getName() const override { return "Completion Task"; }
    // The main thread prepares it again as soon as run has set the flag.
    void release() override {}
};

TEST_F(PhysicsKit, StepsOnWorkerThreadsHandTheirResultsBackThroughTheCompletionTask)
{
    ThreadDispatcher threaded;
    PxSceneDesc desc(physics->getTolerancesScale());
    desc.gravity = PxVec3(0.0f, -9.81f, 0.0f);
    desc.filterShader = &PxDefaultSimulationFilterShader;
    desc.cpuDispatcher = &threaded;
    scene = physics->createScene(desc);
    Recorder recorder;
    scene->setSimulationEventCallback(&recorder);
    AddGround();
    PxRigidDynamic* box = AddBox(PxVec3(0.0f, 1.5f, 0.0f));
    box->setLinearVelocity(PxVec3(NAN, 0.0f, 0.0f));
    AtomicCompletion completion;
    for (int step = 0; step < 100; ++step)
    {
        physx::testing::InjectTrigger(*scene, PxTriggerPair());
        completion.done.store(false);
        completion.setContinuation(*scene->getTaskManager(), nullptr);
        ASSERT_TRUE(scene->simulate(0.02f, &completion));
        completion.removeReference();
        while (!completion.done.load(std::memory_order_acquire))
            std::this_thread::yield();
        ASSERT_TRUE(scene->fetchResults(true));
    }
    threaded.Join();
    EXPECT_EQ(recorder.calls.size(), 100u);
    EXPECT_EQ(errors.seen.size(), 1u) << "the bad velocity, reported once from the step";
    EXPECT_NEAR(box->getGlobalPose().p.y, 0.5f, 0.001f);
}

// ---- The same bodies in raw Bullet ----

// Bullet's world with the kit's limit of 7 radians a second on every body's spin, applied where
// the kit applies it: once the step's forces are in the velocity, before the solver.
class SpinCappedWorld final : public btDiscreteDynamicsWorld
{
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

protected:
    void predictUnconstraintMotion(btScalar timeStep) override
    {
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
        {
            btRigidBody& body = *m_nonStaticRigidBodies[i];
            if (body.isStaticOrKinematicObject())
                continue;
            body.applyDamping(timeStep);
            const btVector3 turn = body.getInvInertiaTensorWorld() * body.getTotalTorque() * timeStep;
            const btVector3 spin = body.getAngularVelocity() + turn;
            if (body.isActive() && spin.length() > 7.0f)
                body.setAngularVelocity(spin * (7.0f / spin.length()) - turn);
            body.predictIntegratedTransform(timeStep, body.getInterpolationWorldTransform());
        }
    }
};

struct RawWorld
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    SpinCappedWorld world{&dispatcher, &broadphase, &solver, &configuration};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;

    // The kit's own choices for the same bodies: boxes with a small margin, the kit's default
    // angular damping, and friction combined as the average of the two materials'.
    RawWorld()
    {
        // A kit body's default solver passes: four position iterations and one velocity iteration.
        world.getSolverInfo().m_numIterations = 5;
        gCalculateCombinedFrictionCallback = [](const btCollisionObject* a, const btCollisionObject* b)
        { return (a->getFriction() + b->getFriction()) * 0.5f; };
    }
    btCompoundShape* Compound(const btVector3& halfExtents)
    {
        auto child = std::make_unique<btBoxShape>(halfExtents);
        child->setMargin(0.01f);
        auto compound = std::make_unique<btCompoundShape>(true);
        btTransform identity;
        identity.setIdentity();
        compound->addChildShape(identity, child.get());
        shapes.push_back(std::move(child));
        shapes.push_back(std::move(compound));
        return static_cast<btCompoundShape*>(shapes.back().get());
    }
    btRigidBody* AddBox(const btVector3& position, float mass, const btVector3& inertia)
    {
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, Compound(btVector3(0.5f, 0.5f, 0.5f)), inertia);
        info.m_startWorldTransform.setIdentity();
        info.m_startWorldTransform.setOrigin(position);
        auto body = std::make_unique<btRigidBody>(info);
        const float sleep = std::sqrt(2.0f * 0.005f);
        body->setSleepingThresholds(sleep, sleep);
        body->setFriction(0.6f);
        body->setRestitution(0.0f);
        // The default angular damping rate of 0.05 a second, as the fraction Bullet takes.
        body->setDamping(0.0f, static_cast<float>(-std::expm1(-static_cast<double>(0.05f))));
        world.addRigidBody(body.get());
        objects.push_back(std::move(body));
        return static_cast<btRigidBody*>(objects.back().get());
    }
    ~RawWorld()
    {
        for (auto& object : objects)
            world.removeCollisionObject(object.get());
        gCalculateCombinedFrictionCallback = &btManifoldResult::calculateCombinedFriction;
    }
};

// Six boxes falling onto a ground, in the kit scene and as the same bodies in a raw world.
struct TwinStack
{
    RawWorld raw;
    std::unique_ptr<btCollisionObject> groundObject = std::make_unique<btCollisionObject>();
    std::vector<PxRigidDynamic*> boxes;
    std::vector<btRigidBody*> rawBoxes;

    template <typename AddKitBox>
    explicit TwinStack(AddKitBox&& addBox)
    {
        raw.world.setGravity(btVector3(0.0f, -9.81f, 0.0f));
        groundObject->setCollisionShape(raw.Compound(btVector3(50.0f, 0.5f, 50.0f)));
        btTransform groundPose;
        groundPose.setIdentity();
        groundPose.setOrigin(btVector3(0.0f, -0.5f, 0.0f));
        groundObject->setWorldTransform(groundPose);
        groundObject->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        groundObject->setFriction(0.6f);
        groundObject->setRestitution(0.0f);
        raw.world.addCollisionObject(groundObject.get(), btBroadphaseProxy::StaticFilter,
                                     btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        for (int i = 0; i < 6; ++i)
        {
            const PxVec3 at(0.3f * static_cast<float>(i), 1.0f + 1.1f * static_cast<float>(i),
                            0.1f * static_cast<float>(i));
            boxes.push_back(addBox(at));
            const PxVec3 inertia = boxes.back()->getMassSpaceInertiaTensor();
            rawBoxes.push_back(raw.AddBox(btVector3(at.x, at.y, at.z), boxes.back()->getMass(),
                                          btVector3(inertia.x, inertia.y, inertia.z)));
        }
    }
    ~TwinStack() { raw.world.removeCollisionObject(groundObject.get()); }

    // Same bits in the pose, same sleep state.
    void ExpectSame() const
    {
        for (size_t i = 0; i < boxes.size(); ++i)
        {
            const PxTransform kit = boxes[i]->getGlobalPose();
            const btTransform& bullet = rawBoxes[i]->getWorldTransform();
            EXPECT_EQ(kit.p.x, bullet.getOrigin().x()) << i;
            EXPECT_EQ(kit.p.y, bullet.getOrigin().y()) << i;
            EXPECT_EQ(kit.p.z, bullet.getOrigin().z()) << i;
            EXPECT_EQ(kit.q.w, bullet.getRotation().w()) << i;
            EXPECT_EQ(boxes[i]->isSleeping(), rawBoxes[i]->getActivationState() == ISLAND_SLEEPING) << i;
        }
    }
};

TEST_F(PhysicsKit, AKitSceneMovesItsBodiesExactlyAsRawBullet)
{
    MakeScene();
    AddGround();
    TwinStack twin([&](const PxVec3& at) { return AddBox(at); });
    for (int step = 0; step < 150; ++step)
    {
        Step();
        twin.raw.world.stepSimulation(0.02f, 0, 0.02f);
    }
    twin.ExpectSame();
    EXPECT_GT(twin.boxes[0]->getGlobalPose().p.y, 0.4f); // they stacked or rested, not fell through
}

// A body's mass distribution set while it is in the scene reaches its simulated body as Bullet's
// own mass update does: six boxes of one mass, given six different masses as they fall onto each
// other, stack as the same bodies given the same masses in the raw world.
TEST_F(PhysicsKit, MassesSetInTheSceneMoveTheBodiesExactlyAsRawBullet)
{
    MakeScene();
    AddGround();
    TwinStack twin(
        [&](const PxVec3& at)
        {
            PxRigidDynamic* box = AddBox(at);
            PxRigidBodyExt::setMassAndUpdateInertia(*box, 1.0f);
            return box;
        });
    for (int step = 0; step < 200; ++step)
    {
        if (step == 40)
            for (size_t i = 0; i < twin.boxes.size(); ++i)
            {
                PxRigidBodyExt::setMassAndUpdateInertia(*twin.boxes[i], 1.0f + 0.75f * static_cast<float>(i));
                const PxVec3 inertia = twin.boxes[i]->getMassSpaceInertiaTensor();
                twin.rawBoxes[i]->setMassProps(twin.boxes[i]->getMass(), btVector3(inertia.x, inertia.y, inertia.z));
                twin.rawBoxes[i]->updateInertiaTensor();
            }
        Step();
        twin.raw.world.stepSimulation(0.02f, 0, 0.02f);
    }
    twin.ExpectSame();
    EXPECT_EQ(twin.boxes[5]->getMass(), 4.75f);
}

// A force wakes its body as Bullet's own activate(true) does: the body becomes active and its
// sleep timer starts again. Small pushes on every box a second apart keep the resting boxes from
// ever sleeping, as in the raw world; a wake-up that kept the timer would let them fall asleep
// between the pushes.
TEST_F(PhysicsKit, ForcesWakeTheirBodiesExactlyAsRawBullet)
{
    MakeScene();
    AddGround();
    TwinStack twin([&](const PxVec3& at) { return AddBox(at); });
    int sleepingSteps = 0;
    for (int step = 0; step < 600; ++step)
    {
        for (size_t i = 0; i < twin.boxes.size() && step >= 150 && step % 50 == 0; ++i)
        {
            const bool impulse = (step / 50 + static_cast<int>(i)) % 2 == 0;
            const PxVec3 push(0.0f, 0.01f, 0.0f);
            twin.boxes[i]->addForce(push, impulse ? PxForceMode::eIMPULSE : PxForceMode::eFORCE);
            btRigidBody& body = *twin.rawBoxes[i];
            body.activate(true);
            if (impulse)
                body.applyCentralImpulse(btVector3(push.x, push.y, push.z));
            else
                body.applyCentralForce(btVector3(push.x, push.y, push.z));
        }
        Step();
        twin.raw.world.stepSimulation(0.02f, 0, 0.02f);
        SCOPED_TRACE(step);
        twin.ExpectSame();
        if (HasFailure())
            return;
        for (const btRigidBody* body : twin.rawBoxes)
            sleepingSteps += step >= 200 && body->getActivationState() == ISLAND_SLEEPING ? 1 : 0;
    }
    EXPECT_EQ(sleepingSteps, 0);
}

// Every force mode reaches the simulated body as Bullet's own sums do: several calls on one body
// in one step add up, acceleration and velocity change are scaled by the body's mass, and the
// falling, colliding boxes keep the raw world's bits step after step.
TEST_F(PhysicsKit, EachForceModeAddsUpExactlyAsRawBullet)
{
    MakeScene();
    AddGround();
    TwinStack twin(
        [&](const PxVec3& at)
        {
            PxRigidDynamic* box = AddBox(at);
            PxRigidBodyExt::setMassAndUpdateInertia(*box, 1.0f + 0.5f * at.y);
            return box;
        });
    const PxForceMode::Enum modes[] = {PxForceMode::eFORCE, PxForceMode::eACCELERATION, PxForceMode::eIMPULSE,
                                       PxForceMode::eVELOCITY_CHANGE};
    for (int step = 0; step < 120; ++step)
    {
        for (size_t i = 0; i < twin.boxes.size(); ++i)
            for (int call = 0; call < 3; ++call)
            {
                const PxForceMode::Enum mode = modes[(step + static_cast<int>(i) + call) % 4];
                const float scale = mode == PxForceMode::eFORCE || mode == PxForceMode::eACCELERATION ? 3.0f : 0.05f;
                const PxVec3 push(scale * 0.3f * static_cast<float>(call + 1), scale * 0.7f,
                                  -scale * 0.11f * static_cast<float>(i));
                twin.boxes[i]->addForce(push, mode);
                btRigidBody& body = *twin.rawBoxes[i];
                const btVector3 f(push.x, push.y, push.z);
                const btScalar mass = twin.boxes[i]->getMass();
                body.activate(true);
                if (mode == PxForceMode::eFORCE)
                    body.applyCentralForce(f);
                else if (mode == PxForceMode::eACCELERATION)
                    body.applyCentralForce(f * mass);
                else if (mode == PxForceMode::eIMPULSE)
                    body.applyCentralImpulse(f);
                else
                    body.applyCentralImpulse(f * mass);
            }
        Step();
        twin.raw.world.stepSimulation(0.02f, 0, 0.02f);
        SCOPED_TRACE(step);
        twin.ExpectSame();
        for (size_t i = 0; i < twin.boxes.size(); ++i)
        {
            const PxVec3 kit = twin.boxes[i]->getLinearVelocity();
            const btVector3& bullet = twin.rawBoxes[i]->getLinearVelocity();
            EXPECT_EQ(kit.x, bullet.x()) << i;
            EXPECT_EQ(kit.y, bullet.y()) << i;
            EXPECT_EQ(kit.z, bullet.z()) << i;
        }
        if (HasFailure())
            return;
    }
    EXPECT_NE(twin.boxes[0]->getMass(), twin.boxes[5]->getMass());
}

// The kit's own wake-up of a dynamic body leaves every activation state as Bullet's activate(true)
// does: a sleeping or waiting body becomes active with its sleep timer restarted, while a body kept
// awake, or one Bullet took out of the simulation because its bounds overflowed, keeps its state.
TEST(PhysicsKitWakeUp, EveryActivationStateEndsAsBulletsOwnWakeUpLeavesIt)
{
    btBoxShape shape(btVector3(0.5f, 0.5f, 0.5f));
    const int states[] = {ACTIVE_TAG, ISLAND_SLEEPING, WANTS_DEACTIVATION, DISABLE_DEACTIVATION, DISABLE_SIMULATION};
    for (const int state : states)
    {
        const btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &shape, btVector3(1, 1, 1));
        KitBody kit(info);
        btRigidBody raw(info);
        for (btRigidBody* body : {static_cast<btRigidBody*>(&kit), &raw})
        {
            body->forceActivationState(state);
            body->setDeactivationTime(3.5f);
        }
        kit.ActivateDynamic();
        raw.activate(true);
        SCOPED_TRACE(state);
        EXPECT_EQ(kit.getActivationState(), raw.getActivationState());
        EXPECT_EQ(kit.getDeactivationTime(), raw.getDeactivationTime());
    }
}

// A body's largest angular velocity holds in every step, for the pose as well as the velocity:
// a spin given above it, or a torque that keeps pushing, never turns the body more in one step
// than the cap allows.
TEST_F(PhysicsKit, NoStepTurnsAFreeBodyFasterThanItsLargestAngularVelocity)
{
    MakeScene();
    scene->setGravity(PxVec3());
    struct Case
    {
        const char* what;
        PxVec3 spin;   // given before the first step
        PxVec3 torque; // an angular acceleration given before every step
    };
    const Case cases[] = {
        {"spun at 50 rad/s", PxVec3(0.0f, 50.0f, 0.0f), PxVec3()},
        {"spun about a slanted axis", PxVec3(20.0f, -30.0f, 10.0f), PxVec3()},
        {"pushed by a torque", PxVec3(), PxVec3(0.0f, 0.0f, 400.0f)},
        {"spun and pushed across", PxVec3(10.0f, 0.0f, 0.0f), PxVec3(0.0f, 300.0f, 0.0f)},
    };
    const float cap = 3.0f, dt = 0.02f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        PxRigidDynamic* box = AddBox(PxVec3(0.0f, 5.0f, 0.0f));
        box->setAngularDamping(0.0f);
        box->setMaxAngularVelocity(cap);
        box->setAngularVelocity(c.spin);
        float fastest = 0.0f;
        for (int step = 0; step < 20; ++step)
        {
            box->addTorque(c.torque, PxForceMode::eACCELERATION);
            const PxQuat before = box->getGlobalPose().q;
            Step(dt);
            const PxQuat after = box->getGlobalPose().q;
            // The turn over the step: twice the arcsine of the vector part of after * before⁻¹.
            const btQuaternion turn = btQuaternion(after.x, after.y, after.z, after.w) *
                                      btQuaternion(before.x, before.y, before.z, before.w).inverse();
            const float turned =
                2.0f * std::asin(std::min(1.0f, std::sqrt(turn.x() * turn.x() + turn.y() * turn.y() + turn.z() * turn.z())));
            const PxVec3 w = box->getAngularVelocity();
            const float spin = std::sqrt(w.x * w.x + w.y * w.y + w.z * w.z);
            EXPECT_LE(turned, cap * dt * 1.001f) << "step " << step;
            EXPECT_LE(spin, cap * 1.0001f) << "step " << step;
            fastest = std::max(fastest, spin);
        }
        EXPECT_GT(fastest, 0.99f * cap);
        box->release();
    }
}

// Damping is a rate a second: a falling box nears gravity / rate and a spinning one keeps
// e^-(rate * t) of its spin, even at rates of 1 and above, which must not stop a body at once.
TEST_F(PhysicsKit, DampingIsARateASecondThatSlowsWithoutStopping)
{
    MakeScene();
    struct Case
    {
        float linear, angular;
    };
    for (const Case c : {Case{0.5f, 0.5f}, Case{1.0f, 2.0f}, Case{4.0f, 1.0f}})
    {
        PxRigidDynamic* box = AddBox(PxVec3(0.0f, 100.0f, 0.0f));
        box->setLinearDamping(c.linear);
        box->setAngularDamping(c.angular);
        box->setAngularVelocity(PxVec3(0.0f, 3.0f, 0.0f));
        const float h = 0.02f;
        double expected = 0.0;
        for (int step = 0; step < 50; ++step)
        {
            Step(h);
            expected = expected * std::exp(-static_cast<double>(c.linear) * h) + 9.81 * h; // damped, then pulled
        }
        const float fall = -box->getLinearVelocity().y;
        EXPECT_NEAR(fall, expected, expected * 0.02) << c.linear;
        EXPECT_GT(fall, 0.5f * 9.81f / c.linear * (1.0f - std::exp(-c.linear))) << c.linear;
        EXPECT_NEAR(box->getAngularVelocity().y, 3.0 * std::exp(-static_cast<double>(c.angular)), 0.02) << c.angular;
        scene->removeActor(*box);
        box->release();
    }
}
} // namespace
} // namespace PhysicsKitTests
