// The pair filter: which shape pairs are simulated and with which flags, and the layer ignores
// that re-filter the bodies they concern.
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/Tests/PhysicsTestFixture.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include <bit>
#include <numeric>

namespace PhysicsFilteringTests
{
namespace
{
using namespace PhysicsTesting;
using namespace physx;

// The tests call the filter shader directly with hand-made words, then check the same rules
// through the live manager: matrix bits, re-filter calls in the kit's log, and the heights at
// which boxes come to rest. Unit boxes over a ground surface at y = 0 make those heights readable:
// a centre at 0.5 lies on the ground, and one at 1.5 lies on another box.
class PhysicsFilteringTest : public PhysicsTest
{
protected:
    // Totals the set bits over all rows. Two different layers share two bits, one in each layer's
    // row, while a layer against itself has one, so the change in the total shows how much a call
    // touched.
    int SetBits() const
    {
        int bits = 0;
        for (uint32_t word : manager->GetLayerCollisionMatrix())
            bits += std::popcount(word);
        return bits;
    }
};

// A game object with a box collider (and a rigid body when asked) on the layer, at the position.
Orvane::GameObject& MakeBoxObject(const char* name, const Vector3f& position, int layer, bool body)
{
    // The component list ends at the first null, so without a body the conditional argument itself
    // closes the list and the collider stays static.
    Orvane::GameObject& go = CreateGameObject(name, "Transform", "BoxCollider", body ? "Rigidbody" : nullptr, nullptr);
    go.SetLayer(layer);
    go.GetComponentTransform().SetPosition(position);
    return go;
}

constexpr PxU32 kTrigger = PxFilterObjectFlag::eTRIGGER;
constexpr PxU32 kDynamic = PxFilterObjectType::eRIGID_DYNAMIC;
// Type and flags share one attribute word, so a kinematic is the dynamic type with a flag added. A
// plain 0 in the cases below is a static body.
constexpr PxU32 kKinematic = kDynamic | PxU32{PxFilterObjectFlag::eKINEMATIC};

TEST_F(PhysicsFilteringTest, TheShaderDecidesEachPairFromTheWordsAndTheLayerMatrix)
{
    // Only the pair 3 and 4 is ignored. The last case pairs 3 with 5 to show that the rest of row
    // 3 still collides.
    manager->IgnoreCollision(3, 4, true);
    struct Case
    {
        const char* what;
        PxU32 attributes0;
        PxFilterData data0;
        PxU32 attributes1;
        PxFilterData data1;
        PxFilterFlags result;
        PxPairFlags flags;
    };
    // A marker value for the output flags: a case that expects it back requires the shader to
    // return without writing them.
    const PxU16 untouched = 0xBEEF;
    // Requested report flags sit above the low byte of the first word, with the layer below them,
    // and are added to the usual ones: 0x21C | 0x401 = 0x61D. Bit 4 of the third word adds 0x800
    // against a static shape, but against a dynamic one only when bit 8 is set too. The first case
    // pins the order of the checks, as a disabled shape is rejected before its trigger attribute
    // counts.
    const Case cases[] = {
        {"disabled A, even a trigger", kTrigger, {0, 0, 1 | 16, 0}, kDynamic, {0, 0, 2, 0}, 2, untouched},
        {"disabled B", kDynamic, {0, 0, 2, 0}, kDynamic, {0, 0, 2 | 16, 0}, 2, untouched},
        {"layers ignored", kDynamic, {3, 0, 2, 0}, kDynamic, {4, 0, 2, 0}, 2, untouched},
        {"layers ignored, other order", kDynamic, {4, 0, 2, 0}, 0, {3, 0, 1, 0}, 2, untouched},
        {"trigger", kTrigger, {0, 0, 1, 0}, kDynamic, {0, 0, 2, 0}, 0, 0x14},
        {"contact", 0, {0, 0, 1, 0}, kDynamic, {0, 0, 2, 0}, 0, 0x401},
        {"requested report flags", kDynamic, {(0x21Cu << 8) | 5, 0, 2, 0}, 0, {0, 0, 1, 0}, 0, 0x61D},
        {"continuous against static", kDynamic, {0, 0, 2 | 4, 0}, 0, {0, 0, 1, 0}, 0, 0xC01},
        {"continuous dynamic against dynamic", kDynamic, {0, 0, 2 | 4 | 8, 0}, kDynamic, {0, 0, 2, 0}, 0, 0xC01},
        {"continuous against dynamic", kDynamic, {0, 0, 2 | 4, 0}, kDynamic, {0, 0, 2, 0}, 0, 0x401},
        {"two kinematic shapes", kKinematic, {0, 0, 2, 0}, kKinematic, {0, 0, 2, 0}, 0, 0x401},
        {"trigger against continuous",
         kTrigger,
         {(0x214u << 8), 0, 1, 0},
         kDynamic,
         {0, 0, 2 | 4, 0},
         0,
         0x815 | 0x214},
        {"layers 3 and 5 collide", kDynamic, {3, 0, 2, 0}, kDynamic, {5, 0, 2, 0}, 0, 0x401},
    };
    for (const Case& c : cases)
    {
        PxPairFlags flags = untouched;
        const PxFilterFlags result =
            SimulationFilterShader(c.attributes0, c.data0, c.attributes1, c.data1, flags, nullptr, 0);
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(flags, c.flags) << c.what;
    }
}

// One number too high, one negative, and one bad query make three messages. The query answers
// false, and no refused call may change a bit.
TEST_F(PhysicsFilteringTest, LayerNumbersOutsideTheMatrixAreRefusedWithTheMessage)
{
    const int before = SetBits();
    CapturedLog log;
    manager->IgnoreCollision(3, 40, true);
    manager->IgnoreCollision(-1, 2, true);
    EXPECT_FALSE(manager->GetIgnoreCollision(40, 3));
    EXPECT_EQ(log.Count("layer numbers must be between 0 and 31"), 3u) << log.Text();
    EXPECT_EQ(SetBits(), before);
}

TEST_F(PhysicsFilteringTest, IgnoringALayerAgainstItselfClearsOneBit)
{
    const int before = SetBits();
    manager->IgnoreCollision(5, 5, true);
    EXPECT_EQ(SetBits(), before - 1);
    EXPECT_TRUE(manager->GetIgnoreCollision(5, 5));
    manager->IgnoreCollision(2, 9, true);
    // The pair 2 and 9 clears two more bits after the single one of 5 against 5, hence three fewer
    // in all. Restoring it in the other order gives both back.
    EXPECT_EQ(SetBits(), before - 3);
    EXPECT_TRUE(manager->GetIgnoreCollision(9, 2));
    manager->IgnoreCollision(9, 2, false);
    EXPECT_EQ(SetBits(), before - 1);
}

TEST_F(PhysicsFilteringTest, OnlyAChangeReFiltersAndOnlyTheBodiesOnThoseLayers)
{
    AddGround(3); // statics are re-filtered through their bodies
    AddBox("on3", Vector3f(0.0f, 2.0f, 0.0f), 3);
    AddBox("on7", Vector3f(2.0f, 2.0f, 0.0f), 7);
    AddBox("on4", Vector3f(4.0f, 2.0f, 0.0f), 4);
    callLog->Clear();
    manager->IgnoreCollision(3, 4, true);
    // The two calls are for "on3" and "on4". "on7" is on neither layer, and the ground on layer 3
    // adds no call of its own.
    EXPECT_EQ(callLog->Count("PxScene::resetFiltering"), 2);
    manager->IgnoreCollision(3, 4, true);
    EXPECT_EQ(callLog->Count("PxScene::resetFiltering"), 2) << "already ignored: nothing to re-filter";
}

TEST_F(PhysicsFilteringTest, BodiesOnIgnoredLayersPassThroughEachOtherWhileOthersStillLand)
{
    AddGround(0);
    AddBox("base8", Vector3f(0.0f, 0.5f, 0.0f), 8);
    Rigidbody& top9 = AddBox("top9", Vector3f(0.0f, 1.6f, 0.0f), 9);
    AddBox("other8", Vector3f(3.0f, 0.5f, 0.0f), 8);
    Rigidbody& top10 = AddBox("top10", Vector3f(3.0f, 1.6f, 0.0f), 10);
    for (int i = 0; i < 30; ++i)
        manager->FixedUpdate();
    // Stops the test here if the stack has not settled, since the fall checked below only means
    // something from a resting contact.
    ASSERT_NEAR(TransformOf(top9).GetPosition().y, 1.5f, 0.01f) << "resting on the layer-8 box";
    manager->IgnoreCollision(8, 9, true);
    for (int i = 0; i < 40; ++i)
        manager->FixedUpdate();
    EXPECT_NEAR(TransformOf(top9).GetPosition().y, 0.5f, 0.01f) << "fell through onto the ground";
    // The control pair: layers 8 and 10 still collide, so this box must not move when 8 and 9 are
    // ignored.
    EXPECT_NEAR(TransformOf(top10).GetPosition().y, 1.5f, 0.01f);
}
// A collider whose game object changes layer is filtered again against what it already touches,
// as an ignore between two layers is: a box resting on a box of a layer it now ignores falls
// through it, and a box whose collisions a script turns off falls through the ground.
TEST_F(PhysicsFilteringTest, AColliderWhoseFilterWordsChangeIsFilteredAgainstWhatItTouches)
{
    struct Case
    {
        const char* what;
        bool byLayer; // else the character-controller-style collision switch on the collider
    };
    const Case cases[] = {{"moved to an ignored layer", true}, {"collisions turned off", false}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        Orvane::GameObject& ground = MakeBoxObject("ground", Vector3f(0.0f, -0.5f, 0.0f), 0, false);
        // A box one unit thick centred at y = -0.5 puts the ground's top at 0 and its underside at
        // -1.
        ObjectModelTesting::Get<BoxCollider>(ground).SetSize(Vector3f(40.0f, 1.0f, 40.0f));
        Orvane::GameObject& base = MakeBoxObject("base8", Vector3f(0.0f, 0.5f, 0.0f), 8, false);
        Orvane::GameObject& top = MakeBoxObject("top10", Vector3f(0.0f, 1.6f, 0.0f), 10, true);
        // Set while the top box is still on layer 10, so it has no effect on the stack until the
        // box moves to layer 9.
        manager->IgnoreCollision(8, 9, true);
        for (int i = 0; i < 30; ++i)
            manager->FixedUpdate();
        ASSERT_NEAR(top.GetComponentTransform().GetPosition().y, 1.5f, 0.01f) << "resting on the layer-8 box";
        if (test.byLayer)
            top.SetLayer(9);
        else
            ObjectModelTesting::Get<BoxCollider>(top).SetDisableCollision(true);
        for (int i = 0; i < 40; ++i)
            manager->FixedUpdate();
        if (test.byLayer)
        {
            EXPECT_NEAR(top.GetComponentTransform().GetPosition().y, 0.5f, 0.01f) << "fell through onto the ground";
        }
        else
        {
            // Below the ground's underside, so the box has left the ground as well as the base.
            EXPECT_LT(top.GetComponentTransform().GetPosition().y, -1.0f) << "fell through everything";
        }
        // Both cases share one manager and the same positions, so the ignore is undone and all
        // three objects are destroyed before the next case builds its stack.
        manager->IgnoreCollision(8, 9, false);
        DestroyObjectHighLevel(&top, true);
        DestroyObjectHighLevel(&base, true);
        DestroyObjectHighLevel(&ground, true);
    }
}

// The whole path a game takes: collider components on game objects, their layers, and frames of
// the player loop's physics slots, with the step's work spread over three job workers (the
// thread sanitizer runs this test).
TEST_F(PhysicsFilteringTest, ThreadedColliderScenesRestAndKeepLayerIgnoresInTheFixedStep)
{
    // Paired with DestroyJobSystem below. The checks wait until after it, so a failed one cannot
    // leave the workers running.
    CreateJobSystem(3);
    Orvane::GameObject& ground = MakeBoxObject("ground", Vector3f(0.0f, -0.5f, 0.0f), 0, false);
    ObjectModelTesting::Get<BoxCollider>(ground).SetSize(Vector3f(40.0f, 1.0f, 40.0f));
    MakeBoxObject("base8", Vector3f(0.0f, 0.5f, 0.0f), 8, true);
    Orvane::GameObject& top9 = MakeBoxObject("top9", Vector3f(0.0f, 2.0f, 0.0f), 9, true);
    MakeBoxObject("other8", Vector3f(4.0f, 0.5f, 0.0f), 8, true);
    Orvane::GameObject& top10 = MakeBoxObject("top10", Vector3f(4.0f, 2.0f, 0.0f), 10, true);
    manager->IgnoreCollision(8, 9, true);
    double now = 100.0;
    // The clock runs from 100.02 to 103, but fixed time counts from zero: 150 frames of 0.02 s
    // make 3.0, give or take a little more than one frame.
    for (int frame = 0; frame < 150; ++frame) // 3 s at 50 frames a second
        Frame(now += 0.02);
    DestroyJobSystem();
    EXPECT_NEAR(time->GetFixedTime(), 3.0, 0.03);
    EXPECT_NEAR(top9.GetComponentTransform().GetPosition().y, 0.5f, 0.01f) << "fell through the layer-8 box";
    EXPECT_NEAR(top10.GetComponentTransform().GetPosition().y, 1.5f, 0.01f) << "rests on the layer-8 box";
    EXPECT_TRUE(ObjectModelTesting::Get<Rigidbody>(top10).IsSleeping()) << "at rest";
}
} // namespace
} // namespace PhysicsFilteringTests
