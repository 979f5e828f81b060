// Physic materials: their values and combine modes, the default material's SDK material 0,
// private instances, and how two surfaces' materials combine in the simulation.
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/Tests/PhysicsTestFixture.h"

#include <cmath>

namespace PhysicMaterialTests
{
namespace
{
using namespace PhysicsTesting;
using namespace physx;

class PhysicMaterialTest : public PhysicsTest
{
protected:
    // AwakeFromLoad is the step that creates the SDK material, so it has to run before a test uses
    // GetPxMaterial. Reset comes first to give the values a defined start before the name is set.
    PhysicMaterial& MakeMaterial(const char* name)
    {
        auto& material = *ObjectTransferTesting::Produce<PhysicMaterial>();
        material.Reset();
        material.SetName(name);
        material.AwakeFromLoad(kDefaultAwakeFromLoad);
        return material;
    }
};

TEST_F(PhysicMaterialTest, CombineModesMapBetweenScriptAndKitNumbering)
{
    struct Case
    {
        int set;
        PxCombineMode::Enum kit;
        int read;
    };
    // The script numbers 1 and 2 stand for multiply and minimum, which the kit orders the other
    // way round, so a mode passed through without mapping would fail there. Numbers outside 0 to 3
    // become average and read back as 0; the 7 follows maximum, so simply keeping the old mode
    // would not pass.
    const Case cases[] = {
        {0, PxCombineMode::eAVERAGE, 0}, {1, PxCombineMode::eMULTIPLY, 1}, {2, PxCombineMode::eMIN, 2},
        {3, PxCombineMode::eMAX, 3},     {7, PxCombineMode::eAVERAGE, 0},  {-1, PxCombineMode::eAVERAGE, 0},
    };
    PhysicMaterial& material = MakeMaterial("m");
    for (const Case& c : cases)
    {
        material.SetFrictionCombine(c.set);
        material.SetBounceCombine(c.set);
        EXPECT_EQ(material.GetPxMaterial()->getFrictionCombineMode(), c.kit) << c.set;
        EXPECT_EQ(material.GetPxMaterial()->getRestitutionCombineMode(), c.kit) << c.set;
        EXPECT_EQ(material.GetFrictionCombine(), c.read) << c.set;
        EXPECT_EQ(material.GetBounceCombine(), c.read) << c.set;
    }
}

TEST_F(PhysicMaterialTest, StoredValuesReadBackAndOldNamesAndKitOrderAreRead)
{
    PhysicMaterial& source = MakeMaterial("stone");
    // The three values differ from one another, so fields swapped in storage would be noticed, and
    // each is exact in binary, which allows comparison without a tolerance.
    source.SetDynamicFriction(0.25f);
    source.SetStaticFriction(0.75f);
    source.SetBounciness(0.5f);
    source.SetFrictionCombine(2); // the kit's minimum, stored as 1
    source.SetBounceCombine(3);
    // The first function supplies an object to read into and the second checks it, so the same
    // checks serve every way of transfer the helper goes through.
    ObjectTransferTesting::ExpectRoundTripsAllWays<PhysicMaterial>(
        source, [] { return ObjectTransferTesting::Produce<PhysicMaterial>(); },
        [](PhysicMaterial& read)
        {
            EXPECT_STREQ(read.GetName(), "stone");
            EXPECT_EQ(read.GetDynamicFriction(), 0.25f);
            EXPECT_EQ(read.GetStaticFriction(), 0.75f);
            EXPECT_EQ(read.GetBounciness(), 0.5f);
            // Reads back the script number 2 although 1 is what was stored, so both directions of
            // the mapping are covered.
            EXPECT_EQ(read.GetFrictionCombine(), 2);
            EXPECT_EQ(read.GetBounceCombine(), 3);
        });

    // Older data spelt bounciness differently.
    TypeTree old;
    // The old layout is imitated by taking today's type tree and renaming one node. The bytes are
    // still written in the present layout; only the name tells the reader that the field is the
    // older spelling.
    ObjectTransferTesting::GenerateObjectTree(source, old);
    TypeTreeIterator node = ObjectTransferTesting::FindNode(old.Root(), "bounciness");
    // Without the node there would be nothing to rename, and the read below would prove nothing
    // about the old name.
    ASSERT_FALSE(node.IsNull());
    old.AssignNameString(node, "bouncyness");
    auto& read = *ObjectTransferTesting::Produce<PhysicMaterial>();
    ObjectTransferTesting::SafeReadObject(read, old, ObjectTransferTesting::WriteObject(source));
    EXPECT_EQ(read.GetBounciness(), 0.5f);
}

TEST_F(PhysicMaterialTest, OutOfRangeValuesLogAndAreClamped)
{
    struct Case
    {
        // Pointers to the setter and getter let one loop cover all three properties with the same
        // checks.
        void (PhysicMaterial::*set)(float);
        float (PhysicMaterial::*get)() const;
        float value;
        float stored;
        const char* message; // null: accepted without a message
    };
    // Bounciness is held to 0 to 1 with both ends allowed, while the frictions have only a lower
    // bound, so 3 is accepted. NaN ends as 0 with a message; had it been stored, the comparison
    // would fail, since NaN equals nothing. The order of the cases matters to the checks after the
    // loop.
    const Case cases[] = {
        {&PhysicMaterial::SetBounciness, &PhysicMaterial::GetBounciness, 1.5f, 1.0f,
         "Physics material ice cannot have bounciness = 1.500000"},
        {&PhysicMaterial::SetBounciness, &PhysicMaterial::GetBounciness, -0.2f, 0.0f,
         "Physics material ice cannot have bounciness = -0.200000"},
        {&PhysicMaterial::SetBounciness, &PhysicMaterial::GetBounciness, NAN, 0.0f,
         "Physics material ice cannot have bounciness = nan"},
        {&PhysicMaterial::SetBounciness, &PhysicMaterial::GetBounciness, 1.0f, 1.0f, nullptr},
        {&PhysicMaterial::SetDynamicFriction, &PhysicMaterial::GetDynamicFriction, -1.0f, 0.0f,
         "Physics material ice cannot have dynamicFriction = -1.000000"},
        {&PhysicMaterial::SetDynamicFriction, &PhysicMaterial::GetDynamicFriction, 3.0f, 3.0f, nullptr},
        {&PhysicMaterial::SetStaticFriction, &PhysicMaterial::GetStaticFriction, -0.5f, 0.0f,
         "Physics material ice cannot have staticFriction = -0.500000"},
        {&PhysicMaterial::SetStaticFriction, &PhysicMaterial::GetStaticFriction, NAN, 0.0f,
         "Physics material ice cannot have staticFriction = nan"},
    };
    PhysicMaterial& material = MakeMaterial("ice");
    for (const Case& c : cases)
    {
        CapturedLog log;
        (material.*c.set)(c.value);
        EXPECT_EQ((material.*c.get)(), c.stored) << c.value;
        if (c.message != nullptr)
            EXPECT_TRUE(log.Contains(c.message)) << log.Text();
        else
            EXPECT_EQ(log.Entries(), 0u) << log.Text();
    }
    // The kit must hold the clamped values and not the raw ones: the last bounciness case stored
    // 1, and the last static friction case was NaN, stored as 0.
    EXPECT_EQ(material.GetPxMaterial()->getRestitution(), 1.0f);
    EXPECT_EQ(material.GetPxMaterial()->getStaticFriction(), 0.0f);
}

TEST_F(PhysicMaterialTest, TheDefaultMaterialFeedsSdkMaterialZeroExceptForFriction)
{
    PhysicMaterial& material = MakeMaterial("default");
    material.SetDynamicFriction(0.1f);
    material.SetStaticFriction(0.2f);
    material.SetBounciness(0.3f);
    // Setting the ID is followed by the manager's AwakeFromLoad, after which the values are found
    // in material 0. They are set on the material beforehand, so this first copy includes the
    // frictions.
    manager->SetDefaultMaterialInstanceID(material.GetInstanceID());
    manager->AwakeFromLoad();
    PxMaterial& zero = *GetDefaultPxMaterial();
    EXPECT_EQ(zero.getDynamicFriction(), 0.1f);
    EXPECT_EQ(zero.getStaticFriction(), 0.2f);
    EXPECT_EQ(zero.getRestitution(), 0.3f);

    // Friction changes stay in the material; bounciness and combine changes reach material 0.
    material.SetDynamicFriction(0.9f);
    material.SetStaticFriction(0.8f);
    // The material now holds 0.9 and 0.8 while material 0 keeps the earlier 0.1 and 0.2. These
    // checks must stay ahead of the bounciness and combine setters below, because their copy
    // brings the new frictions along.
    EXPECT_EQ(zero.getDynamicFriction(), 0.1f);
    EXPECT_EQ(zero.getStaticFriction(), 0.2f);
    material.SetBounciness(0.7f);
    EXPECT_EQ(zero.getRestitution(), 0.7f);
    material.SetFrictionCombine(3);
    EXPECT_EQ(zero.getFrictionCombineMode(), PxCombineMode::eMAX);
    material.SetBounceCombine(2);
    EXPECT_EQ(zero.getRestitutionCombineMode(), PxCombineMode::eMIN);
    // The copy carries the friction values along with the others.
    EXPECT_EQ(zero.getDynamicFriction(), 0.9f);

    // Another material changes nothing of material 0.
    PhysicMaterial& other = MakeMaterial("other");
    // This material is not the default one, so its setter may reach only its own SDK material;
    // material 0 stays at 0.7.
    other.SetBounciness(0.05f);
    EXPECT_EQ(zero.getRestitution(), 0.7f);
}

TEST_F(PhysicMaterialTest, AnOwnerGetsOneInstanceNamedAfterTheSharedMaterial)
{
    PhysicMaterial& shared = MakeMaterial("Rubber");
    shared.SetBounciness(0.8f);
    shared.SetFrictionCombine(3);
    Orvane::GameObject& owner = ObjectModelTesting::MakeGameObject("owner");
    PhysicMaterial& first = PhysicMaterial::GetInstantiatedMaterial(&shared, owner);
    // Passing in the instance that the owner already has must return that same object, not a copy
    // of the copy. The name is checked after this call, so a second "(Instance)" added to it would
    // be seen.
    PhysicMaterial& second = PhysicMaterial::GetInstantiatedMaterial(&first, owner);
    EXPECT_NE(&first, &shared);
    EXPECT_EQ(&second, &first);
    EXPECT_STREQ(first.GetName(), "Rubber (Instance)");
    EXPECT_EQ(first.GetBounciness(), 0.8f);
    EXPECT_EQ(first.GetFrictionCombine(), 3);
    EXPECT_EQ(first.GetOwner(), owner.GetInstanceID());
    ASSERT_NE(first.GetPxMaterial(), nullptr);
    // A separate SDK material is what makes the instance private: changing it cannot alter shapes
    // that use the shared one.
    EXPECT_NE(first.GetPxMaterial(), shared.GetPxMaterial());

    // With no shared material to copy, the instance starts from default values, and the name is
    // built from "Default".
    PhysicMaterial& fresh = PhysicMaterial::GetInstantiatedMaterial(nullptr, owner);
    EXPECT_STREQ(fresh.GetName(), "Default (Instance)");
    EXPECT_EQ(fresh.GetDynamicFriction(), 0.6f);
    EXPECT_EQ(fresh.GetBounciness(), 0.0f);
}

TEST_F(PhysicMaterialTest, TheKitRefusesTheMaterialAfterItsLimit)
{
    // The manager's hole and wheel materials are already there.
    std::vector<PxMaterial*> made;
    // Fills the kit up to its limit by its own count, so the test does not depend on how many
    // materials the manager has made already.
    while (GetDynamicsSDK()->getNbMaterials() < PxPhysics::kMaxMaterials)
        made.push_back(GetDynamicsSDK()->createMaterial(0.5f, 0.5f, 0.0f));
    CapturedLog log;
    // The awakening inside MakeMaterial is what hits the limit. The object itself survives with a
    // null SDK material, and setters have to cope with that.
    PhysicMaterial& material = MakeMaterial("one too many");
    EXPECT_EQ(material.GetPxMaterial(), nullptr);
    EXPECT_TRUE(log.Contains("Could not create Material. Maybe you have too many materials in your scene. Only "
                             "65535 are allowed."));
    material.SetBounciness(0.5f); // stores only
    EXPECT_EQ(material.GetBounciness(), 0.5f);
    // A released material frees its place.
    made.back()->release();
    // Awakening again retries the creation, so a material refused earlier recovers once a place is
    // free.
    material.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_NE(material.GetPxMaterial(), nullptr);
}

// Two kit shapes, each with its own physic material: a static slab and a dynamic body.
class MaterialSimulationTest : public PhysicMaterialTest
{
protected:
    // The box is half a unit thick on each side of a centre at y = -0.5, so without tilt its top
    // face lies at y = 0, from which the ball tests measure heights. The material must have an SDK
    // material, as it is dereferenced here.
    void AddSlab(PhysicMaterial& material, const PxQuat& rotation = PxQuat())
    {
        PxRigidStatic* slab = GetDynamicsSDK()->createRigidStatic(PxTransform(PxVec3(0.0f, -0.5f, 0.0f), rotation));
        PxShape* shape = slab->createShape(PxBoxGeometry(20.0f, 0.5f, 20.0f), *material.GetPxMaterial());
        // The shape is made straight on the kit's actor with no collider component behind it, so
        // the filter word naming the kind of actor is filled in by hand.
        shape->setSimulationFilterData(PxFilterData{0, 0, kFilterStaticActor, 0});
        GetDynamicsScene()->addActor(*slab);
    }
    Rigidbody& AddBody(const PxGeometry& geometry, PhysicMaterial& material, const Vector3f& position,
                       const Quaternionf& rotation = Quaternionf::identity)
    {
        Transform& transform = ObjectModelTesting::MakeTransform("body", nullptr, "Rigidbody");
        transform.SetPositionAndRotation(position, rotation);
        // 54 is the class number of Rigidbody, which the cast relies on. The shape is then
        // attached to the component's own actor, so the tests can read position and velocity
        // through the component.
        auto& body = *static_cast<Rigidbody*>(transform.GetGameObject().QueryComponentExactTypeImplementation(54));
        PxShape* shape = body.GetActor()->createShape(geometry, *material.GetPxMaterial());
        shape->setSimulationFilterData(PxFilterData{0, 0, kFilterDynamicActor, 0});
        // Has to follow the creation of the shape, since mass and inertia are worked out from the
        // actor's shapes; with density 1 a unit cube weighs 1.
        PxRigidBodyExtUpdateMassAndInertia(*body.GetActor(), 1.0f);
        return body;
    }
};

TEST_F(MaterialSimulationTest, ABouncyBallReturnsToItsDropHeight)
{
    PhysicMaterial& bouncy = MakeMaterial("bouncy");
    bouncy.SetBounciness(1.0f);
    bouncy.SetBounceCombine(3);
    PhysicMaterial& dull = MakeMaterial("dull");
    // Both surfaces have bounciness 1, so average, minimum, multiply and maximum all give 1 and
    // the result does not hang on the dull material's combine mode.
    dull.SetBounciness(1.0f);
    AddSlab(dull);
    const float radius = 0.5f, drop = 3.0f;
    // The centre starts at 3.5, which puts the underside at the drop height of 3. Heights in the
    // loop have the radius taken off, so they compare directly with the drop.
    Rigidbody& ball = AddBody(PxSphereGeometry(radius), bouncy, Vector3f(0.0f, radius + drop, 0.0f));
    // Down, up again, and the top of the first bounce within 5 % of the drop.
    float lowest = drop, highestAfterBounce = 0.0f;
    bool bounced = false;
    for (int i = 0; i < 250; ++i)
    {
        manager->FixedUpdate();
        const float height = ball.GetPosition().y - radius;
        lowest = std::min(lowest, height);
        // Tested before the flag is updated, so the loop can end only in a step after the one
        // where the ball first moved up. The falling part, also with a velocity below zero, is
        // passed over because the flag is still false.
        if (bounced && ball.GetVelocity().y <= 0.0f)
            break; // the top of the first bounce
        bounced = bounced || ball.GetVelocity().y > 0.0f;
        if (bounced)
            highestAfterBounce = std::max(highestAfterBounce, height);
    }
    // Shows that the ball came down to the slab, so the rebound height was not reached without
    // contact. The height itself may be off by 0.15, which is 5 % of 3.
    EXPECT_LT(lowest, 0.05f);
    EXPECT_TRUE(bounced);
    EXPECT_NEAR(highestAfterBounce, drop, 0.05f * drop);
}

TEST_F(MaterialSimulationTest, TheBounceFollowsTheCombineModeOfThePair)
{
    // Bounciness 1 against 0: maximum bounces high, minimum and multiply do not bounce, and
    // average is in between. Of two different modes the later in the kit's order wins.
    struct Case
    {
        int modeA, modeB;
        float lowBound, highBound; // the rebound height as a share of the drop
    };
    // Rebound height goes with the square of the combined bounciness. For {0, 0} the average is
    // 0.5, so about 0.25 of the drop, inside 0.1 to 0.4. For {2, 0} minimum wins over average and
    // gives 0. For {1, 3} maximum wins over multiply and gives 1. The first two cases swap the
    // modes to show that the order of the pair does not matter.
    const Case cases[] = {
        {3, 0, 0.9f, 1.05f}, {0, 3, 0.9f, 1.05f}, {2, 0, 0.0f, 0.02f}, {1, 3, 0.9f, 1.05f}, {0, 0, 0.1f, 0.4f},
    };
    for (const Case& c : cases)
    {
        // GoogleTest has already run SetUp once, so each round first takes that world down and
        // builds an empty one; otherwise the slab and ball of the previous case would still be in
        // the scene. The last world is left to the normal TearDown.
        TearDown();
        SetUp();
        PhysicMaterial& a = MakeMaterial("a");
        a.SetBounciness(1.0f);
        a.SetBounceCombine(c.modeA);
        PhysicMaterial& b = MakeMaterial("b");
        b.SetBounciness(0.0f);
        b.SetBounceCombine(c.modeB);
        AddSlab(b);
        // The underside starts at 2, the divisor that turns the highest rebound into a share of
        // the drop below.
        Rigidbody& ball = AddBody(PxSphereGeometry(0.5f), a, Vector3f(0.0f, 2.5f, 0.0f));
        float highest = 0.0f;
        bool bounced = false;
        for (int i = 0; i < 200; ++i)
        {
            manager->FixedUpdate();
            if (bounced && ball.GetVelocity().y <= 0.0f)
                break; // the top of the first bounce
            // Upward speeds of 0.1 or less do not count as a bounce. If the ball just settles,
            // highest stays 0, which fits the bounds of the case that must not bounce.
            bounced = bounced || ball.GetVelocity().y > 0.1f;
            if (bounced)
                highest = std::max(highest, ball.GetPosition().y - 0.5f);
        }
        EXPECT_GE(highest / 2.0f, c.lowBound) << c.modeA << " " << c.modeB;
        EXPECT_LE(highest / 2.0f, c.highBound) << c.modeA << " " << c.modeB;
    }
}

TEST_F(MaterialSimulationTest, FrictionDecidesWhetherABoxSlidesDownASlope)
{
    // A box holds on a slope when the friction is above the slope's tangent, about 0.364 for 20
    // degrees. The values 0 and 1 lie clearly on either side of it.
    const float angle = 20.0f * 3.14159265f / 180.0f;
    // A turn about the z axis, stored as x, y, z, w with half the angle: sin 10° is about 0.174
    // and cos 10° about 0.985. The kit's and the engine's quaternions take the same four numbers,
    // so the box lies parallel to the slab.
    const PxQuat tilt(0.0f, 0.0f, std::sin(angle / 2.0f), std::cos(angle / 2.0f));
    const Quaternionf bodyTilt(0.0f, 0.0f, std::sin(angle / 2.0f), std::cos(angle / 2.0f));
    for (float friction : {0.0f, 1.0f})
    {
        TearDown();
        SetUp();
        PhysicMaterial& surface = MakeMaterial("surface");
        surface.SetDynamicFriction(friction);
        surface.SetStaticFriction(friction);
        surface.SetFrictionCombine(2); // minimum: the pair takes the box's friction
        PhysicMaterial& box = MakeMaterial("box");
        box.SetDynamicFriction(friction);
        // Both surfaces get the same friction of 0 or 1, so the pair's value equals it under any
        // of the four combine modes, whichever mode the box has.
        box.SetStaticFriction(friction);
        AddSlab(surface, tilt);
        // Resting on the slope's top face, which passes through the origin.
        const Vector3f normal(-std::sin(angle), std::cos(angle), 0.0f);
        Rigidbody& body = AddBody(PxBoxGeometry(0.5f, 0.5f, 0.5f), box, normal * 0.5f, bodyTilt);
        const Vector3f start = body.GetPosition();
        for (int i = 0; i < 100; ++i)
            manager->FixedUpdate();
        // Measures the straight distance from the start in any direction, so a box that sank,
        // hopped or slid sideways would count as moved as well.
        const float moved = Magnitude(body.GetPosition() - start);
        if (friction == 0.0f)
            EXPECT_GT(moved, 1.0f) << "frictionless box stayed";
        else
            EXPECT_LT(moved, 0.05f) << "box with friction 1 slid";
    }
}
} // namespace
} // namespace PhysicMaterialTests
