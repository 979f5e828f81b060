// The 3D physics face's settings, ray queries and body members over the real module: gravity
// read, set and refused; a force of each mode reaching the body's velocity after one step; the
// ray queries' zero direction, default masks, unlimited distance, caller arrays and hit record;
// and the UI's raycast seam answering through the same face.
#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/Physics/Physics.h"
#include "scripting-api/Physics/Rigidbody.h"
#include "scripting-api/Physics/Tests/PhysicsScriptFixture.h"
#include "scripting-api/PhysicsQueries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace PhysicsScriptTests
{
using OrvaneEngine::ForceMode;
using OrvaneEngine::Physics;
using OrvaneEngine::RigidbodyRef;
using OrvaneEngine::Vector3;
using PhysicsFaceTest = PhysicsScriptTesting::PhysicsScriptTest;

// NaN and infinity serve as refused inputs throughout, but kInf is also a valid ray length: it is
// refused in a gravity, velocity or force vector and accepted as an unlimited distance.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Gives the name of the hit collider's object, or "none" for a hit without a collider, so a failed
// comparison prints a readable name. The collider is tested first because the calls after it go
// through that collider.
std::string NameOf(const OrvaneEngine::RaycastHit& hit)
{
    return hit.get_collider() ? hit.get_collider().get_gameObject().get_name() : "none";
}

TEST_F(PhysicsFaceTest, GravityIsReadSetAndRefusedWhenNotFinite)
{
    EXPECT_NEAR(Physics::get_gravity().y, -9.81f, 1e-5f);
    Physics::set_gravity(Vector3(1, -2, 3));
    // One component is read from the native manager and one through the face, so the set has to
    // reach the manager and be readable again from it.
    EXPECT_EQ(physics->GetGravity().z, 3.0f);
    EXPECT_EQ(Physics::get_gravity().x, 1.0f);
    // Capture starts after the accepted set, so the count of 2 covers just the NaN and the
    // infinite vector, one message each.
    CapturedLog log;
    Physics::set_gravity(Vector3(0, kNaN, 0));
    Physics::set_gravity(Vector3(kInf, 0, 0));
    EXPECT_EQ(log.Count("gravity must be finite"), 2u);
    EXPECT_EQ(Physics::get_gravity().y, -2.0f) << "the refused vectors changed nothing";
}

TEST_F(PhysicsFaceTest, GravityOfOneFallsALoweredDropAgainstTheDefault)
{
    // Sets the gravity, drops a new body from y = 100 and returns how far it fell as a positive
    // number after 50 steps, which is one second at 0.02 s a step.
    auto fall = [&](float g)
    {
        Physics::set_gravity(Vector3(0, g, 0));
        Rigidbody& body = AddBody("Drop", Vector3f(0, 100, 0));
        Step(50);
        return 100.0f - body.GetPosition().y;
    };
    const float slow = fall(-1.0f);
    const float fast = fall(-9.81f);
    // 0.5 g t^2, within the fixed step's error (a step-wise integrator over 50 steps falls up
    // to 4 % further).
    EXPECT_NEAR(slow, 0.5f, 0.02f);
    // An integrator that updates velocity before position falls g·0.02²·(1+2+…+50) = 0.51·g, so
    // about 5.00 here against the ideal 4.905, and 0.51 against 0.5 above. Both lie within their
    // tolerances.
    EXPECT_NEAR(fast, 0.5f * 9.81f, 0.2f);
    // The ideal ratio of the two falls is 9.81; 9 leaves room for step error while still failing
    // if the gravity setting had no effect on the fall.
    EXPECT_GT(fast, 9.0f * slow);
}

TEST_F(PhysicsFaceTest, EachForceModeReachesTheVelocityAfterOneStep)
{
    Physics::set_gravity(Vector3(0, 0, 0));
    struct Case
    {
        // Kept as a plain int so that the table can also hold 3 and 4, which are cast to ForceMode
        // at the call.
        int mode;
        float mass;
        float expectedZ;
    };
    // A force of 10 over a 0.02 s step: force 10/m·0.02, impulse 10/m, velocity change 10,
    // acceleration 10·0.02; the unused modes 3 and 4 act as a force.
    const Case cases[] = {{0, 1, 0.2f}, {0, 2, 0.1f}, {1, 2, 5.0f}, {2, 2, 10.0f},
                          {5, 2, 0.2f}, {3, 2, 0.1f}, {4, 2, 0.1f}};
    // Moves on by 5 before each body, so the fourteen spheres of radius 0.5 stand at x = 5 to 70.
    // They are pushed along z and so never touch each other, though bodies from earlier cases stay
    // in the world.
    float x = 0.0f;
    for (const Case& c : cases)
    {
        const RigidbodyRef vector = RigidbodyRef::From(&AddBody("V", Vector3f(x += 5.0f, 0, 0), c.mass));
        const RigidbodyRef floats = RigidbodyRef::From(&AddBody("F", Vector3f(x += 5.0f, 0, 0), c.mass));
        vector.AddForce(Vector3(0, 0, 10), static_cast<ForceMode>(c.mode));
        floats.AddForce(0, 0, 10, static_cast<ForceMode>(c.mode));
        // The expected values hold for exactly one step: mode 0 on mass 2 gives 10 / 2 · 0.02 =
        // 0.1, while mode 1 on the same mass gives 10 / 2 = 5 whatever the step length.
        Step(1);
        EXPECT_NEAR(vector.get_velocity().z, c.expectedZ, 1e-5f) << "mode " << c.mode << " mass " << c.mass;
        // Compared exactly, without a tolerance, because both forms should lead to the same
        // computation on equal bodies.
        EXPECT_EQ(floats.get_velocity().z, vector.get_velocity().z) << "the float form is the vector form";
    }
}

TEST_F(PhysicsFaceTest, VelocityIsSetRefusedWhenNotFiniteAndRaisesOnADestroyedBody)
{
    // The native reference is kept beside the script handle because the test later destroys the
    // body natively and goes on using the handle.
    Rigidbody& native = AddBody("Body", Vector3f(0, 0, 0));
    const RigidbodyRef body = RigidbodyRef::From(&native);
    body.set_velocity(Vector3(1, 2, 3));
    EXPECT_EQ(body.get_velocity().y, 2.0f);
    {
        // The scope limits the capture to the two refused calls, so nothing logged later can
        // satisfy the check.
        CapturedLog log;
        body.set_velocity(Vector3(kNaN, 0, 0));
        body.AddForce(Vector3(0, kInf, 0), ForceMode::Impulse);
        EXPECT_NE(log.Text(), "");
    }
    Step(0);
    EXPECT_EQ(body.get_velocity().x, 1.0f);
    // The handle outlives its body. From here on both a property read and a method call through it
    // must raise a script exception.
    DestroyObjectHighLevel(&native);
    EXPECT_EQ(ScriptingApiTesting::ScriptExceptionRaisedBy([&] { (void)body.get_velocity(); }),
              "NullReferenceException: ");
    EXPECT_EQ(ScriptingApiTesting::ScriptExceptionRaisedBy([&] { body.AddForce(0, 0, 1); }),
              "NullReferenceException: ");
}

// The tests' numbers follow from the surfaces along z: Near spans 4.5 to 5.5, the layer-2 sphere
// 9.5 to 10.5, Mid 14.5 to 15.5 and Ball 19.5 to 20.5. Moving or resizing an object changes the
// expected distances, counts and start points below.
class RayTest : public PhysicsFaceTest
{
protected:
    // Along +z from the origin: a box at 5 (layer 0), a sphere at 10 on layer 2, a box at 15
    // (layer 3) and a body's sphere at 20.
    void SetUp() override
    {
        // Must run first: it creates the physics manager and installs the module that the
        // colliders added next depend on.
        PhysicsFaceTest::SetUp();
        AddBox("Near", Vector3f(0, 0, 5));
        AddSphere("IgnoreRaycast", Vector3f(0, 0, 10), 0.5f, 2);
        AddBox("Mid", Vector3f(0, 0, 15), Vector3f(1, 1, 1), 3);
        // Without gravity the ball stays on the z axis even if a test steps the world.
        AddBody("Ball", Vector3f(0, 0, 20)).SetUseGravity(false);
    }
    const Vector3 origin{0, 0, 0};
    const Vector3 forward{0, 0, 1};
};

TEST_F(RayTest, AZeroDirectionHitsNothingInEveryForm)
{
    // Besides the exact zero, a vector of length 1e-6 counts as having no direction, and so does
    // one with a NaN component. All query forms must agree on this.
    for (const Vector3& direction : {Vector3(0, 0, 0), Vector3(0, 0, 1e-6f), Vector3(kNaN, 0, 1)})
    {
        OrvaneEngine::RaycastHit hit;
        hit.m_Collider = OrvaneEngine::ColliderRef::From(nullptr);
        EXPECT_FALSE(Physics::Raycast(origin, direction));
        EXPECT_FALSE(Physics::Raycast(origin, direction, hit));
        EXPECT_TRUE(Physics::RaycastAll(origin, direction).empty());
        Physics::Hits results(4);
        EXPECT_EQ(Physics::RaycastNonAlloc(origin, direction, &results), 0);
    }
}

TEST_F(RayTest, TheDefaultMaskSkipsLayerTwoAndTheHitNamesTheNearestCollider)
{
    OrvaneEngine::RaycastHit hit;
    // The direction has length 3, yet the distance must come back in world units: the box's near
    // face is at 5 - 0.5 = 4.5. A direction used without normalising would give 1.5.
    ASSERT_TRUE(Physics::Raycast(origin, forward * 3.0f, hit));
    EXPECT_EQ(NameOf(hit), "Near");
    EXPECT_NEAR(hit.get_distance(), 4.5f, 1e-4f);
    EXPECT_NEAR(hit.get_point().z, 4.5f, 1e-4f);
    // The normal belongs to the face looking back at the origin, so it points against the ray.
    EXPECT_NEAR(hit.get_normal().z, -1.0f, 1e-4f);
    EXPECT_FALSE(static_cast<bool>(hit.get_rigidbody()));
    EXPECT_EQ(hit.get_transform(), hit.get_collider().get_transform()) << "a static collider's own transform";

    struct Case
    {
        int mask;
        std::vector<std::string> names;
    };
    // Each row pairs a mask with the names it lets through. 1 << 3 selects layer 3 alone and so
    // finds Mid, and a mask of 0 selects no layer.
    const Case cases[] = {{Physics::kDefaultRaycastLayers, {"Near", "Mid", "Ball"}},
                          {Physics::kAllLayers, {"Near", "IgnoreRaycast", "Mid", "Ball"}},
                          {1 << 3, {"Mid"}},
                          {0, {}}};
    for (const Case& c : cases)
    {
        std::vector<std::string> names;
        for (const OrvaneEngine::RaycastHit& h : Physics::RaycastAll(OrvaneEngine::Ray(origin, forward), kInf, c.mask))
            names.push_back(NameOf(h));
        // Both lists are sorted before the comparison, so the test does not depend on the order in
        // which the hits are returned.
        std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return a < b; });
        std::vector<std::string> expected = c.names;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names, expected) << "mask " << c.mask;
    }
    // The ray covers z = 9 to 11. Only the layer-2 sphere lies in that range, so the mask alone
    // decides between this miss and the hit that follows.
    EXPECT_FALSE(Physics::Raycast(Vector3(0, 0, 9), forward, 2.0f)) << "the layer-2 sphere is skipped";
    EXPECT_TRUE(Physics::Raycast(Vector3(0, 0, 9), forward, 2.0f, Physics::kAllLayers));
    // A length of 4 ends half a unit before Near's face at 4.5.
    EXPECT_FALSE(Physics::Raycast(origin, forward, 4.0f)) << "the distance limits the ray";
}

TEST_F(RayTest, ABodysHitNamesTheBodyAndItsTransform)
{
    OrvaneEngine::RaycastHit hit;
    // Starting at 18 puts Near, the layer-2 sphere and Mid behind the ray, which leaves Ball as
    // the first hit.
    ASSERT_TRUE(Physics::Raycast(Vector3(0, 0, 18), forward, hit));
    EXPECT_EQ(NameOf(hit), "Ball");
    ASSERT_TRUE(static_cast<bool>(hit.get_rigidbody()));
    EXPECT_EQ(hit.get_rigidbody().get_gameObject().get_name(), "Ball");
    EXPECT_EQ(hit.get_transform(), hit.get_rigidbody().get_transform());
}

TEST_F(RayTest, AnUnlimitedRayReachesAFarColliderAndANaNDistanceIsRefused)
{
    // Placed on the x axis, away from the row along z. Its near face is at 999999, where floats
    // are 0.0625 apart, hence the wide tolerance on the point.
    AddBox("Far", Vector3f(1e6f, 0, 0), Vector3f(2, 2, 2));
    OrvaneEngine::RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(origin, Vector3(1, 0, 0), hit, kInf));
    EXPECT_EQ(NameOf(hit), "Far");
    // The distance must be the measured one, not the infinite limit handed back.
    EXPECT_TRUE(std::isfinite(hit.get_distance()));
    EXPECT_NEAR(hit.get_point().x, 1e6f - 1.0f, 1.0f);
    CapturedLog log;
    // Unlike infinity, NaN is refused with a log message. The single and the collecting query each
    // log once, which makes the count 2.
    EXPECT_FALSE(Physics::Raycast(origin, forward, kNaN));
    EXPECT_TRUE(Physics::RaycastAll(origin, forward, kNaN).empty());
    EXPECT_EQ(log.Count("the distance is not a number"), 2u);
}

TEST_F(RayTest, TheCallersArrayTakesAtMostItsLengthAndKeepsTheRest)
{
    // With the default mask the ray meets Near, Mid and Ball, one more than fits. The test asks
    // only that both entries are filled, not which colliders they hold.
    Physics::Hits two(2);
    EXPECT_EQ(Physics::RaycastNonAlloc(origin, forward, &two), 2) << "three hits, room for two";
    EXPECT_TRUE(two[0].get_collider() && two[1].get_collider());

    Physics::Hits five(5);
    // Marks the last entry with a value no real hit has. From z = 12 only Mid and Ball are ahead,
    // so entries 2 to 4 must stay untouched.
    five[4].set_distance(-7.0f);
    EXPECT_EQ(Physics::RaycastNonAlloc(OrvaneEngine::Ray(Vector3(0, 0, 12), forward), &five), 2);
    EXPECT_TRUE(five[0].get_collider() && five[1].get_collider());
    EXPECT_FALSE(five[2].get_collider());
    EXPECT_EQ(five[4].get_distance(), -7.0f) << "entries past the count are left as they were";
    // A null array yields a count of 0 instead of raising.
    EXPECT_EQ(Physics::RaycastNonAlloc(origin, forward, nullptr), 0);
}

// The setter stores x and y as the UV, and the getter returns (1 - x - y, x, y). Setting (0.25,
// 0.25, 0.5) therefore reads back as (0.5, 0.25, 0.25), not as the vector that was set. The record
// needs no physics world, so this is a plain TEST.
TEST(RaycastHitRecord, TheBarycentricCoordinateIsTheUVAndItsRemainder)
{
    OrvaneEngine::RaycastHit hit;
    hit.set_barycentricCoordinate(Vector3(0.25f, 0.25f, 0.5f));
    const Vector3 b = hit.get_barycentricCoordinate();
    EXPECT_EQ(b.x, 0.5f);
    EXPECT_EQ(b.y, 0.25f);
    EXPECT_EQ(b.z, 0.25f);
    EXPECT_EQ(hit.m_UV.x, 0.25f) << "z is dropped";
    // A record without a collider gives an empty body and transform.
    EXPECT_FALSE(static_cast<bool>(hit.get_rigidbody()));
    EXPECT_FALSE(static_cast<bool>(hit.get_transform()));
}

TEST_F(RayTest, TheRaycastSeamAnswersThroughTheFaceNamingTheCollidersObject)
{
    // The list starts with seven entries so that the size of 2 afterwards proves the call replaces
    // old contents instead of appending to them.
    std::vector<OrvaneEngine::PhysicsQueryHit3D> hits(7);
    OrvaneEngine::GetPhysicsQueries().RaycastAll(OrvaneEngine::Ray(Vector3(0, 0, 12), forward), 100.0f, -1, hits);
    ASSERT_EQ(hits.size(), 2u);
    std::vector<std::string> names{hits[0].collider.get_name(), hits[1].collider.get_name()};
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Ball", "Mid"}));
    OrvaneEngine::PhysicsQueryHit3D one;
    // -5 has every bit set except bit 2, so it admits all layers but layer 2.
    ASSERT_TRUE(OrvaneEngine::GetPhysicsQueries().Raycast(OrvaneEngine::Ray(origin, forward), one, 100.0f, -5));
    EXPECT_EQ(one.collider.get_name(), "Near");
    EXPECT_NEAR(one.distance, 4.5f, 1e-4f);
    EXPECT_FALSE(OrvaneEngine::GetPhysicsQueries().Raycast(OrvaneEngine::Ray(origin, Vector3()), one, 100.0f, -1));
}

TEST_F(RayTest, TheRaycastSeamNamesAChildCollidersOwnObjectNotItsBodys)
{
    // A body with a handle: the handle's box is a child object under the body, so the hit's
    // body is the cart's while the collider, the object a pointer event reaches, is the handle.
    Rigidbody& cart = AddBody("Cart", Vector3f(0, 0, 30));
    cart.SetUseGravity(false);
    Orvane::GameObject& handle = CreateGameObject("Handle", "Transform", nullptr);
    // The parent is set before the position, and the handle gets its box only once it hangs under
    // the cart's body. The position is in world space: the box is centred on (5, 0, 30), on the
    // ray's line.
    handle.GetComponentTransform().SetParent(&cart.GetGameObject().GetComponentTransform());
    handle.GetComponentTransform().SetPosition(Vector3f(5, 0, 30));
    AddComponents(handle, "BoxCollider", nullptr);
    Step(0);

    // The ray starts at x = 2, outside the cart's own sphere of radius 0.5, and points away from
    // it. The handle's box, with its face at 4.5, is thus the only thing it can hit.
    const OrvaneEngine::Ray ray(Vector3(2, 0, 30), Vector3(1, 0, 0));
    OrvaneEngine::RaycastHit script;
    ASSERT_TRUE(Physics::Raycast(ray, script, 100.0f, -1));
    // These asserts first establish that the collider's object and the body's object differ; only
    // then do the checks on the seam tell the two apart.
    ASSERT_EQ(NameOf(script), "Handle");
    ASSERT_TRUE(static_cast<bool>(script.get_rigidbody()));
    ASSERT_EQ(script.get_rigidbody().get_gameObject().get_name(), "Cart") << "the handle's box belongs to the cart";

    OrvaneEngine::PhysicsQueryHit3D one;
    ASSERT_TRUE(OrvaneEngine::GetPhysicsQueries().Raycast(ray, one, 100.0f, -1));
    EXPECT_EQ(one.collider.get_name(), "Handle");
    std::vector<OrvaneEngine::PhysicsQueryHit3D> hits;
    OrvaneEngine::GetPhysicsQueries().RaycastAll(ray, 100.0f, -1, hits);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].collider.get_name(), "Handle");
}
} // namespace PhysicsScriptTests

namespace PhysicsScriptTests
{
TEST_F(PhysicsFaceTest, BodyPropertiesRoundTripAndTheUnbackedOnesReadZero)
{
    const RigidbodyRef body = RigidbodyRef::From(&AddBody("Body", Vector3f(0, 0, 0), 2.0f));
    // The body was created with mass 2, so reading 3 shows that the setter took effect.
    body.set_mass(3.0f);
    body.set_drag(0.5f);
    body.set_angularDrag(0.25f);
    body.set_useGravity(false);
    body.set_constraints(4);
    body.set_position(Vector3(1, 2, 3));
    body.set_angularVelocity(Vector3(0, 1, 0));
    EXPECT_EQ(body.get_mass(), 3.0f);
    EXPECT_EQ(body.get_drag(), 0.5f);
    EXPECT_EQ(body.get_angularDrag(), 0.25f);
    EXPECT_FALSE(body.get_useGravity());
    EXPECT_EQ(body.get_constraints(), 4);
    EXPECT_EQ(body.get_position().y, 2.0f);
    EXPECT_EQ(body.get_angularVelocity().y, 1.0f);
    // These two properties accept a write without an error but do not keep it; the reads below
    // still give zero and false.
    body.set_sleepVelocity(3.0f);
    body.set_useConeFriction(true);
    EXPECT_EQ(body.get_sleepVelocity(), 0.0f);
    EXPECT_FALSE(body.get_useConeFriction());
    body.SetMaxAngularVelocity(12.0f);
    EXPECT_EQ(body.get_maxAngularVelocity(), 12.0f);
}

TEST_F(PhysicsFaceTest, TheExplosionDefaultsAreNoLiftAndAForce)
{
    Physics::set_gravity(Vector3(0, 0, 0));
    // Each blast is centred 2 units behind its body at the same height, well inside the radius of
    // 5. The two setups match apart from their x offset, so the velocities can be compared exactly
    // and y must stay 0.
    const RigidbodyRef shortForm = RigidbodyRef::From(&AddBody("A", Vector3f(0, 0, 2)));
    const RigidbodyRef fullForm = RigidbodyRef::From(&AddBody("B", Vector3f(10, 0, 2)));
    shortForm.AddExplosionForce(100.0f, Vector3(0, 0, 0), 5.0f);
    fullForm.AddExplosionForce(100.0f, Vector3(10, 0, 0), 5.0f, 0.0f, ForceMode::Force);
    Step(1);
    EXPECT_GT(shortForm.get_velocity().z, 0.0f) << "pushed away from the centre";
    EXPECT_EQ(shortForm.get_velocity().z, fullForm.get_velocity().z);
    EXPECT_EQ(shortForm.get_velocity().y, 0.0f) << "no upwards modifier";
}

TEST_F(PhysicsFaceTest, SweepsTestTheDirectionBeforeTheBodyAndFindWhatIsAhead)
{
    AddBox("Wall", Vector3f(0, 0, 5));
    AddBox("Far", Vector3f(0, 0, 10));
    Rigidbody& native = AddBody("Body", Vector3f(0, 0, 0));
    native.SetUseGravity(false);
    const RigidbodyRef body = RigidbodyRef::From(&native);
    OrvaneEngine::RaycastHit hit;
    // The direction of length 2 is normalised as for rays. The sphere's front starts at 0.5 and
    // the wall's face is at 4.5, so the body travels 4 before contact.
    ASSERT_TRUE(body.SweepTest(Vector3(0, 0, 2), hit));
    EXPECT_EQ(NameOf(hit), "Wall");
    EXPECT_NEAR(hit.get_distance(), 4.0f, 1e-3f);
    EXPECT_EQ(body.SweepTestAll(Vector3(0, 0, 1)).size(), 2u) << "unlimited by default";
    // Far's face is at 9.5, so the body would have to travel 9 to reach it; a limit of 6 leaves
    // only the wall.
    EXPECT_EQ(body.SweepTestAll(Vector3(0, 0, 1), 6.0f).size(), 1u);
    // Fetches the function registered under the name that scripts call and uses it directly. The
    // lookup goes by name, so the signature written here has to agree with the registered
    // function.
    auto* sweepAll = LookupInternalCall<Physics::Hits(OrvaneEngine::Object*, const Vector3&, float, int)>(
        "OrvaneEngine.Rigidbody::INTERNAL_CALL_SweepTestAll");
    ASSERT_NE(sweepAll, nullptr);
    EXPECT_EQ(sweepAll(body.GetWrapper(), Vector3(0, 0, 1), 6.0f, 0).size(), 1u) << "the script's call";
    DestroyObjectHighLevel(&native);
    // Clears the wall left by the earlier sweep, so that the empty collider checked below shows
    // the refused sweep wrote no hit.
    hit.m_Collider = OrvaneEngine::ColliderRef();
    EXPECT_FALSE(body.SweepTest(Vector3(0, 0, 0), hit)) << "a zero direction on a destroyed body does not raise";
    EXPECT_TRUE(body.SweepTestAll(Vector3(0, 0, 0)).empty());
    EXPECT_FALSE(static_cast<bool>(hit.get_collider()));
    // With a usable direction the sweep gets as far as the body, and the destroyed one raises.
    EXPECT_EQ(ScriptingApiTesting::ScriptExceptionRaisedBy([&] { (void)body.SweepTest(Vector3(0, 0, 1), hit); }),
              "NullReferenceException: ");
}
} // namespace PhysicsScriptTests
