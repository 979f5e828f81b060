// The 3D face's world settings, layer matrix and every query family over the real module: the
// zero direction in the three forms, the overlap calls' every-layer default against the checks'
// and rays' layer-2 exclusion, line tests, caller lists, the trigger setting against q = 1 and 2,
// refused shapes, and RaycastAll against a brute-force ray-shape intersection of every collider
// (boxes, spheres and meshes).
#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/Physics/Physics.h"
#include "scripting-api/Physics/Tests/PhysicsScriptFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace PhysicsQueryScriptTests
{
using OrvaneEngine::ColliderRef;
using OrvaneEngine::Physics;
using OrvaneEngine::Quaternion;
using OrvaneEngine::QueryTriggerInteraction;
using OrvaneEngine::RaycastHit;
using OrvaneEngine::Vector3;
using QueryFaceTest = PhysicsScriptTesting::PhysicsScriptTest;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// Infinity serves both as a ray length without an end and, in the refusal test, as a radius that
// must be turned down.
constexpr float kInf = std::numeric_limits<float>::infinity();

// The names are sorted so that comparisons do not depend on the order in which a query reports
// colliders. An empty reference becomes "none" instead of being skipped, so an unfilled entry
// shows up as a difference.
std::vector<std::string> Names(const std::vector<ColliderRef>& colliders)
{
    std::vector<std::string> names;
    for (const ColliderRef& c : colliders)
        names.push_back(c ? c.get_gameObject().get_name() : "none");
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> Names(const std::vector<RaycastHit>& hits)
{
    std::vector<ColliderRef> colliders;
    for (const RaycastHit& h : hits)
        colliders.push_back(h.get_collider());
    return Names(colliders);
}

TEST_F(QueryFaceTest, SettingsReachTheWorldAndTheUnbackedOnesReadZero)
{
    // Each setting is written through the face and read by another route where there is one, the
    // native manager or the older spelling, so a face that merely remembered its own value would
    // not pass.
    Physics::set_bounceThreshold(3.0f);
    EXPECT_EQ(Physics::get_bounceTreshold(), 3.0f) << "the older spelling is the same setting";
    Physics::set_bounceTreshold(4.0f);
    EXPECT_EQ(physics->GetBounceThreshold(), 4.0f);
    Physics::set_defaultContactOffset(0.05f);
    EXPECT_EQ(physics->GetDefaultContactOffset(), 0.05f);
    Physics::set_sleepThreshold(0.25f);
    EXPECT_EQ(Physics::get_sleepThreshold(), 0.25f);
    Physics::set_solverIterationCount(9);
    EXPECT_EQ(physics->GetSolverIterationCount(), 9);
    Physics::set_queriesHitTriggers(false);
    EXPECT_FALSE(physics->GetQueriesHitTriggers());
    // These three setters store nothing: 50, 1 and 1 go in, and 0 is read back from each.
    Physics::set_maxAngularVelocity(50.0f);
    Physics::set_minPenetrationForPenalty(1.0f);
    Physics::set_penetrationPenaltyForce(1.0f);
    EXPECT_EQ(Physics::get_maxAngularVelocity(), 0.0f);
    EXPECT_EQ(Physics::get_minPenetrationForPenalty(), 0.0f);
    EXPECT_EQ(Physics::get_penetrationPenaltyForce(), 0.0f);
}

TEST_F(QueryFaceTest, TheLayerMatrixRefusesLayersOutsideTheThirtyTwo)
{
    // The pair has no order: ignoring (3, 5) is read back as (5, 3).
    Physics::IgnoreLayerCollision(3, 5);
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(5, 3));
    Physics::IgnoreLayerCollision(3, 5, false);
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(3, 5));
    CapturedLog log;
    // The pairs put the bad layer first, then second, then in both places, with -1 and 32 just
    // outside the range. Each pair makes one refused write and one refused read, and (40, 40) logs
    // once per call and not once per layer, which gives 3 * 2 = 6 lines.
    for (const auto& [a, b] : {std::pair{-1, 0}, std::pair{0, 32}, std::pair{40, 40}})
    {
        Physics::IgnoreLayerCollision(a, b);
        EXPECT_FALSE(Physics::GetIgnoreLayerCollision(a, b));
    }
    EXPECT_EQ(log.Count("layer numbers must be between 0 and 31"), 6u);
}

TEST_F(QueryFaceTest, IgnoreCollisionRaisesForANullOrDestroyedCollider)
{
    const ColliderRef a = ColliderRef::From(&AddBox("A", Vector3f(0, 0, 0)));
    BoxCollider& nativeB = AddBox("B", Vector3f(3, 0, 0));
    const ColliderRef b = ColliderRef::From(&nativeB);
    Physics::IgnoreCollision(a, b);
    // The result is read from the native collider of a, to show that the call reached the engine.
    // The cast holds because AddBox made it.
    EXPECT_TRUE(static_cast<BoxCollider*>(ColliderRef::NativeOrNull(a))->ShouldIgnoreCollision(&nativeB));
    // Finding the prefix at position 0 means that the message starts with it, so text may follow
    // for a null argument. The destroyed collider below is compared with the whole message, which
    // has nothing after the prefix.
    EXPECT_EQ(ScriptingApiTesting::ScriptExceptionRaisedBy([&] { Physics::IgnoreCollision(a, ColliderRef()); })
                  .rfind("NullReferenceException: ", 0),
              0u);
    DestroyObjectHighLevel(&nativeB);
    EXPECT_EQ(ScriptingApiTesting::ScriptExceptionRaisedBy([&] { Physics::IgnoreCollision(a, b, false); }),
              "NullReferenceException: ");
}

// The tests built on this scene rely on its measurements: along x, Plain covers -0.5 to 0.5 and
// Ignored covers 2.5 to 3.5, with a gap of 2 between them.
class LayeredSceneTest : public QueryFaceTest
{
protected:
    // A unit box at the origin on layer 0 and one at x = 3 on layer 2 ("Ignore Raycast").
    void SetUp() override
    {
        // The base set-up runs first, so that the boxes are added to a prepared fixture.
        QueryFaceTest::SetUp();
        AddBox("Plain", Vector3f(0, 0, 0));
        AddBox("Ignored", Vector3f(3, 0, 0), Vector3f(1, 1, 1), 2);
    }
};

TEST_F(LayeredSceneTest, OverlapsSeeEveryLayerByDefaultWhileChecksAndRaysSkipLayerTwo)
{
    // The same point inside Ignored is asked of each family without a mask. The overlaps find the
    // box and the checks and the ray do not, so the default masks alone make the difference;
    // naming kAllLayers below turns the check's answer around.
    EXPECT_EQ(Names(Physics::OverlapSphere(Vector3(3, 0, 0), 0.2f)), (std::vector<std::string>{"Ignored"}));
    EXPECT_EQ(Names(Physics::OverlapBox(Vector3(3, 0, 0), Vector3(0.2f, 0.2f, 0.2f))),
              (std::vector<std::string>{"Ignored"}));
    EXPECT_FALSE(Physics::CheckSphere(Vector3(3, 0, 0), 0.2f));
    EXPECT_FALSE(Physics::CheckBox(Vector3(3, 0, 0), Vector3(0.2f, 0.2f, 0.2f)));
    EXPECT_FALSE(Physics::CheckCapsule(Vector3(3, -0.1f, 0), Vector3(3, 0.1f, 0), 0.2f));
    EXPECT_FALSE(Physics::Raycast(Vector3(3, 5, 0), Vector3(0, -1, 0)));
    EXPECT_TRUE(Physics::CheckSphere(Vector3(3, 0, 0), 0.2f, Physics::kAllLayers));
    EXPECT_TRUE(Physics::CheckSphere(Vector3(0, 0, 0), 0.2f));
    // A radius of 2 around x = 1.5 reaches from -0.5 to 3.5 and so touches both boxes. Only the
    // mask can then leave Ignored out.
    EXPECT_EQ(Names(Physics::OverlapSphere(Vector3(1.5f, 0, 0), 2.0f)), (std::vector<std::string>{"Ignored", "Plain"}));
    EXPECT_EQ(Names(Physics::OverlapSphere(Vector3(1.5f, 0, 0), 2.0f, Physics::kDefaultRaycastLayers)),
              (std::vector<std::string>{"Plain"}));

    // The size of the caller's list is the room for results, and the list is not grown: with two
    // boxes in reach and one slot, the count is 1.
    std::vector<ColliderRef> one(1);
    EXPECT_EQ(Physics::OverlapSphereNonAlloc(Vector3(1.5f, 0, 0), 2.0f, &one), 1) << "room for one of two";
    EXPECT_TRUE(static_cast<bool>(one[0]));
    std::vector<ColliderRef> three(3);
    // Half extents of 2 around x = 1.5 cover both boxes, so two of the three slots are filled and
    // the last stays empty.
    EXPECT_EQ(Physics::OverlapBoxNonAlloc(Vector3(1.5f, 0, 0), Vector3(2, 1, 1), &three), 2);
    EXPECT_FALSE(static_cast<bool>(three[2]));
    // A null list gives 0 even though the sphere overlaps Plain.
    EXPECT_EQ(Physics::OverlapSphereNonAlloc(Vector3(0, 0, 0), 1.0f, nullptr), 0);
}

TEST_F(LayeredSceneTest, AZeroDirectionAsksNothingInEverySweepForm)
{
    const Vector3 zero(0, 0, 0);
    RaycastHit hit;
    Physics::Hits list(3);
    EXPECT_FALSE(Physics::SphereCast(Vector3(0, 5, 0), 0.5f, zero, hit));
    EXPECT_FALSE(Physics::CapsuleCast(Vector3(0, 5, 0), Vector3(0, 6, 0), 0.5f, zero));
    EXPECT_FALSE(Physics::BoxCast(Vector3(0, 5, 0), Vector3(1, 1, 1), zero));
    EXPECT_TRUE(Physics::SphereCastAll(Vector3(0, 5, 0), 0.5f, zero).empty());
    EXPECT_TRUE(Physics::BoxCastAll(Vector3(0, 5, 0), Vector3(1, 1, 1), zero).empty());
    EXPECT_EQ(Physics::CapsuleCastNonAlloc(Vector3(0, 5, 0), Vector3(0, 6, 0), 0.5f, zero, &list), 0);
    EXPECT_EQ(Physics::BoxCastNonAlloc(Vector3(0, 5, 0), Vector3(1, 1, 1), zero, &list), 0);
    // The direction is tested first: a refused radius behind a zero direction logs nothing.
    CapturedLog log;
    // A radius of -1 is refused with a log line when the direction is valid. An empty log here
    // therefore shows which test comes first.
    EXPECT_FALSE(Physics::SphereCast(Vector3(0, 5, 0), -1.0f, zero, hit));
    EXPECT_EQ(log.Text(), "");
}

TEST_F(LayeredSceneTest, SweepsHitTheFirstShapeInTheirPath)
{
    RaycastHit hit;
    // The sphere's lowest point starts at 5 - 0.5 = 4.5 and the top of the box is at 0.5, so it
    // travels 4. The distance is that of the sweep, not from the centre to the contact.
    ASSERT_TRUE(Physics::SphereCast(Vector3(0, 5, 0), 0.5f, Vector3(0, -1, 0), hit));
    EXPECT_EQ(hit.get_collider().get_gameObject().get_name(), "Plain");
    EXPECT_NEAR(hit.get_distance(), 4.0f, 1e-3f) << "the sphere's surface meets the box's top";
    // The moving box's leading face starts at -5 + 0.5 = -4.5 and meets Plain's face at -0.5,
    // again after 4.
    ASSERT_TRUE(Physics::BoxCast(Vector3(-5, 0, 0), Vector3(0.5f, 0.5f, 0.5f), Vector3(1, 0, 0), hit));
    EXPECT_NEAR(hit.get_distance(), 4.0f, 1e-3f);
    EXPECT_TRUE(Physics::CapsuleCast(Vector3(-0.5f, 5, 0), Vector3(0.5f, 5, 0), 0.25f, Vector3(0, -1, 0)));
    // Both boxes lie within the 20 units, but Ignored is reported only because the mask is given
    // as kAllLayers.
    EXPECT_EQ(Names(Physics::SphereCastAll(Vector3(-5, 0, 0), 0.25f, Vector3(1, 0, 0), 20.0f, Physics::kAllLayers)),
              (std::vector<std::string>{"Ignored", "Plain"}));
    Physics::Hits two(2);
    EXPECT_EQ(Physics::BoxCastNonAlloc(Vector3(-5, 0, 0), Vector3(0.1f, 0.1f, 0.1f), Vector3(1, 0, 0), &two,
                                       Physics::kIdentity, 20.0f, Physics::kAllLayers),
              2);
}

// What a script reaches by name: each family's internal call answers as the face does, the
// trigger mode crossing as its int and a null pair member raising.
TEST_F(LayeredSceneTest, TheListOverlapAndCheckFamiliesAnswerThroughTheirInternalCalls)
{
    using Hits = Physics::Hits;
    using Colliders = Physics::Colliders;
    using Handle = OrvaneEngine::Object*;
    // The internal calls are looked up by name, with the signature written out here. The optional
    // arguments of the face have to be passed in full at this level: distance, layer mask and
    // trigger mode.
    const std::string c = "OrvaneEngine.Physics::INTERNAL_CALL_";
    auto* raycastAll =
        LookupInternalCall<Hits(const Vector3&, const Vector3&, float, int, int)>((c + "RaycastAll").c_str());
    auto* raycastNonAlloc = LookupInternalCall<int(const Vector3&, const Vector3&, Hits*, float, int, int)>(
        (c + "RaycastNonAlloc").c_str());
    auto* capsuleAll = LookupInternalCall<Hits(const Vector3&, const Vector3&, float, const Vector3&, float, int, int)>(
        (c + "CapsuleCastAll").c_str());
    auto* capsuleNonAlloc =
        LookupInternalCall<int(const Vector3&, const Vector3&, float, const Vector3&, Hits*, float, int, int)>(
            (c + "CapsuleCastNonAlloc").c_str());
    auto* boxAll =
        LookupInternalCall<Hits(const Vector3&, const Vector3&, const Vector3&, const Quaternion&, float, int, int)>(
            (c + "BoxCastAll").c_str());
    // The argument order differs from the list-returning form: the caller's list stands right
    // after the direction and before the orientation. The box overlap below places its list the
    // same way.
    auto* boxNonAlloc = LookupInternalCall<int(const Vector3&, const Vector3&, const Vector3&, Hits*, const Quaternion&,
                                               float, int, int)>((c + "BoxCastNonAlloc").c_str());
    auto* overlapSphere = LookupInternalCall<Colliders(const Vector3&, float, int, int)>((c + "OverlapSphere").c_str());
    auto* overlapSphereNonAlloc =
        LookupInternalCall<int(const Vector3&, float, Colliders*, int, int)>((c + "OverlapSphereNonAlloc").c_str());
    auto* overlapBox = LookupInternalCall<Colliders(const Vector3&, const Vector3&, const Quaternion&, int, int)>(
        (c + "OverlapBox").c_str());
    auto* overlapBoxNonAlloc =
        LookupInternalCall<int(const Vector3&, const Vector3&, Colliders*, const Quaternion&, int, int)>(
            (c + "OverlapBoxNonAlloc").c_str());
    auto* checkSphere = LookupInternalCall<bool(const Vector3&, float, int, int)>((c + "CheckSphere").c_str());
    auto* checkCapsule =
        LookupInternalCall<bool(const Vector3&, const Vector3&, float, int, int)>((c + "CheckCapsule").c_str());
    auto* checkBox =
        LookupInternalCall<bool(const Vector3&, const Vector3&, const Quaternion&, int, int)>((c + "CheckBox").c_str());
    // This name has no INTERNAL_CALL_ part, so it is spelled out instead of being built from the
    // prefix.
    auto* ignore = LookupInternalCall<void(Handle, Handle, bool)>("OrvaneEngine.Physics::IgnoreCollision");
    // All fourteen lookups must have succeeded before any is used, because calling through a null
    // pointer would end the run instead of failing the test.
    ASSERT_TRUE(raycastAll && raycastNonAlloc && capsuleAll && capsuleNonAlloc && boxAll && boxNonAlloc &&
                overlapSphere && overlapSphereNonAlloc && overlapBox && overlapBoxNonAlloc && checkSphere &&
                checkCapsule && checkBox && ignore);

    // The names are in alphabetical order because Names sorts what it returns.
    const std::vector<std::string> both{"Ignored", "Plain"};
    const std::vector<std::string> plain{"Plain"};
    const Vector3 from(-5, 0, 0), along(1, 0, 0);
    const Quaternion identity = Physics::kIdentity;
    EXPECT_EQ(Names(raycastAll(from, along, kInf, Physics::kAllLayers, 0)), both);
    EXPECT_EQ(Names(raycastAll(from, along, kInf, Physics::kDefaultRaycastLayers, 0)), plain);
    // The rule that a zero direction finds nothing holds at this level as well, even with every
    // layer and no end to the ray.
    EXPECT_TRUE(raycastAll(from, Vector3(0, 0, 0), kInf, Physics::kAllLayers, 0).empty());
    Hits one(1);
    EXPECT_EQ(raycastNonAlloc(from, along, &one, kInf, Physics::kAllLayers, 0), 1);
    EXPECT_EQ(raycastNonAlloc(from, along, nullptr, kInf, Physics::kAllLayers, 0), 0);
    // Giving the same point for both ends shrinks the capsule to a sphere of radius 0.25, which
    // then travels along x through both boxes.
    EXPECT_EQ(Names(capsuleAll(from, from, 0.25f, along, 20.0f, Physics::kAllLayers, 0)), both);
    Hits three(3);
    EXPECT_EQ(capsuleNonAlloc(from, from, 0.25f, along, &three, 20.0f, Physics::kAllLayers, 0), 2);
    const Vector3 small(0.1f, 0.1f, 0.1f);
    EXPECT_EQ(Names(boxAll(from, small, along, identity, 20.0f, Physics::kDefaultRaycastLayers, 0)), plain);
    // The list from the capsule sweep is used again. Only the returned count is compared, so what
    // that sweep left in it does not matter.
    EXPECT_EQ(boxNonAlloc(from, small, along, &three, identity, 20.0f, Physics::kAllLayers, 0), 2);
    EXPECT_EQ(Names(overlapSphere(Vector3(1.5f, 0, 0), 2.0f, Physics::kAllLayers, 0)), both);
    Colliders room(3);
    EXPECT_EQ(overlapSphereNonAlloc(Vector3(1.5f, 0, 0), 2.0f, &room, Physics::kAllLayers, 0), 2);
    EXPECT_EQ(Names(overlapBox(Vector3(3, 0, 0), small, identity, Physics::kAllLayers, 0)),
              (std::vector<std::string>{"Ignored"}));
    EXPECT_EQ(overlapBoxNonAlloc(Vector3(1.5f, 0, 0), Vector3(2, 1, 1), &room, identity, Physics::kAllLayers, 0), 2);
    EXPECT_FALSE(checkSphere(Vector3(3, 0, 0), 0.2f, Physics::kDefaultRaycastLayers, 0));
    EXPECT_TRUE(checkSphere(Vector3(3, 0, 0), 0.2f, Physics::kAllLayers, 0));
    EXPECT_TRUE(checkCapsule(Vector3(0, -0.1f, 0), Vector3(0, 0.1f, 0), 0.2f, Physics::kDefaultRaycastLayers, 0));
    EXPECT_TRUE(checkBox(Vector3(0, 0, 0), small, identity, Physics::kDefaultRaycastLayers, 0));

    // q = 1 skips a trigger, q = 2 reports it.
    AddBox("Trigger", Vector3f(0, 0, 8)).SetIsTrigger(true);
    EXPECT_FALSE(checkSphere(Vector3(0, 0, 8), 0.2f, Physics::kAllLayers, 1));
    EXPECT_TRUE(checkSphere(Vector3(0, 0, 8), 0.2f, Physics::kAllLayers, 2));

    // Taking the first element needs a result that is not empty; Plain sits at the origin, so the
    // overlap has one to give.
    const ColliderRef plainCollider = Physics::OverlapSphere(Vector3(0, 0, 0), 0.2f)[0];
    EXPECT_EQ(ScriptingApiTesting::ScriptExceptionRaisedBy([&] { ignore(plainCollider.GetWrapper(), nullptr, true); })
                  .rfind("NullReferenceException: ", 0),
              0u);
}

TEST_F(LayeredSceneTest, ALineToItsOwnStartHitsNothingAndALineThroughABoxHitsIt)
{
    RaycastHit hit;
    // Start and end are equal, so the line has neither length nor direction, and both overloads
    // answer false.
    EXPECT_FALSE(Physics::Linecast(Vector3(0, 5, 0), Vector3(0, 5, 0)));
    EXPECT_FALSE(Physics::Linecast(Vector3(0, 5, 0), Vector3(0, 5, 0), hit));
    EXPECT_FALSE(Physics::Linecast(Vector3(0, 5, 0), Vector3(0, 1, 0))) << "the line stops short of the box";
    ASSERT_TRUE(Physics::Linecast(Vector3(0, 5, 0), Vector3(0, -5, 0), hit));
    // The line starts at y = 5 and enters the box at its top, y = 0.5, so the distance is 4.5.
    EXPECT_NEAR(hit.get_distance(), 4.5f, 1e-4f);
    EXPECT_FALSE(Physics::Linecast(Vector3(3, 5, 0), Vector3(3, -5, 0))) << "layer 2 by default";
}

TEST_F(QueryFaceTest, TheTriggerSettingAnswersForQZeroAndQOneAndTwoOverrideIt)
{
    AddBox("Trigger", Vector3f(0, 0, 0)).SetIsTrigger(true);
    const Vector3 origin(0, 5, 0), down(0, -1, 0);
    // One row gives the world setting, the mode passed with the query and whether the trigger
    // should be found. The three query families below must all agree with it.
    struct Case
    {
        bool setting;
        QueryTriggerInteraction q;
        bool hits;
    };
    // The first two rows follow the setting. The next two contradict it, so only the mode can
    // explain their result. The last passes 7, which is none of the named modes, and with the
    // setting off it finds nothing.
    const Case cases[] = {{true, QueryTriggerInteraction::UseGlobal, true},
                          {false, QueryTriggerInteraction::UseGlobal, false},
                          {true, QueryTriggerInteraction::Ignore, false},
                          {false, QueryTriggerInteraction::Collide, true},
                          {false, static_cast<QueryTriggerInteraction>(7), false}};
    for (const Case& c : cases)
    {
        Physics::set_queriesHitTriggers(c.setting);
        // A mask of -1 has every bit set, so a miss comes from the trigger rule and not from the
        // layer.
        EXPECT_EQ(Physics::Raycast(origin, down, kInf, -1, c.q), c.hits)
            << "setting " << c.setting << " q " << static_cast<int>(c.q);
        EXPECT_EQ(Physics::CheckSphere(Vector3(0, 0, 0), 0.1f, -1, c.q), c.hits);
        EXPECT_EQ(Physics::OverlapSphere(Vector3(0, 0, 0), 0.1f, -1, c.q).size(), c.hits ? 1u : 0u);
    }
}

TEST_F(LayeredSceneTest, ShapesThatAreNotFiniteOrNegativeAreRefusedWithALogLine)
{
    CapturedLog log;
    RaycastHit hit;
    EXPECT_FALSE(Physics::SphereCast(Vector3(0, 5, 0), -1.0f, Vector3(0, -1, 0), hit));
    EXPECT_TRUE(log.Contains("radius or half extent is negative"));
    // The checks here pass a mask of -1, so that their false answers cannot be put down to the
    // layer a default mask skips.
    EXPECT_FALSE(Physics::CheckSphere(Vector3(kNaN, 0, 0), 1.0f, -1));
    EXPECT_TRUE(Physics::OverlapSphere(Vector3(0, 0, 0), kInf).empty());
    EXPECT_FALSE(Physics::CheckBox(Vector3(0, 0, 0), Vector3(1, kNaN, 1), Physics::kIdentity, -1));
    EXPECT_FALSE(Physics::CheckBox(Vector3(0, 0, 0), Vector3(1, 1, 1), Quaternion(0, 0, 0, 0), -1));
    EXPECT_TRUE(log.Contains("orientation is not a finite rotation"));
    EXPECT_FALSE(
        Physics::BoxCast(Vector3(0, 5, 0), Vector3(1, 1, 1), Vector3(0, -1, 0), hit, Physics::kIdentity, kNaN));
    // The centre is finite but a thousand million units away, and this too counts as refused. It
    // is the seventh refused query since the log was opened, which is where the lower bound of 7
    // comes from.
    EXPECT_TRUE(Physics::OverlapBox(Vector3(0, 1e9f, 0), Vector3(1, 1, 1)).empty());
    EXPECT_GE(log.Count("the query was refused"), 7u);
    // A rotation that is not of unit length is normalised, not refused.
    EXPECT_TRUE(Physics::CheckBox(Vector3(0, 0, 0), Vector3(0.1f, 0.1f, 0.1f), Quaternion(0, 0, 0, 3), -1));
}

// The entry and exit distances of a ray through an axis-aligned box, by the slab method.
bool SlabHit(const Vector3& o, const Vector3& d, const Vector3& lo, const Vector3& hi, float& t)
{
    // The interval starts unbounded and each axis can only narrow it: near is the latest entry so
    // far and far the earliest exit. The ray is inside the box where all three intervals overlap.
    float near = -kInf, far = kInf;
    const float os[3] = {o.x, o.y, o.z}, ds[3] = {d.x, d.y, d.z}, los[3] = {lo.x, lo.y, lo.z},
                his[3] = {hi.x, hi.y, hi.z};
    for (int i = 0; i < 3; ++i)
    {
        // A ray parallel to this pair of faces never crosses them, and dividing by its direction
        // would be meaningless. It misses if it starts outside the pair; otherwise this axis sets
        // no bound.
        if (std::fabs(ds[i]) < 1e-12f)
        {
            if (os[i] < los[i] || os[i] > his[i])
                return false;
            continue;
        }
        float a = (los[i] - os[i]) / ds[i], b = (his[i] - os[i]) / ds[i];
        // A ray running towards lower values meets the high face first. From 5 with direction -1
        // and faces at -0.5 and 0.5, a is 5.5 and b is 4.5, so they are exchanged to keep entry
        // before exit.
        if (a > b)
            std::swap(a, b);
        near = std::max(near, a);
        far = std::min(far, b);
    }
    t = near;
    // A negative entry means that the box lies behind the origin or contains it, and both count as
    // a miss. The distance is written even then, so callers may use it only when the result is
    // true.
    return near <= far && near >= 0.0f;
}

// Solves the quadratic for a ray and a sphere with the leading factor taken as 1, so d must have
// unit length. From the origin along z to a centre at z = 5 with radius 1, b is -5, cc is 24 and
// disc is 1, which gives t = 5 - 1 = 4.
bool SphereHit(const Vector3& o, const Vector3& d, const Vector3& c, float r, float& t)
{
    const Vector3 m = o - c;
    const float b = m.x * d.x + m.y * d.y + m.z * d.z;
    const float cc = m.x * m.x + m.y * m.y + m.z * m.z - r * r;
    const float disc = b * b - cc;
    if (disc < 0.0f)
        return false;
    // Only the nearer root is taken. From inside the sphere it is negative, so such a start counts
    // as a miss, as it does for the boxes.
    t = -b - std::sqrt(disc);
    return t >= 0.0f;
}

// The distance along the ray to the triangle (Moller and Trumbore), either side facing.
bool TriangleHit(const Vector3& o, const Vector3& d, const Vector3& a, const Vector3& b, const Vector3& c, float& t)
{
    const Vector3 e1 = b - a, e2 = c - a;
    const Vector3 p = Vector3::Cross(d, e2);
    const float det = Vector3::Dot(e1, p);
    // A determinant near zero means that the ray runs parallel to the triangle's plane. Its sign
    // tells which side faces the ray, and testing the absolute value is what lets both sides
    // count.
    if (std::fabs(det) < 1e-9f)
        return false;
    const Vector3 s = o - a;
    const float u = Vector3::Dot(s, p) / det;
    const Vector3 q = Vector3::Cross(s, e1);
    const float v = Vector3::Dot(d, q) / det;
    // u and v are the weights of corners b and c, and the rest, 1 - u - v, belongs to a. The point
    // is inside only if none of the three is negative.
    if (u < 0.0f || v < 0.0f || u + v > 1.0f)
        return false;
    t = Vector3::Dot(e2, q) / det;
    return t >= 0.0f;
}

TEST_F(QueryFaceTest, RaycastAllFindsWhatABruteForceIntersectionOfEveryColliderFinds)
{
    // The order matters, because the kind is cast from i % 3 below: 0 is a box, 1 a sphere and 2 a
    // mesh.
    enum class Kind
    {
        Box,
        Sphere,
        Mesh
    };
    // The size is read by kind: half the edge of a box, the radius of a sphere and half the side
    // of a mesh's square.
    struct Shape
    {
        Kind kind;
        Vector3 centre;
        float size;
    };
    // A mesh shape: a square of half size s, tilted about the y axis (z = 0.2 x), facing the rays.
    const auto quad = [](float size)
    {
        return std::vector<Vector3f>{Vector3f(-size, -size, -0.2f * size), Vector3f(size, -size, 0.2f * size),
                                     Vector3f(size, size, 0.2f * size), Vector3f(-size, size, -0.2f * size)};
    };
    // The two triangles share the diagonal from corner 0 to corner 2 and together cover the square
    // once.
    const std::vector<uint16_t> quadTriangles = {0, 2, 1, 0, 3, 2};
    std::map<std::string, Shape> shapes;
    // A fixed scatter of boxes, spheres and meshes along and beside the ray.
    for (int i = 0; i < 24; ++i)
    {
        // The remainders spread the shapes without randomness, so each run sees the same scene.
        // For i = 4, x is 28 % 5 - 2 = 1, y is -0.9, z is 13, the size is 0.4 and the kind is a
        // sphere. Neighbours are 2.5 apart in z and at most 0.7 in half size, so they do not
        // overlap.
        const float x = static_cast<float>((i * 7) % 5) - 2.0f;
        const float y = static_cast<float>((i * 3) % 4) * 0.6f - 0.9f;
        const Vector3 centre(x, y, 3.0f + 2.5f * static_cast<float>(i));
        const Vector3f at(centre.x, centre.y, centre.z);
        const std::string name = "S" + std::to_string(i);
        const float size = 0.4f + 0.1f * static_cast<float>(i % 4);
        const Kind kind = static_cast<Kind>(i % 3);
        if (kind == Kind::Box)
            AddBox(name, at, Vector3f(2 * size, 2 * size, 2 * size));
        else if (kind == Kind::Sphere)
            AddSphere(name, at, size);
        else
            AddMesh(name, at, quad(size), quadTriangles);
        shapes[name] = Shape{kind, centre, size};
    }
    int meshes = 0;
    // The last two are aimed through meshes further along.
    for (const Vector3& target : {Vector3(0, 0, 1), Vector3(0.05f, -0.02f, 1), Vector3(-0.08f, 0.03f, 1),
                                  Vector3(0.025f, 0.0066f, 1), Vector3(-0.039f, -0.0326f, 1)})
    {
        // The expected distances need a direction of unit length, while RaycastAll is given the
        // target as it is. Equal distances thus also show that the face normalises. The origin
        // lies in front of every shape, so a start inside one does not arise.
        const Vector3 origin(0.1f, 0.05f, 0), d = target.get_normalized();
        std::map<std::string, float> expected;
        for (const auto& [name, s] : shapes)
        {
            float t = 0.0f;
            const Vector3 half(s.size, s.size, s.size);
            bool hit = false;
            if (s.kind == Kind::Box)
                hit = SlabHit(origin, d, s.centre - half, s.centre + half, t);
            else if (s.kind == Kind::Sphere)
                hit = SphereHit(origin, d, s.centre, s.size, t);
            else
            {
                std::vector<Vector3> corners;
                for (const Vector3f& corner : quad(s.size))
                    corners.push_back(s.centre + Vector3(corner.x, corner.y, corner.z));
                // The search stops at the first triangle hit, which keeps a later miss from
                // clearing the result. Both triangles lie in one plane, so a hit on the shared
                // diagonal has the same distance from either.
                for (size_t first = 0; first < quadTriangles.size() && !hit; first += 3)
                    hit = TriangleHit(origin, d, corners[quadTriangles[first]], corners[quadTriangles[first + 1]],
                                      corners[quadTriangles[first + 2]], t);
            }
            if (hit)
                expected[name] = t;
        }
        std::map<std::string, float> found;
        for (const RaycastHit& h : Physics::RaycastAll(origin, target))
            found[h.get_collider().get_gameObject().get_name()] = h.get_distance();
        // Equal counts together with every expected name being found make the two sets the same,
        // so an extra collider fails here and a missing one is named below.
        ASSERT_EQ(found.size(), expected.size());
        for (const auto& [name, t] : expected)
        {
            ASSERT_TRUE(found.count(name)) << name;
            EXPECT_NEAR(found[name], t, 1e-4f) << name;
            meshes += shapes[name].kind == Kind::Mesh ? 1 : 0;
        }
    }
    // Agreement alone would also be reached if no ray met a mesh. The count over all five rays
    // makes sure that the mesh comparison was really used.
    EXPECT_GE(meshes, 3) << "the rays cross mesh colliders too";
}
} // namespace PhysicsQueryScriptTests

namespace PhysicsQueryScriptTests
{
TEST_F(QueryFaceTest, ShapesReadAndWriteTheirSizesAndABoxsExtentsAreHalfItsSize)
{
    // From gives the base collider's face, and its wrapper is handed to the box's face to reach
    // the members that only a box has.
    const OrvaneEngine::BoxColliderRef box(ColliderRef::From(&AddBox("Box", Vector3f(0, 0, 0))).GetWrapper());
    box.set_extents(Vector3(1, 2, 3));
    EXPECT_EQ(box.get_size(), Vector3(2, 4, 6));
    EXPECT_EQ(box.get_extents(), Vector3(1, 2, 3));
    box.set_center(Vector3(0, 1, 0));
    EXPECT_EQ(box.get_center().y, 1.0f);
    // The centre was moved along y only, so in z the bounds still reach from -3 to 3. The point at
    // z = 10 is therefore brought back to 3.
    EXPECT_NEAR(box.get_bounds().get_extents().z, 3.0f, 1e-4f);
    EXPECT_NEAR(box.ClosestPointOnBounds(Vector3(0, 0, 10)).z, 3.0f, 1e-4f);
    box.set_isTrigger(true);
    EXPECT_TRUE(box.get_isTrigger());
    box.set_contactOffset(0.02f);
    EXPECT_EQ(box.get_contactOffset(), 0.02f);

    const OrvaneEngine::SphereColliderRef sphere(
        ColliderRef::From(&AddSphere("Sphere", Vector3f(5, 0, 0), 0.5f)).GetWrapper());
    sphere.set_radius(2.0f);
    EXPECT_EQ(sphere.get_radius(), 2.0f);
    sphere.set_enabled(false);
    EXPECT_FALSE(sphere.get_enabled());
}

TEST_F(QueryFaceTest, AColliderRaycastTestsThatColliderAloneAndNamesIt)
{
    AddBox("Front", Vector3f(0, 0, 3));
    BoxCollider& native = AddBox("Back", Vector3f(0, 0, 6));
    const ColliderRef back = ColliderRef::From(&native);
    RaycastHit hit;
    // Front covers z from 2.5 to 3.5 and stands in the ray's way, so a query of the whole scene
    // would meet it first. Back begins at 6 - 0.5 = 5.5, which is the distance expected.
    ASSERT_TRUE(back.Raycast(OrvaneEngine::Ray(Vector3(0, 0, 0), Vector3(0, 0, 1)), hit, 100.0f));
    EXPECT_EQ(hit.get_collider(), back) << "the front box is not asked";
    EXPECT_NEAR(hit.get_distance(), 5.5f, 1e-4f);
    // A length of 2 ends before the face at 5.5. The same hit variable is passed again on purpose:
    // it held Back from the call before, and a miss has to clear it.
    EXPECT_FALSE(back.Raycast(OrvaneEngine::Ray(Vector3(0, 0, 0), Vector3(0, 0, 1)), hit, 2.0f));
    EXPECT_FALSE(static_cast<bool>(hit.get_collider()));
    DestroyObjectHighLevel(&native);
    EXPECT_EQ(ScriptingApiTesting::ScriptExceptionRaisedBy(
                  [&] { (void)back.Raycast(OrvaneEngine::Ray(Vector3(), Vector3(0, 0, 1)), hit, 1.0f); }),
              "NullReferenceException: ");
}
} // namespace PhysicsQueryScriptTests
