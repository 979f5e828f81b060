// Cooked triangle meshes made live: cooking drops faceless triangles and remaps the rest, the
// byte-swapped target's bytes make the same mesh, malformed bytes make none, a box comes to
// rest on a scaled mesh, rays report the cooked triangle, and shapes keep their mesh alive.
#include "Platform/Physics3D/Testing/KitTestFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace TriangleMeshTests
{
using namespace physx;

using Bytes = physx::testing::ByteStream;

// A 2 × 2 square in the XZ plane at y = 0 as two triangles, with a faceless one between them.
const std::vector<PxVec3> kSquare = {PxVec3(-1, 0, -1), PxVec3(1, 0, -1), PxVec3(1, 0, 1), PxVec3(-1, 0, 1)};
// The middle triple repeats point 1, so it spans no area. The kept triples stand at source places
// 0 and 2, the pair the remap tests look for, and both are wound so that their normals point up
// (+y).
const std::vector<PxU32> kSquareTriangles = {0, 2, 1, 1, 1, 3, 0, 3, 2};

class TriangleMesh : public physx::testing::KitTest
{
protected:
    // The description only points into the two vectors, so both must outlive the cooking call. The
    // triangle count is the index count divided by 3, and empty vectors give counts of 0, which
    // the refusal cases rely on.
    PxTriangleMeshDesc Desc(const std::vector<PxVec3>& points, const std::vector<PxU32>& triangles) const
    {
        PxTriangleMeshDesc desc;
        desc.points = {PxU32(points.size()), sizeof(PxVec3), points.data()};
        desc.triangles = {PxU32(triangles.size() / 3), 3 * sizeof(PxU32), triangles.data()};
        return desc;
    }
    // The caller owns the one reference the new mesh starts with and must release it. Cooking is
    // checked with EXPECT because ASSERT cannot be used in a function that returns a value;
    // callers assert on the pointer instead.
    PxTriangleMesh* Square()
    {
        Bytes bytes;
        EXPECT_TRUE(cooking->cookTriangleMesh(Desc(kSquare, kSquareTriangles), bytes));
        return physics->createTriangleMesh(bytes);
    }
};

TEST_F(TriangleMesh, CookedMeshKeepsFacedTrianglesWithTheirSourcePlaces)
{
    // Both index widths must cook to the same mesh, so all the expectations below are shared.
    for (const bool small : {false, true})
    {
        SCOPED_TRACE(small ? "16-bit" : "32-bit");
        // Declared outside the branch because the description keeps a pointer to it until cooking
        // is done.
        const std::vector<PxU16> shortTriangles(kSquareTriangles.begin(), kSquareTriangles.end());
        PxTriangleMeshDesc desc = Desc(kSquare, kSquareTriangles);
        if (small)
        {
            // The stride and the flag have to change together: three 2-byte indices make a 6-byte
            // triangle, against 12 bytes for the 32-bit form.
            desc.triangles = {3, 3 * sizeof(PxU16), shortTriangles.data()};
            desc.flags = PxMeshFlag::e16_BIT_INDICES;
        }
        Bytes bytes;
        ASSERT_TRUE(cooking->cookTriangleMesh(desc, bytes));
        PxTriangleMesh* mesh = physics->createTriangleMesh(bytes);
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->getNbVertices(), 4u);
        ASSERT_EQ(mesh->getNbTriangles(), 2u);
        // Kept triangles hold their source order and winding, and the indices read back as 32-bit
        // even when they were given as 16-bit.
        EXPECT_EQ(std::vector<PxU32>(mesh->getTriangles(), mesh->getTriangles() + 6),
                  (std::vector<PxU32>{0, 2, 1, 0, 3, 2}));
        ASSERT_NE(mesh->getTrianglesRemap(), nullptr);
        EXPECT_EQ(mesh->getTrianglesRemap()[0], 0u);
        // Live triangle 1 was source triangle 2, since the faceless one at place 1 was dropped and
        // the rest moved up.
        EXPECT_EQ(mesh->getTrianglesRemap()[1], 2u);
        EXPECT_FALSE(mesh->getNormalsFlipped());
        EXPECT_FLOAT_EQ(mesh->getLocalBounds().minimum.x, -1.0f);
        EXPECT_FLOAT_EQ(mesh->getLocalBounds().maximum.z, 1.0f);
        mesh->release();
    }
}

TEST_F(TriangleMesh, ByteSwappedTargetWritesBigEndianThatReadsBackAlike)
{
    PxCookingParams params = cooking->getParams();
    params.targetPlatform = PxPlatform::eXENON;
    // Without the table the mesh has nothing to hand back, so its remap pointer is expected to be
    // null, although a triangle was still dropped here.
    params.suppressTriangleMeshRemapTable = true;
    cooking->setParams(params);
    PxTriangleMeshDesc desc = Desc(kSquare, kSquareTriangles);
    desc.flags = PxMeshFlag::eFLIPNORMALS;
    Bytes bytes;
    ASSERT_TRUE(cooking->cookTriangleMesh(desc, bytes));
    // Guards the reads of bytes 0 to 5 that follow.
    ASSERT_GT(bytes.data.size(), 6u);
    EXPECT_EQ(std::string(bytes.data.begin(), bytes.data.begin() + 4), "OCMF");
    EXPECT_EQ(bytes.data[5], 1u); // big-endian
    PxTriangleMesh* mesh = physics->createTriangleMesh(bytes);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getNbTriangles(), 2u);
    // Entry 4 is the middle corner of the second kept triangle, 0 3 2. An index read in the wrong
    // byte order would show up as a huge number instead of 3, and the vertex check below does the
    // same for floats.
    EXPECT_EQ(mesh->getTriangles()[4], 3u);
    EXPECT_FLOAT_EQ(mesh->getVertices()[2].z, 1.0f);
    EXPECT_EQ(mesh->getTrianglesRemap(), nullptr);
    EXPECT_TRUE(mesh->getNormalsFlipped());
    mesh->release();
}

TEST_F(TriangleMesh, CookingRefusesBadDescriptionsAndWritesNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One bad description each; the stride is kept apart from the points so that it can be wrong
    // while the points are good.
    struct Case
    {
        const char* name;
        std::vector<PxVec3> points;
        std::vector<PxU32> triangles;
        PxU32 pointStride;
    };
    // Each entry breaks a single rule. With four points the valid indices are 0 to 3, so 4 is the
    // first one past the end; 0 0 1 and 2 3 3 each repeat a corner; and a stride of 8 is less than
    // the 12 bytes of a point.
    const std::vector<Case> cases = {
        {"index past the points", kSquare, {0, 1, 4}, sizeof(PxVec3)},
        {"only faceless triangles", kSquare, {0, 0, 1, 2, 3, 3}, sizeof(PxVec3)},
        {"NaN point", {PxVec3(0, 0, 0), PxVec3(nan, 0, 0), PxVec3(0, 0, 1)}, {0, 1, 2}, sizeof(PxVec3)},
        {"no triangles", kSquare, {}, sizeof(PxVec3)},
        {"no points", {}, {0, 1, 2}, sizeof(PxVec3)},
        {"short point stride", kSquare, {0, 1, 2}, 8},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PxTriangleMeshDesc desc = Desc(c.points, c.triangles);
        // Replaces the full stride that Desc filled in.
        desc.points.stride = c.pointStride;
        Bytes bytes;
        // Cleared for each case, so the count below means exactly one message per refusal.
        errors.messages.clear();
        EXPECT_FALSE(cooking->cookTriangleMesh(desc, bytes));
        EXPECT_TRUE(bytes.data.empty());
        ASSERT_EQ(errors.messages.size(), 1u);
        EXPECT_NE(errors.messages[0].find("cookTriangleMesh"), std::string::npos);
    }
}

TEST_F(TriangleMesh, MalformedOrEmptyCookedBytesMakeNoMesh)
{
    Bytes good;
    ASSERT_TRUE(cooking->cookTriangleMesh(Desc(kSquare, kSquareTriangles), good));
    Bytes truncated;
    // Five bytes short, so the data ends inside its last part.
    truncated.data.assign(good.data.begin(), good.data.end() - 5);
    Bytes pastIndex = good;
    // The indices start at byte 24 + 4 × 12 = 72, behind the four 12-byte points. The points are
    // numbered 0 to 3, so 9 names none of them.
    pastIndex.data[24 + 4 * 12] = 9; // the first index names a missing point
    Bytes empty;
    // Written directly, because cooking itself refuses a mesh with no triangles and would never
    // produce these bytes.
    physx::cooked::writeTriangleMesh(PxCookedTriangleMesh(), false, empty);
    Bytes huge;
    PxCookedTriangleMesh far;
    // Each coordinate is finite, but the width from -3e38 to 3e38 is 6e38, more than a float can
    // hold, so the extent overflows to infinity.
    far.points = {PxVec3(-3e38f, 0, 0), PxVec3(3e38f, 0, 0), PxVec3(0, 0, 1)};
    far.indices = {0, 1, 2};
    physx::cooked::writeTriangleMesh(far, false, huge);
    for (Bytes* bytes : {&truncated, &pastIndex, &empty, &huge})
    {
        errors.messages.clear();
        EXPECT_EQ(physics->createTriangleMesh(*bytes), nullptr);
        ASSERT_EQ(errors.messages.size(), 1u);
        EXPECT_NE(errors.messages[0].find("createTriangleMesh"), std::string::npos);
    }
}

TEST_F(TriangleMesh, BoxRestsOnScaledMeshBeyondItsUnscaledEdge)
{
    MakeScene();
    PxTriangleMesh* mesh = Square();
    ASSERT_NE(mesh, nullptr);
    PxRigidStatic* ground = physics->createRigidStatic(PxTransform(PxVec3(0, 0, 0)));
    // The scale stretches the square's half width from 1 to 4 in x and z; y stays flat at 0.
    ground->createShape(PxTriangleMeshGeometry(*mesh, PxVec3(4, 1, 4)), *material);
    mesh->release(); // the shape keeps it
    scene->addActor(*ground);
    // x = 2.5 lies past the unscaled square's edge (1) and inside the scaled one (4).
    PxRigidDynamic* box = physics->createRigidDynamic(PxTransform(PxVec3(2.5f, 1.0f, 0.0f)));
    box->createShape(PxBoxGeometry(0.5f, 0.5f, 0.5f), *material);
    PxRigidBodyExtUpdateMassAndInertia(*box, 1.0f);
    scene->addActor(*box);
    // Three seconds in steps of 0.02. The box starts with its underside at 0.5, drops that far,
    // and has to end with its centre one half height, 0.5, above the mesh.
    for (int i = 0; i < 150; ++i)
    {
        ASSERT_TRUE(scene->simulate(0.02f));
        // Waits for the step to finish, so that the next simulate call and the pose read
        // afterwards see its result.
        ASSERT_TRUE(scene->fetchResults(true));
    }
    EXPECT_NEAR(box->getGlobalPose().p.y, 0.5f, 0.05f);
    // Landing on a triangle edge may nudge it sideways; it stays on the scaled square.
    EXPECT_NEAR(box->getGlobalPose().p.x, 2.5f, 0.3f);

    // Unscaled, the same box falls past the edge.
    PxRigidDynamic* outside = physics->createRigidDynamic(PxTransform(PxVec3(5.0f, 1.0f, 0.0f)));
    // Centred at x = 5, this box spans 4.5 to 5.5 and so has no part of the scaled square, which
    // ends at 4, beneath it.
    outside->createShape(PxBoxGeometry(0.5f, 0.5f, 0.5f), *material);
    PxRigidBodyExtUpdateMassAndInertia(*outside, 1.0f);
    scene->addActor(*outside);
    for (int i = 0; i < 50; ++i)
    {
        ASSERT_TRUE(scene->simulate(0.02f));
        ASSERT_TRUE(scene->fetchResults(true));
    }
    EXPECT_LT(outside->getGlobalPose().p.y, -1.0f);
}

TEST_F(TriangleMesh, RaysReportTheCookedTriangleAndItsNormal)
{
    MakeScene();
    PxTriangleMesh* mesh = Square();
    ASSERT_NE(mesh, nullptr);
    // Set one unit down, so a ray from y = 5 travels 6 and one from y = -4 travels 3.
    PxRigidStatic* ground = physics->createRigidStatic(PxTransform(PxVec3(0, -1, 0)));
    PxShape* shape = ground->createShape(PxTriangleMeshGeometry(*mesh, PxVec3(3, 1, 3)), *material);
    scene->addActor(*ground);

    // A negative distance marks a ray that must miss; its triangle and normal are then not looked
    // at.
    struct Ray
    {
        PxVec3 origin, direction;
        float distance;       // -1: no hit
        PxU32 sourceTriangle; // through the remap table
        float normalY;
    };
    const std::vector<Ray> rays = {
        {PxVec3(2, 5, 1), PxVec3(0, -1, 0), 6.0f, 0, 1.0f},   // x > z: the first kept triangle
        {PxVec3(-2, 5, -1), PxVec3(0, -1, 0), 6.0f, 2, 1.0f}, // z > x: the third source triangle
        {PxVec3(2, -4, 1), PxVec3(0, 1, 0), 3.0f, 0, -1.0f},  // from below: the normal faces the ray
        {PxVec3(3.5f, 5, 0), PxVec3(0, -1, 0), -1.0f, 0, 0},  // past the scaled edge
    };
    for (const Ray& r : rays)
    {
        PxRaycastHit hits[1];
        const PxGeometry& geometry = shape->getGeometry();
        // The same ray is cast at the bare geometry and through the scene, and both ways must
        // agree on the hit, the face and the distance.
        const PxU32 n =
            PxGeometryQuery::raycast(r.origin, r.direction, geometry, ground->getGlobalPose(), 100.0f,
                                     PxHitFlag::ePOSITION | PxHitFlag::eIMPACT | PxHitFlag::eDISTANCE, 1, hits);
        PxRaycastBuffer sceneHit;
        const bool sceneHits = scene->raycast(r.origin, r.direction, 100.0f, sceneHit);
        if (r.distance < 0.0f)
        {
            EXPECT_EQ(n, 0u);
            EXPECT_FALSE(sceneHits);
            continue;
        }
        ASSERT_EQ(n, 1u);
        EXPECT_NEAR(hits[0].distance, r.distance, 1e-4f);
        EXPECT_NEAR(hits[0].normal.y, r.normalY, 1e-5f);
        // Must hold before the face number is used as an index into the remap table, or the next
        // line would read past its end.
        ASSERT_LT(hits[0].faceIndex, mesh->getNbTriangles());
        EXPECT_EQ(mesh->getTrianglesRemap()[hits[0].faceIndex], r.sourceTriangle);
        ASSERT_TRUE(sceneHits);
        EXPECT_EQ(sceneHit.block.shape, shape);
        EXPECT_EQ(sceneHit.block.faceIndex, hits[0].faceIndex);
        EXPECT_NEAR(sceneHit.block.distance, r.distance, 1e-4f);
    }
    // Released only here, since the loop reads the remap table through this pointer.
    mesh->release();
}

TEST_F(TriangleMesh, SweepsAndOverlapsMeetTheScaledTriangles)
{
    MakeScene();
    PxTriangleMesh* mesh = Square();
    ASSERT_NE(mesh, nullptr);
    PxRigidStatic* ground = physics->createRigidStatic(PxTransform(PxVec3(0, -1, 0)));
    PxShape* shape = ground->createShape(PxTriangleMeshGeometry(*mesh, PxVec3(3, 1, 3)), *material);
    scene->addActor(*ground);
    mesh->release();
    struct Sweep
    {
        const char* name;
        PxVec3 start;
        float distance; // -1: no hit
        PxU32 sourceTriangle;
    };
    // The sphere has radius 0.5 and the mesh lies at y = -1, so a start at y = 4 travels 4.5
    // before touching. From x = 3.8 it reaches in only to 3.3, past the edge at 3. A centre at
    // -1.2 is 0.2 from the plane, already touching, hence distance 0.
    const std::vector<Sweep> sweeps = {
        {"onto the first triangle", PxVec3(2, 4, 1), 4.5f, 0},
        {"onto the third source triangle", PxVec3(-2, 4, -1), 4.5f, 2},
        {"past the scaled edge", PxVec3(3.8f, 4, 0), -1.0f, 0},
        {"starting inside", PxVec3(0, -1.2f, 0), 0.0f, 0},
    };
    for (const Sweep& c : sweeps)
    {
        SCOPED_TRACE(c.name);
        PxSweepBuffer hit;
        const bool any = scene->sweep(PxSphereGeometry(0.5f), PxTransform(c.start), PxVec3(0, -1, 0), 10.0f, hit);
        if (c.distance < 0.0f)
        {
            EXPECT_FALSE(any);
            continue;
        }
        ASSERT_TRUE(any);
        EXPECT_EQ(hit.block.shape, shape);
        EXPECT_NEAR(hit.block.distance, c.distance, 0.02f);
        // A sweep that starts in contact is checked for its shape and distance alone; face and
        // normal are compared only after real travel.
        if (c.distance > 0.0f)
        {
            ASSERT_LT(hit.block.faceIndex, 2u);
            // Goes through the shape because the test has given up its own reference, and the
            // shape's is what keeps the mesh alive.
            EXPECT_EQ(shape->getGeometry().triangleMesh->getTrianglesRemap()[hit.block.faceIndex], c.sourceTriangle);
            EXPECT_NEAR(hit.block.normal.y, 1.0f, 1e-3f);
        }
    }
    PxOverlapBuffer touching;
    // The box spans y from -1.2 to -0.2, across the plane at -1, and x and z from 2 to 3, which
    // only the scaled triangles reach.
    EXPECT_TRUE(scene->overlap(PxBoxGeometry(0.5f, 0.5f, 0.5f), PxTransform(PxVec3(2.5f, -0.7f, 2.5f)), touching));
    EXPECT_EQ(touching.block.shape, shape);
    PxOverlapBuffer above, beside;
    // Its underside is at -0.5, half a unit clear of the mesh.
    EXPECT_FALSE(scene->overlap(PxBoxGeometry(0.5f, 0.5f, 0.5f), PxTransform(PxVec3(0, 0, 0)), above));
    // Level with the mesh, but starting at x = 3.5, beyond the edge at 3.
    EXPECT_FALSE(scene->overlap(PxBoxGeometry(0.5f, 0.5f, 0.5f), PxTransform(PxVec3(4, -1, 0)), beside));
}

TEST_F(TriangleMesh, ShapesHoldTheirMeshUntilTheyLetGo)
{
    PxTriangleMesh* mesh = Square();
    ASSERT_NE(mesh, nullptr);
    PxShape* shape = physics->createShape(PxTriangleMeshGeometry(*mesh), *material);
    // One reference for the creator and one for the shape.
    EXPECT_EQ(mesh->getReferenceCount(), 2u);
    // Setting the mesh a shape already holds must neither add a reference nor lose one.
    shape->setGeometry(PxTriangleMeshGeometry(*mesh, PxVec3(2, 2, 2))); // the same mesh again
    EXPECT_EQ(mesh->getReferenceCount(), 2u);
    mesh->release();
    // The pointer is still good here only through the shape's reference; once the shape takes
    // another geometry it must not be used.
    EXPECT_EQ(mesh->getReferenceCount(), 1u);
    EXPECT_EQ(shape->getGeometry().triangleMesh->getNbTriangles(), 2u);
    shape->setGeometry(PxBoxGeometry(1, 1, 1)); // frees the mesh; TearDown counts the memory
    shape->release();
}
} // namespace TriangleMeshTests
