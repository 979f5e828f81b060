// A hit's texture coordinates through the physics module: both coordinate sets of a mesh
// collider under the ray, the older name, the lightmap placement by the object's renderer, and
// (0, 0) for shapes without coordinates and for a hit without a collider; and the body's moves
// and closest point, which the queries' tests do not reach.
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/Physics/Physics.h"
#include "scripting-api/Physics/Rigidbody.h"
#include "scripting-api/Physics/Tests/PhysicsScriptFixture.h"
#include "scripting-api/RendererRef.h"
#include "scripting-api/Vector4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace RaycastHitScriptTests
{
using OrvaneEngine::Physics;
using OrvaneEngine::RaycastHit;
using OrvaneEngine::Vector2;
using OrvaneEngine::Vector3;
// Both tests that cast at the mesh rest on this floor. For x and z in -1..1 its first set works
// out as ((x + 1) / 2, (z + 1) / 2) and its second as ((x + 1) / 4, (z + 1) / 4).
class HitFaceTest : public PhysicsScriptTesting::PhysicsScriptTest
{
protected:
    // A 2 × 2 floor quad facing up, its first coordinates spanning 0..1 over it and its second
    // half of that.
    MeshCollider& AddFloorQuad(const char* name)
    {
        const std::vector<Vector3f> corners = {Vector3f(-1, 0, -1), Vector3f(1, 0, -1), Vector3f(1, 0, 1),
                                               Vector3f(-1, 0, 1)};
        const std::vector<Vector2f> uv0 = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(1, 1), Vector2f(0, 1)};
        const std::vector<Vector2f> uv1 = {Vector2f(0, 0), Vector2f(0.5f, 0), Vector2f(0.5f, 0.5f),
                                           Vector2f(0, 0.5f)};
        // The indices split the quad along the diagonal from (-1, -1) to (1, 1), and both
        // triangles are wound so that their normals point up, towards rays cast down from y = 5.
        return AddMesh(name, Vector3f(0, 0, 0), corners, {0, 2, 1, 0, 3, 2}, uv0, uv1);
    }
};

TEST_F(HitFaceTest, AMeshHitReadsBothCoordinateSetsAtItsPlaceInTheTriangle)
{
    AddFloorQuad("floor");
    // One point inside each triangle and one on the diagonal they share, where either triangle
    // must give the same answer. At (0.5, -0.5) the first set reads (0.75, 0.25) and the second
    // (0.375, 0.125).
    for (const auto& [x, z] : {std::pair{0.5f, -0.5f}, std::pair{-0.6f, 0.2f}, std::pair{0.9f, 0.9f}})
    {
        SCOPED_TRACE(x);
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(Vector3(x, 5, z), Vector3(0, -1, 0), hit));
        ASSERT_EQ(hit.get_collider().get_gameObject().get_name(), "floor");
        const Vector2 first = hit.get_textureCoord();
        EXPECT_NEAR(first.x, (x + 1) / 2, 1e-4f);
        EXPECT_NEAR(first.y, (z + 1) / 2, 1e-4f);
        const Vector2 second = hit.get_textureCoord2();
        EXPECT_NEAR(second.x, (x + 1) / 4, 1e-4f);
        EXPECT_NEAR(second.y, (z + 1) / 4, 1e-4f);
        EXPECT_EQ(hit.get_textureCoord1().x, second.x);
        EXPECT_EQ(hit.get_textureCoord1().y, second.y);
        EXPECT_EQ(hit.get_lightmapCoord().x, second.x) << "without a renderer the second set as it is";
    }
}

TEST_F(HitFaceTest, TheLightmapCoordinateIsPlacedByTheObjectsRenderer)
{
    MeshCollider& floor = AddFloorQuad("floor");
    AddComponents(floor.GetGameObject(), "MeshRenderer", nullptr);
    auto* renderer = floor.GetGameObject().QueryComponent<::Renderer>();
    ASSERT_NE(renderer, nullptr);
    // x and y scale, z and w offset. The four numbers differ, so a swapped axis shows: (0.375,
    // 0.125) becomes (0.375 * 2 + 0.5, 0.125 * 4 + 0.25) = (1.25, 0.75).
    OrvaneEngine::RendererRef::From(renderer).set_lightmapScaleOffset(OrvaneEngine::Vector4(2, 4, 0.5f, 0.25f));
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3(0.5f, 5, -0.5f), Vector3(0, -1, 0), hit));
    const Vector2 second = hit.get_textureCoord2();
    EXPECT_NEAR(hit.get_lightmapCoord().x, second.x * 2 + 0.5f, 1e-5f);
    EXPECT_NEAR(hit.get_lightmapCoord().y, second.y * 4 + 0.25f, 1e-5f);
}

TEST_F(HitFaceTest, ShapesWithoutCoordinatesAndAnEmptyHitReadZero)
{
    AddBox("box", Vector3f(0, 0, 0));
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3(0.2f, 5, 0.1f), Vector3(0, -1, 0), hit));
    EXPECT_EQ(hit.get_textureCoord().x, 0.0f);
    EXPECT_EQ(hit.get_textureCoord2().y, 0.0f);
    // Unlike the box hit, this one has no collider to ask. An empty exception text means that the
    // call raised nothing.
    const RaycastHit empty;
    EXPECT_EQ(ScriptingApiTesting::ScriptExceptionRaisedBy([&] { (void)empty.get_textureCoord(); }), "")
        << "no collider asks with none";
    EXPECT_EQ(empty.get_textureCoord().x, 0.0f);
    EXPECT_EQ(empty.get_lightmapCoord().y, 0.0f);
}

TEST_F(HitFaceTest, ABodyMovesToAPlaceAndATurnAndAnswersItsClosestPoint)
{
    Rigidbody& native = AddBody("mover", Vector3f(0, 0, 0));
    const auto body = OrvaneEngine::RigidbodyRef::From(&native);
    body.set_useGravity(false);
    body.MovePosition(Vector3(0, 0, 3));
    EXPECT_NEAR(body.get_position().z, 3.0f, 1e-5f) << "a moving body is placed at once";
    // A quarter turn about y: sin 45° and cos 45° are both sqrt(0.5), which keeps the quaternion
    // at unit length.
    const OrvaneEngine::Quaternion quarter(0, std::sqrt(0.5f), 0, std::sqrt(0.5f));
    body.MoveRotation(quarter);
    EXPECT_NEAR(body.get_rotation().y, quarter.y, 1e-5f);
    // The sphere of radius 0.5 around (0, 0, 3): its bounds' nearest point to a point beside it.
    const Vector3 closest = body.ClosestPointOnBounds(Vector3(4, 0, 3));
    // The bounds run from -0.5 to 0.5 in x and from 2.5 to 3.5 in z, so (4, 0, 3) is clamped to
    // 0.5 in x and keeps its z.
    EXPECT_NEAR(closest.x, 0.5f, 1e-4f);
    EXPECT_NEAR(closest.z, 3.0f, 1e-4f);
    {
        // The capture covers just the two bad moves, a NaN position and a quaternion of length
        // zero. Each must log one entry, and the place checked after the block must still be z =
        // 3.
        CapturedLog log;
        body.MovePosition(Vector3(std::numeric_limits<float>::quiet_NaN(), 0, 0));
        body.MoveRotation(OrvaneEngine::Quaternion(0, 0, 0, 0));
        EXPECT_EQ(log.Entries(), 2u) << log.Text();
    }
    EXPECT_NEAR(body.get_position().z, 3.0f, 1e-5f);

    // A kinematic body reaches its target over the next step.
    body.set_isKinematic(true);
    body.MovePosition(Vector3(1, 0, 3));
    // Before the step the transform still stands at x = 0, which tells this path from the
    // immediate placement above.
    EXPECT_NEAR(native.GetGameObject().GetComponentTransform().GetPosition().x, 0.0f, 1e-5f);
    Step(1);
    EXPECT_NEAR(body.get_position().x, 1.0f, 1e-4f);

    // From here native dangles; the calls below go through the script reference, which must raise
    // instead of reaching the destroyed body.
    DestroyObjectHighLevel(&native);
    EXPECT_EQ(ScriptingApiTesting::ScriptExceptionRaisedBy([&] { body.MovePosition(Vector3(0, 0, 0)); }),
              "NullReferenceException: ");
    EXPECT_EQ(ScriptingApiTesting::ScriptExceptionRaisedBy([&] { (void)body.ClosestPointOnBounds(Vector3(0, 0, 0)); }),
              "NullReferenceException: ");
}
} // namespace RaycastHitScriptTests
