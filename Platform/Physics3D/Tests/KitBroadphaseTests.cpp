// The broad phase of a kit scene keeps the proxy of the object added last waiting until another
// use of the broad phase, and an object that leaves before then never enters Bullet's trees.
// Two scenes run one script of the engine's own calls (an empty body added at the origin, placed,
// given its shape and mass, built again as shapes come and go, removed): one places every proxy
// at once, the other lets them wait. Their broad phases must agree in what they count, in their
// pairs and their order and in every node of both trees, and their bodies and reports after each
// step must be the same bits.
#include "Platform/Physics3D/KitHooks.h"
#include "Platform/Physics3D/Testing/KitTestFixture.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace KitBroadphaseTests
{
using namespace physx;
namespace
{
PxFilterFlags ReportingShader(PxFilterObjectAttributes, PxFilterData, PxFilterObjectAttributes, PxFilterData,
                              PxPairFlags& flags, const void*, PxU32)
{
    flags = PxPairFlag::eSOLVE_CONTACT | PxPairFlag::eDETECT_DISCRETE_CONTACT | PxPairFlag::eNOTIFY_TOUCH_FOUND |
            PxPairFlag::eNOTIFY_TOUCH_LOST;
    return PxFilterFlag::eDEFAULT;
}

enum class Op
{
    AddEmpty, // an empty body at the origin joins the scene, as a rigid body's creation makes it
    Place,    // the body goes where its transform is
    Shape,    // a box joins it (at the offset, if any) and its mass is worked out again
    Unshape,  // its last box leaves, and the mass again
    Remove,   // the body leaves the scene and is released
    AddStatic,
    Step,
    Check,
};

struct Line
{
    Op op;
    int body = 0;
    PxVec3 at{0.0f, 0.0f, 0.0f};
};

// One scene of the pair and the script's bodies in it, by number.
struct Side
{
    PxScene* scene = nullptr;
    std::vector<PxRigidActor*> bodies;
    std::vector<std::string> reports;

    struct Recorder : PxSimulationEventCallback
    {
        Side* side = nullptr;
        void onConstraintBreak(PxConstraintInfo*, PxU32) override {}
        void onWake(PxActor**, PxU32) override {}
        void onSleep(PxActor**, PxU32) override {}
        void onContact(const PxContactPairHeader& header, const PxContactPair* pairs, PxU32 count) override
        {
            for (PxU32 i = 0; i < count; ++i)
                side->reports.push_back(side->Name(header.actors[0]) + "-" + side->Name(header.actors[1]) + ":" +
                                        std::to_string(pairs[i].events));
        }
        void onTrigger(PxTriggerPair*, PxU32) override {}
    } recorder;

    std::string Name(const PxActor* actor) const
    {
        for (size_t i = 0; i < bodies.size(); ++i)
            if (bodies[i] == actor && actor != nullptr)
                return std::to_string(i);
        return actor == nullptr ? "removed" : "?";
    }
};

std::vector<uint32_t> Bits(const kit::BroadPhaseState::Node& node)
{
    std::vector<uint32_t> bits;
    for (const float value : node.bounds)
        bits.push_back(std::bit_cast<uint32_t>(value));
    return bits;
}

// Bodies placed into each other, next to the origin (where each empty body starts, so its bounds
// meet the ground's and the first boxes'), moved a little and moved often, one built again by an
// offset box's centre of mass; removals of bodies with and without shapes, between steps.
std::vector<Line> Script()
{
    std::vector<Line> script;
    script.push_back({Op::AddStatic, 0, PxVec3(0.0f, -0.5f, 0.0f)});
    for (int k = 1; k <= 14; ++k)
    {
        // Each body within the bounds of the one before, so that an empty body placed meets it.
        const PxVec3 at(0.3f * static_cast<float>(k % 5), 0.6f + 0.45f * static_cast<float>(k), 0.1f * (k % 3));
        script.push_back({Op::AddEmpty, k});
        if (k == 3)
        {
            script.push_back({Op::Place, k, PxVec3(0.01f, 0.02f, 0.0f)});  // meets its leaf: widened
            script.push_back({Op::Place, k, PxVec3(0.012f, 0.02f, 0.0f)}); // inside the widened leaf
        }
        if (k == 6)
            for (int move = 0; move < 11; ++move) // more moves than the broad phase keeps waiting
                script.push_back({Op::Place, k, PxVec3(0.3f * static_cast<float>(move), 0.5f, 0.0f)});
        script.push_back({Op::Place, k, at});
        if (k == 4)
            script.push_back({Op::Place, k, PxVec3(at.x + 0.001f, at.y, at.z)}); // inside its widened leaf
        script.push_back({Op::Shape, k, k % 4 == 1 ? PxVec3(0.3f, 0.0f, 0.1f) : PxVec3(0.0f, 0.0f, 0.0f)});
        if (k == 9)
            script.push_back({Op::Shape, k, PxVec3(0.0f, 0.4f, 0.0f)}); // a second box
        if (k == 3)
            script.push_back({Op::Check});
        if (k == 7)
        {
            // Another body moved while this one's proxy waits, into it and out of the one below.
            script.push_back({Op::Place, k - 1, PxVec3(at.x + 0.2f, at.y + 0.3f, at.z)});
            script.push_back({Op::Check});
        }
        if (k % 3 == 2)
            script.push_back({Op::Check});
        if (k % 4 == 3)
        {
            script.push_back({Op::Step});
            script.push_back({Op::Check});
        }
        if (k % 5 == 4)
        {
            // A body taken apart as its components go: the box, then the body.
            script.push_back({Op::Unshape, k - 2});
            script.push_back({Op::Remove, k - 2});
        }
        if (k == 11)
        {
            script.push_back({Op::Unshape, 9}); // one of two boxes leaves
            script.push_back({Op::Check});
        }
    }
    // An empty body that leaves before anything else, one that leaves after a step, and a static
    // added while one waits.
    script.push_back({Op::AddEmpty, 15});
    script.push_back({Op::Remove, 15});
    script.push_back({Op::Check});
    script.push_back({Op::AddEmpty, 16});
    script.push_back({Op::Place, 16, PxVec3(1.0f, 0.5f, 0.0f)});
    script.push_back({Op::AddStatic, 17, PxVec3(3.0f, 0.4f, 2.0f)});
    script.push_back({Op::Step});
    script.push_back({Op::Remove, 16});
    script.push_back({Op::Check});
    // Right after a step nothing asks for a clean-up until an empty body comes and goes.
    script.push_back({Op::Step});
    script.push_back({Op::AddEmpty, 18});
    script.push_back({Op::Remove, 18});
    script.push_back({Op::Check});
    for (int step = 0; step < 40; ++step)
    {
        script.push_back({Op::Step});
        if (step % 8 == 0)
            script.push_back({Op::Check});
    }
    return script;
}

class WaitingProxies : public physx::testing::KitTest
{
protected:
    PxScene* MakeReportingScene(Side& side)
    {
        PxSceneDesc desc(physics->getTolerancesScale());
        desc.gravity = PxVec3(0.0f, -9.81f, 0.0f);
        desc.filterShader = &ReportingShader;
        desc.cpuDispatcher = &dispatcher;
        side.scene = physics->createScene(desc);
        side.recorder.side = &side;
        side.scene->setSimulationEventCallback(&side.recorder);
        return side.scene;
    }

    void Run(Side& side, const Line& line)
    {
        if (side.bodies.size() <= static_cast<size_t>(line.body))
            side.bodies.resize(static_cast<size_t>(line.body) + 1, nullptr);
        PxRigidActor*& body = side.bodies[static_cast<size_t>(line.body)];
        switch (line.op)
        {
        case Op::AddEmpty:
            body = physics->createRigidDynamic(PxTransform());
            side.scene->addActor(*body);
            break;
        case Op::Place:
            body->setGlobalPose(PxTransform(line.at), true);
            break;
        case Op::Shape:
        {
            PxShape* shape = body->createShape(PxBoxGeometry(0.5f, 0.5f, 0.5f), *material);
            shape->setLocalPose(PxTransform(line.at));
            PxRigidBodyExt::setMassAndUpdateInertia(*static_cast<PxRigidDynamic*>(body), 1.0f);
            break;
        }
        case Op::Unshape:
        {
            PxShape* shapes[4] = {};
            const PxU32 count = body->getShapes(shapes, 4);
            shapes[count - 1]->release();
            PxRigidBodyExt::setMassAndUpdateInertia(*static_cast<PxRigidDynamic*>(body), 1.0f);
            break;
        }
        case Op::Remove:
            body->release(); // leaves the scene first
            body = nullptr;
            break;
        case Op::AddStatic:
            body = physics->createRigidStatic(PxTransform(line.at));
            body->createShape(PxBoxGeometry(line.body == 0 ? 20.0f : 0.5f, 0.5f, 20.0f), *material);
            side.scene->addActor(*body);
            break;
        case Op::Step:
            ASSERT_TRUE(side.scene->simulate(0.02f));
            ASSERT_TRUE(side.scene->fetchResults(true));
            break;
        case Op::Check:
            break;
        }
    }

    // Both broad phases as the next step would read them, node by node, and every body's pose.
    static void ExpectSame(const Side& eager, const Side& deferred, size_t line)
    {
        const kit::BroadPhaseState a = kit::ReadBroadPhase(*eager.scene);
        const kit::BroadPhaseState b = kit::ReadBroadPhase(*deferred.scene);
        EXPECT_EQ(a.proxiesNumbered, b.proxiesNumbered) << "line " << line;
        EXPECT_EQ(a.newPairs, b.newPairs) << "line " << line;
        EXPECT_EQ(a.needsCleanup, b.needsCleanup) << "line " << line;
        EXPECT_EQ(a.movesAsked, b.movesAsked) << "line " << line;
        EXPECT_EQ(a.movesMade, b.movesMade) << "line " << line;
        ASSERT_EQ(a.pairs.size(), b.pairs.size()) << "line " << line;
        for (size_t i = 0; i < a.pairs.size(); ++i)
        {
            EXPECT_EQ(eager.Name(a.pairs[i].first), deferred.Name(b.pairs[i].first)) << "line " << line << " pair " << i;
            EXPECT_EQ(eager.Name(a.pairs[i].second), deferred.Name(b.pairs[i].second))
                << "line " << line << " pair " << i;
        }
        ASSERT_EQ(a.nodes.size(), b.nodes.size()) << "line " << line;
        for (size_t i = 0; i < a.nodes.size(); ++i)
        {
            EXPECT_EQ(a.nodes[i].tree, b.nodes[i].tree) << "line " << line << " node " << i;
            EXPECT_EQ(eager.Name(a.nodes[i].actor), deferred.Name(b.nodes[i].actor)) << "line " << line << " node " << i;
            EXPECT_EQ(Bits(a.nodes[i]), Bits(b.nodes[i])) << "line " << line << " node " << i;
        }
        ASSERT_EQ(eager.bodies.size(), deferred.bodies.size());
        for (size_t i = 0; i < eager.bodies.size(); ++i)
        {
            if (eager.bodies[i] == nullptr || deferred.bodies[i] == nullptr)
            {
                EXPECT_EQ(eager.bodies[i] == nullptr, deferred.bodies[i] == nullptr) << i;
                continue;
            }
            const PxTransform p = eager.bodies[i]->getGlobalPose();
            const PxTransform q = deferred.bodies[i]->getGlobalPose();
            EXPECT_EQ(std::memcmp(&p, &q, sizeof(p)), 0) << "line " << line << " body " << i;
        }
        EXPECT_EQ(eager.reports, deferred.reports) << "line " << line;
    }
};
} // namespace

TEST_F(WaitingProxies, WaitingProxiesLeaveTheBroadPhaseAsProxiesPlacedAtOnce)
{
    Side eager, deferred;
    MakeReportingScene(eager);
    MakeReportingScene(deferred);
    const std::vector<Line> script = Script();
    int checks = 0;
    for (size_t i = 0; i < script.size(); ++i)
    {
        kit::SetDeferredProxies(false);
        Run(eager, script[i]);
        kit::SetDeferredProxies(true);
        Run(deferred, script[i]);
        if (script[i].op == Op::Check)
        {
            ExpectSame(eager, deferred, i);
            ++checks;
        }
    }
    ExpectSame(eager, deferred, script.size());
    // The script did what it is for: pairs met, boxes touched and were reported, bodies moved.
    const kit::BroadPhaseState state = kit::ReadBroadPhase(*eager.scene);
    EXPECT_GT(state.pairs.size(), 5u);
    EXPECT_GT(state.movesAsked, 0u);
    EXPECT_GT(eager.reports.size(), 5u);
    EXPECT_GT(checks, 10);
    kit::SetDeferredProxies(true);
    eager.scene->release();
    deferred.scene->release();
}

// The waiting proxy is placed before anything else reads or changes the broad phase: another
// object's move, a look at the pairs, a step. Each of them finds it where the object is.
TEST_F(WaitingProxies, AWaitingProxyIsPlacedBeforeAnyOtherUse)
{
    Side side;
    MakeReportingScene(side);
    scene = side.scene;
    PxRigidDynamic* first = physics->createRigidDynamic(PxTransform(PxVec3(0.0f, 2.0f, 0.0f)));
    first->createShape(PxBoxGeometry(0.5f, 0.5f, 0.5f), *material);
    scene->addActor(*first);
    PxRigidDynamic* second = physics->createRigidDynamic(PxTransform(PxVec3(5.0f, 2.0f, 0.0f)));
    second->createShape(PxBoxGeometry(0.5f, 0.5f, 0.5f), *material);
    scene->addActor(*second); // waits; the first was placed as it was added
    // Moved into the first: the pair is there when asked.
    second->setGlobalPose(PxTransform(PxVec3(0.5f, 2.0f, 0.0f)));
    EXPECT_EQ(kit::BroadPhasePairCount(*scene), 1u);
    // Another body moved while one waits: the waiting one enters first, so its pair is found.
    PxRigidDynamic* third = physics->createRigidDynamic(PxTransform(PxVec3(-5.0f, 2.0f, 0.0f)));
    third->createShape(PxBoxGeometry(0.5f, 0.5f, 0.5f), *material);
    scene->addActor(*third);
    first->setGlobalPose(PxTransform(PxVec3(-4.5f, 2.0f, 0.0f)));
    // First with third, found as it moved; first with second stays until the next step's clean-up.
    EXPECT_EQ(kit::BroadPhasePairCount(*scene), 2u);
    // A step with a waiting body simulates it.
    PxRigidDynamic* fourth = physics->createRigidDynamic(PxTransform(PxVec3(10.0f, 2.0f, 0.0f)));
    fourth->createShape(PxBoxGeometry(0.5f, 0.5f, 0.5f), *material);
    PxRigidBodyExtUpdateMassAndInertia(*fourth, 1.0f);
    scene->addActor(*fourth);
    Step(10);
    EXPECT_LT(fourth->getGlobalPose().p.y, 2.0f);
}
} // namespace KitBroadphaseTests
