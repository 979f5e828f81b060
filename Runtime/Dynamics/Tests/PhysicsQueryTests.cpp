// The scene queries against real colliders: the filter's rules (triggers, layers, bodies that do
// not detect collisions, the swept body itself), the hit forms (first, all, caller array,
// test), starts inside shapes, the touch buffer's batches, the capsule from two points, and
// every raycast and sphere overlap against a brute-force per-collider reference.
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/PhysicsModule.h"
#include "Runtime/Dynamics/PhysicsQuery.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Dynamics/Tests/PhysicsTestFixture.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace PhysicsQueryTests
{
namespace
{
using namespace PhysicsTesting;
using namespace physx;

// As an int, -1 has all 32 bits set, so no layer is left out.
constexpr int kAll = -1;
// The identity rotation, with w last, for box queries that are aligned to the axes.
const Quaternionf kNoTurn(0.0f, 0.0f, 0.0f, 1.0f);

// Each test places named colliders and compares what the queries return by name, mostly as sets,
// because the list forms promise no order. No test here runs a physics step, so the queries have
// to see colliders, layers and switches as they stand after the last change. Expected distances
// follow from default shapes: boxes one unit wide and spheres of radius 0.5.
class PhysicsQueryTest : public PhysicsTest
{
protected:
    // With no second component, the null default ends the list early, so one helper makes both
    // static colliders and bodies.
    Orvane::GameObject& Make(const char* name, const Vector3f& position, const char* first,
                             const char* second = nullptr)
    {
        Orvane::GameObject& go = CreateGameObject(name, "Transform", first, second, nullptr);
        go.GetComponentTransform().SetPosition(position);
        return go;
    }
    template<class T>
    static T& Get(Orvane::GameObject& go)
    {
        return ObjectModelTesting::Get<T>(go);
    }
    Orvane::PhysicsQuery& Query() { return manager->GetPhysicsQuery(); }
    // Gives "none" for a hit without a collider, so a failed comparison prints a readable name
    // instead of dereferencing null.
    static std::string NameOf(const Collider* collider)
    {
        return collider != nullptr ? collider->GetGameObject().GetName() : "none";
    }
    // A set drops order and repeats, so objects in one test need different names. Tests that care
    // about the number of hits compare sizes instead.
    static std::set<std::string> Names(const std::vector<Collider*>& colliders)
    {
        std::set<std::string> names;
        for (const Collider* collider : colliders)
            names.insert(NameOf(collider));
        return names;
    }
    static std::set<std::string> Names(const std::vector<RaycastHit>& hits)
    {
        std::set<std::string> names;
        for (const RaycastHit& hit : hits)
            names.insert(NameOf(hit.collider));
        return names;
    }
};

TEST_F(PhysicsQueryTest, ARayFromInsideSkipsTheBoxWhileACapsuleSweepReportsItAtDistanceZero)
{
    Make("inside", Vector3f(0, 0, 0), "BoxCollider");
    Make("ahead", Vector3f(5, 0, 0), "BoxCollider");
    const Ray ray(Vector3f(0, 0, 0), Vector3f(1, 0, 0));
    RaycastHit hit;
    ASSERT_TRUE(Query().Raycast(ray, 100.0f, hit, kAll, 0));
    EXPECT_EQ(NameOf(hit.collider), "ahead");
    // The box at x = 5 has its near face at 4.5. The box around the origin is passed over,
    // although the ray starts inside it.
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
    EXPECT_EQ(hit.faceID, 0xFFFFFFFFu); // a box names no triangle
    EXPECT_EQ(Names(Query().RaycastAll(ray, 100.0f, kAll, 0)), (std::set<std::string>{"ahead"}));

    const std::vector<RaycastHit>& swept =
        Query().CapsuleCastAll(Vector3f(0, -0.2f, 0), Vector3f(0, 0.2f, 0), 0.1f, Vector3f(1, 0, 0), 100.0f, kAll, 0);
    // The list form of the sweep keeps the shape it starts in, which the ray's list above leaves
    // out.
    ASSERT_EQ(swept.size(), 2u);
    const auto inside =
        std::find_if(swept.begin(), swept.end(), [](const RaycastHit& h) { return NameOf(h.collider) == "inside"; });
    ASSERT_NE(inside, swept.end());
    EXPECT_EQ(inside->distance, 0.0f);
    EXPECT_EQ(inside->point, Vector3f(0, 0, 0));
    RaycastHit first;
    ASSERT_TRUE(Query().CapsuleCast(Vector3f(0, -0.2f, 0), Vector3f(0, 0.2f, 0), 0.1f, Vector3f(1, 0, 0), 100.0f, first,
                                    kAll, 0));
    // The single-hit sweep differs from the list: it passes over the overlapping box at distance
    // zero and gives the first one ahead.
    EXPECT_EQ(NameOf(first.collider), "ahead");
    // The capsule's radius of 0.1 touches first, so 4.5 - 0.1 = 4.4.
    EXPECT_NEAR(first.distance, 4.4f, 0.02f);
}

TEST_F(PhysicsQueryTest, TriggersLayersAndBodiesThatDetectNothingAreFiltered)
{
    Orvane::GameObject& zone = Make("zone", Vector3f(0, 0, 0), "SphereCollider");
    Get<SphereCollider>(zone).SetIsTrigger(true);
    Orvane::GameObject& layered = Make("layered", Vector3f(0.5f, 0, 0), "SphereCollider");
    layered.SetLayer(2);
    Orvane::GameObject& ghost = Make("ghost", Vector3f(-0.5f, 0, 0), "Rigidbody", "SphereCollider");
    // The ghost overlaps the query like the others, yet no case expects it until detection is
    // turned back on.
    Get<Rigidbody>(ghost).SetDetectCollisions(false);
    struct Case
    {
        const char* what;
        int mask;
        int triggers;
        bool globalHitsTriggers;
        std::set<std::string> expected;
    };
    // The trigger argument decides by itself at 1 (ignore) and 2 (hit), and 0 defers to the
    // manager's setting. The first two cases set the manager the opposite way to prove it. Mask -5
    // has every bit but bit 2, so it drops "layered", and ignoring triggers then drops "zone",
    // which leaves nothing.
    const Case cases[] = {
        {"triggers hit", kAll, 2, false, {"zone", "layered"}},    {"triggers ignored", kAll, 1, true, {"layered"}},
        {"the setting: hit", kAll, 0, true, {"zone", "layered"}}, {"the setting: ignore", kAll, 0, false, {"layered"}},
        {"mask -5 leaves out layer 2", -5, 1, false, {}},         {"mask 4 is layer 2 only", 4, 2, false, {"layered"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        manager->SetQueriesHitTriggers(c.globalHitsTriggers);
        EXPECT_EQ(Names(Query().OverlapSphere(Vector3f(0, 0, 0), 1.0f, c.mask, c.triggers)), c.expected);
        // The yes-or-no form has to agree with the list form for the same arguments.
        EXPECT_EQ(Query().SphereTest(Vector3f(0, 0, 0), 1.0f, c.mask, c.triggers), !c.expected.empty());
        // The ray goes down at x = 0, while "layered" is centred at x = 0.5 with radius 0.5, so it
        // only grazes that sphere. Moving the sphere any further out would lose the hit.
        EXPECT_EQ(Names(Query().RaycastAll(Ray(Vector3f(0, 5, 0), Vector3f(0, -1, 0)), 10.0f, c.mask, c.triggers)),
                  c.expected);
    }
    // Detecting again, the body is seen.
    Get<Rigidbody>(ghost).SetDetectCollisions(true);
    EXPECT_EQ(Names(Query().OverlapSphere(Vector3f(0, 0, 0), 1.0f, kAll, 1)),
              (std::set<std::string>{"layered", "ghost"}));
}

TEST_F(PhysicsQueryTest, CallerArraysTakeTheFirstHitsAndListsTakeThemAllPastTheTouchBuffer)
{
    // Box centres run from x = 2 to x = 400 in steps of 2. At half a unit wide they never touch,
    // so each one counts as a separate hit.
    for (int i = 0; i < 200; ++i)
    {
        Orvane::GameObject& box =
            Make(("box " + std::to_string(i)).c_str(), Vector3f(2.0f * static_cast<float>(i) + 2, 0, 0), "BoxCollider");
        Get<BoxCollider>(box).SetSize(Vector3f(0.5f, 0.5f, 0.5f));
    }
    const Ray ray(Vector3f(0, 0, 0), Vector3f(1, 0, 0));
    RaycastHit three[3];
    EXPECT_EQ(Query().RaycastNonAlloc(ray, three, 3, 1000.0f, kAll, 0), 3);
    // A capacity of zero returns zero and leaves the array alone, so the names checked below still
    // come from the call before.
    EXPECT_EQ(Query().RaycastNonAlloc(ray, three, 0, 1000.0f, kAll, 0), 0);
    // Results in the scene's order, unsorted: the boxes were made nearest first.
    EXPECT_EQ(NameOf(three[0].collider), "box 0");
    EXPECT_EQ(NameOf(three[2].collider), "box 2");
    EXPECT_EQ(Query().RaycastAll(ray, 1000.0f, kAll, 0).size(), 200u);
    EXPECT_EQ(
        Query()
            .BoxCastAll(Vector3f(0, 0, 0), Vector3f(0.1f, 0.1f, 0.1f), Vector3f(1, 0, 0), kNoTurn, 1000.0f, kAll, 0)
            .size(),
        200u);
    // The second vector holds half extents: 200 ± 250 covers -50 to 450, and so every box. As full
    // extents it would reach only from 75 to 325.
    EXPECT_EQ(Query().OverlapBox(Vector3f(200, 0, 0), Vector3f(250, 1, 1), kNoTurn, kAll, 0).size(), 200u);
    Collider* five[5];
    EXPECT_EQ(Query().OverlapBoxNonAlloc(Vector3f(200, 0, 0), Vector3f(250, 1, 1), kNoTurn, five, 5, kAll, 0), 5);
    EXPECT_TRUE(Query().RaycastTest(ray, 1000.0f, kAll, 0));
    // At y = 5 the ray runs parallel to the row and well above the boxes, whose tops are at 0.25.
    EXPECT_FALSE(Query().RaycastTest(Ray(Vector3f(0, 5, 0), Vector3f(1, 0, 0)), 1000.0f, kAll, 0));
}

TEST_F(PhysicsQueryTest, ABodysSweepNeverMeetsItsOwnShapes)
{
    Orvane::GameObject& body = Make("body", Vector3f(0, 0, 0), "Rigidbody", "BoxCollider");
    Orvane::GameObject& part = Make("part", Vector3f(1.5f, 0, 0), "SphereCollider");
    // The sphere has no body of its own, so under this parent it counts as one of the body's
    // shapes. The sweep carries it along and must not report it.
    part.GetComponentTransform().SetParent(&body.GetComponentTransform(), Transform::kWorldPositionStays);
    Make("wall", Vector3f(6, 0, 0), "BoxCollider");
    RaycastHit hit;
    ASSERT_TRUE(Query().SweepRigidbodyTest(Get<Rigidbody>(body).GetActor(), Vector3f(1, 0, 0), 20.0f, hit, kAll, 0));
    EXPECT_EQ(NameOf(hit.collider), "wall");
    // The sphere on the body (its surface at x = 2) reaches the wall (x = 5.5) first.
    EXPECT_NEAR(hit.distance, 3.5f, 0.05f);
    // The list form would show an overlap at the start, so finding only the wall proves that the
    // body's box and the attached sphere are both left out.
    EXPECT_EQ(Names(Query().SweepRigidbodyTestAll(Get<Rigidbody>(body).GetActor(), Vector3f(1, 0, 0), 20.0f, kAll, 0)),
              (std::set<std::string>{"wall"}));
}

// The kit's capsule lies along its local x axis, so the rotation has to turn x onto the line
// between the points. The half height is half their distance and does not include the round ends.
TEST_F(PhysicsQueryTest, TheCapsuleFromTwoPointsAndItsDegenerateCases)
{
    struct Case
    {
        Vector3f p1, p2;
        float halfHeight;
        PxVec3 centre;
        PxQuat rotation;
    };
    const float s = std::sqrt(0.5f);
    // A line along y needs a quarter turn about z, (0, 0, s, s) with s the square root of a half.
    // A line along -x needs a half turn, where the rotation axis is not unique, and the test fixes
    // it to z. Equal points give a half height of 0 and the same half turn, which has no effect on
    // a sphere.
    const Case cases[] = {
        {Vector3f(0, 0, 0), Vector3f(2, 0, 0), 1.0f, PxVec3(1, 0, 0), PxQuat(0, 0, 0, 1)},
        {Vector3f(0, 0, 0), Vector3f(0, 2, 0), 1.0f, PxVec3(0, 1, 0), PxQuat(0, 0, s, s)},
        {Vector3f(2, 0, 0), Vector3f(0, 0, 0), 1.0f, PxVec3(1, 0, 0), PxQuat(0, 0, 1, 0)}, // along -x
        {Vector3f(1, 1, 1), Vector3f(1, 1, 1), 0.0f, PxVec3(1, 1, 1), PxQuat(0, 0, 1, 0)}, // one point
    };
    for (const Case& c : cases)
    {
        PxGeometry capsule;
        PxTransform pose;
        ToPxCapsule(c.p1, c.p2, 0.5f, capsule, pose);
        EXPECT_EQ(capsule.type, PxGeometryType::eCAPSULE);
        EXPECT_FLOAT_EQ(capsule.radius, 0.5f);
        EXPECT_FLOAT_EQ(capsule.halfHeight, c.halfHeight);
        EXPECT_EQ(pose.p, c.centre);
        // Compared component by component, so the sign matters too: the negated quaternion is the
        // same rotation but would fail here.
        EXPECT_NEAR(pose.q.x, c.rotation.x, 1e-6f);
        EXPECT_NEAR(pose.q.y, c.rotation.y, 1e-6f);
        EXPECT_NEAR(pose.q.z, c.rotation.z, 1e-6f);
        EXPECT_NEAR(pose.q.w, c.rotation.w, 1e-6f);
    }
    // Two equal points make a sphere of the radius.
    Make("ball", Vector3f(0, 0, 0), "SphereCollider");
    // The two radii add up to 1, so the values lie on both sides of touching: 0.9 and 0.99
    // overlap, 1.01 and 1.2 do not.
    for (float x : {0.9f, 0.99f, 1.01f, 1.2f})
        EXPECT_EQ(Query().CapsuleTest(Vector3f(x, 0, 0), Vector3f(x, 0, 0), 0.5f, kAll, 0),
                  Query().SphereTest(Vector3f(x, 0, 0), 0.5f, kAll, 0))
            << x;
}

// Random scenes of boxes, spheres, capsules and scaled mesh wedges: every raycast's hits are exactly the colliders
// whose own raycast hits, the nearest one first; every sphere overlap of a scene of spheres is
// exactly the spheres nearer than the sum of the radii.
TEST_F(PhysicsQueryTest, EveryQueryMatchesABruteForceReferenceOnRandomScenes)
{
    // The fixed seed repeats the same scenes on every run with one standard library. The
    // distributions may map the same numbers differently in another, so a failing scene number may
    // not carry over.
    std::mt19937 random(180);
    std::uniform_real_distribution<float> place(-5.0f, 5.0f);
    std::uniform_real_distribution<float> size(0.2f, 1.5f);
    const char* kinds[] = {"BoxCollider", "SphereCollider", "CapsuleCollider", "MeshCollider"};
    // The wedges share one mesh through the physics module.
    InitializePhysicsModule();
    Mesh& wedge = *ObjectTransferTesting::Produce<Mesh>();
    const Vector3f corners[6] = {Vector3f(-1, 0, -1), Vector3f(1, 0, -1), Vector3f(1, 1, -1),
                                 Vector3f(-1, 0, 1),  Vector3f(1, 0, 1),  Vector3f(1, 1, 1)};
    wedge.SetVertices(corners, 6);
    // Eight triangles close the wedge: one at each end, and two each for the slope, the upright
    // side and the bottom. Adding a corner or a face means updating the counts passed with the
    // arrays.
    const uint16_t faces[24] = {0, 2, 1, 3, 4, 5, 0, 3, 5, 0, 5, 2, 1, 2, 5, 1, 5, 4, 0, 1, 4, 0, 4, 3};
    wedge.SetIndices(faces, 24, 0, kPrimitiveTriangles);
    for (int scene = 0; scene < 200; ++scene)
    {
        std::vector<Orvane::GameObject*> objects;
        std::vector<Collider*> colliders;
        // Every odd scene holds only spheres, which gives the overlap check below 100 scenes where
        // the exact answer is simple arithmetic.
        const bool spheresOnly = scene % 2 == 1;
        for (int i = 0; i < 12; ++i)
        {
            const char* kind = spheresOnly ? "SphereCollider" : kinds[random() % 4];
            // Braces matter here: a braced list evaluates its draws from left to right, while the
            // order of function arguments is unspecified and could change the scenes from one
            // compiler to another.
            Orvane::GameObject& go =
                Make(("c" + std::to_string(i)).c_str(), Vector3f{place(random), place(random), place(random)}, kind);
            Collider* collider = go.QueryComponent<Collider>();
            if (auto* box = dynamic_cast<BoxCollider*>(collider))
                box->SetSize(Vector3f{size(random), size(random), size(random)});
            else if (auto* sphere = dynamic_cast<SphereCollider*>(collider))
                sphere->SetRadius(size(random) * 0.5f);
            else if (auto* capsule = dynamic_cast<CapsuleCollider*>(collider))
            {
                // Radii run from 0.06 to 0.45 and heights from 0.4 to 3, so some capsules are
                // asked to be shorter than their own diameter.
                capsule->SetRadius(size(random) * 0.3f);
                capsule->SetHeight(size(random) * 2.0f);
                capsule->SetDirection(static_cast<int>(random() % 3));
            }
            else if (auto* mesh = dynamic_cast<MeshCollider*>(collider))
            {
                // A mesh collider has no size of its own to vary, so the transform's scale gives
                // each wedge a different shape from the one shared mesh.
                go.GetComponentTransform().SetLocalScale(Vector3f{size(random), size(random), size(random)});
                mesh->SetSharedMesh(&wedge);
            }
            objects.push_back(&go);
            colliders.push_back(collider);
        }
        for (int r = 0; r < 10; ++r)
        {
            Vector3f direction{place(random), place(random), place(random)};
            // A very short vector is a poor direction to normalize, and a zero one has none, so
            // this ray is skipped and the scene gets one fewer.
            if (Magnitude(direction) < 0.1f)
                continue;
            // Origins reach ±10 while centres stay within ±5, so rays start both among the shapes
            // and outside them. The farthest centre is about 26 units away, the diagonal of a cube
            // of side 15, which is within the ray's 30.
            const Ray ray(Vector3f{place(random), place(random), place(random)} * 2.0f, Normalize(direction));
            std::set<std::string> expected;
            float nearest = std::numeric_limits<float>::infinity();
            std::string nearestName;
            for (Collider* collider : colliders)
            {
                // The reference asks each collider separately, so a shape that the scene query
                // loses or adds shows up as a different set.
                RaycastHit own;
                if (!collider->Raycast(ray, 30.0f, own))
                    continue;
                expected.insert(NameOf(collider));
                if (own.distance < nearest)
                {
                    nearest = own.distance;
                    nearestName = NameOf(collider);
                }
            }
            // The whole set has to match, so an extra hit fails as surely as a missing one. The
            // assertion ends the test at the first wrong scene and prints its number.
            ASSERT_EQ(Names(Query().RaycastAll(ray, 30.0f, kAll, 0)), expected) << "scene " << scene;
            RaycastHit hit;
            ASSERT_EQ(Query().Raycast(ray, 30.0f, hit, kAll, 0), !expected.empty());
            if (!expected.empty())
            {
                EXPECT_EQ(NameOf(hit.collider), nearestName);
                // The tolerance is for rounding only. The name check before it already requires
                // the right collider.
                EXPECT_NEAR(hit.distance, nearest, 1e-4f);
            }
        }
        if (spheresOnly)
        {
            for (int q = 0; q < 10; ++q)
            {
                const Vector3f centre{place(random), place(random), place(random)};
                const float radius = size(random);
                std::set<std::string> expected;
                bool borderline = false;
                for (Collider* collider : colliders)
                {
                    // The cast needs no check because scenes of this kind contain nothing but
                    // sphere colliders. Their transforms are never scaled, so the collider's
                    // radius is also its size in the world.
                    auto* sphere = static_cast<SphereCollider*>(collider);
                    const float reach = radius + sphere->GetRadius();
                    const float gap =
                        Magnitude(collider->GetGameObject().GetComponentTransform().GetPosition() - centre);
                    // Shapes within a hair of touching may go either way.
                    borderline = borderline || std::fabs(gap - reach) < 1e-3f;
                    if (gap < reach)
                        expected.insert(NameOf(collider));
                }
                // One doubtful sphere drops the whole query, since the sets are compared as a
                // whole.
                if (borderline)
                    continue;
                ASSERT_EQ(Names(Query().OverlapSphere(centre, radius, kAll, 0)), expected) << "scene " << scene;
            }
        }
        // The next scene reuses the names c0 to c11 and the same space, so a leftover collider
        // would turn up in its results.
        for (Orvane::GameObject* go : objects)
            DestroyObjectHighLevel(go);
    }
    // Runs after the last scene's objects are gone, so no mesh collider is still using the wedge
    // when the module shuts down.
    CleanupPhysicsModule();
}
} // namespace
} // namespace PhysicsQueryTests
