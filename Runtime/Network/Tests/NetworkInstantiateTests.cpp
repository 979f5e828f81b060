/*
 * Runs server and client managers in one process and checks how instantiated objects, view IDs and
 * destruction pass between them. Each manager maps a shared GUID to the same prefab, because an
 * instantiation travels as a record naming the prefab by GUID together with the view IDs its
 * copies get. On puts a manager into the context for one call, as if that peer's script made it;
 * StepUntil then runs the network until Find sees the view on the other side. Other tests skip the
 * connection and feed hand-made records or requests straight to a manager.
 */
#include "Platform/Transport/BitStream.h"
#include "Platform/Transport/RakPeerInterface.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/Testing/LegacyNetFixture.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace NetworkInstantiateTests
{
// Between calls the context holds the first manager made, which On and Connect put back. A test
// with several peers therefore makes its server first.
class NetworkInstantiateTest : public LegacyNetTesting::LegacyNetTest
{
protected:
    void SetUp() override
    {
        LegacyNetTest::SetUp();
        m_StepEachInContext = true;
    }

    // The prefab: a root with a view and, when asked, a child with a second view.
    Orvane::GameObject& MakePrefab(bool withChild = false)
    {
        // The name matters: the error for an unlisted prefab quotes "Cube".
        Transform& root = ObjectModelTesting::MakeTransform("Cube", nullptr, "NetworkView");
        ObjectModelTesting::Get<NetworkView>(root.GetGameObject()).Reset();
        // The child's view comes after the root's when IDs are handed out, so a record with a
        // single ID leaves the child without one.
        if (withChild)
            ObjectModelTesting::Get<NetworkView>(
                ObjectModelTesting::MakeTransform("Part", &root, "NetworkView").GetGameObject())
                .Reset();
        return root.GetGameObject();
    }

    void ServerAndClient(Orvane::GameObject& prefab)
    {
        m_Server = &MakeManager("server");
        m_Client = &MakeManager("client");
        // Both sides need the entry: the sender to turn the prefab into a GUID, the receiver to
        // turn the GUID back into a prefab.
        m_Server->SetAssetToPrefab(kGuid, &prefab);
        m_Client->SetAssetToPrefab(kGuid, &prefab);
        ASSERT_EQ(m_Server->InitializeServer(4, 0, false), 0);
        Connect(*m_Client);
        // Waits for both ends, as either may learn of the connection first. From here on the
        // client is player 1 and the server player 0, the numbers the tests use.
        ASSERT_TRUE(StepUntil(
            [&] { return HasEvent("client OnConnectedToServer") && HasEvent("server OnPlayerConnected 1"); }));
    }

    void Connect(NetworkManager& client)
    {
        SetManagerPtrInContext(ManagerContext::kNetworkManager, &client);
        // The server was started with port 0, so its actual port has to be asked for.
        // ServerAndClient sets m_Server before it calls this.
        ASSERT_EQ(client.Connect("127.0.0.1", m_Server->GetPort(), 0, ""), 0);
        SetManagerPtrInContext(ManagerContext::kNetworkManager, m_Managers.front());
    }

    // Runs f with the manager in the context, as that peer's scripts would.
    template<class F>
    auto On(NetworkManager& manager, F&& f)
    {
        SetManagerPtrInContext(ManagerContext::kNetworkManager, &manager);
        // The destructor puts the first manager back after f's result has been formed, which lets
        // On return a value and also serve calls that return nothing.
        struct Restore
        {
            NetworkManager* first;
            ~Restore() { SetManagerPtrInContext(ManagerContext::kNetworkManager, first); }
        } restore{m_Managers.front()};
        return f();
    }

    // The manager's view with that ID, without the lookup's error line while there is none.
    static NetworkView* Find(NetworkManager& manager, const NetworkViewID& id)
    {
        CapturedLog quiet;
        return manager.ViewIDToNetworkView(id);
    }

    // Needs a non-null clone that is a game object, as the cast's result is dereferenced at once;
    // tests assert that the clone exists first.
    static Orvane::GameObject& ObjectOf(Object* clone) { return *dynamic_object_cast<Orvane::GameObject>(clone); }

    // Returns a reference; tests that go on using the ID after the object may be gone copy it into
    // a variable of their own.
    static const NetworkViewID& ViewIDOf(Orvane::GameObject& object)
    {
        return ObjectModelTesting::Get<NetworkView>(object).GetViewID();
    }

    const OrvaneGUID kGuid{1, 2, 3, 4};
    NetworkManager* m_Server = nullptr;
    NetworkManager* m_Client = nullptr;
};

// The server's call is buffered under the new object's own view ID, unlike a client's in the next
// test. The buffer is what a client connecting afterwards is served from.
TEST_F(NetworkInstantiateTest, AServersInstantiationReachesEveryClientAndIsBufferedForLateJoiners)
{
    Orvane::GameObject& prefab = MakePrefab();
    ServerAndClient(prefab);
    Object* clone =
        On(*m_Server, [&] { return m_Server->Instantiate(prefab, Vector3f(2, 0, 0), Quaternionf(0, 0, 0, 1), 0); });
    ASSERT_NE(clone, nullptr);
    const NetworkViewID id = ViewIDOf(ObjectOf(clone));
    EXPECT_FALSE(id.IsSceneID());
    EXPECT_NE(id, NetworkViewID());
    // Owner 0 is the server, whose own batches the ID was drawn from.
    EXPECT_EQ(m_Server->GetNetworkViewIDOwner(id), 0);
    ASSERT_EQ(m_Server->GetRPCBuffer().size(), 1u);
    EXPECT_EQ(m_Server->GetRPCBuffer()[0].name, "__RPCNetworkInstantiate");
    EXPECT_EQ(m_Server->GetRPCBuffer()[0].viewID, id);

    ASSERT_TRUE(StepUntil([&] { return Find(*m_Client, id) != nullptr; }));
    NetworkView* copy = Find(*m_Client, id);
    // Both peers live in one process, so this makes sure the client has a clone of its own and
    // Find did not just return the server's.
    EXPECT_NE(&copy->GetGameObject(), &ObjectOf(clone));
    EXPECT_EQ(copy->GetGameObject().QueryComponentTransform()->GetPosition(), Vector3f(2, 0, 0));

    // A later client gets it from the buffer.
    NetworkManager& late = MakeManager("late");
    // Must come before Connect, or the buffered record could arrive while its GUID is still
    // unknown to this manager.
    late.SetAssetToPrefab(kGuid, &prefab);
    Connect(late);
    ASSERT_TRUE(StepUntil([&] { return Find(late, id) != nullptr; }));
    EXPECT_EQ(Find(late, id)->GetGameObject().QueryComponentTransform()->GetPosition(), Vector3f(2, 0, 0));
}

TEST_F(NetworkInstantiateTest, AClientsInstantiationUsesItsOwnBatchesAndIsBufferedUnderTheZeroViewID)
{
    Orvane::GameObject& prefab = MakePrefab();
    ServerAndClient(prefab);
    Object* clone =
        On(*m_Client, [&] { return m_Client->Instantiate(prefab, Vector3f(0, 1, 0), Quaternionf(0, 0, 0, 1), 0); });
    ASSERT_NE(clone, nullptr);
    const NetworkViewID id = ViewIDOf(ObjectOf(clone));
    ASSERT_TRUE(StepUntil([&] { return Find(*m_Server, id) != nullptr; }));
    // The server knows the ID as player 1's, since it dealt the batch the client took it from.
    EXPECT_EQ(m_Server->GetNetworkViewIDOwner(id), 1);
    ASSERT_EQ(m_Server->GetRPCBuffer().size(), 1u);
    // The buffered call carries the zero view ID and can only be traced to the client through its
    // sender, which decides what the two removals below can match.
    EXPECT_EQ(m_Server->GetRPCBuffer()[0].viewID, NetworkViewID());
    EXPECT_EQ(m_Server->GetRPCBuffer()[0].sender, 1);
    // Removing by the object's view ID keeps it; removing by the client's player removes it.
    m_Server->RemoveRPCs(-1, id, 0xFFFFFFFFu);
    EXPECT_EQ(m_Server->GetRPCBuffer().size(), 1u);
    // Player 1 with the zero view ID matches on the sender alone, so the one buffered call goes.
    m_Server->RemoveRPCs(1, NetworkViewID(), 0xFFFFFFFFu);
    EXPECT_TRUE(m_Server->GetRPCBuffer().empty());
}

// The RPC is sent by hand, because Instantiate would draw IDs from the client's own batches and
// the server's ownership check would never be put to the test.
TEST_F(NetworkInstantiateTest, AClientMayNotInstantiateWithViewIDsThatAreNotItsOwn)
{
    Orvane::GameObject& prefab = MakePrefab();
    ServerAndClient(prefab);
    InstantiateRecord record;
    record.prefab = kGuid;
    NetworkViewID stolen;
    stolen.SetAllocatedID(3); // in the server's own first batch
    record.viewIDs = {stolen};
    PeerKit::BitStream stream;
    WriteInstantiateRecord(stream, record);
    CapturedLog log;
    ASSERT_TRUE(m_Client->GetPeer()->RPC("__RPCNetworkInstantiate", &stream, PeerKit::HIGH_PRIORITY,
                                         PeerKit::RELIABLE_ORDERED, 0, m_Client->GetServerAddress(), false, nullptr));
    ASSERT_TRUE(StepUntil([&] { return log.Contains("is not one of its own"); }));
    EXPECT_TRUE(log.Contains("Network.Instantiate from player 1 refused: view ID")) << log.Text();
    EXPECT_EQ(Find(*m_Server, stolen), nullptr);
    // A refused record must not be buffered either, or clients joining later would still be sent
    // it.
    EXPECT_TRUE(m_Server->GetRPCBuffer().empty());
}

// What the writer puts down the reader takes up, field for field, and nothing is left over.
TEST(NetworkInstantiateRecord, EveryFieldReadsBackAsWritten)
{
    InstantiateRecord written;
    // The fields hold different values, so two that were swapped or skipped would show in the
    // comparisons.
    written.group = 3;
    written.prefab = OrvaneGUID(5, 6, 7, 8);
    written.componentIndex = 2;
    written.position = Vector3f(1.5f, -2, 40);
    written.rotation = Quaternionf(0, 0.6f, 0, 0.8f);
    NetworkViewID first, second;
    first.SetAllocatedID(77);
    second.SetAllocatedID(78);
    written.viewIDs = {first, second};
    PeerKit::BitStream stream;
    WriteInstantiateRecord(stream, written);

    InstantiateRecord read;
    ASSERT_TRUE(ReadInstantiateRecord(stream, read));
    EXPECT_EQ(read.group, 3u);
    EXPECT_EQ(read.prefab, written.prefab);
    EXPECT_EQ(read.componentIndex, 2);
    EXPECT_EQ(read.position, written.position);
    EXPECT_EQ(read.rotation.x, 0.0f);
    EXPECT_EQ(read.rotation.y, 0.6f);
    EXPECT_EQ(read.rotation.z, 0.0f);
    EXPECT_EQ(read.rotation.w, 0.8f);
    EXPECT_EQ(read.viewIDs, written.viewIDs);
    // Unread bits left here would mean the writer puts down something the reader does not take up.
    EXPECT_EQ(stream.GetNumberOfUnreadBits(), 0u);
}

// The manager is neither server nor client here; NetworkInstantiateImpl is called directly with a
// stream and a made-up sender, whose address then appears in the error text.
TEST_F(NetworkInstantiateTest, RecordsThatDoNotFitThePrefabOrTheirBytesAreRefused)
{
    Orvane::GameObject& prefab = MakePrefab(true);
    NetworkManager& manager = MakeManager("alone");
    manager.SetAssetToPrefab(kGuid, &prefab);
    const PeerKit::SystemAddress from("127.0.0.1", 40001);

    // More views than IDs: the surplus view keeps no ID.
    InstantiateRecord record;
    record.prefab = kGuid;
    NetworkViewID first;
    first.SetAllocatedID(77);
    record.viewIDs = {first};
    PeerKit::BitStream stream;
    WriteInstantiateRecord(stream, record);
    {
        CapturedLog log;
        Object* clone = manager.NetworkInstantiateImpl(stream, from, 0);
        ASSERT_NE(clone, nullptr);
        EXPECT_TRUE(
            log.Contains("Network.Instantiate received non-matching number of view id's as contained in prefab"))
            << log.Text();
        Transform& root = *ObjectOf(clone).QueryComponentTransform();
        // IDs are given out from the root down: 77 goes to the root's view, and the child's view
        // keeps the zero ID. The mismatch is logged, but the clone is still made.
        EXPECT_EQ(ViewIDOf(root.GetGameObject()), first);
        ASSERT_EQ(root.GetChildrenCount(), 1);
        EXPECT_EQ(ViewIDOf(root.GetChild(0).GetGameObject()), NetworkViewID());
    }

    struct Case
    {
        const char* what;
        std::function<void(InstantiateRecord&)> change;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"unknown asset", [](InstantiateRecord& r) { r.prefab = OrvaneGUID(9, 9, 9, 9); },
         "failed because the asset couldn't be found in the project"},
        {"component index", [](InstantiateRecord& r) { r.componentIndex = 40; },
         "Network.Instantiate component index is out of bounds."},
        {"NaN position", [](InstantiateRecord& r) { r.position.x = std::numeric_limits<float>::quiet_NaN(); },
         "its position or rotation is not a finite number"},
        {"infinite rotation", [](InstantiateRecord& r) { r.rotation.w = std::numeric_limits<float>::infinity(); },
         "its position or rotation is not a finite number"},
        {"too many IDs",
         [](InstantiateRecord& r) { r.viewIDs.assign(NetworkManager::kMaxInstantiateViewIDs + 1, NetworkViewID()); },
         "Malformed Network.Instantiate from 127.0.0.1:40001"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case starts from the accepted record and changes one field, so the error can only
        // come from that field.
        InstantiateRecord changed = record;
        c.change(changed);
        PeerKit::BitStream bad;
        WriteInstantiateRecord(bad, changed);
        CapturedLog log;
        EXPECT_EQ(manager.NetworkInstantiateImpl(bad, from, 0), nullptr);
        EXPECT_TRUE(log.Contains(c.error)) << log.Text();
    }
    // Cut at every byte: refused before anything is made.
    for (uint32_t bytes = 0; bytes < stream.GetNumberOfBytesUsed(); ++bytes)
    {
        // Built over the first bytes of the accepted record; the full length is left out, as that
        // one succeeds.
        PeerKit::BitStream cut(stream.GetData(), bytes);
        CapturedLog log;
        EXPECT_EQ(manager.NetworkInstantiateImpl(cut, from, 0), nullptr) << bytes;
        EXPECT_TRUE(log.Contains("Malformed Network.Instantiate")) << bytes;
    }
}

// The checks come in order: the connection first, then whether the prefab has a GUID. Starting the
// server gets past the first, and since SetAssetToPrefab was never called for this prefab, the
// second refuses it.
TEST_F(NetworkInstantiateTest, InstantiatingNeedsAConnectionAndAListedPrefab)
{
    Orvane::GameObject& prefab = MakePrefab();
    NetworkManager& manager = MakeManager("alone");
    {
        CapturedLog log;
        EXPECT_EQ(manager.Instantiate(prefab, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), 0), nullptr);
        EXPECT_TRUE(log.Contains("Failed Network.Instantiate because we are not connected.")) << log.Text();
    }
    ASSERT_EQ(manager.InitializeServer(2, 0, false), 0);
    CapturedLog log;
    EXPECT_EQ(manager.Instantiate(prefab, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), 0), nullptr);
    EXPECT_TRUE(log.Contains("The object Cube must be a prefab in the project view.")) << log.Text();
    // A refused call leaves nothing for later clients.
    EXPECT_TRUE(manager.GetRPCBuffer().empty());
}

TEST_F(NetworkInstantiateTest, AClientAsksForMoreBatchesAndTheServerStopsAtTheCap)
{
    Orvane::GameObject& prefab = MakePrefab();
    ServerAndClient(prefab);
    const NetworkViewIDAllocator& allocator = m_Client->GetViewIDAllocator();
    const int before = allocator.GetAvailableCount();
    // No round runs inside the loop, so all 60 IDs must come from batches the client already
    // holds; its requests for more can only be pending.
    for (int i = 0; i < 60; ++i)
        EXPECT_NE(On(*m_Client, [&] { return m_Client->AllocateViewID(); }), NetworkViewID());
    EXPECT_GT(allocator.GetPendingBatches(), 0);
    ASSERT_TRUE(StepUntil([&] { return allocator.GetPendingBatches() == 0; }));
    // Sixty IDs were taken and at least one whole batch was added. The bound is a minimum because
    // more than one batch may have been requested.
    EXPECT_GE(allocator.GetAvailableCount(), before - 60 + allocator.GetBatchSize());

    // The server deals one player at most its cap of batches.
    const PeerKit::SystemAddress client = m_Server->GetPlayerAddresses()[0].address;
    const int held = m_Server->GetViewIDAllocator().CountBatches(1);
    ASSERT_GT(held, 2);
    CapturedLog log;
    // Tops the player up to exactly the cap: from 3 held batches, for example, it takes 1021
    // requests to reach 1024. They are made directly on the server, with no rounds in between.
    for (int i = held; i < static_cast<int>(NetworkManager::kMaxBatchesPerPlayer); ++i)
        m_Server->RPCRequestViewIDBatch(client);
    EXPECT_EQ(m_Server->GetViewIDAllocator().CountBatches(1), 1024);
    EXPECT_FALSE(log.Contains("refused")) << log.Text();
    // The first request past the cap: refused with an error, and the count stays as it was.
    m_Server->RPCRequestViewIDBatch(client);
    EXPECT_TRUE(log.Contains("View ID batch request from player 1 refused: the player holds 1024 batches"))
        << log.Text();
    EXPECT_EQ(m_Server->GetViewIDAllocator().CountBatches(1), 1024);
}

TEST_F(NetworkInstantiateTest, ABatchFromAnyoneButTheServerIsRefused)
{
    Orvane::GameObject& prefab = MakePrefab();
    ServerAndClient(prefab);
    PeerKit::BitStream stream;
    // The message does carry a batch number, so it is the sender's address that gets it refused.
    stream.Write(uint32_t(7));
    const int available = m_Client->GetViewIDAllocator().GetAvailableCount();
    CapturedLog log;
    m_Client->RPCReceiveViewIDBatch(stream, PeerKit::SystemAddress("127.0.0.1", 40002));
    EXPECT_TRUE(log.Contains("Failed receiving RPC batch index")) << log.Text();
    EXPECT_EQ(m_Client->GetViewIDAllocator().GetAvailableCount(), available);
}

TEST_F(NetworkInstantiateTest, DestructionFollowsTheOwnerAndTheServerRefusesOthers)
{
    Orvane::GameObject& prefab = MakePrefab();
    ServerAndClient(prefab);
    Object* clone =
        On(*m_Server, [&] { return m_Server->Instantiate(prefab, Vector3f(2, 0, 0), Quaternionf(0, 0, 0, 1), 0); });
    ASSERT_NE(clone, nullptr);
    // Copied, because the object behind it is destroyed before the test ends.
    const NetworkViewID serverID = ViewIDOf(ObjectOf(clone));
    Object* own =
        On(*m_Client, [&] { return m_Client->Instantiate(prefab, Vector3f(3, 0, 0), Quaternionf(0, 0, 0, 1), 0); });
    ASSERT_NE(own, nullptr);
    const NetworkViewID clientID = ViewIDOf(ObjectOf(own));
    // Each side must hold the other's object before anything is destroyed; otherwise a view that
    // had not arrived yet would pass for one already removed.
    ASSERT_TRUE(
        StepUntil([&] { return Find(*m_Client, serverID) != nullptr && Find(*m_Server, clientID) != nullptr; }));

    // The client destroys its own object: gone on the server too.
    On(*m_Client, [&] { m_Client->DestroyDelayed(clientID); });
    ASSERT_TRUE(StepUntil([&] { return Find(*m_Server, clientID) == nullptr; }));

    // The client asks the server to destroy the server's object: refused there.
    CapturedLog log;
    On(*m_Client, [&] { m_Client->DestroyDelayed(serverID); });
    // The refusal is logged by the server, so its arrival shows that the request was handled and
    // the check after it is not made too early.
    ASSERT_TRUE(StepUntil([&] { return log.Contains("from player 1 ignored: the player does not own the view"); }));
    EXPECT_NE(Find(*m_Server, serverID), nullptr);

    // A client may only destroy its own player's objects.
    {
        CapturedLog refused;
        // The client is player 1, so 0 names the server's objects. The client refuses this itself,
        // and no round is needed to see the error.
        On(*m_Client, [&] { m_Client->DestroyPlayerObjects(0); });
        EXPECT_TRUE(refused.Contains("A client can only destroy his own player objects, 0 is a remote player"));
    }
    // The server destroys its object everywhere.
    On(*m_Server, [&] { m_Server->DestroyDelayed(serverID); });
    // Gone on the server as soon as the call returns, with no round run; the client's copy goes
    // only once the message has reached it.
    EXPECT_EQ(Find(*m_Server, serverID), nullptr);
    ASSERT_TRUE(StepUntil([&] { return Find(*m_Client, serverID) == nullptr; }));
}
} // namespace NetworkInstantiateTests
