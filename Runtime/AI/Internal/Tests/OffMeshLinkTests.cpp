/*
 * Checks how an OffMeshLink turns two transforms and its settings into a connection of the
 * manager's navigation mesh, and when that connection is built, changed, replaced or removed. Most
 * tests load a small floor, change a link through its setters and run the AI update by hand,
 * because some changes act at once while others wait for an update. A connection ref of 0 means
 * nothing is built, and a different ref after a change means a rebuild. The last test covers the
 * stored form, including an older name for the area field.
 */
#include "Runtime/AI/Internal/Components/OffMeshLink.h"
#include "Runtime/AI/Internal/NavMesh/NavMesh.h"
#include "Runtime/AI/Internal/Tests/NavMeshManagerFixture.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/PlayerLoopCallbacks.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace OffMeshLinkTests
{
using NavMeshManagerTesting::MakeLink;
using NavMeshManagerTesting::MakePoint;
using NavMeshManagerTesting::NavMeshManagerTest;
using NavMeshManagerTesting::StartClock;
using ObjectModelTesting::Get;
using ObjectModelTesting::MakeGameObject;

class OffMeshLinkTest : public NavMeshManagerTest
{
protected:
    // Loads a single tile of 4 by 4 grid cells as the mesh the links connect to. LoadData answers
    // 0 when it adds no layer.
    void LoadFloor()
    {
        StartClock();
        navmeshtiles::TileDescription floor;
        floor.gridX = floor.gridZ = 4;
        ASSERT_NE(Manager().LoadData(&MakeData("floor", {floor})), 0);
    }
    // Looks the connection up through the link's current ref, so it follows a rebuild; a pointer
    // kept from before one must not be used afterwards. A mesh has to be loaded, since it is
    // dereferenced here.
    const dtOffMeshConnection* ConnectionOf(const OffMeshLink& link)
    {
        return Manager().GetInternalNavMesh()->getOffMeshConnection(link.GetConnectionRef());
    }
    // Runs one AI update through the player loop callback, the point at which links waiting for a
    // build get one.
    static void Frame() { gPlayerLoopCallbacks.AIUpdate(); }
};

TEST_F(OffMeshLinkTest, ALinkIsBuiltAtTheNextUpdateWithItsSettingsAndReadBack)
{
    LoadFloor();
    auto& link = Get<OffMeshLink>(MakeGameObject("link", "OffMeshLink"));
    EXPECT_EQ(link.GetCostOverride(), -1.0f);
    EXPECT_TRUE(link.GetBiDirectional());
    EXPECT_TRUE(link.GetActivated());
    EXPECT_FALSE(link.GetAutoUpdatePositions());
    EXPECT_EQ(link.GetArea(), 0u);
    EXPECT_TRUE(std::isinf(link.GetStartPosition().x)) << "nothing built yet";
    EXPECT_FALSE(link.GetShouldUpdate()) << "woken with the mesh there: built (as nothing) at once";
    Transform& start = MakePoint("start", Vector3f(1, 0, 1));
    Transform& end = MakePoint("end", Vector3f(5, 0, 5));
    link.SetAutoUpdatePositions(true);
    link.SetStartTransform(&start);
    link.SetEndTransform(&end);
    link.SetCostOverride(3.0f);
    link.SetActivated(false);
    link.SetArea(4);
    // SetArea comes last above because it builds immediately: the connection then already takes in
    // the transforms, the cost and the inactive state set before it.
    ASSERT_NE(link.GetConnectionRef(), 0u) << "a new area builds at once";
    const dtOffMeshConnection* c = ConnectionOf(link);
    ASSERT_NE(c, nullptr);
    // The connection carries the link's instance ID, which ties it back to the component.
    EXPECT_EQ(c->userId, uint32_t(link.GetInstanceID()));
    EXPECT_EQ(c->area, 4);
    EXPECT_EQ(c->flags, 0u) << "inactive";
    EXPECT_EQ(c->costModifier, 3.0f);
    EXPECT_EQ(c->direction, 1);
    EXPECT_EQ(link.GetStartPosition(), Vector3f(1, 0, 1));
    EXPECT_EQ(link.GetEndPosition(), Vector3f(5, 0, 5));
    EXPECT_EQ(link.GetConnectionRadius(), 0.5f) << "the mesh's walkable radius";

    // Settings reach the existing connection; a cost that is no number means none.
    link.SetActivated(true);
    // The flags are a mask with the area's bit set: area 4 gives 1 << 4 = 16. An inactive link has
    // 0 instead, so no area mask can match it.
    EXPECT_EQ(ConnectionOf(link)->flags, 1u << 4);
    link.SetCostOverride(NAN);
    EXPECT_EQ(link.GetCostOverride(), -1.0f);
    EXPECT_EQ(ConnectionOf(link)->costModifier, -1.0f);
    // The direction waits for the next build.
    const uint64_t built = link.GetConnectionRef();
    link.SetBiDirectional(false);
    Frame();
    // Automatic updates are on here, yet the update keeps the connection: a changed direction is
    // not a moved end, so it starts no rebuild.
    EXPECT_EQ(link.GetConnectionRef(), built);
    EXPECT_EQ(ConnectionOf(link)->direction, 1);
    link.UpdatePositions();
    // UpdatePositions rebuilds even though neither end moved, and the new connection gets a new
    // ref.
    EXPECT_NE(link.GetConnectionRef(), built);
    EXPECT_EQ(Manager().GetInternalNavMesh()->getOffMeshConnection(built), nullptr) << "the old one is removed";
    EXPECT_EQ(ConnectionOf(link)->direction, 0);
}

TEST_F(OffMeshLinkTest, TheNotWalkableAreaAndAMissingEndGiveNoConnection)
{
    LoadFloor();
    OffMeshLink& link = MakeLink("link", Vector3f(1, 0, 1), Vector3f(5, 0, 5));
    ASSERT_NE(link.GetConnectionRef(), 0u);
    const uint64_t first = link.GetConnectionRef();
    // Area 1 is the not-walkable one. Choosing it removes the existing connection at once instead
    // of leaving it in the mesh with no flags.
    link.SetArea(1);
    EXPECT_EQ(link.GetConnectionRef(), 0u);
    EXPECT_EQ(Manager().GetInternalNavMesh()->getOffMeshConnection(first), nullptr);
    // Neither an explicit request nor an update may bring the connection back while the area stays
    // not walkable.
    link.UpdatePositions();
    Frame();
    EXPECT_EQ(link.GetConnectionRef(), 0u);
    link.SetArea(0);
    EXPECT_NE(link.GetConnectionRef(), 0u) << "built at once";

    link.SetEndTransform(nullptr);
    link.UpdatePositions();
    EXPECT_EQ(link.GetConnectionRef(), 0u);
    // With one end missing there is nothing to compare, so the answer is false. It stays false
    // below even though the start moves from (1, 0, 1) to (9, 0, 9) with automatic updates on.
    EXPECT_FALSE(link.HasEndpointsMoved());
    link.SetAutoUpdatePositions(true);
    link.GetStartTransform()->SetPosition(Vector3f(9, 0, 9));
    EXPECT_FALSE(link.HasEndpointsMoved());
    Frame();
    EXPECT_EQ(link.GetConnectionRef(), 0u);
}

TEST_F(OffMeshLinkTest, MovedEndsRebuildOnlyWithAutomaticUpdatesAndBeyondTheRadius)
{
    // The moves lie on both sides of the 0.5 radius: 2 and 0.6 rebuild, 0.4 does not. The last one
    // goes 0.3 up and 0.3 along z, a straight distance of about 0.42, so it stays under the radius
    // although the two parts add up to 0.6.
    struct Case
    {
        bool automatic;
        Vector3f endMovedTo;
        bool rebuilt;
    };
    // Built between (1, 0, 1) and (5, 0, 5) with radius 0.5.
    const Case cases[] = {
        {false, Vector3f(7, 0, 5), false},  {true, Vector3f(7, 0, 5), true},    {true, Vector3f(5.4f, 0, 5), false},
        {true, Vector3f(5, 0, 5.6f), true}, {true, Vector3f(5, 0.3f, 5.3f), false},
    };
    LoadFloor();
    int index = 0;
    for (const Case& c : cases)
    {
        // The index is advanced here, so the failure messages below count the cases from 1. Links
        // of earlier cases stay in the mesh, which is why each gets its own name.
        OffMeshLink& link = MakeLink(("link " + std::to_string(index++)).c_str(), Vector3f(1, 0, 1), Vector3f(5, 0, 5));
        link.SetAutoUpdatePositions(c.automatic);
        const uint64_t built = link.GetConnectionRef();
        ASSERT_NE(built, 0u);
        link.GetEndTransform()->SetPosition(c.endMovedTo);
        Frame();
        EXPECT_EQ(link.GetConnectionRef() != built, c.rebuilt) << index;
        // GetEndPosition gives the end as last built, not where the transform is now. After the
        // move to x = 5.4 without a rebuild it still reads (5, 0, 5).
        EXPECT_EQ(link.GetEndPosition() == c.endMovedTo, c.rebuilt) << index;
        if (!c.automatic)
        {
            link.UpdatePositions();
            EXPECT_EQ(link.GetEndPosition(), c.endMovedTo) << "asked for";
        }
    }
}

TEST_F(OffMeshLinkTest, ANewEndTransformAsksForARebuildOnlyWithAutomaticUpdates)
{
    LoadFloor();
    for (bool automatic : {false, true})
    {
        auto& link = Get<OffMeshLink>(MakeGameObject("link", "OffMeshLink"));
        link.SetAutoUpdatePositions(automatic);
        // Switching the link off and on registers it anew, which leaves a build pending before the
        // transforms are set.
        link.SetEnabled(false);
        link.SetEnabled(true);
        ASSERT_TRUE(link.GetShouldUpdate()) << "registering asks for a build";
        link.SetStartTransform(&MakePoint("start", Vector3f(1, 0, 1)));
        link.SetEndTransform(&MakePoint("end", Vector3f(5, 0, 5)));
        // Setting a transform overwrites the pending request with the automatic setting. Without
        // automatic updates the build asked for by registering is therefore lost, and the update
        // below builds nothing.
        EXPECT_EQ(link.GetShouldUpdate(), automatic);
        Frame();
        EXPECT_EQ(link.GetConnectionRef() != 0, automatic) << "a pending build cleared by the new start";
        // The same transform again changes nothing.
        link.UpdatePositions();
        const uint64_t built = link.GetConnectionRef();
        // Assigning the transform already in use must not ask for a rebuild, not even in the pass
        // with automatic updates on, so the ref survives the next update.
        link.SetStartTransform(link.GetStartTransform());
        Frame();
        EXPECT_EQ(link.GetConnectionRef(), built);
    }
}

TEST_F(OffMeshLinkTest, TheConnectionLivesWhileTheLinkIsEnabledAndTheMeshLoaded)
{
    StartClock();
    // Without a mesh the transforms' places are kept and the radius stays.
    OffMeshLink& link = MakeLink("link", Vector3f(1, 0, 1), Vector3f(5, 0, 5));
    EXPECT_EQ(link.GetConnectionRef(), 0u);
    EXPECT_EQ(link.GetStartPosition(), Vector3f(1, 0, 1));
    EXPECT_EQ(link.GetConnectionRadius(), 0.5f);
    navmeshtiles::TileDescription floor;
    floor.gridX = floor.gridZ = 4;
    int layer = Manager().LoadData(&MakeData("floor", {floor}));
    ASSERT_NE(layer, 0);
    // Loading the mesh doesn't build the waiting link by itself; that is left to the update.
    EXPECT_EQ(link.GetConnectionRef(), 0u);
    Frame();
    const uint64_t built = link.GetConnectionRef();
    ASSERT_NE(built, 0u) << "a link woken before its mesh is built at the first update with one";

    link.SetEnabled(false);
    EXPECT_EQ(link.GetConnectionRef(), 0u);
    EXPECT_EQ(Manager().GetInternalNavMesh()->getOffMeshConnection(built), nullptr);
    // A handle of -1 means the link is not registered with the manager, so updates pass it by.
    EXPECT_EQ(link.GetManagerHandle(), -1);
    link.UpdatePositions();
    EXPECT_EQ(link.GetConnectionRef(), 0u) << "a disabled link builds nothing";
    link.SetEnabled(true);
    EXPECT_EQ(link.GetConnectionRef(), 0u);
    Frame();
    EXPECT_NE(link.GetConnectionRef(), 0u) << "built at the update after registering";

    // Deactivating the game object acts like disabling the component: the connection goes at once
    // and comes back at the first update after activation.
    link.GetGameObject().Deactivate(Orvane::kNormalDeactivate);
    EXPECT_EQ(link.GetConnectionRef(), 0u);
    link.GetGameObject().Activate();
    Frame();
    ASSERT_NE(link.GetConnectionRef(), 0u);

    Manager().UnloadData(layer);
    // The link has to forget its ref along with the mesh, or it would hold a number that belongs
    // to a mesh that is gone.
    EXPECT_EQ(link.GetConnectionRef(), 0u) << "the mesh's teardown drops it";
    layer = Manager().LoadData(&MakeData("floor again", {floor}));
    ASSERT_NE(layer, 0);
    Frame();
    EXPECT_NE(link.GetConnectionRef(), 0u) << "and the next mesh has it again";
}

// The mesh has 32 areas: a larger index is refused with a line and the link keeps its area and
// connection (cut to a byte, 257 would have built one in the not-walkable area).
TEST_F(OffMeshLinkTest, AnAreaPastTheMeshsAreasIsRefused)
{
    LoadFloor();
    OffMeshLink& link = MakeLink("link", Vector3f(1, 0, 1), Vector3f(5, 0, 5));
    link.SetArea(4);
    const uint64_t ref = link.GetConnectionRef();
    ASSERT_NE(ref, 0u);
    // 32 is the first index past the end, and 0xFFFFFFFF would be -1 in a signed comparison and so
    // pass a check against the upper bound alone.
    for (unsigned area : {32u, 257u, 0xFFFFFFFFu})
    {
        // A new log for each area, so the message from one refusal can't satisfy the check for the
        // next.
        CapturedLog log;
        link.SetArea(area);
        EXPECT_TRUE(log.Contains("Area index out of bounds")) << area << ": " << log.Text();
        EXPECT_EQ(link.GetArea(), 4u) << area;
        EXPECT_EQ(link.GetConnectionRef(), ref) << area;
        ASSERT_NE(ConnectionOf(link), nullptr);
        EXPECT_EQ(ConnectionOf(link)->area, 4) << area;
    }
    link.SetArea(31);
    ASSERT_NE(ConnectionOf(link), nullptr);
    EXPECT_EQ(ConnectionOf(link)->area, 31) << "the last area is still one";
}

TEST_F(OffMeshLinkTest, StoredFormKeepsItsFieldsInOrderAndReadsTheOldAreaName)
{
    StartClock();
    OffMeshLink& source = MakeLink("stored", Vector3f(1, 0, 1), Vector3f(5, 0, 5));
    // Every value set here differs from a new link's default (area 0, cost -1, both directions,
    // activated, no automatic updates), so a field lost on the way shows up in the checks.
    source.SetArea(6);
    source.SetCostOverride(2.5f);
    source.SetBiDirectional(false);
    source.SetActivated(false);
    source.SetAutoUpdatePositions(true);
    TypeTree tree;
    ObjectTransferTesting::GenerateObjectTree(source, tree);
    std::vector<std::string> names;
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
        names.push_back(child.Name());
    // The order is part of the stored form: a field that is added, moved or renamed fails here.
    const std::vector<std::string> expected = {"m_GameObject",  "m_Enabled",        "m_AreaIndex",
                                               "m_Start",       "m_End",            "m_CostOverride",
                                               "m_BiDirectional", "m_Activated", "m_AutoUpdatePositions"};
    EXPECT_EQ(names, expected);
    // The ends are compared by instance ID, as the link read back should refer to the same
    // transforms, not to copies.
    const int startID = source.GetStartTransform()->GetInstanceID();
    const int endID = source.GetEndTransform()->GetInstanceID();
    const auto check = [&](OffMeshLink& read, unsigned area)
    {
        EXPECT_EQ(read.GetArea(), area);
        EXPECT_EQ(read.GetCostOverride(), 2.5f);
        EXPECT_FALSE(read.GetBiDirectional());
        EXPECT_FALSE(read.GetActivated());
        EXPECT_TRUE(read.GetAutoUpdatePositions());
        ASSERT_NE(read.GetStartTransform(), nullptr);
        EXPECT_EQ(read.GetStartTransform()->GetInstanceID(), startID);
        ASSERT_NE(read.GetEndTransform(), nullptr);
        EXPECT_EQ(read.GetEndTransform()->GetInstanceID(), endID);
    };
    ObjectTransferTesting::ExpectRoundTripsAllWays<OffMeshLink>(
        source, [] { return ObjectTransferTesting::Produce<OffMeshLink>(); },
        [&](OffMeshLink& read) { check(read, 6); });

    // Version 1 named the area "m_NavMeshLayer"; a version 3 reader finds no "m_AreaIndex" there.
    const dynamic_array<uint8_t> bytes = ObjectTransferTesting::WriteObject(source);
    // The bytes stay as written and just the tree describing them is edited, so the reader has to
    // match fields by name and version.
    TypeTree old = tree;
    old.GetNode(0).m_Version = 1;
    old.AssignNameString(ObjectTransferTesting::FindNode(old.Root(), "m_AreaIndex"), "m_NavMeshLayer");
    for (int version : {1, 3})
    {
        old.GetNode(0).m_Version = int16_t(version);
        auto* read = ObjectTransferTesting::Produce<OffMeshLink>();
        ObjectTransferTesting::SafeReadObject(*read, old, bytes);
        // Version 1 maps the old name to the area and reads 6. Version 3 gets no such mapping, so
        // the area keeps its default of 0 while the other fields are still read.
        check(*read, version == 1 ? 6u : 0u);
    }
}
} // namespace OffMeshLinkTests
