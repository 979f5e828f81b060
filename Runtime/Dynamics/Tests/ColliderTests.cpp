// The collider base and the box, sphere and capsule colliders: attachment to bodies, the filter
// words, triggers, the ignore list, bounds and ray casts, and the primitives' scale rules.
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsConversions.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Dynamics/Tests/PhysicsTestFixture.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

namespace ColliderTests
{
namespace
{
using namespace PhysicsTesting;
using namespace physx;

// Class 322: asks for collision reports through its supported messages.
class ReportListener : public Orvane::Component
{
    ORVANE_DECLARE_OBJECT(ReportListener, Orvane::Component, 322, "ReportListener")
public:
    ReportListener(MemLabelIdentifier label, ObjectCreationMode mode) : Orvane::Component(label, mode) {}
    // The answer comes from a shared static, so a test sets s_Mask before it creates the object
    // that should carry it. The filter word test relies on this to give a body and its collider's
    // object different masks, and expects the body's mask to hold after the static changes.
    int CalculateSupportedMessages() override { return s_Mask; }
    static inline int s_Mask = 0;
};
ORVANE_IMPLEMENT_OBJECT(ReportListener, false)

// Class 323: a collider whose geometry is a triangle mesh, as the kit reports it.
class MeshLikeCollider : public Collider
{
    ORVANE_DECLARE_OBJECT(MeshLikeCollider, Collider, 323, "MeshLikeCollider")
public:
    MeshLikeCollider(MemLabelIdentifier label, ObjectCreationMode mode) : Collider(label, mode) {}
    void Create(const Rigidbody* ignore) override
    {
        // Create may run while a shape is live. The old shape is cleaned up first, so the collider
        // never holds two.
        if (m_Shape != nullptr)
            Cleanup();
        // The kit's geometry is a plain value that carries the fields of every kind, so a box can
        // be relabelled as a triangle mesh. FinalizeCreate then takes its mesh path without any
        // mesh data having to be built.
        PxGeometry geometry = PxBoxGeometry(0.5f, 0.5f, 0.5f);
        geometry.type = PxGeometryType::eTRIANGLEMESH;
        FinalizeCreate(geometry, ignore);
    }
    // The geometry is a fixed box of half size 0.5 that ignores the object's scale, so a scale
    // change has nothing to redo.
    void ScaleChanged() override {}
};
ORVANE_IMPLEMENT_OBJECT(MeshLikeCollider, false)

void RegisterColliderTestClasses()
{
    // The tests name these classes as strings when they create objects, so both must be registered
    // under their class IDs before the first object is made.
    RegisterInitializeClassCallback(ReportListener::kClassID, &ReportListener::RegisterClass, nullptr, nullptr,
                                    nullptr);
    RegisterInitializeClassCallback(MeshLikeCollider::kClassID, &MeshLikeCollider::RegisterClass, nullptr, nullptr,
                                    nullptr);
}

// Adds the two extra classes to the physics fixture and gives the tests short ways to build
// objects and reach their components. What it changes is static, so TearDown has to put it back or
// it would leak into the tests that follow.
class ColliderTest : public PhysicsTest
{
protected:
    void SetUp() override
    {
        // The hook has to be in place before the base SetUp runs, because that is the call during
        // which the extra classes get registered.
        s_ExtraPhysicsTestClasses = &RegisterColliderTestClasses;
        PhysicsTest::SetUp();
    }
    void TearDown() override
    {
        // The base fixture comes down first, while the hook and the mask still have the values the
        // test ran with. Both are cleared afterwards.
        PhysicsTest::TearDown();
        s_ExtraPhysicsTestClasses = nullptr;
        ReportListener::s_Mask = 0;
    }
    // A game object with the named components, under the parent, at a local position.
    Orvane::GameObject& Make(const char* name, Transform* parent, const Vector3f& position, const char* first,
                             const char* second = nullptr)
    {
        // The component names form a list that ends at the first null, so leaving out the second
        // name simply ends the list early.
        Orvane::GameObject& go = CreateGameObject(name, "Transform", first, second, nullptr);
        Transform& transform = go.GetComponentTransform();
        // The components exist before the parent is set. A collider made under a body therefore
        // starts without one and reaches it through reparenting, so tests that use a parent here
        // exercise that path too.
        if (parent != nullptr)
            transform.SetParent(parent, Transform::kLocalPositionStays);
        // Set after parenting, so the position counts from the parent: (2, 0, 0) under a root at
        // the origin is also (2, 0, 0) in the world.
        transform.SetLocalPosition(position);
        return go;
    }
    template<class T>
    static T& Get(Orvane::GameObject& go)
    {
        return ObjectModelTesting::Get<T>(go);
    }
    static Transform& Of(Orvane::GameObject& go) { return go.GetComponentTransform(); }
};

TEST_F(ColliderTest, AColliderHangsOnTheNearestActiveBodyOrOnAStaticActorOfItsOwn)
{
    Orvane::GameObject& root = Make("root", nullptr, Vector3f(0, 0, 0), "Rigidbody", "BoxCollider");
    Orvane::GameObject& child = Make("child", &Of(root), Vector3f(2, 0, 0), "BoxCollider");
    Orvane::GameObject& alone = Make("alone", nullptr, Vector3f(0, 5, 0), "SphereCollider");
    Rigidbody& body = Get<Rigidbody>(root);
    EXPECT_EQ(Get<BoxCollider>(root).GetRigidbody(), &body);
    EXPECT_EQ(Get<BoxCollider>(child).GetRigidbody(), &body);
    // One shape comes from the root's own collider and one from the child's, which has no
    // Rigidbody of its own and so climbs to the root's.
    EXPECT_EQ(body.GetActor()->getNbShapes(), 2u);
    // The child's shape sits at its place relative to the body.
    EXPECT_EQ(Get<BoxCollider>(child).GetShape()->getLocalPose().p, PxVec3(2, 0, 0));
    SphereCollider& sphere = Get<SphereCollider>(alone);
    // An assertion rather than an expectation, since the lines below dereference the shape.
    ASSERT_NE(sphere.GetShape(), nullptr);
    EXPECT_EQ(sphere.GetRigidbody(), nullptr);
    EXPECT_EQ(sphere.GetShape()->getActor()->getType(), PxActorType::eRIGID_STATIC);
    // With no body above it, the object's position goes into the pose of the static actor, whereas
    // the child above carries its offset in the shape's local pose.
    EXPECT_EQ(sphere.GetShape()->getActor()->getGlobalPose().p, PxVec3(0, 5, 0));
    EXPECT_EQ(sphere.GetShape()->getActor()->getScene(), GetDynamicsScene());
}

TEST_F(ColliderTest, ReparentingMovesTheShapeOnlyWhenTheBodyChanges)
{
    Orvane::GameObject& first = Make("first", nullptr, Vector3f(0, 0, 0), "Rigidbody");
    Orvane::GameObject& other = Make("other", nullptr, Vector3f(5, 0, 0), "Rigidbody");
    // Make needs at least one component name, so an object that should have nothing but a
    // transform passes "Transform" again.
    Orvane::GameObject& middle = Make("middle", &Of(first), Vector3f(0, 1, 0), "Transform");
    Orvane::GameObject& child = Make("child", &Of(first), Vector3f(1, 0, 0), "BoxCollider");
    BoxCollider& box = Get<BoxCollider>(child);
    // The raw pointer is kept as an identity check: if the collider rebuilt its shape on the first
    // move, the pointer would no longer match.
    PxShape* shape = box.GetShape();
    // The box goes from under first to under middle, which is itself under first. The nearest body
    // is the same before and after, so nothing in the kit has to be made anew.
    Of(child).SetParent(&Of(middle), Transform::kWorldPositionStays);
    EXPECT_EQ(box.GetShape(), shape) << "same body: the shape is kept";
    EXPECT_EQ(box.GetRigidbody(), &Get<Rigidbody>(first));
    Of(child).SetParent(&Of(other), Transform::kWorldPositionStays);
    EXPECT_EQ(box.GetRigidbody(), &Get<Rigidbody>(other));
    // Both counts are checked because a move has two halves: the old actor must lose the shape and
    // the new one must gain exactly one.
    EXPECT_EQ(Get<Rigidbody>(first).GetActor()->getNbShapes(), 0u);
    EXPECT_EQ(Get<Rigidbody>(other).GetActor()->getNbShapes(), 1u);
    // With no parent left there is no body to find, so the collider must move to a static actor
    // rather than lose its shape.
    Of(child).SetParent(nullptr, Transform::kWorldPositionStays);
    EXPECT_EQ(box.GetRigidbody(), nullptr);
    EXPECT_EQ(box.GetShape()->getActor()->getType(), PxActorType::eRIGID_STATIC);
}

TEST_F(ColliderTest, ABodyGoingAwayHandsItsCollidersUpOrToStaticActors)
{
    Orvane::GameObject& top = Make("top", nullptr, Vector3f(0, 0, 0), "Rigidbody");
    Orvane::GameObject& inner = Make("inner", &Of(top), Vector3f(0, 1, 0), "Rigidbody", "BoxCollider");
    Orvane::GameObject& loose = Make("loose", nullptr, Vector3f(3, 0, 0), "Rigidbody", "SphereCollider");
    // Only the kit side of the body is torn down, and the Rigidbody component stays on the object.
    // The search for a body must therefore pass over it and go on up to top.
    Get<Rigidbody>(inner).CleanupInternal(true);
    EXPECT_EQ(Get<BoxCollider>(inner).GetRigidbody(), &Get<Rigidbody>(top));
    // This object has no parent, so the search finds nothing and the sphere ends up on a static
    // actor.
    Get<Rigidbody>(loose).CleanupInternal(true);
    SphereCollider& sphere = Get<SphereCollider>(loose);
    ASSERT_NE(sphere.GetShape(), nullptr);
    EXPECT_EQ(sphere.GetShape()->getActor()->getType(), PxActorType::eRIGID_STATIC);
}

// A body asleep on a collider wakes when that collider goes, however it goes, and falls onto the
// ground below instead of hanging where its support was.
TEST_F(ColliderTest, ABodyAsleepOnAColliderWakesAndFallsWhenTheColliderGoes)
{
    enum class Way
    {
        StaticDisabled,
        StaticDestroyed,
        StaticDeactivated,
    };
    struct Case
    {
        const char* what;
        Way way;
    };
    const Case cases[] = {{"a static collider disabled", Way::StaticDisabled},
                          {"a static collider's object destroyed", Way::StaticDestroyed},
                          {"a static collider's object deactivated", Way::StaticDeactivated}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        // The ground's centre is at -0.5 and it is 1 high, so its top is at 0 and a unit box rests
        // on it with its centre at 0.5.
        Orvane::GameObject& ground = Make("ground", nullptr, Vector3f(0.0f, -0.5f, 0.0f), "BoxCollider");
        Get<BoxCollider>(ground).SetSize(Vector3f(40.0f, 1.0f, 40.0f));
        Orvane::GameObject& shelf = Make("shelf", nullptr, Vector3f(0.0f, 2.5f, 0.0f), "BoxCollider");
        // The shelf's top is at 2.5 + 0.5 = 3, so the box rests at 3.5. It starts 0.1 above that
        // and has to settle before it can fall asleep.
        Orvane::GameObject& box = Make("box", nullptr, Vector3f(0.0f, 3.6f, 0.0f), "BoxCollider", "Rigidbody");
        Rigidbody& body = Get<Rigidbody>(box);
        // The step limit turns a body that never falls asleep into a failed assertion below
        // instead of an endless loop.
        for (int i = 0; i < 1000 && !body.IsSleeping(); ++i)
            manager->FixedUpdate();
        // The test means nothing with a body that is still awake, since such a body would fall
        // without being woken.
        ASSERT_TRUE(body.IsSleeping());
        ASSERT_NEAR(Of(box).GetPosition().y, 3.5f, 0.01f) << "asleep on the shelf";
        if (test.way == Way::StaticDestroyed)
            DestroyObjectHighLevel(&shelf, true);
        else if (test.way == Way::StaticDeactivated)
            shelf.Deactivate(Orvane::kNormalDeactivate);
        else
            Get<BoxCollider>(shelf).SetEnabled(false);
        // A body left asleep would still be at 3.5 after these steps, so the height check below
        // tells a missed wake from a real fall.
        for (int i = 0; i < 100; ++i)
            manager->FixedUpdate();
        EXPECT_NEAR(Of(box).GetPosition().y, 0.5f, 0.01f) << "fell onto the ground";
        // The next case builds its objects in the same places, so this one has to clear the scene
        // before it ends.
        DestroyObjectHighLevel(&box, true);
        // In the destroyed case the shelf is already gone and its reference no longer valid, so it
        // must not be destroyed twice.
        if (test.way != Way::StaticDestroyed)
            DestroyObjectHighLevel(&shelf, true);
        DestroyObjectHighLevel(&ground, true);
    }
}

TEST_F(ColliderTest, FilterWordsCarryLayerReportsActorKindAndTheCollider)
{
    struct Case
    {
        int ownMask, bodyMask;
        PxU32 reportBits;
    };
    // The bits come from the masks of the collider's object and the body's object together, so {2,
    // 0} and {0, 2} give the same word. The bits for mask 1 include those for mask 2 (0x21C00 is
    // 0x21400 with 0x800 added), so {2, 1} gives the same as {1, 0}.
    const Case cases[] = {{0, 0, 0}, {1, 0, 0x21C00}, {2, 0, 0x21400}, {0, 2, 0x21400}, {2, 1, 0x21C00}};
    for (const Case& c : cases)
    {
        // The static is set once for the body's object and again for the collider's. Each
        // assignment has to come before the creation it is meant for.
        ReportListener::s_Mask = c.bodyMask;
        Orvane::GameObject& bodyObject = Make("body", nullptr, Vector3f(0, 0, 0), "Rigidbody", "ReportListener");
        ReportListener::s_Mask = c.ownMask;
        Orvane::GameObject& go = CreateGameObject("collider", "Transform", "ReportListener", nullptr);
        go.SetLayer(9);
        Of(go).SetParent(&Of(bodyObject), Transform::kLocalPositionStays);
        // The collider is added last, when the layer, the listener and the parent body are in
        // place, so the words written at its creation already have to be right.
        AddComponent(go, "BoxCollider");
        const BoxCollider& box = Get<BoxCollider>(go);
        const PxFilterData simulation = box.GetShape()->getSimulationFilterData();
        // The layer takes the low byte and the report bits lie above it, so the two can be joined
        // with an or: layer 9 with 0x21C00 gives 0x21C09.
        EXPECT_EQ(simulation.word0, 9u | c.reportBits) << c.ownMask << " " << c.bodyMask;
        EXPECT_EQ(simulation.word2, static_cast<PxU32>(kFilterDynamicActor));
        // A pointer can be wider than one 32-bit word, so it is split over word1 and word3. Both
        // filter data sets must lead back to the same collider.
        EXPECT_EQ(Collider::WordsToPointer(simulation.word1, simulation.word3), &box);
        const PxFilterData query = box.GetShape()->getQueryFilterData();
        EXPECT_EQ(query.word0, simulation.word0);
        // The actor kind goes into the simulation words alone; the query words leave word2 at
        // zero.
        EXPECT_EQ(query.word2, 0u);
        EXPECT_EQ(Collider::WordsToPointer(query.word1, query.word3), &box);
    }
    Orvane::GameObject& still = Make("static", nullptr, Vector3f(0, 0, 0), "BoxCollider");
    BoxCollider& box = Get<BoxCollider>(still);
    EXPECT_EQ(box.GetShape()->getSimulationFilterData().word2, static_cast<PxU32>(kFilterStaticActor));
    box.SetDisableCollision(true);
    // Turning collision off adds a bit to word2 and leaves the actor kind beside it. The check at
    // the end of the test wants that bit to outlive a layer change.
    EXPECT_EQ(box.GetShape()->getSimulationFilterData().word2, static_cast<PxU32>(kFilterStaticActor | 0x10));
    // A layer change rewrites the layer byte of both words and keeps the rest.
    still.SetLayer(4);
    // The test calls SetupLayer itself, so it does not depend on SetLayer telling the collider
    // about the change.
    box.SetupLayer();
    EXPECT_EQ(box.GetShape()->getSimulationFilterData().word0 & 0xFF, 4u);
    EXPECT_EQ(box.GetShape()->getQueryFilterData().word0 & 0xFF, 4u);
    EXPECT_EQ(box.GetShape()->getSimulationFilterData().word2, static_cast<PxU32>(kFilterStaticActor | 0x10));
}

TEST_F(ColliderTest, TriggersAndMeshesOnMovingBodiesNeverSimulate)
{
    Orvane::GameObject& go = Make("body", nullptr, Vector3f(0, 3, 0), "Rigidbody", "BoxCollider");
    BoxCollider& box = Get<BoxCollider>(go);
    EXPECT_EQ(box.GetShape()->getFlags(), 0xB);
    box.SetIsTrigger(true);
    EXPECT_EQ(box.GetShape()->getFlags(),
              PxShapeFlag::eSCENE_QUERY_SHAPE | PxShapeFlag::eTRIGGER_SHAPE | PxShapeFlag::eVISUALIZATION);
    // Going back from trigger must restore the exact flags the shape started with, not merely drop
    // the trigger flag.
    box.SetIsTrigger(false);
    EXPECT_EQ(box.GetShape()->getFlags(), 0xB);

    Orvane::GameObject& mesh = Make("mesh", nullptr, Vector3f(0, 6, 0), "Rigidbody", "MeshLikeCollider");
    // A mesh on a body loses simulation but does not become a trigger, so queries can still find
    // it. The same mesh without a body, just below, keeps the flags of an ordinary solid box.
    EXPECT_EQ(Get<MeshLikeCollider>(mesh).GetShape()->getFlags(),
              PxShapeFlag::eSCENE_QUERY_SHAPE | PxShapeFlag::eVISUALIZATION);
    Orvane::GameObject& ground = Make("ground", nullptr, Vector3f(0, 0, 0), "MeshLikeCollider");
    EXPECT_EQ(Get<MeshLikeCollider>(ground).GetShape()->getFlags(), 0xB);

    // A trigger ground lets a falling box through; a solid one holds it.
    for (bool trigger : {true, false})
    {
        // Each pass gets a fresh scene, so the floor of one pass cannot hold up the box of the
        // next. This also ends the life of go, box, mesh and ground above, which must not be used
        // past this point. The final SetUp is matched by the TearDown the test framework runs.
        TearDown();
        SetUp();
        Orvane::GameObject& floor = Make("floor", nullptr, Vector3f(0, -0.5f, 0), "BoxCollider");
        Get<BoxCollider>(floor).SetSize(Vector3f(20, 1, 20));
        Get<BoxCollider>(floor).SetIsTrigger(trigger);
        Orvane::GameObject& falling = Make("falling", nullptr, Vector3f(0, 1, 0), "Rigidbody", "BoxCollider");
        for (int i = 0; i < 50; ++i)
            manager->FixedUpdate();
        // The floor's top is at 0, so a box that is held rests at 0.5. One that falls through is
        // well below -1 by now, and the two outcomes cannot be confused.
        const float y = Of(falling).GetPosition().y;
        if (trigger)
            EXPECT_LT(y, -1.0f);
        else
            EXPECT_NEAR(y, 0.5f, 0.02f);
    }
}

TEST_F(ColliderTest, ContactOffsetTakesOnlyPositiveValuesOnALiveShape)
{
    Orvane::GameObject& go = Make("box", nullptr, Vector3f(0, 0, 0), "BoxCollider");
    BoxCollider& box = Get<BoxCollider>(go);
    EXPECT_EQ(box.GetContactOffset(), manager->GetDefaultContactOffset());
    EXPECT_EQ(box.GetShape()->getContactOffset(), manager->GetDefaultContactOffset());
    // NaN is in the list because it compares false with everything: a check written as "value <=
    // 0" would let it through.
    for (float bad : {0.0f, -1.0f, NAN})
    {
        // A new log for each value, so that the message from one bad value cannot satisfy the
        // check for the next.
        CapturedLog log;
        box.SetContactOffset(bad);
        EXPECT_TRUE(log.Contains("Contact offset must be greater than zero")) << bad;
        EXPECT_EQ(box.GetContactOffset(), manager->GetDefaultContactOffset()) << bad;
    }
    box.SetContactOffset(0.05f);
    EXPECT_EQ(box.GetShape()->getContactOffset(), 0.05f);
    // Disabling removes the shape. From here on both a good value and a bad one are dropped
    // without a message, and the offset reads back as the last one a live shape accepted, 0.05.
    box.SetEnabled(false);
    CapturedLog log;
    box.SetContactOffset(0.2f);
    box.SetContactOffset(0.0f);
    EXPECT_EQ(log.Entries(), 0u);
    EXPECT_EQ(box.GetContactOffset(), 0.05f);
}

TEST_F(ColliderTest, TheIgnoreListIsSortedAndDoesNotSurviveADeactivation)
{
    Orvane::GameObject& a = Make("a", nullptr, Vector3f(0, 0, 0), "BoxCollider");
    Orvane::GameObject& b = Make("b", nullptr, Vector3f(2, 0, 0), "BoxCollider");
    Orvane::GameObject& c = Make("c", nullptr, Vector3f(4, 0, 0), "SphereCollider");
    Collider& ca = Get<BoxCollider>(a);
    Collider& cb = Get<BoxCollider>(b);
    Collider& cc = Get<SphereCollider>(c);
    // A collider asked to ignore itself must not end up in its own list.
    ca.IgnoreCollision(&ca, true);
    EXPECT_TRUE(ca.GetIgnoredColliders().empty());
    // cc comes twice, so the expected size of 2 shows that a repeated request adds no second
    // entry.
    for (Collider* other : {&cc, &cb, &cc})
    {
        // Each call records the pair on one side only, so the test makes the call both ways.
        ca.IgnoreCollision(other, true);
        other->IgnoreCollision(&ca, true);
    }
    ASSERT_EQ(ca.GetIgnoredColliders().size(), 2u);
    EXPECT_TRUE(std::is_sorted(ca.GetIgnoredColliders().begin(), ca.GetIgnoredColliders().end()));
    EXPECT_TRUE(ca.ShouldIgnoreCollision(&cb));
    // This removes b from a's list but leaves a in b's list, a one-sided state that the last check
    // of the test depends on.
    ca.IgnoreCollision(&cb, false);
    EXPECT_FALSE(ca.ShouldIgnoreCollision(&cb));
    EXPECT_TRUE(ca.ShouldIgnoreCollision(&cc));
    // On deactivation a goes through its own list, takes itself out of each collider found there,
    // and then empties the list. c is listed and forgets a; b was removed above, so a never
    // reaches it.
    a.Deactivate(Orvane::kNormalDeactivate);
    EXPECT_TRUE(ca.GetIgnoredColliders().empty());
    EXPECT_FALSE(cc.ShouldIgnoreCollision(&ca));
    EXPECT_TRUE(cb.ShouldIgnoreCollision(&ca)) << "a no longer listed b, so b keeps its own entry";
}

TEST_F(ColliderTest, ARayHitsFromOutsideOnlyAndAnInfiniteDistanceIsTheLargestFloat)
{
    Orvane::GameObject& go = Make("box", nullptr, Vector3f(0, 0, 5), "BoxCollider");
    BoxCollider& box = Get<BoxCollider>(go);
    RaycastHit hit;
    // Earlier calls are dropped so that the count below covers just the one ray cast.
    callLog->Clear();
    ASSERT_TRUE(box.Raycast(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), std::numeric_limits<float>::infinity(), hit));
    // The infinite distance has to be cut to the largest finite float before it reaches the kit,
    // and the recorded call shows the value that was really passed.
    EXPECT_EQ(callLog->Count("PxGeometryQuery::raycast max 3.40282347e+38 flags 15"), 1);
    // The box is centred at z = 5 with half size 0.5, so the ray meets its near face at 4.5.
    EXPECT_FLOAT_EQ(hit.distance, 4.5f);
    EXPECT_EQ(hit.point, Vector3f(0, 0, 4.5f));
    EXPECT_EQ(hit.normal, Vector3f(0, 0, -1));
    EXPECT_EQ(hit.collider, &box);
    // The box spans 4.5 to 5.5 along z, so 5.2 lies inside it. The next two rays miss because 4 is
    // short of 4.5 and because y = 2 is beyond the half size of 0.5.
    EXPECT_FALSE(box.Raycast(Ray(Vector3f(0, 0, 5.2f), Vector3f(0, 0, 1)), 100.0f, hit)) << "from inside";
    EXPECT_FALSE(box.Raycast(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), 4.0f, hit)) << "too short";
    EXPECT_FALSE(box.Raycast(Ray(Vector3f(0, 2, 0), Vector3f(0, 0, 1)), 100.0f, hit)) << "beside";
    box.SetEnabled(false);
    EXPECT_FALSE(box.Raycast(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), 100.0f, hit)) << "no shape";
}

TEST_F(ColliderTest, WithoutAShapeBoundsAndClosestPointUseTheTransformPosition)
{
    Orvane::GameObject& go = Make("box", nullptr, Vector3f(1, 2, 3), "BoxCollider");
    BoxCollider& box = Get<BoxCollider>(go);
    box.SetEnabled(false);
    // With no shape to ask, the bounds shrink to a point with zero extents at the object's
    // position.
    EXPECT_EQ(box.GetBounds(), AABB(Vector3f(1, 2, 3), Vector3f(0, 0, 0)));
    Vector3f closest;
    float sqr;
    box.ClosestPointOnBounds(Vector3f(1, 2, 5), closest, sqr);
    EXPECT_EQ(closest, Vector3f(1, 2, 3));
    // The value is a squared distance: from z = 5 to the position at z = 3 is 2, which gives 4.
    // Once the shape is back the nearest face is at 3.5, and 1.5 squared gives 2.25.
    EXPECT_EQ(sqr, 4.0f);
    box.SetEnabled(true);
    box.ClosestPointOnBounds(Vector3f(1, 2, 5), closest, sqr);
    EXPECT_EQ(closest, Vector3f(1, 2, 3.5f));
    EXPECT_EQ(sqr, 2.25f);
    // The box spans 0.5 to 1.5 along x, so 1.2 is inside and the distance is zero.
    box.ClosestPointOnBounds(Vector3f(1.2f, 2, 3), closest, sqr);
    EXPECT_EQ(sqr, 0.0f) << "inside";
}

TEST_F(ColliderTest, ANonFiniteTransformLogsThePathAndKeepsThePose)
{
    Orvane::GameObject& body = Make("Body", nullptr, Vector3f(0, 0, 0), "Rigidbody");
    Orvane::GameObject& child = Make("Child", &Of(body), Vector3f(1, 0, 0), "BoxCollider");
    BoxCollider& box = Get<BoxCollider>(child);
    // A copy taken before the bad position is set. The comparison at the end shows that the
    // shape's pose was left alone and not partly written.
    const PxTransform before = box.GetShape()->getLocalPose();
    CapturedLog log;
    Of(child).SetLocalPosition(Vector3f(NAN, 0, 0));
    EXPECT_TRUE(log.Contains("Infinity or NaN floating point numbers appear when calculating the transform matrix for "
                             "a Collider. "))
        << log.Text();
    // The message gives the whole path from the root, so the object can be found even when many
    // share its name.
    EXPECT_TRUE(log.Contains("Body/Child")) << log.Text();
    EXPECT_EQ(box.GetShape()->getLocalPose(), before);
}

TEST_F(ColliderTest, AMaterialReachesTheShapeAndNoneMeansSdkMaterialZero)
{
    Orvane::GameObject& go = Make("box", nullptr, Vector3f(0, 0, 0), "BoxCollider");
    BoxCollider& box = Get<BoxCollider>(go);
    EXPECT_EQ(box.GetShape()->getMaterial(), GetDefaultPxMaterial());
    auto& material = *ObjectTransferTesting::Produce<PhysicMaterial>();
    // The object comes from Produce instead of being added to a game object, so the test runs
    // Reset and AwakeFromLoad itself, in that order, before handing it to the collider.
    material.Reset();
    material.AwakeFromLoad(kDefaultAwakeFromLoad);
    box.SetMaterial(&material);
    EXPECT_EQ(box.GetShape()->getMaterial(), material.GetPxMaterial());
    box.SetMaterial(nullptr);
    EXPECT_EQ(box.GetShape()->getMaterial(), GetDefaultPxMaterial());
}

// ---- The primitives ----

TEST_F(ColliderTest, PrimitiveScaleRules)
{
    struct BoxCase
    {
        Vector3f size, scale, extents;
    };
    // The smallest half extent a box may have. A zero size or a zero scale on an axis comes out as
    // this instead of as a flat box.
    const float tiny = 1.1920929e-07f;
    // A half extent is the absolute value of size times scale, halved. In the last row, 2 times -1
    // on y gives 1 and -3 times 1 on z gives 1.5, so signs do not matter.
    const BoxCase boxes[] = {
        {Vector3f(1, 2, 3), Vector3f(1, 1, 1), Vector3f(0.5f, 1, 1.5f)},
        {Vector3f(0, 0, 0), Vector3f(1, 1, 1), Vector3f(tiny, tiny, tiny)},
        {Vector3f(1, 1, 1), Vector3f(2, 0, 1), Vector3f(1, tiny, 0.5f)},
        {Vector3f(-1, 2, -3), Vector3f(1, -1, 1), Vector3f(0.5f, 1, 1.5f)},
    };
    for (const BoxCase& c : boxes)
    {
        Orvane::GameObject& go = Make("box", nullptr, Vector3f(0, 0, 0), "BoxCollider");
        Of(go).SetLocalScale(c.scale);
        BoxCollider& box = Get<BoxCollider>(go);
        box.SetSize(c.size);
        EXPECT_EQ(box.GetGlobalExtents(Vector3f(1, 1, 1)), c.extents);
        EXPECT_EQ(box.GetShape()->getGeometry().halfExtents, ToPx(c.extents));
    }
    struct SphereCase
    {
        float radius;
        Vector3f scale;
        float expected;
    };
    // The sphere takes the largest absolute scale of the three axes: 0.5 times 3 is 1.5, and -2
    // times -2 is 4. A zero radius is raised to 1e-5.
    const SphereCase spheres[] = {
        {0.5f, Vector3f(1, 3, 1), 1.5f}, {0.0f, Vector3f(1, 1, 1), 1e-5f}, {-2.0f, Vector3f(1, 1, -2), 4.0f}};
    for (const SphereCase& c : spheres)
    {
        Orvane::GameObject& go = Make("sphere", nullptr, Vector3f(0, 0, 0), "SphereCollider");
        Of(go).SetLocalScale(c.scale);
        SphereCollider& sphere = Get<SphereCollider>(go);
        sphere.SetRadius(c.radius);
        EXPECT_EQ(sphere.GetShape()->getGeometry().radius, c.expected) << c.radius;
    }
    struct CapsuleCase
    {
        float radius, height;
        int direction;
        Vector3f scale;
        float worldRadius, halfHeight;
        Quaternionf rotation;
    };
    const Quaternionf identity = Quaternionf::identity;
    // The kit's capsule lies along x. A quarter turn about z brings it onto the y axis, one about
    // y brings it onto z, and direction 0 needs no turn.
    const Quaternionf aboutZ(0, 0, -0.70710677f, 0.70710677f), aboutY(0, 0.70710677f, 0, 0.70710677f);
    // The half height is half the scaled height less the world radius. Along x with scale 2, that
    // is 3 * 2 / 2 - 0.5 = 2.5. The radius uses the larger scale of the other two axes, so along z
    // with y scaled by 3 it is 1.5, which leaves 1.5 - 1.5 = 0 and falls back to the floor of
    // 0.5e-5.
    const CapsuleCase capsules[] = {
        {0.5f, 3.0f, 1, Vector3f(1, 1, 1), 0.5f, 1.0f, aboutZ},
        {0.5f, 3.0f, 0, Vector3f(2, 1, 1), 0.5f, 2.5f, identity},
        {0.5f, 3.0f, 2, Vector3f(1, 3, 1), 1.5f, 1e-5f * 0.5f, aboutY},
        {1.0f, 1.0f, 1, Vector3f(1, 1, 1), 1.0f, 1e-5f * 0.5f, aboutZ}, // diameter above height
    };
    for (const CapsuleCase& c : capsules)
    {
        Orvane::GameObject& go = Make("capsule", nullptr, Vector3f(0, 0, 0), "CapsuleCollider");
        Of(go).SetLocalScale(c.scale);
        CapsuleCollider& capsule = Get<CapsuleCollider>(go);
        // The direction decides which scale stretches the height and which ones the radius, so it
        // is set first and the two setters after it work with the final axis.
        capsule.SetDirection(c.direction);
        capsule.SetRadius(c.radius);
        capsule.SetHeight(c.height);
        EXPECT_EQ(capsule.GetShape()->getGeometry().radius, c.worldRadius) << c.direction;
        EXPECT_FLOAT_EQ(capsule.GetShape()->getGeometry().halfHeight, c.halfHeight) << c.direction;
        EXPECT_EQ(capsule.GetLocalRotation(), c.rotation) << c.direction;
        const PxQuat q = capsule.GetShape()->getActor()->getGlobalPose().q;
        // A quaternion and its negative describe the same turn, so the test compares the size of
        // the dot product with 1 instead of comparing the parts.
        EXPECT_NEAR(std::fabs(Dot(FromPx(q), c.rotation)), 1.0f, 1e-6f) << c.direction;
    }
}

TEST_F(ColliderTest, ALiveRadiusChangeKeepsTheCapsulesTotalLength)
{
    Orvane::GameObject& go = Make("capsule", nullptr, Vector3f(0, 0, 0), "CapsuleCollider");
    CapsuleCollider& capsule = Get<CapsuleCollider>(go);
    capsule.SetHeight(4.0f);
    PxShape* shape = capsule.GetShape();
    // With height 4 the half height is 2 less the radius: 1.5, 1 and 0.5 for these values. Each
    // radius stays below 2, so the smallest half height never comes into play.
    for (float radius : {0.5f, 1.0f, 1.5f})
    {
        capsule.SetRadius(radius);
        EXPECT_EQ(capsule.GetShape(), shape) << "the geometry changes in place";
        const PxGeometry& g = shape->getGeometry();
        EXPECT_FLOAT_EQ(2.0f * (g.halfHeight + g.radius), 4.0f) << radius;
    }
}

TEST_F(ColliderTest, DirectionsOutsideTheThreeAxesAreClampedWithAWarning)
{
    Orvane::GameObject& go = Make("Capsule", nullptr, Vector3f(0, 0, 0), "CapsuleCollider");
    CapsuleCollider& capsule = Get<CapsuleCollider>(go);
    for (auto [set, stored] : {std::pair{7, 2}, std::pair{-1, 0}, std::pair{1, 1}})
    {
        CapturedLog log;
        capsule.SetDirection(set);
        EXPECT_EQ(capsule.GetDirection(), stored) << set;
        // The warning must name the object when the value was changed and must not appear when it
        // was kept, so the valid 1 is tested as well.
        EXPECT_EQ(log.Contains("Capsule"), set != stored) << log.Text();
    }
    // Stored data goes through the same rule.
    capsule.SetDirection(2);
    dynamic_array<uint8_t> bytes = ObjectTransferTesting::WriteObject(capsule);
    auto& read = *ObjectTransferTesting::Produce<CapsuleCollider>();
    const int stored = 7;
    // The direction is the third field after the collider's; patch it in the written bytes.
    const size_t at = bytes.size() - 4 * 3 - 4;
    // The last 12 bytes hold the centre and the 4 before them the direction, hence an offset of
    // the size less 16. Writing the bytes directly gets a 7 past SetDirection, which would have
    // clamped it.
    std::memcpy(bytes.data() + at, &stored, 4);
    CapturedLog log;
    ObjectTransferTesting::ReadObject<false>(read, bytes);
    EXPECT_EQ(read.GetDirection(), 2);
    // The source was written with direction 2, so reading back 2 alone would not show that the
    // patch was hit. The 7 in the message does.
    EXPECT_TRUE(log.Contains("capsule direction 7")) << log.Text();
}

// A centre near the float limit overflowed when the kit turned the capsule's rotated mass frame
// back after a step: the body's pose became NaN. Past the reach, set and stored centres are
// refused with an error; at the reach, both are kept and the stepped body stays finite.
TEST_F(ColliderTest, ACentrePastTheReachIsRefusedSetOrStoredAndTheBodyStaysFinite)
{
    const float most = std::numeric_limits<float>::max();
    struct Case
    {
        float centre;
        bool kept;
    };
    // The first two values lie exactly on the limit and must be kept, while 1.1e16 is just past
    // it. The sign must make no difference.
    for (Case c : {Case{Collider::kMaxCentre, true}, Case{-Collider::kMaxCentre, true}, Case{1.1e16f, false},
                   Case{most, false}, Case{-most, false}})
    {
        const Vector3f centre(c.centre, c.centre, c.centre);
        // A refused set leaves the centre it found, which is zero on a new collider. A refused
        // stored centre must also come out as zero.
        const Vector3f expected = c.kept ? centre : Vector3f(0, 0, 0);
        Orvane::GameObject& go = Make("Body", nullptr, Vector3f(0, 0, 0), "Rigidbody", "CapsuleCollider");
        CapsuleCollider& capsule = Get<CapsuleCollider>(go);
        // Direction 2 gives the capsule a rotated frame, which the failure described above needs;
        // a capsule along x has none.
        capsule.SetDirection(2);
        {
            CapturedLog log;
            capsule.SetCenter(centre);
            EXPECT_EQ(capsule.GetCenter(), expected) << c.centre;
            EXPECT_EQ(log.Contains("\"Body\" is farther than"), !c.kept) << log.Text();
        }
        // One step is enough, because the mass frame is turned back at the end of each step.
        manager->FixedUpdate();
        const PxTransform pose = Get<Rigidbody>(go).GetActor()->getGlobalPose();
        EXPECT_TRUE(std::isfinite(pose.p.x) && std::isfinite(pose.p.y) && std::isfinite(pose.p.z)) << c.centre;
        EXPECT_TRUE(std::isfinite(pose.q.x) && std::isfinite(pose.q.y) && std::isfinite(pose.q.z) &&
                    std::isfinite(pose.q.w))
            << c.centre;
        // The body has to go before the next round, or two bodies in the same place would push on
        // each other during its step.
        DestroyObjectHighLevel(&go);

        // Each primitive stores its centre last.
        auto readStored = [&](auto* type, const char* className)
        {
            using T = std::remove_pointer_t<decltype(type)>;
            Orvane::GameObject& source = Make("Stored", nullptr, Vector3f(0, 0, 0), className);
            dynamic_array<uint8_t> bytes = ObjectTransferTesting::WriteObject(Get<T>(source));
            // Overwrites the last three floats of the written object, so the centre arrives
            // through reading and not through SetCenter, whose check was tested above.
            std::memcpy(bytes.data() + bytes.size() - sizeof(centre), &centre, sizeof(centre));
            auto& read = *ObjectTransferTesting::Produce<T>();
            CapturedLog log;
            ObjectTransferTesting::ReadObject<false>(read, bytes);
            EXPECT_EQ(read.GetCenter(), expected) << className << " " << c.centre;
            EXPECT_EQ(log.Contains("farther than"), !c.kept) << log.Text();
            DestroyObjectHighLevel(&source);
        };
        readStored(static_cast<BoxCollider*>(nullptr), "BoxCollider");
        readStored(static_cast<SphereCollider*>(nullptr), "SphereCollider");
        readStored(static_cast<CapsuleCollider*>(nullptr), "CapsuleCollider");
    }
}

// Placements the colliders do not own, near the float limit: an object's position or scale (times
// a centre they hold within their reach). Two
// bodies share each placement (so the kit has a pair to resolve) and step; whatever the engine
// makes of the value, the kit's poses, the bounds and the transforms stay finite.
TEST_F(ColliderTest, AHugePositionOrScaleOfTheObjectLeavesPosesAndBoundsFinite)
{
    struct Case
    {
        const char* name;
        Vector3f position, scale;
        // Has a default so that the rows about position or scale alone can leave it out.
        Vector3f centre = Vector3f(0, 0, 0);
    };
    const float most = std::numeric_limits<float>::max();
    // The values are finite but their sums and products need not be. With centre 1 and scale 3e38,
    // the far face of a unit box would be at 3e38 + 1.5e38 = 4.5e38, past the largest float, and
    // 1e16 times 1e30 is 1e46.
    const Case cases[] = {
        {"position 1e30", Vector3f(1e30f, 1e30f, 1e30f), Vector3f(1, 1, 1)},
        {"position 3e38", Vector3f(3e38f, -3e38f, 3e38f), Vector3f(1, 1, 1)},
        {"position at the limit", Vector3f(most, most, 0), Vector3f(1, 1, 1)},
        {"scale 1e30", Vector3f(0, 0, 0), Vector3f(1e30f, 1e30f, 1e30f)},
        {"scale 3e38", Vector3f(0, 0, 0), Vector3f(3e38f, 3e38f, 3e38f)},
        {"scale 3e38 on one axis", Vector3f(0, 0, 0), Vector3f(1, 3e38f, 1)},
        {"both 1e30", Vector3f(1e30f, 0, -1e30f), Vector3f(1e30f, 1, 1e30f)},
        {"centre 1 scaled 3e38", Vector3f(0, 0, 0), Vector3f(3e38f, 3e38f, 3e38f), Vector3f(1, 1, 1)},
        {"centre 1e16 scaled 1e30", Vector3f(0, 0, 0), Vector3f(1e30f, 1e30f, 1e30f), Vector3f(1e16f, 0, 1e16f)},
    };
    auto finite = [](const PxTransform& t)
    {
        return std::isfinite(t.p.x) && std::isfinite(t.p.y) && std::isfinite(t.p.z) && std::isfinite(t.q.x) &&
               std::isfinite(t.q.y) && std::isfinite(t.q.z) && std::isfinite(t.q.w);
    };
    for (const Case& c : cases)
    {
        // The last entry is not a class name. It stands for a capsule laid along x, whose own
        // frame has no turn, so that both the turned and the unturned capsule are covered.
        for (const char* kind : {"BoxCollider", "SphereCollider", "CapsuleCollider", "CapsuleCollider x"})
        {
            const bool alongX = std::strcmp(kind, "CapsuleCollider x") == 0;
            SCOPED_TRACE(std::string(c.name) + " " + kind);
            std::vector<Orvane::GameObject*> objects;
            for (int body = 0; body < 2; ++body)
            {
                Orvane::GameObject& go = Make(body == 0 ? "First" : "Second", nullptr, c.position, "Rigidbody",
                                              alongX ? "CapsuleCollider" : kind);
                if (alongX)
                    Get<CapsuleCollider>(go).SetDirection(0);
                // The centre setter is called on the concrete collider types, so the test has to
                // find out which kind it made.
                if (auto* box = dynamic_cast<BoxCollider*>(go.QueryComponent<Collider>()))
                    box->SetCenter(c.centre);
                else if (auto* sphere = dynamic_cast<SphereCollider*>(go.QueryComponent<Collider>()))
                    sphere->SetCenter(c.centre);
                else
                    Get<CapsuleCollider>(go).SetCenter(c.centre);
                // The scale is applied last, to colliders that already exist and hold their
                // centre, so it reaches them as a change and not as a starting value.
                Of(go).SetLocalScale(c.scale);
                objects.push_back(&go);
            }
            for (int step = 0; step < 3; ++step)
                manager->FixedUpdate();
            for (Orvane::GameObject* go : objects)
            {
                Collider& collider = *go->QueryComponent<Collider>();
                // A placement may leave the collider without a shape, and the test accepts that.
                // The bounds below must be finite either way, since without a shape they come from
                // the object's position.
                if (collider.GetShape() != nullptr)
                {
                    EXPECT_TRUE(finite(collider.GetShape()->getActor()->getGlobalPose()));
                    EXPECT_TRUE(finite(collider.GetShape()->getLocalPose()));
                }
                const AABB bounds = collider.GetBounds();
                EXPECT_TRUE(IsFinite(bounds.GetCenter()) && IsFinite(bounds.GetExtent()))
                    << bounds.GetCenter().x << " " << bounds.GetExtent().x;
                EXPECT_TRUE(IsFinite(Of(*go).GetPosition()));
                EXPECT_TRUE(std::isfinite(Of(*go).GetRotation().x) && std::isfinite(Of(*go).GetRotation().w));
                // The objects are removed before the next kind is tried, so each run has just its
                // own pair. The pointers in the list are not used again.
                DestroyObjectHighLevel(go);
            }
        }
    }
}

TEST_F(ColliderTest, OlderBoxDataWithHalfExtentsReadsDoubled)
{
    Orvane::GameObject& go = Make("box", nullptr, Vector3f(0, 0, 0), "BoxCollider");
    BoxCollider& source = Get<BoxCollider>(go);
    source.SetSize(Vector3f(1, 2, 4));
    // The present format is checked first, so a failure further down points at the upgrade path
    // and not at plain reading.
    ObjectTransferTesting::ExpectRoundTripsAllWays<BoxCollider>(
        source, [] { return ObjectTransferTesting::Produce<BoxCollider>(); },
        [](BoxCollider& read) { EXPECT_EQ(read.GetSize(), Vector3f(1, 2, 4)); });
    TypeTree old;
    ObjectTransferTesting::GenerateObjectTree(source, old);
    // The older format is imitated by a changed description of the data: version 1, with the size
    // field under its old name. The layout of the bytes stays the same.
    old.GetNode(0).m_Version = 1;
    TypeTreeIterator size = ObjectTransferTesting::FindNode(old.Root(), "m_Size");
    ASSERT_FALSE(size.IsNull());
    old.AssignNameString(size, "m_Extents");
    // These numbers are written as a size but will be read under the old name as half extents, so
    // (0.5, 1, 2) must come back doubled as (1, 2, 4).
    source.SetSize(Vector3f(0.5f, 1, 2));
    auto& read = *ObjectTransferTesting::Produce<BoxCollider>();
    ObjectTransferTesting::SafeReadObject(read, old, ObjectTransferTesting::WriteObject(source));
    EXPECT_EQ(read.GetSize(), Vector3f(1, 2, 4));
}

// The primitives' bounds hold every sampled surface point and touch the extreme ones.
TEST_F(ColliderTest, BoundsMatchABruteForceBoundOfSurfacePoints)
{
    // A turn about a skewed axis makes each world axis depend on several local ones, so a bound
    // that forgot to rotate the extents would not pass.
    const Quaternionf rotation = AxisAngleToQuaternion(Normalize(Vector3f(1, 2, 3)), 0.7f);
    Orvane::GameObject& boxObject = Make("box", nullptr, Vector3f(1, 2, 3), "BoxCollider");
    Orvane::GameObject& sphereObject = Make("sphere", nullptr, Vector3f(-1, 0, 2), "SphereCollider");
    Orvane::GameObject& capsuleObject = Make("capsule", nullptr, Vector3f(0, 4, -2), "CapsuleCollider");
    for (Orvane::GameObject* go : {&boxObject, &sphereObject, &capsuleObject})
    {
        Of(*go).SetLocalRotation(rotation);
        // The scale differs on each axis, so the box's extents, the sphere's largest axis and the
        // capsule's height and radius rules all show in the result.
        Of(*go).SetLocalScale(Vector3f(1, 2, 0.5f));
    }
    BoxCollider& box = Get<BoxCollider>(boxObject);
    box.SetSize(Vector3f(1, 2, 3));
    box.SetCenter(Vector3f(0.5f, 0, 0));
    SphereCollider& sphere = Get<SphereCollider>(sphereObject);
    sphere.SetCenter(Vector3f(0, 1, 0));
    CapsuleCollider& capsule = Get<CapsuleCollider>(capsuleObject);
    // The direction first: a direction change re-poses the shape and keeps its geometry.
    capsule.SetDirection(2);
    capsule.SetHeight(5.0f);

    auto check = [](Collider& collider, const std::vector<Vector3f>& points, float slack)
    {
        const AABB bounds = collider.GetBounds();
        Vector3f low = points[0], high = points[0];
        for (const Vector3f& p : points)
        {
            low = Min(low, p);
            high = Max(high, p);
        }
        for (int axis = 0; axis < 3; ++axis)
        {
            // Checked as near and not as a mere limit, so bounds that are too loose fail just like
            // bounds that cut into the shape.
            EXPECT_NEAR(bounds.GetMin()[axis], low[axis], slack) << collider.GetClassName() << " " << axis;
            EXPECT_NEAR(bounds.GetMax()[axis], high[axis], slack) << collider.GetClassName() << " " << axis;
        }
    };
    // Surface points in world space from the kit's own geometry and pose of each shape.
    auto samples = [](Collider& collider)
    {
        const PxGeometry& g = collider.GetShape()->getGeometry();
        // The shape's pose is relative to its actor, so the two are combined, actor first, to
        // reach world space.
        const PxTransform pose =
            MultiplyPoses(collider.GetShape()->getActor()->getGlobalPose(), collider.GetShape()->getLocalPose());
        std::vector<Vector3f> points;
        const int n = 60;
        for (int i = 0; i <= n; ++i)
            for (int j = 0; j < 2 * n; ++j)
            {
                // The angles run in steps of 3 degrees: theta from 0 to 180 away from the x axis,
                // phi once around it. That makes 61 rings of 120 points. The x axis is the pole
                // because the kit's capsule lies along it.
                const float theta = 3.14159265f * i / n, phi = 3.14159265f * j / n;
                // A unit direction. Scaled by the radius it is a point on the sphere. For the
                // capsule it is also shifted along x by the half height towards its own side,
                // which gives the two round ends; the straight part between them never reaches
                // further out.
                const Vector3f d(std::cos(theta), std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi));
                Vector3f local;
                if (g.type == PxGeometryType::eBOX)
                {
                    // Every point of a box's surface lies within the hull of its corners.
                    const int corner = (i * 2 * n + j) % 8;
                    // The three low bits of the corner number choose the signs: corner 5 is binary
                    // 101, which is plus x, minus y, plus z. Each ring has 120 points, so all
                    // eight corners come up many times.
                    local = Vector3f((corner & 1) ? g.halfExtents.x : -g.halfExtents.x,
                                     (corner & 2) ? g.halfExtents.y : -g.halfExtents.y,
                                     (corner & 4) ? g.halfExtents.z : -g.halfExtents.z);
                }
                else if (g.type == PxGeometryType::eSPHERE)
                    local = d * g.radius;
                else
                    local = d * g.radius + Vector3f(d.x >= 0 ? g.halfHeight : -g.halfHeight, 0, 0);
                points.push_back(RotateVectorByQuat(FromPx(pose.q), local) + FromPx(pose.p));
            }
        return points;
    };
    // The box's corners are exact, so its slack covers just rounding. On the round shapes the
    // extreme point can lie about 2 degrees from the nearest sample, which falls short by less
    // than 0.001 of the radius.
    check(box, samples(box), 1e-4f);
    check(sphere, samples(sphere), 0.01f);
    check(capsule, samples(capsule), 0.01f);
}

TEST_F(ColliderTest, ACentreChangeOnTheBodysObjectRefreshesItsMassDistribution)
{
    Orvane::GameObject& go = Make("body", nullptr, Vector3f(0, 0, 0), "Rigidbody", "BoxCollider");
    BoxCollider& box = Get<BoxCollider>(go);
    // The same actor is held through the whole test, so the checks also need the centre change to
    // update it in place.
    PxRigidDynamic& actor = *Get<Rigidbody>(go).GetActor();
    EXPECT_EQ(actor.getCMassLocalPose().p, PxVec3(0, 0, 0));
    box.SetCenter(Vector3f(1, 0, 0));
    EXPECT_EQ(box.GetShape()->getLocalPose().p, PxVec3(1, 0, 0));
    // The body's only shape has moved by 1 along x, so its centre of mass must follow. Without a
    // refresh it would stay at the origin and the body would turn about the wrong point.
    EXPECT_EQ(actor.getCMassLocalPose().p, PxVec3(1, 0, 0));
    // Moving the object alone moves the body, not its mass frame.
    Of(go).SetPosition(Vector3f(3, 0, 0));
    EXPECT_EQ(actor.getCMassLocalPose().p, PxVec3(1, 0, 0));
    // No step has run, so the new position has to reach the actor straight from the transform
    // change.
    EXPECT_EQ(actor.getGlobalPose().p, PxVec3(3, 0, 0));
}
} // namespace
} // namespace ColliderTests
