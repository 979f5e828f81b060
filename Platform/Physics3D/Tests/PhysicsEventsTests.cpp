// The kit's step reports in Bullet: touching pairs found, persisting and lost from the contact
// manifolds, trigger overlaps from the exact test, and the lost pairs of removed shapes.
#include "Platform/Physics3D/KitHooks.h"
#include "Platform/Physics3D/PxExtensions.h"
#include "Platform/Physics3D/Testing/PhysicsKitTesting.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace PhysicsEventsTests
{
using namespace physx;

using Allocator = physx::testing::CountingAllocator;

using Errors = physx::testing::RecordedErrors;
using InlineDispatcher = physx::testing::InlineDispatcher;

// One reported pair copied out of the callback, so that tests can read it after the step that
// delivered it. The points live in their own vector because the kit's contact data is read only
// during onContact.
struct ContactReport
{
    PxContactPairHeader header;
    PxContactPair pair;
    std::vector<PxContactPairPoint> points;
};

// Collects reports over as many steps as a test runs. Nothing here clears the lists, so counts add
// up until the test empties them itself.
struct Recorder : PxSimulationEventCallback
{
    std::vector<ContactReport> contacts;
    std::vector<PxTriggerPair> triggers;
    void onConstraintBreak(PxConstraintInfo*, PxU32) override {}
    void onWake(PxActor**, PxU32) override {}
    void onSleep(PxActor**, PxU32) override {}
    // A header may come with several pairs. Each pair becomes its own entry with a copy of that
    // header, so one call can add more than one report.
    void onContact(const PxContactPairHeader& header, const PxContactPair* pairs, PxU32 count) override
    {
        for (PxU32 i = 0; i < count; ++i)
        {
            ContactReport report{header, pairs[i], {}};
            // The vector is first made large enough for extractContacts to write into, then cut to
            // the number it says it wrote. A lost pair with no contacts ends up with an empty
            // vector.
            report.points.resize(pairs[i].contactCount);
            report.points.resize(pairs[i].extractContacts(report.points.data(), pairs[i].contactCount));
            // The copied pair would otherwise keep a pointer into data that belongs to the
            // callback. Stored pairs must therefore be read through points, not by calling
            // extractContacts again.
            report.pair.contactPoints = nullptr;
            contacts.push_back(report);
        }
    }
    void onTrigger(PxTriggerPair* pairs, PxU32 count) override
    {
        triggers.insert(triggers.end(), pairs, pairs + count);
    }
    // Counts reports whose event bits include the given one. A report carrying two events would be
    // counted under both, so the sums for different events need not add up to the number of
    // reports.
    int Count(PxU16 event) const
    {
        int n = 0;
        for (const ContactReport& report : contacts)
            n += (report.pair.events & event) != 0 ? 1 : 0;
        return n;
    }
};

// Every pair reports found, persisting and lost touches with their points; triggers found and lost.
PxFilterFlags ReportingShader(PxFilterObjectAttributes a0, PxFilterData, PxFilterObjectAttributes a1, PxFilterData,
                              PxPairFlags& flags, const void*, PxU32)
{
    // Either side may be the trigger, so both attribute words are joined before the test. Trigger
    // pairs get no solving flag and no persisting flag: a body inside a zone gives one report on
    // entry and one on exit, with nothing between.
    if (((a0 | a1) & PxFilterObjectFlag::eTRIGGER) != 0)
        flags = PxPairFlag::eNOTIFY_TOUCH_FOUND | PxPairFlag::eNOTIFY_TOUCH_LOST;
    else
        flags = PxPairFlag::eSOLVE_CONTACT | PxPairFlag::eDETECT_DISCRETE_CONTACT | PxPairFlag::eNOTIFY_TOUCH_FOUND |
                PxPairFlag::eNOTIFY_TOUCH_PERSISTS | PxPairFlag::eNOTIFY_TOUCH_LOST |
                PxPairFlag::eNOTIFY_CONTACT_POINTS;
    return PxFilterFlag::eDEFAULT;
}

// Gives every test its own foundation, physics, material and scene. The allocator, error list,
// dispatcher and recorder are plain members because the kit holds their addresses; they are
// destroyed only after TearDown has released everything that uses them.
class PhysicsEvents : public ::testing::Test
{
protected:
    void SetUp() override
    {
        foundation = PxCreateFoundation(PX_PHYSICS_VERSION, allocator, errors);
        ASSERT_NE(foundation, nullptr);
        physics = PxCreateBasePhysics(PX_PHYSICS_VERSION, *foundation, PxTolerancesScale(), false, nullptr);
        ASSERT_NE(physics, nullptr);
        material = physics->createMaterial(0.6f, 0.6f, 0.0f);
        PxSceneDesc desc(physics->getTolerancesScale());
        desc.gravity = PxVec3(0.0f, -9.81f, 0.0f);
        desc.filterShader = &ReportingShader;
        desc.cpuDispatcher = &dispatcher;
        desc.simulationEventCallback = &recorder;
        scene = physics->createScene(desc);
        ASSERT_NE(scene, nullptr);
    }
    // Releases in the reverse order of creation, then expects no live allocation. Tests may leave
    // actors in the scene, but whatever they leave in the scene member must be a scene that can
    // still be released here.
    void TearDown() override
    {
        scene->release();
        physics->release();
        foundation->release();
        EXPECT_EQ(allocator.live, 0);
    }
    // The centre lies at -0.5 with a half height of 0.5, so the top face is at y = 0 and heights
    // in the tests can be read as heights above the ground.
    PxRigidStatic* AddGround()
    {
        PxRigidStatic* ground = physics->createRigidStatic(PxTransform(PxVec3(0.0f, -0.5f, 0.0f)));
        groundShape = ground->createShape(PxBoxGeometry(50.0f, 0.5f, 50.0f), *material);
        scene->addActor(*ground);
        return ground;
    }
    // The shape is attached before the mass is worked out, since mass and inertia come from the
    // shapes the body has at that moment. A box with half extents of 0.5 has a volume of 1 and so
    // a mass of 1.
    PxRigidDynamic* AddBody(const PxGeometry& geometry, const PxVec3& position)
    {
        PxRigidDynamic* body = physics->createRigidDynamic(PxTransform(position));
        body->createShape(geometry, *material);
        PxRigidBodyExtUpdateMassAndInertia(*body, 1.0f);
        scene->addActor(*body);
        return body;
    }
    // Advances 0.02 s and waits for the results, so the recorder holds this step's reports on
    // return. A failed assertion here only leaves this helper; the calling test carries on.
    void Step()
    {
        ASSERT_TRUE(scene->simulate(0.02f));
        ASSERT_TRUE(scene->fetchResults(true));
    }

    Allocator allocator;
    Errors errors;
    InlineDispatcher dispatcher;
    Recorder recorder;
    PxFoundation* foundation = nullptr;
    PxPhysics* physics = nullptr;
    PxMaterial* material = nullptr;
    PxScene* scene = nullptr;
    // Null until AddGround runs; tests compare reported shapes with it.
    PxShape* groundShape = nullptr;
};

TEST_F(PhysicsEvents, ABoxOnAPlaneIsFoundOnceStaysWhileRestingAndIsLostOnceWhenLifted)
{
    AddGround();
    // The box's underside starts 0.02 above the ground. Falling from rest at 0.02 s a step it
    // covers about 0.0039, 0.0118 and then 0.0235 m, so it lands within the first few steps.
    PxRigidDynamic* box = AddBody(PxBoxGeometry(0.5f, 0.5f, 0.5f), PxVec3(0.0f, 0.52f, 0.0f));
    PxShape* boxShape = nullptr;
    box->getShapes(&boxShape, 1);
    for (int i = 0; i < 20; ++i)
        Step();
    ASSERT_EQ(recorder.Count(PxPairFlag::eNOTIFY_TOUCH_FOUND), 1);
    EXPECT_EQ(recorder.Count(PxPairFlag::eNOTIFY_TOUCH_LOST), 0);
    // Well below the 20 steps run, which leaves room for the short fall before the first touch.
    EXPECT_GE(recorder.Count(PxPairFlag::eNOTIFY_TOUCH_PERSISTS), 10);

    // The found report: the two shapes, their actors, and the contacts' normals from shape 1
    // towards shape 0 with the impulse along them.
    const ContactReport& found = recorder.contacts.front();
    EXPECT_EQ(found.pair.events, PxPairFlag::eNOTIFY_TOUCH_FOUND);
    // Which shape comes first in a pair is left open, so the test finds out once and derives every
    // index and sign from it.
    const bool boxFirst = found.pair.shapes[0] == boxShape;
    EXPECT_EQ(found.pair.shapes[boxFirst ? 1 : 0], groundShape);
    EXPECT_EQ(found.header.actors[boxFirst ? 0 : 1], box);
    ASSERT_FALSE(found.points.empty());
    EXPECT_LE(found.points.size(), 64u);
    EXPECT_EQ(found.pair.contactCount, found.points.size());
    // A later resting report carries the weight: the impulses sum to about m g dt upwards.
    const ContactReport& resting = recorder.contacts.back();
    float upward = 0.0f;
    for (const PxContactPairPoint& point : resting.points)
    {
        // Normals point from shape 1 towards shape 0. With the box first that is up; with the
        // ground first it is down, and the sign turns both normal and impulse upright before they
        // are compared.
        const float sign = boxFirst ? 1.0f : -1.0f;
        EXPECT_NEAR(point.normal.y * sign, 1.0f, 1e-3f);
        EXPECT_NEAR(point.position.y, 0.0f, 0.05f);
        upward += point.impulse.y * sign;
    }
    // For a mass of 1 this is 1 * 9.81 * 0.02, about 0.196. The box's weight is shared among the
    // contact points, so only their sum can be checked.
    EXPECT_NEAR(upward, box->getMass() * 9.81f * 0.02f, 0.05f);
    // Every report after the first keeps the first report's order.
    for (const ContactReport& report : recorder.contacts)
        EXPECT_EQ(report.pair.shapes[0], found.pair.shapes[0]);

    recorder.contacts.clear();
    // High enough that the box cannot land again in the two steps below, in which it falls only
    // about 0.012 m. The second step shows that the loss is not reported twice.
    box->setGlobalPose(PxTransform(PxVec3(0.0f, 5.0f, 0.0f)));
    Step();
    Step();
    ASSERT_EQ(recorder.Count(PxPairFlag::eNOTIFY_TOUCH_LOST), 1);
    EXPECT_EQ(recorder.Count(PxPairFlag::eNOTIFY_TOUCH_PERSISTS), 0);
    EXPECT_EQ(recorder.contacts.front().pair.events, PxPairFlag::eNOTIFY_TOUCH_LOST);
    EXPECT_EQ(recorder.contacts.front().pair.shapes[0], found.pair.shapes[0]);
    EXPECT_TRUE(recorder.contacts.front().points.empty());
    EXPECT_TRUE(recorder.triggers.empty());
}

TEST_F(PhysicsEvents, ABallThroughATriggerIsFoundAndLostOnceAndNeverTouchesIt)
{
    // Without gravity the ball keeps to the x axis, and its position at each step can be worked
    // out by hand.
    scene->setGravity(PxVec3(0.0f, 0.0f, 0.0f));
    PxRigidStatic* zone = physics->createRigidStatic(PxTransform(PxVec3(0.0f, 0.0f, 0.0f)));
    // The flags leave out the simulation shape, so the zone reports overlaps but never pushes the
    // ball.
    PxShape* zoneShape = zone->createShape(PxBoxGeometry(1.0f, 1.0f, 1.0f), *material,
                                           PxShapeFlag::eSCENE_QUERY_SHAPE | PxShapeFlag::eTRIGGER_SHAPE);
    scene->addActor(*zone);
    PxRigidDynamic* ball = AddBody(PxSphereGeometry(0.25f), PxVec3(-3.0f, 0.0f, 0.0f));
    ball->setLinearVelocity(PxVec3(5.0f, 0.0f, 0.0f));
    std::vector<int> foundSteps, lostSteps;
    // 80 steps at 0.1 m carry the ball from x = -3 to about x = 5, well past the far side of the
    // zone.
    for (int step = 0; step < 80; ++step)
    {
        // Emptied before each step so that whatever is found afterwards belongs to this step
        // number.
        recorder.triggers.clear();
        Step();
        for (const PxTriggerPair& pair : recorder.triggers)
        {
            EXPECT_EQ(pair.triggerShape, zoneShape);
            EXPECT_EQ(pair.triggerActor, zone);
            EXPECT_EQ(pair.otherActor, ball);
            // No flag is set because neither shape was removed; the overlap ends by movement
            // alone.
            EXPECT_EQ(pair.flags, 0);
            (pair.status == PxPairFlag::eNOTIFY_TOUCH_FOUND ? foundSteps : lostSteps).push_back(step);
        }
    }
    // The sizes are asserted, not just expected, because the first elements are read below.
    ASSERT_EQ(foundSteps.size(), 1u);
    ASSERT_EQ(lostSteps.size(), 1u);
    // Enters when its edge reaches x = -1 (after 1.75 m at 0.1 m a step), leaves past x = 1.25.
    EXPECT_NEAR(foundSteps[0], 17, 1);
    // The ball has to travel 4.25 m from -3 to 1.25, which is 42.5 steps, and steps are counted
    // from 0.
    EXPECT_NEAR(lostSteps[0], 42, 1);
    // It passed straight through.
    EXPECT_NEAR(ball->getLinearVelocity().x, 5.0f, 1e-4f);
    EXPECT_TRUE(recorder.contacts.empty());
}

TEST_F(PhysicsEvents, RemovedShapesGiveLostPairsWithTheRemovedFlags)
{
    AddGround();
    PxRigidDynamic* box = AddBody(PxBoxGeometry(0.5f, 0.5f, 0.5f), PxVec3(0.0f, 0.52f, 0.0f));
    PxRigidStatic* zone = physics->createRigidStatic(PxTransform(PxVec3(0.0f, 0.5f, 0.0f)));
    PxShape* zoneShape = zone->createShape(PxSphereGeometry(1.0f), *material,
                                           PxShapeFlag::eSCENE_QUERY_SHAPE | PxShapeFlag::eTRIGGER_SHAPE);
    scene->addActor(*zone);
    PxShape* boxShape = nullptr;
    box->getShapes(&boxShape, 1);
    for (int i = 0; i < 10; ++i)
        Step();
    ASSERT_EQ(recorder.Count(PxPairFlag::eNOTIFY_TOUCH_FOUND), 1);
    // The zone reaches down to y = -0.5 and so overlaps the ground as well, but both are static.
    // The single report is the box's.
    ASSERT_EQ(recorder.triggers.size(), 1u);
    recorder.contacts.clear();
    recorder.triggers.clear();

    // The box's actor goes: its contact with the ground and its trigger overlap are lost, the
    // box's side flagged as removed and its actor no longer named.
    box->release();
    // Releasing the box delivers its lost pairs with the next step. From here on boxShape is an
    // address to compare with and must not be dereferenced.
    Step();
    ASSERT_EQ(recorder.contacts.size(), 1u);
    const ContactReport& lost = recorder.contacts[0];
    EXPECT_EQ(lost.pair.events, PxPairFlag::eNOTIFY_TOUCH_LOST);
    // The removed flags name a side by its position in the pair, so the expected shape, pair flag,
    // header flag and null actor all follow from this index.
    const int boxSide = lost.pair.shapes[0] == boxShape ? 0 : 1;
    EXPECT_EQ(lost.pair.shapes[1 - boxSide], groundShape);
    EXPECT_EQ(lost.pair.flags,
              boxSide == 0 ? PxContactPairFlag::eREMOVED_SHAPE_0 : PxContactPairFlag::eREMOVED_SHAPE_1);
    EXPECT_EQ(lost.header.flags,
              boxSide == 0 ? PxContactPairHeaderFlag::eREMOVED_ACTOR_0 : PxContactPairHeaderFlag::eREMOVED_ACTOR_1);
    EXPECT_EQ(lost.header.actors[boxSide], nullptr);
    ASSERT_EQ(recorder.triggers.size(), 1u);
    EXPECT_EQ(recorder.triggers[0].status, PxPairFlag::eNOTIFY_TOUCH_LOST);
    EXPECT_EQ(recorder.triggers[0].triggerShape, zoneShape);
    EXPECT_EQ(recorder.triggers[0].otherShape, boxShape); // the address, as a key only
    EXPECT_EQ(recorder.triggers[0].flags, PxTriggerPairFlag::eREMOVED_SHAPE_OTHER);

    // Nothing more of it later.
    recorder.contacts.clear();
    recorder.triggers.clear();
    Step();
    EXPECT_TRUE(recorder.contacts.empty());
    EXPECT_TRUE(recorder.triggers.empty());
}

TEST_F(PhysicsEvents, ADetachedTriggerShapeIsLostWithTheTriggerFlag)
{
    PxRigidStatic* zone = physics->createRigidStatic(PxTransform(PxVec3(0.0f, 0.5f, 0.0f)));
    PxShape* zoneShape = zone->createShape(PxSphereGeometry(1.0f), *material,
                                           PxShapeFlag::eSCENE_QUERY_SHAPE | PxShapeFlag::eTRIGGER_SHAPE);
    scene->addActor(*zone);
    // Keeps the ball where it starts, inside the zone, so the only thing that can end the overlap
    // is the removal of the shape.
    scene->setGravity(PxVec3(0.0f, 0.0f, 0.0f));
    PxRigidDynamic* ball = AddBody(PxSphereGeometry(0.25f), PxVec3(0.0f, 0.5f, 0.0f));
    Step();
    ASSERT_EQ(recorder.triggers.size(), 1u);
    recorder.triggers.clear();
    // Only the shape goes; its actor stays in the scene. This is the counterpart of the test
    // above, where the other side was removed, and so the flag names the trigger.
    zoneShape->release();
    Step();
    ASSERT_EQ(recorder.triggers.size(), 1u);
    EXPECT_EQ(recorder.triggers[0].status, PxPairFlag::eNOTIFY_TOUCH_LOST);
    EXPECT_EQ(recorder.triggers[0].flags, PxTriggerPairFlag::eREMOVED_SHAPE_TRIGGER);
    EXPECT_EQ(recorder.triggers[0].otherActor, ball);
}

TEST_F(PhysicsEvents, PairsWithoutReportFlagsReportNothing)
{
    PxSceneDesc desc(physics->getTolerancesScale());
    desc.gravity = PxVec3(0.0f, -9.81f, 0.0f);
    // This shader still lets the box rest on the ground but asks for no notification, unlike the
    // fixture's own. The touch happens and must stay unreported.
    desc.filterShader = &PxDefaultSimulationFilterShader;
    desc.cpuDispatcher = &dispatcher;
    desc.simulationEventCallback = &recorder;
    // The fixture's scene is replaced, not added to: the old one is released here and TearDown
    // releases the new one through the same member.
    scene->release();
    scene = physics->createScene(desc);
    AddGround();
    AddBody(PxBoxGeometry(0.5f, 0.5f, 0.5f), PxVec3(0.0f, 0.52f, 0.0f));
    // Five steps are enough for the 0.02 drop, so silence here is not merely the lack of a touch.
    for (int i = 0; i < 5; ++i)
        Step();
    EXPECT_TRUE(recorder.contacts.empty());
}
// One scene of the comparison below: a stack of three boxes, a lone box and a body of two boxes
// side by side on the ground, every shape numbered in the order made.
struct PileScene
{
    PxScene* scene = nullptr;
    // Build gives the scene this member's address, so a PileScene must stay where it is once built
    // and must outlive its scene.
    Recorder recorder;
    // Two scenes have different shape addresses, so reports are written with these numbers to be
    // comparable. Entries are kept after a shape is removed, which lets a lost pair still be
    // named.
    std::map<const PxShape*, int> numbers;
    // In the order made: 0 to 2 are the stack from the bottom up, 3 is the lone box and 4 is the
    // body of two boxes. The test picks bodies by these indices.
    std::vector<PxRigidDynamic*> bodies;
    std::vector<std::string> transcript;

    // Both scenes must make everything in the same order, since the shape numbers and the solver's
    // results depend on it. The ground's shape is 0, the single boxes are 1 to 4 and the double
    // body's shapes are 5 and 6.
    void Build(PxPhysics& physics, PxMaterial& material, PxCpuDispatcher& dispatcher)
    {
        PxSceneDesc desc(physics.getTolerancesScale());
        desc.gravity = PxVec3(0.0f, -9.81f, 0.0f);
        desc.filterShader = &ReportingShader;
        desc.cpuDispatcher = &dispatcher;
        desc.simulationEventCallback = &recorder;
        scene = physics.createScene(desc);
        PxRigidStatic* ground = physics.createRigidStatic(PxTransform(PxVec3(0.0f, -0.5f, 0.0f)));
        Number(ground->createShape(PxBoxGeometry(50.0f, 0.5f, 50.0f), material));
        scene->addActor(*ground);
        // Each stacked box starts 0.04 above the one below and slightly to the side, so the pile
        // has to settle before it can sleep.
        const PxVec3 places[] = {{0.0f, 0.52f, 0.0f}, {0.05f, 1.56f, 0.0f}, {-0.05f, 2.6f, 0.02f}, {3.0f, 0.6f, 0.0f}};
        for (const PxVec3& place : places)
        {
            PxRigidDynamic* box = physics.createRigidDynamic(PxTransform(place));
            Number(box->createShape(PxBoxGeometry(0.5f, 0.5f, 0.5f), material));
            PxRigidBodyExtUpdateMassAndInertia(*box, 1.0f);
            scene->addActor(*box);
            bodies.push_back(box);
        }
        PxRigidDynamic* pair = physics.createRigidDynamic(PxTransform(PxVec3(-3.0f, 0.55f, 0.0f)));
        // The offsets of 0.6 leave a gap of 0.2 between the two boxes. They are set before the
        // mass is worked out, so that the inertia matches the final layout.
        Number(pair->createShape(PxBoxGeometry(0.5f, 0.5f, 0.5f), material))->setLocalPose(PxTransform(PxVec3(-0.6f, 0, 0)));
        Number(pair->createShape(PxBoxGeometry(0.5f, 0.5f, 0.5f), material))->setLocalPose(PxTransform(PxVec3(0.6f, 0, 0)));
        PxRigidBodyExtUpdateMassAndInertia(*pair, 1.0f);
        scene->addActor(*pair);
        bodies.push_back(pair);
    }
    PxShape* Number(PxShape* shape)
    {
        // The size is read before the entry goes in, so the first shape gets 0. Numbering a shape
        // twice would keep its first number.
        numbers.emplace(shape, static_cast<int>(numbers.size()));
        return shape;
    }
    // Steps once with the shortcut as asked and writes down every report, points bit for bit.
    void Step(int step, bool keepUnchanged)
    {
        recorder.contacts.clear();
        recorder.triggers.clear();
        // The switch takes no scene and so applies to whichever scene steps next. It is set right
        // before each step and put back to true afterwards, so the two scenes can take turns.
        kit::SetKeepUnchangedTouching(keepUnchanged);
        ASSERT_TRUE(scene->simulate(0.02f));
        ASSERT_TRUE(scene->fetchResults(true));
        kit::SetKeepUnchangedTouching(true);
        for (const ContactReport& report : recorder.contacts)
        {
            // A 32-bit FNV-1a hash over the points in their reported order. A change in order or
            // in a single bit gives a different line, with unsigned arithmetic wrapping as the
            // hash needs.
            uint32_t hash = 2166136261u;
            for (const PxContactPairPoint& point : report.points)
            {
                // The compared fields are copied into a plain float array, so no padding or other
                // member of the point enters the hash. Hashing bytes also tells 0.0 from -0.0,
                // which comparing floats would not.
                const float values[] = {point.position.x, point.position.y, point.position.z, point.separation,
                                        point.normal.x,   point.normal.y,   point.normal.z,   point.impulse.x,
                                        point.impulse.y,  point.impulse.z};
                unsigned char bytes[sizeof(values)];
                std::memcpy(bytes, values, sizeof(values));
                for (const unsigned char byte : bytes)
                    hash = (hash ^ byte) * 16777619u;
            }
            // A shape that was never numbered makes at() throw, so an unknown shape in a report
            // cannot pass unnoticed.
            transcript.push_back("step " + std::to_string(step) + " contact " +
                                 std::to_string(numbers.at(report.pair.shapes[0])) + "-" +
                                 std::to_string(numbers.at(report.pair.shapes[1])) + " events " +
                                 std::to_string(report.pair.events) + " flags " + std::to_string(report.pair.flags) +
                                 " header " + std::to_string(report.header.flags) + " points " +
                                 std::to_string(report.points.size()) + " " + std::to_string(hash));
        }
        for (const PxTriggerPair& pair : recorder.triggers)
            transcript.push_back("step " + std::to_string(step) + " trigger " +
                                 std::to_string(numbers.at(pair.triggerShape)) + "-" +
                                 std::to_string(numbers.at(pair.otherShape)) + " " + std::to_string(pair.status));
    }
    bool AllAsleep() const
    {
        for (const PxRigidDynamic* body : bodies)
            if (!body->isSleeping())
                return false;
        return true;
    }
};

// A pile gone to sleep keeps the pairs it had without gathering them again; the same scene
// gathered in full every step must report the same, bit for bit, through sleep, a quiet stretch,
// a box lifted off the stack and falling back, a wake-up and a removal.
TEST_F(PhysicsEvents, ASleepingPileKeepsItsPairsAsTheFullGatheringWould)
{
    PileScene kept, full;
    kept.Build(*physics, *material, dispatcher);
    full.Build(*physics, *material, dispatcher);
    int step = 0;
    // The step counter is captured by reference and runs on across calls, so both transcripts
    // carry the same step number for the same moment.
    const auto run = [&](int steps)
    {
        for (int i = 0; i < steps; ++i, ++step)
        {
            kept.Step(step, true);
            full.Step(step, false);
        }
    };
    // 400 steps are 8 s of simulated time for the pile to settle. The assertions after it matter:
    // unless everything sleeps, the shortcut under test would hardly be exercised.
    run(400);
    ASSERT_TRUE(kept.AllAsleep());
    ASSERT_TRUE(full.AllAsleep());
    const size_t asleepAt = full.transcript.size();
    run(30);
    // Asleep, nothing reports.
    EXPECT_EQ(full.transcript.size(), asleepAt);
    // The stack's top box lifted and dropped back, then the lone box woken.
    kept.bodies[2]->setGlobalPose(PxTransform(PxVec3(0.0f, 4.0f, 0.0f)));
    full.bodies[2]->setGlobalPose(PxTransform(PxVec3(0.0f, 4.0f, 0.0f)));
    run(300);
    kept.bodies[3]->wakeUp();
    full.bodies[3]->wakeUp();
    run(100);
    // Runs only as long as either pile is awake, with a limit so that a pile that never settles
    // fails the check below and does not hang the test.
    for (int i = 0; i < 1000 && !(kept.AllAsleep() && full.AllAsleep()); ++i)
        run(1);
    EXPECT_TRUE(full.AllAsleep());
    // The top box, its pair last among the manifolds (made again when it landed), leaves the
    // sleeping pile: its lost pair is reported all the same.
    kept.scene->removeActor(*kept.bodies[2]);
    // Removing the actor leaves the body itself alive, so its pose can still be compared below and
    // it has to be released separately.
    full.scene->removeActor(*full.bodies[2]);
    run(30);
    // Covers every step from the first, including the lost pair of the removed box.
    EXPECT_EQ(kept.transcript, full.transcript);
    for (size_t i = 0; i < kept.bodies.size(); ++i)
    {
        // Poses are compared as bytes, since even a last-bit difference would show that the
        // shortcut had changed the simulation.
        const PxTransform a = kept.bodies[i]->getGlobalPose(), b = full.bodies[i]->getGlobalPose();
        EXPECT_EQ(std::memcmp(&a, &b, sizeof(PxTransform)), 0) << "body " << i;
    }
    kept.bodies[2]->release();
    full.bodies[2]->release();
    // These scenes are not the fixture's, so TearDown does not know of them; they must go before
    // the physics object does.
    kept.scene->release();
    full.scene->release();
}
} // namespace PhysicsEventsTests
