#include "Runtime/AI/Internal/Components/NavMeshObstacle.h"
#include "Runtime/AI/Internal/Tests/NavMeshManagerFixture.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace NavMeshObstacleTests
{
using NavMeshManagerTesting::NavMeshManagerTest;
using NavMeshManagerTesting::StartClock;
using ObjectModelTesting::Get;
using ObjectModelTesting::MakeGameObject;

NavMeshObstacle& MakeObstacle(const char* name)
{
    return Get<NavMeshObstacle>(MakeGameObject(name, "NavMeshObstacle"));
}

Transform& TransformOf(NavMeshObstacle& o)
{
    return o.GetGameObject().GetComponentTransform();
}

TEST_F(NavMeshManagerTest, ObstacleDefaultsSettersAndWorldSize)
{
    NavMeshObstacle& o = MakeObstacle("obstacle");
    EXPECT_EQ(o.GetShape(), NavMeshObstacle::kObstacleShapeBox);
    // Added to an object, it is fitted to the object's bounds; with none, the box's default.
    EXPECT_EQ(o.GetExtents(), Vector3f(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(o.GetCenter(), Vector3f(0, 0, 0));
    EXPECT_FALSE(o.GetCarving());
    EXPECT_TRUE(o.GetCarveOnlyStationary());
    EXPECT_EQ(o.GetMoveThreshold(), 0.1f);
    EXPECT_EQ(o.GetTimeToStationary(), 0.5f);

    o.SetHeight(2.0f);
    EXPECT_EQ(o.GetHeight(), 2.0f);
    o.SetRadius(0.0f);
    EXPECT_EQ(o.GetRadius(), 1e-5f);
    o.SetHeight(-1.0f);
    EXPECT_EQ(o.GetExtents().y, 5e-6f);

    // A capsule scaled (2, 1, 3): the world radius takes the larger side scale.
    o.SetShape(NavMeshObstacle::kObstacleShapeCapsule);
    EXPECT_EQ(o.GetExtents(), Vector3f(0.5f, 1.0f, 0.5f)) << "a new shape refits (no bounds: the default)";
    TransformOf(o).SetLocalScale(Vector3f(2, 1, 3));
    EXPECT_EQ(o.GetWorldExtents(), Vector3f(1.5f, 1.0f, 1.5f));
    o.SetShape(NavMeshObstacle::kObstacleShapeBox);
    EXPECT_EQ(o.GetWorldExtents(), Vector3f(1.0f, 0.5f, 1.5f));

    // Stored values out of range are brought back.
    o.SetExtents(Vector3f(-1, NAN, 0));
    o.SetMoveThreshold(-3);
    o.SetTimeToStationary(NAN);
    o.CheckConsistency();
    EXPECT_EQ(o.GetExtents(), Vector3f(1e-5f, 1e-5f, 1e-5f));
    EXPECT_EQ(o.GetMoveThreshold(), 0.0f);
    EXPECT_EQ(o.GetTimeToStationary(), 0.0f);
}

TEST_F(NavMeshManagerTest, ObstacleCountsChangesOnlyWhenItsShapeOrPlaceChanges)
{
    StartClock(50);
    NavMeshObstacle& o = MakeObstacle("obstacle");
    // The first update takes the new obstacle even though it never moved.
    const int start = o.GetVersion();
    o.UpdateState();
    EXPECT_EQ(o.GetVersion(), start + 1);
    EXPECT_TRUE(o.IsStationary());
    o.UpdateState();
    EXPECT_EQ(o.GetVersion(), start + 1);
    // A threshold alone changes nothing.
    o.SetMoveThreshold(0.2f);
    o.UpdateState();
    EXPECT_EQ(o.GetVersion(), start + 1);
    o.SetMoveThreshold(0.1f);

    // 0.05 per frame: the third frame is 0.15 from the snapshot, past 0.1, and it moves.
    int frame = 0;
    for (; frame < 10 && o.IsStationary(); ++frame)
    {
        TransformOf(o).SetPosition(Vector3f(0.05f * (frame + 1), 0, 0));
        GetTimeManager().Update();
        o.UpdateState();
    }
    EXPECT_EQ(frame, 3);
    EXPECT_FALSE(o.IsStationary());
    EXPECT_EQ(o.GetVersion(), start + 2);
    // Still moving while each frame moves more than 0.01; then 0.5 s of rest makes it
    // stationary again: frames of 0.02 s, the 25th reaching 0.5 (a float sum a hair above or
    // below it), so the 25th or the 26th, never earlier or later.
    for (int k = 0; k < 5; ++k)
    {
        TransformOf(o).SetPosition(Vector3f(0.15f + 0.02f * (k + 1), 0, 0));
        GetTimeManager().Update();
        o.UpdateState();
        EXPECT_FALSE(o.IsStationary()) << k;
    }
    int rest = 0;
    for (; rest < 40 && !o.IsStationary(); ++rest)
    {
        GetTimeManager().Update();
        o.UpdateState();
    }
    EXPECT_GE(rest, 25);
    EXPECT_LE(rest, 26);
    EXPECT_EQ(o.GetVersion(), start + 3);
}

TEST_F(NavMeshManagerTest, ObstacleRotationCountsByItsSizeAndScale)
{
    // Under scale 1 the squared scale length is 3: a turn by a moves when 3 a^2 L^2 > t^2.
    NavMeshObstacle& o = MakeObstacle("obstacle");
    o.SetCarveOnlyStationary(false);
    o.SetExtents(Vector3f(1, 1, 1)); // L^2 = 3
    o.UpdateState();
    const int version = o.GetVersion();
    const float t = 0.1f;
    const float limit = t / std::sqrt(3.0f * 3.0f); // the angle where 3 a^2 L^2 = t^2
    TransformOf(o).SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.9f * limit));
    o.UpdateState();
    EXPECT_EQ(o.GetVersion(), version);
    TransformOf(o).SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 1.1f * limit));
    o.UpdateState();
    EXPECT_EQ(o.GetVersion(), version + 1);
}
} // namespace NavMeshObstacleTests

namespace NavMeshObstacleTests
{
TEST_F(NavMeshManagerTest, ObstacleStoredFormKeepsItsFieldsInOrder)
{
    NavMeshObstacle& source = MakeObstacle("stored");
    source.SetShape(NavMeshObstacle::kObstacleShapeCapsule);
    source.SetExtents(Vector3f(0.75f, 1.5f, 0.75f));
    source.SetCenter(Vector3f(0.123f, 1.5f, 0));
    source.SetCarving(true);
    source.SetCarveOnlyStationary(false);
    source.SetMoveThreshold(0.25f);
    source.SetTimeToStationary(2.0f);
    TypeTree tree;
    ObjectTransferTesting::GenerateObjectTree(source, tree);
    std::vector<std::string> names;
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
        names.push_back(child.Name());
    const std::vector<std::string> expected = {
        "m_GameObject",          "m_Enabled", "m_Shape",           "m_Extents", "m_MoveThreshold", "m_Carve",
        "m_CarveOnlyStationary", "m_Center",  "m_TimeToStationary"};
    EXPECT_EQ(names, expected);
    ObjectTransferTesting::ExpectRoundTripsAllWays<NavMeshObstacle>(
        source, [] { return ObjectTransferTesting::Produce<NavMeshObstacle>(); },
        [](NavMeshObstacle& read)
        {
            EXPECT_EQ(read.GetShape(), NavMeshObstacle::kObstacleShapeCapsule);
            EXPECT_EQ(read.GetExtents(), Vector3f(0.75f, 1.5f, 0.75f));
            EXPECT_EQ(read.GetCenter(), Vector3f(0.123f, 1.5f, 0));
            EXPECT_TRUE(read.GetCarving());
            EXPECT_FALSE(read.GetCarveOnlyStationary());
            EXPECT_EQ(read.GetMoveThreshold(), 0.25f);
            EXPECT_EQ(read.GetTimeToStationary(), 2.0f);
        });
}

// Older data: version 1 sized a capsule by "m_Radius" and "m_Height", version 2 by "m_Size". The
// stored tree is the current one with fields renamed, so the old names read the values written
// under the new ones, and a name no version knows leaves its field to the constructor's size.
TEST_F(NavMeshManagerTest, ObstacleOldVersionsConvertTheirSizes)
{
    NavMeshObstacle& source = MakeObstacle("old");
    source.SetExtents(Vector3f(0.75f, 1.5f, 2.0f));
    source.SetCenter(Vector3f(0.25f, 0.5f, 0));
    source.SetMoveThreshold(0.6f);
    source.SetTimeToStationary(3.0f);
    TypeTree tree;
    ObjectTransferTesting::GenerateObjectTree(source, tree);
    struct Case
    {
        int version;
        bool capsuleStored;
        std::vector<std::pair<const char*, const char*>> renames;
        int shape;
        Vector3f extents;
        Vector3f center;
        bool carveOnlyStationary;
    };
    const Case cases[] = {
        // Radius from the threshold's slot (0.6), height from the time's (3): capsule, centre y = h / 2.
        {1, false, {{"m_MoveThreshold", "m_Radius"}, {"m_TimeToStationary", "m_Height"}},
         NavMeshObstacle::kObstacleShapeCapsule, Vector3f(0.6f, 1.5f, 0.6f), Vector3f(0.25f, 1.5f, 0), false},
        // Neither: radius 0.5 and height 2.
        {1, false, {}, NavMeshObstacle::kObstacleShapeCapsule, Vector3f(0.5f, 1.0f, 0.5f), Vector3f(0.25f, 1.0f, 0),
         false},
        // A box of full size (0.75, 1.5, 2).
        {2, false, {{"m_Extents", "m_Size"}}, NavMeshObstacle::kObstacleShapeBox, Vector3f(0.375f, 0.75f, 1.0f),
         Vector3f(0.25f, 0.5f, 0), false},
        // A capsule of size (0.75, 1.5, 2): radius x, half the height, centre y at that half.
        {2, true, {{"m_Extents", "m_Size"}}, NavMeshObstacle::kObstacleShapeCapsule, Vector3f(0.75f, 0.75f, 2.0f),
         Vector3f(0.25f, 0.75f, 0), false},
        // No "m_Size": size (1, 1, 1).
        {2, false, {{"m_Extents", "m_Unknown"}}, NavMeshObstacle::kObstacleShapeBox, Vector3f(0.5f, 0.5f, 0.5f),
         Vector3f(0.25f, 0.5f, 0), false},
    };
    for (const Case& c : cases)
    {
        source.SetShape(c.capsuleStored ? NavMeshObstacle::kObstacleShapeCapsule : NavMeshObstacle::kObstacleShapeBox);
        source.SetExtents(Vector3f(0.75f, 1.5f, 2.0f));
        source.SetCenter(Vector3f(0.25f, 0.5f, 0));
        const dynamic_array<uint8_t> written = ObjectTransferTesting::WriteObject(source);
        TypeTree old = tree;
        old.GetNode(0).m_Version = int16_t(c.version);
        for (const auto& rename : c.renames)
            old.AssignNameString(ObjectTransferTesting::FindNode(old.Root(), rename.first), rename.second);
        auto* read = ObjectTransferTesting::Produce<NavMeshObstacle>();
        ObjectTransferTesting::SafeReadObject(*read, old, written);
        EXPECT_EQ(read->GetShape(), c.shape) << c.version;
        EXPECT_EQ(read->GetExtents(), c.extents) << c.version << " " << c.renames.size();
        EXPECT_EQ(read->GetCenter(), c.center) << c.version << " " << c.renames.size();
        EXPECT_EQ(read->GetCarveOnlyStationary(), c.carveOnlyStationary) << c.version;
    }
}

TEST_F(NavMeshManagerTest, ObstacleTakesItsBodysVelocityAndItsScriptSize)
{
    NavMeshObstacle& o = MakeObstacle("body");
    Orvane::GameObject& go = o.GetGameObject();
    EXPECT_NE(go.GetSupportedMessages() & 0x20, 0) << "the physics step sends velocities only where asked";
    Vector3f velocity(1.5f, 0, -2);
    MessageData data;
    data.type = kDidVelocityChange.parameterClassId;
    data.data = reinterpret_cast<intptr_t>(&velocity);
    go.SendMessageAny(kDidVelocityChange, data);
    EXPECT_EQ(o.GetVelocity(), Vector3f(1.5f, 0, -2));
    {
        CapturedLog log;
        velocity = Vector3f(NAN, 0, 0);
        go.SendMessageAny(kDidVelocityChange, data);
        o.SetVelocity(Vector3f(0, INFINITY, 0));
        EXPECT_EQ(o.GetVelocity(), Vector3f(1.5f, 0, -2));
        EXPECT_EQ(log.Count("NavMeshObstacle.velocity: the value is not finite and is ignored."), 2u);
    }

    // size is twice the extents; writing it changes the shape.
    o.UpdateState();
    EXPECT_EQ(o.GetStatus(), 0u);
    o.SetSize(Vector3f(2, 4, 6));
    EXPECT_EQ(o.GetExtents(), Vector3f(1, 2, 3));
    EXPECT_EQ(o.GetSize(), Vector3f(2, 4, 6));
    EXPECT_EQ(o.GetStatus(), uint32_t(NavMeshObstacle::kStatusShape));
    o.SetHeight(3);
    EXPECT_EQ(o.GetSize(), Vector3f(2, 3, 6));
}

// Fitted to a drawn mesh whose bounds run x -0.87655..1.12345, y 0..1, z -0.2554..0.2446: the
// centre and half sizes come to the nearest thousandth, a capsule takes the wider side.
TEST_F(NavMeshManagerTest, ObstacleFitsItsShapeToTheObjectsBoundsInThousandths)
{
    auto& mesh = *static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    const Vector3f corners[4] = {Vector3f(-0.87655f, 0, -0.2554f), Vector3f(1.12345f, 0, -0.2554f),
                                 Vector3f(1.12345f, 1, 0.2446f), Vector3f(-0.87655f, 1, 0.2446f)};
    mesh.SetVertices(corners, 4);
    mesh.SetSubMeshCount(1);
    const uint16_t triangles[6] = {0, 1, 2, 0, 2, 3};
    mesh.SetIndices(triangles, 6, 0, kPrimitiveTriangles);
    mesh.RecalculateBounds();
    mesh.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    Orvane::GameObject& go = MakeGameObject("crate", "MeshFilter");
    ObjectModelTesting::Get<MeshFilter>(go).SetSharedMesh(&mesh);
    AddComponents(go, "MeshRenderer", "NavMeshObstacle", nullptr);
    NavMeshObstacle& o = Get<NavMeshObstacle>(go);
    o.FitExtents();
    EXPECT_NEAR(o.GetCenter().x, 0.123f, 1e-6f);
    EXPECT_NEAR(o.GetCenter().y, 0.5f, 1e-6f);
    EXPECT_NEAR(o.GetCenter().z, -0.005f, 1e-6f);
    EXPECT_NEAR(o.GetExtents().x, 1.0f, 1e-6f);
    EXPECT_NEAR(o.GetExtents().y, 0.5f, 1e-6f);
    EXPECT_NEAR(o.GetExtents().z, 0.25f, 1e-6f);
    o.SetShape(NavMeshObstacle::kObstacleShapeCapsule);
    EXPECT_NEAR(o.GetExtents().x, 1.0f, 1e-6f);
    EXPECT_NEAR(o.GetExtents().z, 1.0f, 1e-6f) << "the radius of the wider side";
    EXPECT_NEAR(o.GetCenter().x, 0.123f, 1e-6f);
}
} // namespace NavMeshObstacleTests
