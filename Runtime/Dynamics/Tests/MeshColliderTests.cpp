// The mesh collider: the mesh's shared kit meshes under uniform and axis-aligned scale, its own
// baked mesh under shear or a mirror (which needs a readable mesh), the concave refusals queued
// for the next fixed step, the convex/trigger rules, the mesh's messages and the zero-scale
// retry; a mesh ramp that a ball rolls down, and the stored form.
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/NxMeshCreation.h"
#include "Runtime/Dynamics/PhysicsModule.h"
#include "Runtime/Dynamics/PhysicsQuery.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Dynamics/Tests/PhysicsTestFixture.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include <cmath>
#include <string>
#include <vector>

namespace MeshColliderTests
{
using namespace PhysicsTesting;
using namespace physx;

// Fixture for the collider tests. Each test starts with a fresh physics module and one readable
// wedge mesh, creates objects through Make, and assigns the mesh itself, so it decides which
// scale, body or flags are in place when the collider first builds its shape.
class MeshColliderTest : public PhysicsTest
{
protected:
    // The module comes up after the base fixture, and the mesh is created only once both are
    // ready. TearDown undoes the two setups in reverse order.
    void SetUp() override
    {
        PhysicsTest::SetUp();
        InitializePhysicsModule();
        mesh = &NewMesh("ramp");
    }
    void TearDown() override
    {
        CleanupPhysicsModule();
        PhysicsTest::TearDown();
    }
    // A wedge: a 4 × 4 slope from y = 0 at x = -2 up to y = 2 at x = 2, closed below (6 vertices).
    static Mesh& NewMesh(const char* name)
    {
        // Every call produces a new mesh with its own cooked data, so a test that needs different
        // indices or cooking settings does not disturb the fixture's wedge.
        auto& made = *static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        made.SetName(name);
        const Vector3f p[6] = {Vector3f(-2, 0, -2), Vector3f(2, 0, -2), Vector3f(2, 2, -2),
                               Vector3f(-2, 0, 2),  Vector3f(2, 0, 2),  Vector3f(2, 2, 2)};
        made.SetVertices(p, 6);
        // Eight triangles, two per quad. Triangles 2 and 3, (0, 3, 5) and (0, 5, 2), form the
        // slope, whose height is y = (x + 2) / 2, so x = 1 lies at y = 1.5. The expected hit
        // distances below rest on this formula, and the expected face index rests on the triangle
        // order.
        const uint16_t t[24] = {0, 2, 1, 3, 4, 5, 0, 3, 5, 0, 5, 2, 1, 2, 5, 1, 5, 4, 0, 1, 4, 0, 4, 3};
        made.SetIndices(t, 24, 0, kPrimitiveTriangles);
        return made;
    }
    Orvane::GameObject& Make(const char* name, const char* second = nullptr, Transform* parent = nullptr)
    {
        // The component names form a list ended by a null pointer. With no second component, the
        // null in its place ends the list early and the last argument goes unread. The collider
        // gets no mesh here.
        Orvane::GameObject& go = CreateGameObject(name, "Transform", "MeshCollider", second, nullptr);
        if (parent != nullptr)
            go.GetComponentTransform().SetParent(parent, Transform::kLocalPositionStays);
        return go;
    }
    static MeshCollider& ColliderOf(Orvane::GameObject& go)
    {
        // The lookup result is dereferenced without a check, so the object must carry a
        // MeshCollider, as everything returned by Make does.
        return *static_cast<MeshCollider*>(go.QueryComponentExactTypeImplementation(MeshCollider::kClassID));
    }
    // Gives the triangle mesh held by the fixture's mesh, for pointer comparison: a shape whose
    // geometry has the same pointer shares it, and a different pointer means the collider baked
    // its own.
    PxTriangleMesh* SharedTriangleMesh() const
    {
        return ToPxTriangleMesh(mesh->GetCollisionMeshData().PeekSharedTriangleMesh());
    }

    // Set in SetUp. The test that destroys the mesh resets this to null so that no dangling
    // pointer remains.
    Mesh* mesh = nullptr;
};

TEST_F(MeshColliderTest, UniformAndAxisAlignedScalesUseTheSharedMesh)
{
    struct Case
    {
        const char* name;
        Vector3f scale;
        bool convex;
    };
    const Case cases[] = {
        {"unit", Vector3f(1, 1, 1), false},
        {"uniform", Vector3f(2, 2, 2), false},
        {"axis-aligned", Vector3f(1, 2, 3), false},
        {"convex axis-aligned", Vector3f(3, 1, 2), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Orvane::GameObject& go = Make(c.name);
        // Scale and convexity are set before the mesh, so the first shape is already built for the
        // case at hand.
        go.GetComponentTransform().SetLocalScale(c.scale);
        MeshCollider& collider = ColliderOf(go);
        collider.SetConvex(c.convex);
        collider.SetSharedMesh(mesh);
        ASSERT_NE(collider.GetShape(), nullptr);
        EXPECT_TRUE(collider.UsesSharedPxMesh());
        EXPECT_FALSE(collider.IsMeshDirty());
        const PxGeometry& geometry = collider.GetShape()->getGeometry();
        // The scale travels in the geometry, not in the vertices, which is what lets differently
        // scaled colliders use one cooked mesh.
        EXPECT_EQ(geometry.meshScale, PxVec3(c.scale.x, c.scale.y, c.scale.z));
        if (c.convex)
        {
            EXPECT_EQ(geometry.convexMesh, ToPxConvexMesh(mesh->GetCollisionMeshData().PeekSharedConvexMesh()));
            // All six wedge vertices are corners of its hull, so convex cooking keeps each of
            // them.
            EXPECT_EQ(geometry.convexMesh->getNbVertices(), 6u);
        }
        else
            EXPECT_EQ(geometry.triangleMesh, SharedTriangleMesh());
    }
    // Every collider shares the one mesh: the mesh holds one reference, each shape one more.
    EXPECT_EQ(SharedTriangleMesh()->getReferenceCount(), 4u);
}

TEST_F(MeshColliderTest, ShearAndMirrorsBakeAMeshOfTheirOwn)
{
    // Shear: a rotated child under a non-uniformly scaled parent.
    Orvane::GameObject& parent = CreateGameObject("parent", "Transform", nullptr);
    // With x stretched by 3, the child's axes at 45° become about (2.12, 0.71) and (-2.12, 0.71).
    // Their dot product is -4, so they are no longer perpendicular and no per-axis scale can
    // describe the result.
    parent.GetComponentTransform().SetLocalScale(Vector3f(3, 1, 1));
    Orvane::GameObject& sheared = Make("sheared", nullptr, &parent.GetComponentTransform());
    sheared.GetComponentTransform().SetLocalRotation(Quaternionf(0, 0, 0.38268343f, 0.92387953f)); // 45° about z
    MeshCollider& shearedCollider = ColliderOf(sheared);
    shearedCollider.SetSharedMesh(mesh);
    ASSERT_NE(shearedCollider.GetShape(), nullptr);
    EXPECT_FALSE(shearedCollider.UsesSharedPxMesh());
    const PxGeometry& bakedGeometry = shearedCollider.GetShape()->getGeometry();
    // The baked vertices already contain the scale and shear, so the geometry's own scale must be
    // one or they would be applied twice.
    EXPECT_EQ(bakedGeometry.meshScale, PxVec3(1, 1, 1));
    EXPECT_NE(bakedGeometry.triangleMesh, SharedTriangleMesh());
    // The shape is the baked mesh's only holder.
    EXPECT_EQ(bakedGeometry.triangleMesh->getReferenceCount(), 1u);
    // The parent's scale and the rotation keep handedness (determinant 3), so the triangle winding
    // stays valid. The mirror below has determinant -1, which turns the triangles inside out and
    // needs flipped normals.
    EXPECT_FALSE(bakedGeometry.triangleMesh->getNormalsFlipped());

    Orvane::GameObject& mirrored = Make("mirrored");
    mirrored.GetComponentTransform().SetLocalScale(Vector3f(-1, 1, 1));
    MeshCollider& mirroredCollider = ColliderOf(mirrored);
    mirroredCollider.SetSharedMesh(mesh);
    ASSERT_NE(mirroredCollider.GetShape(), nullptr);
    EXPECT_FALSE(mirroredCollider.UsesSharedPxMesh());
    const PxTriangleMesh* mirroredMesh = mirroredCollider.GetShape()->getGeometry().triangleMesh;
    EXPECT_TRUE(mirroredMesh->getNormalsFlipped());
    // The wedge spans -2 to 2 in x, so this bound is the same with or without the mirror. The ray
    // below is what tells the two apart.
    EXPECT_FLOAT_EQ(mirroredMesh->getLocalBounds().minimum.x, -2.0f);
    // The wedge's high side is now at x = -2.
    PxRaycastHit hit;
    // Mirrored, the slope is y = (2 - x) / 2, or 1.95 at x = -1.9. Unmirrored it would be 0.05
    // there, and the distance 4.95 instead of 3.05.
    ASSERT_EQ(PxGeometryQuery::raycast(PxVec3(-1.9f, 5, 0), PxVec3(0, -1, 0),
                                       mirroredCollider.GetShape()->getGeometry(), PxTransform(), 10.0f,
                                       PxHitFlag::eDISTANCE, 1, &hit),
              1u);
    EXPECT_NEAR(hit.distance, 5.0f - 1.95f, 1e-4f);

    // An unreadable mesh cannot be baked.
    mesh->SetIsReadable(false);
    CapturedLog log;
    Orvane::GameObject& locked = Make("locked", nullptr, &parent.GetComponentTransform());
    locked.GetComponentTransform().SetLocalRotation(Quaternionf(0, 0, 0.38268343f, 0.92387953f));
    MeshCollider& lockedCollider = ColliderOf(locked);
    lockedCollider.SetSharedMesh(mesh);
    EXPECT_EQ(lockedCollider.GetShape(), nullptr);
    EXPECT_TRUE(log.Contains("This MeshCollider requires the mesh to be marked as readable in order to be usable with "
                             "the given transform."))
        << log.Text();
}

TEST_F(MeshColliderTest, ConcaveRefusalsWaitForTheNextFixedStep)
{
    CapturedLog log;
    Orvane::GameObject& onBody = Make("onBody", "Rigidbody");
    MeshCollider& concave = ColliderOf(onBody);
    // The refusal takes effect at once, leaving no shape, but its message is held back: the log
    // stays empty until a frame runs.
    concave.SetSharedMesh(mesh);
    EXPECT_EQ(concave.GetShape(), nullptr);
    EXPECT_TRUE(concave.HasPendingSetupError());
    EXPECT_EQ(log.Entries(), 0u);
    Frame(100.02);
    EXPECT_EQ(log.Count("Non-convex MeshCollider with non-kinematic Rigidbody is no longer supported"), 1u);
    EXPECT_TRUE(log.Contains(
        "remove the Rigidbody component. Scene hierarchy path \"onBody\", Mesh asset path \"\" Mesh name \"ramp\""))
        << log.Text();
    EXPECT_FALSE(manager->HasSetupErrors());
    Frame(100.04);
    EXPECT_EQ(log.Count("Non-convex MeshCollider"), 1u); // reported once

    // A kinematic body takes the concave mesh.
    auto& body = *static_cast<Rigidbody*>(onBody.QueryComponentExactTypeImplementation(Rigidbody::kClassID));
    // Changing the body alone makes the collider try again, without the mesh being assigned a
    // second time, and clears the pending error.
    body.SetIsKinematic(true);
    EXPECT_NE(concave.GetShape(), nullptr);
    EXPECT_FALSE(concave.HasPendingSetupError());

    // A convex trigger cannot turn concave, and a concave collider cannot become a trigger.
    log.Clear();
    Orvane::GameObject& trigger = Make("trigger");
    MeshCollider& convex = ColliderOf(trigger);
    // Order matters: the trigger flag is accepted only while the collider is convex, so convexity
    // comes first.
    convex.SetConvex(true);
    convex.SetSharedMesh(mesh);
    convex.SetIsTrigger(true);
    ASSERT_TRUE(convex.GetIsTrigger());
    convex.SetConvex(false);
    EXPECT_TRUE(convex.GetConvex());
    EXPECT_EQ(convex.GetShape()->getGeometryType(), PxGeometryType::eCONVEXMESH);
    Orvane::GameObject& ground = Make("ground");
    MeshCollider& flat = ColliderOf(ground);
    flat.SetSharedMesh(mesh);
    flat.SetIsTrigger(true);
    EXPECT_FALSE(flat.GetIsTrigger());
    // One message from the refused SetConvex(false) and one from the refused SetIsTrigger(true).
    // Both setters leave the old value in place.
    EXPECT_EQ(log.Count("Triggers on concave MeshColliders are not supported"), 2u);
}

TEST_F(MeshColliderTest, MeshChangesAndDeletionReachTheCollider)
{
    Orvane::GameObject& go = Make("ground");
    MeshCollider& collider = ColliderOf(go);
    collider.SetSharedMesh(mesh);
    PxShape* first = collider.GetShape();
    ASSERT_NE(first, nullptr);
    // The same mesh again without a change: nothing.
    collider.SetSharedMesh(mesh);
    // An unchanged pointer shows that the shape was kept and not rebuilt.
    EXPECT_EQ(collider.GetShape(), first);
    // A change marks the collider dirty; the same mesh then rebuilds the shape (baked, since the
    // shared meshes no longer match the vertices).
    const Vector3f p[6] = {Vector3f(-2, 0, -2), Vector3f(2, 0, -2), Vector3f(2, 4, -2),
                           Vector3f(-2, 0, 2),  Vector3f(2, 0, 2),  Vector3f(2, 4, 2)};
    // Raises the high edge from y = 2 to y = 4, so the bounds checked below can only come from the
    // new vertices.
    mesh->SetVertices(p, 6);
    EXPECT_TRUE(collider.IsMeshDirty());
    // Assigning the same mesh did nothing earlier. This time the dirty flag makes it rebuild, and
    // the rebuild clears the flag.
    collider.SetSharedMesh(mesh);
    ASSERT_NE(collider.GetShape(), nullptr);
    EXPECT_FALSE(collider.IsMeshDirty());
    EXPECT_FALSE(collider.UsesSharedPxMesh());
    EXPECT_FLOAT_EQ(collider.GetShape()->getGeometry().triangleMesh->getLocalBounds().maximum.y, 4.0f);

    // Destroying the mesh must take the shape away from a collider that still refers to it.
    DestroySingleObject(mesh);
    mesh = nullptr;
    EXPECT_EQ(collider.GetShape(), nullptr);
}

TEST_F(MeshColliderTest, ZeroScaleWarnsAndKeepsTheShapeAndAShapelessColliderRetries)
{
    Orvane::GameObject& go = Make("ground");
    MeshCollider& collider = ColliderOf(go);
    collider.SetSharedMesh(mesh);
    ASSERT_NE(collider.GetShape(), nullptr);
    CapturedLog log;
    go.GetComponentTransform().SetLocalScale(Vector3f(0, 1, 1));
    EXPECT_TRUE(log.Contains("Setting scale failed, ignoring request. Please check all scaling axes are non-zero."))
        << log.Text();
    ASSERT_NE(collider.GetShape(), nullptr);
    // The geometry still has the last valid scale, since the zero scale was refused before it
    // reached the shape.
    EXPECT_EQ(collider.GetShape()->getGeometry().meshScale, PxVec3(1, 1, 1));

    // Made at zero scale it has no shape; the next transform change tries again.
    Orvane::GameObject& flat = CreateGameObject("flat", "Transform", nullptr);
    // The zero sits on the parent, so the child's own local scale is still one and only the
    // combined transform is degenerate.
    flat.GetComponentTransform().SetLocalScale(Vector3f(1, 0, 1));
    Orvane::GameObject& child = Make("child", nullptr, &flat.GetComponentTransform());
    MeshCollider& retrying = ColliderOf(child);
    retrying.SetSharedMesh(mesh);
    EXPECT_EQ(retrying.GetShape(), nullptr);
    // Only the parent is touched. The change has to reach the child's collider for it to build the
    // shape it could not build before.
    flat.GetComponentTransform().SetLocalScale(Vector3f(1, 1, 1));
    EXPECT_NE(retrying.GetShape(), nullptr);
}

TEST_F(MeshColliderTest, ABallRollsDownTheMeshRamp)
{
    Orvane::GameObject& ramp = Make("ramp");
    ColliderOf(ramp).SetSharedMesh(mesh);
    ASSERT_NE(ColliderOf(ramp).GetShape(), nullptr);
    Orvane::GameObject& ball = CreateGameObject("ball", "Transform", "SphereCollider", "Rigidbody", nullptr);
    // At x = 1 the slope is 1.5 high, so the ball's centre starts 1.5 above it. Downhill is
    // towards negative x, hence the check that x has dropped below 1.
    ball.GetComponentTransform().SetPosition(Vector3f(1.0f, 3.0f, 0.0f));
    double now = 100.0;
    // Sixty frames 0.02 apart cover 1.2 seconds.
    for (int i = 0; i < 60; ++i)
        Frame(now += 0.02);
    // It landed on the slope (above the ground it would reach falling straight) and rolls down it.
    const Vector3f at = ball.GetComponentTransform().GetPosition();
    EXPECT_LT(at.x, 1.0f);
    EXPECT_GT(at.y, 0.4f);
}

TEST_F(MeshColliderTest, RayHitsNameTheSourceMeshsTriangle)
{
    // A faceless triangle first: cooking drops it, so cooked face 2 is source triangle 4.
    Mesh& leading = NewMesh("leading");
    // Nine triangles: the wedge's eight preceded by (0, 0, 1), which repeats a vertex and has no
    // area. Each wedge triangle's source index is therefore one higher, and (0, 5, 2) moves from 3
    // to 4.
    const uint16_t t[27] = {0, 0, 1, 0, 2, 1, 3, 4, 5, 0, 3, 5, 0, 5, 2, 1, 2, 5, 1, 5, 4, 0, 1, 4, 0, 4, 3};
    leading.SetIndices(t, 27, 0, kPrimitiveTriangles);
    Orvane::GameObject& ramp = Make("ramp");
    ColliderOf(ramp).SetSharedMesh(&leading);
    Orvane::GameObject& box = CreateGameObject("box", "Transform", "BoxCollider", nullptr);
    box.GetComponentTransform().SetPosition(Vector3f(10, 0, 0));
    Orvane::PhysicsQuery query;
    RaycastHit hit;
    // The ray meets the slope at (1, 1.5, -1.5), a distance of 3.5. That point lies in (0, 5, 2),
    // the half of the slope nearer z = -2.
    ASSERT_TRUE(query.Raycast(Ray(Vector3f(1, 5, -1.5f), Vector3f(0, -1, 0)), 100.0f, hit, -1, 0));
    EXPECT_EQ(hit.collider, &ColliderOf(ramp));
    EXPECT_EQ(hit.faceID, 4u);
    EXPECT_NEAR(hit.distance, 5.0f - 1.5f, 1e-4f);
    // The barycentric place on source triangle (0, 5, 2) gives back the hit point.
    EXPECT_NEAR(hit.u, 0.125f, 1e-5f);
    // u weighs the second vertex and v the third: z = -2 + 4 · 0.125 = -1.5, x = -2 + 4 · (0.125 +
    // 0.625) = 1, and y = 2 · 0.75 = 1.5.
    EXPECT_NEAR(hit.v, 0.625f, 1e-5f);
    RaycastHit own;
    // The collider's own ray test must translate the face index just as the scene query does.
    ASSERT_TRUE(ColliderOf(ramp).Raycast(Ray(Vector3f(1, 5, -1.5f), Vector3f(0, -1, 0)), 100.0f, own));
    EXPECT_EQ(own.faceID, 4u);
    ASSERT_TRUE(query.Raycast(Ray(Vector3f(10, 5, 0), Vector3f(0, -1, 0)), 100.0f, hit, -1, 0));
    EXPECT_EQ(hit.faceID, 0xFFFFFFFFu); // a box names no triangle
    // A mesh cooked without its remap table names none either.
    PxCookingParams params = GetCooking()->getParams();
    // Set before the bare collider gets its mesh, as the table is left out during cooking. A new
    // mesh is used so that no data cooked earlier with the table can be picked up.
    params.suppressTriangleMeshRemapTable = true;
    GetCooking()->setParams(params);
    Orvane::GameObject& bare = Make("bare");
    bare.GetComponentTransform().SetPosition(Vector3f(-10, 0, 0));
    ColliderOf(bare).SetSharedMesh(&NewMesh("bare"));
    // The object stands at x = -10, so this ray crosses the wedge at local x = 1, on the slope as
    // before. Checking the collider too shows that the missing face index belongs to a real hit on
    // this mesh.
    ASSERT_TRUE(query.Raycast(Ray(Vector3f(-9, 5, -1.5f), Vector3f(0, -1, 0)), 100.0f, hit, -1, 0));
    EXPECT_EQ(hit.collider, &ColliderOf(bare));
    EXPECT_EQ(hit.faceID, 0xFFFFFFFFu);
}

TEST_F(MeshColliderTest, TheStoredFormKeepsConvexAndMesh)
{
    Orvane::GameObject& go = Make("stored");
    MeshCollider& collider = ColliderOf(go);
    collider.SetConvex(true);
    collider.SetSharedMesh(mesh);
    const dynamic_array<uint8_t> bytes = ObjectTransferTesting::WriteObject(collider);
    // The second collider has had neither convexity nor a mesh set, so both values checked below
    // must come from the stored bytes.
    Orvane::GameObject& other = Make("read");
    MeshCollider& read = ColliderOf(other);
    ObjectTransferTesting::ReadObject<false>(read, bytes);
    EXPECT_TRUE(read.GetConvex());
    EXPECT_EQ(read.GetSharedMesh(), PPtr<Mesh>(mesh));
    // The mesh's identity is also asked for through the physics interface, which must agree with
    // the collider's own reference after reading.
    EXPECT_EQ(GetIPhysics()->GetColliderSharedMeshInstanceID(read), mesh->GetInstanceID());
}
} // namespace MeshColliderTests
