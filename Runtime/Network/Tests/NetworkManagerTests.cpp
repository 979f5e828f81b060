#include "Platform/Transport/BitStream.h"
#include "Platform/Transport/Peer.h"
#include "Runtime/Input/Testing/ManualClock.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/Testing/LegacyNetFixture.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace NetworkManagerTests
{
namespace
{
using LegacyNetTesting::LegacyNetTest;
using NetworkManagerTest = LegacyNetTest;

const PeerKit::SystemAddress kServer("127.0.0.1", 40001);
const PeerKit::SystemAddress kStranger("127.0.0.1", 40009);

struct Injected
{
    std::vector<uint8_t> bytes;
    PeerKit::SystemAddress from;
};

void Inject(NetworkManager& manager, const Injected& message)
{
    std::vector<uint8_t> bytes = message.bytes;
    PeerKit::Packet packet;
    packet.systemAddress = message.from;
    packet.data = bytes.data();
    packet.length = static_cast<uint32_t>(bytes.size());
    packet.bitSize = packet.length * 8;
    manager.DispatchPacketForTests(packet);
}

struct DispatchCase
{
    uint8_t id;
    const char* text;
    int event; // the OnFailedToConnect value, 0 for none
};

TEST_F(NetworkManagerTest, EachHandledIdentifierLogsItsTextAndEvent)
{
    NetworkManager& client = MakeManager("client");
    const DispatchCase cases[] = {
        {15, "The connection request to 127.0.0.1:40001 failed. Are you sure the server can be connected to?", 15},
        {16, "Failed to connect to 127.0.0.1:40001 because this system is already connected.", 16},
        {18, "The system we attempted to connect to is not accepting new connections.", 18},
        {21, "We preset an RSA public key which does not match", 21},
        {22, "We are banned from the system we attempted to connect to.", 22},
        {23, "The remote system is using a password and has refused our connection", 23},
        {26, "A packet has been tampered with in transit.", 0},
        {99, "Unhandled message 99 from 127.0.0.1:40001", 0},
        {27, "Unhandled message 27 from 127.0.0.1:40001", 0},
    };
    for (const DispatchCase& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.id));
        CapturedLog log;
        Events().clear();
        Inject(client, {{c.id, 0, 0}, kServer});
        EXPECT_TRUE(log.Contains(c.text)) << log.Text();
        if (c.event != 0)
            EXPECT_EQ(Events(), std::vector<std::string>{"client OnFailedToConnect " + std::to_string(c.event)});
        else
            EXPECT_TRUE(Events().empty());
    }

    // 23 from the proxy names the proxy; id 1 does nothing at all.
    client.SetProxyAddress(kStranger);
    CapturedLog log;
    Inject(client, {{23}, kStranger});
    EXPECT_TRUE(log.Contains("The proxy server is using a password")) << log.Text();
    log.Clear();
    Inject(client, {{1}, kServer});
    EXPECT_EQ(log.Entries(), 0u);
    // A timestamped packet of 10 bytes or more is named by byte 9.
    Inject(client, {{27, 0, 0, 0, 0, 0, 0, 0, 0, 99}, kServer});
    EXPECT_TRUE(log.Contains("Unhandled message 99")) << log.Text();
}

TEST_F(NetworkManagerTest, RelayMessagesCountOnlyFromTheConfiguredProxy)
{
    NetworkManager& server = MakeManager("server");
    server.SetRoleForTests(NetworkManager::kServer, PeerKit::UNASSIGNED_SYSTEM_ADDRESS, false);
    // A forged relayed init request from another peer must not make a player.
    const std::vector<uint8_t> relayedInit = {135, 0xFE, 0xFF, 0xFF, 0x80, 0x9C, 0x41, 131, 0, 0, 0, 1};
    for (bool useProxy : {false, true})
    {
        server.SetUseProxy(useProxy);
        server.SetProxyAddress(kServer);
        CapturedLog log;
        Inject(server, {relayedInit, kStranger});
        Inject(server, {{136, 0, 0, 0, 1, 0x9C, 0x41}, kStranger});
        EXPECT_EQ(log.Count("Relay message from 127.0.0.1:40009 ignored: it is not the proxy server"), 2u);
        EXPECT_EQ(server.GetConnectionCount(), 0);
        EXPECT_TRUE(Events().empty());
    }
    // From the proxy, the relayed request makes a relayed player; an unasked 136 is refused.
    CapturedLog log;
    Inject(server, {relayedInit, kServer});
    ASSERT_EQ(server.GetConnectionCount(), 1);
    EXPECT_TRUE(server.GetPlayerAddresses()[0].relayed);
    EXPECT_EQ(server.GetPlayerAddresses()[0].address, PeerKit::SystemAddress("127.0.0.1", 40001));
    Inject(server, {{136, 0, 0, 0, 1, 0x9C, 0x41}, kServer});
    EXPECT_TRUE(log.Contains("Proxy server init from 127.0.0.1:40001 ignored")) << log.Text();
    EXPECT_EQ(server.GetRelayPort(), 0);
    // The same relayed client asking again is dropped.
    Inject(server, {relayedInit, kServer});
    EXPECT_EQ(server.GetConnectionCount(), 1);
    EXPECT_TRUE(log.Contains("Repeated init request from 127.0.0.1:40001 ignored")) << log.Text();
}

TEST_F(NetworkManagerTest, HandshakeMessagesAreRefusedOutsideTheirRole)
{
    NetworkManager& manager = MakeManager("peer");
    PeerKit::BitStream init;
    init.Write(static_cast<uint8_t>(kClientInit));
    for (int32_t value : {1, 0, 1, 50, 1, 0})
        init.Write(value);
    const std::vector<uint8_t> clientInit(init.GetData(), init.GetData() + init.GetNumberOfBytesUsed());

    CapturedLog log;
    // Not connecting: ClientInit is dropped; not a server: InitRequest is dropped.
    Inject(manager, {clientInit, kServer});
    Inject(manager, {{131, 0, 0, 0, 1}, kServer});
    EXPECT_EQ(manager.GetPeerType(), NetworkManager::kDisconnected);
    EXPECT_EQ(manager.GetConnectionCount(), 0);
    // Connecting, but from someone else than the server.
    manager.SetRoleForTests(NetworkManager::kDisconnected, kServer, true);
    Inject(manager, {clientInit, kStranger});
    EXPECT_EQ(manager.GetPeerType(), NetworkManager::kDisconnected);
    EXPECT_EQ(log.Count("Client init from"), 2u) << log.Text();
    EXPECT_EQ(log.Count("Init request from 127.0.0.1:40001 ignored: this peer is not a server"), 1u);

    // A batch count beyond the bytes left, or beyond the cap, changes nothing.
    for (uint32_t count : {2u, 4097u, 0xFFFFFFFFu})
    {
        std::vector<uint8_t> bad = clientInit;
        bad[17] = static_cast<uint8_t>(count >> 24);
        bad[18] = static_cast<uint8_t>(count >> 16);
        bad[19] = static_cast<uint8_t>(count >> 8);
        bad[20] = static_cast<uint8_t>(count);
        log.Clear();
        Inject(manager, {bad, kServer});
        EXPECT_TRUE(log.Contains("Malformed client init from 127.0.0.1:40001")) << count;
        EXPECT_EQ(manager.GetPeerType(), NetworkManager::kDisconnected);
    }
    // Then the good one, once: a second copy is refused.
    Inject(manager, {clientInit, kServer});
    EXPECT_EQ(manager.GetPeerType(), NetworkManager::kClient);
    EXPECT_EQ(manager.GetPlayerID(), 1);
    EXPECT_EQ(manager.GetViewIDAllocator().GetAvailableCount(), 50);
    EXPECT_EQ(Events(), std::vector<std::string>{"peer OnConnectedToServer"});
    Inject(manager, {clientInit, kServer});
    EXPECT_EQ(manager.GetConnectionCount(), 1);
}

TEST_F(NetworkManagerTest, GroupsAndUnknownPlayers)
{
    NetworkManager& server = MakeManager("server");
    server.SetRoleForTests(NetworkManager::kServer, PeerKit::UNASSIGNED_SYSTEM_ADDRESS, false);
    server.SetSendingGroupEnabled(3u, false);
    EXPECT_FALSE(server.MaySend(3));
    EXPECT_TRUE(server.MaySend(4));
    // 32 and above select no bit: enabling changes nothing, and the group is never sendable.
    server.SetSendingGroupEnabled(32u, true);
    EXPECT_FALSE(server.MaySend(32));
    EXPECT_FALSE(server.MaySend(3));
    // 259 is taken modulo 256: group 3.
    server.SetSendingGroupEnabled(259u, true);
    EXPECT_TRUE(server.MaySend(3));

    CapturedLog log;
    server.SetSendingGroupEnabled(7, 1u, true);
    server.SetReceivingGroupEnabled(7, 1u, true);
    server.CloseConnection(7, true);
    EXPECT_TRUE(log.Contains("SetSendingEnabled failed because the player is not connected."));
    EXPECT_TRUE(log.Contains("SetReceivingEnabled failed because the player is not connected."));
    EXPECT_TRUE(log.Contains("Couldn't close connection because the player is not connected."));
    EXPECT_EQ(server.GetGUID(-2), "0");
    EXPECT_EQ(server.GetIPAddress(7), "");
    EXPECT_EQ(server.GetPort(7), 0);
    EXPECT_FALSE(server.MaySendToPlayer(kStranger, 0));
    EXPECT_FALSE(server.MayReceiveFromPlayer(kStranger, 0));
}

TEST_F(NetworkManagerTest, LogHelpersFollowTheDebugLevel)
{
    NetworkManager& manager = MakeManager("peer");
    for (int level : {0, 1, 2})
    {
        SCOPED_TRACE(level);
        manager.SetDebugLevel(level);
        CapturedLog log;
        NetworkError(nullptr, "error %d", 1);
        NetworkWarning(nullptr, "warning %d", 2);
        NetworkInfo(nullptr, "info %d", 3);
        NetworkLog(nullptr, "full %d", 4);
        EXPECT_TRUE(log.Contains("error 1"));
        EXPECT_TRUE(log.Contains("warning 2"));
        EXPECT_EQ(log.Contains("info 3"), level >= 1);
        EXPECT_EQ(log.Contains("full 4"), level >= 2);
    }
}

TEST_F(NetworkManagerTest, ViewScopeAndGroupChecks)
{
    MakeManager("server");
    Orvane::GameObject& object = ObjectModelTesting::MakeGameObject("viewed", "NetworkView");
    NetworkView& view = ObjectModelTesting::Get<NetworkView>(object);
    CapturedLog log;
    view.SetGroup(5);
    view.SetGroup(32);
    EXPECT_EQ(view.GetGroup(), 5u);
    EXPECT_TRUE(log.Contains("Groups must be between 0 and 31."));
    // An index beyond the scope set extends it and is in scope; one set out stays out.
    EXPECT_TRUE(view.CheckScope(6));
    view.SetScope(6, false);
    EXPECT_FALSE(view.CheckScope(6));
    EXPECT_FALSE(view.SetPlayerScope(9, true));
    EXPECT_TRUE(log.Contains("Player index 9 not found when setting scope in network view AllocatedID: 0"));
    // Clearing an unsent index beyond the set grows nothing; owner and initial state clear.
    view.SetInitState(10, false);
    EXPECT_FALSE(view.HasInitState(10));
    view.SetInitState(2, true);
    view.ClearInitStateAndOwner();
    EXPECT_FALSE(view.HasInitState(2));
    EXPECT_EQ(view.GetOwnerAddress().binaryAddress, 0u);
}

TEST_F(NetworkManagerTest, MinimumViewIDsBelowOneBecomeOne)
{
    NetworkManager& server = MakeManager("server");
    server.SetMinimumAllocatableViewIDs(0);
    EXPECT_EQ(server.GetMinimumAllocatableViewIDs(), 1);
    server.SetMinimumAllocatableViewIDs(-40);
    EXPECT_EQ(server.GetMinimumAllocatableViewIDs(), 1);
}

// ---- Real peers on 127.0.0.1 ----

TEST_F(NetworkManagerTest, TwoClientsBecomePlayersAndALeaverFreesItsInitIndex)
{
    NetworkManager& server = MakeManager("server");
    NetworkManager& first = MakeManager("first");
    NetworkManager& second = MakeManager("second");
    ASSERT_EQ(server.InitializeServer(8, 0, false), 0);
    EXPECT_EQ(Events(), std::vector<std::string>{"server OnServerInitialized 0"});
    const int port = server.GetPort();
    ASSERT_NE(port, 0);

    Orvane::GameObject& object = ObjectModelTesting::MakeGameObject("viewed", "NetworkView");
    NetworkView& view = ObjectModelTesting::Get<NetworkView>(object);

    ASSERT_EQ(first.Connect("127.0.0.1", port, 0, ""), 0);
    ASSERT_TRUE(StepUntilEvent("first OnConnectedToServer"));
    ASSERT_TRUE(StepUntilEvent("server OnPlayerConnected 1"));
    ASSERT_EQ(second.Connect("127.0.0.1", port, 0, ""), 0);
    ASSERT_TRUE(StepUntilEvent("second OnConnectedToServer"));
    ASSERT_TRUE(StepUntilEvent("server OnPlayerConnected 2"));

    ASSERT_EQ(server.GetConnectionCount(), 2);
    EXPECT_EQ(server.GetPlayerAddresses()[0].initIndex, 0);
    EXPECT_EQ(server.GetPlayerAddresses()[1].initIndex, 1);
    EXPECT_EQ(first.GetPlayerID(), 1);
    EXPECT_EQ(second.GetPlayerID(), 2);
    EXPECT_EQ(first.GetPeerType(), NetworkManager::kClient);
    EXPECT_EQ(first.GetServerAddress().port, port);
    // Minimum 100 with batches of 50: two batches each.
    EXPECT_EQ(first.GetViewIDAllocator().GetAvailableCount(), 100);
    EXPECT_EQ(server.GetNetworkViewIDOwner(NetworkViewID()), 0);
    EXPECT_EQ(server.GetGUID(1), std::to_string(first.GetPeer()->GetMyGUID().g));

    // Player 1's initial state went out; then it leaves.
    view.SetInitState(0, true);
    view.SetScope(0, false);
    first.Disconnect(200, true);
    ASSERT_TRUE(StepUntilEvent("server OnPlayerDisconnected 1"));
    EXPECT_EQ(server.GetConnectionCount(), 1);
    EXPECT_TRUE(HasEvent("first OnDisconnectedFromServer 19"));

    // The next joiner gets the freed index 0, with its initial-state bit cleared and in scope.
    first.SetMinimumAllocatableViewIDs(51);
    server.SetMinimumAllocatableViewIDs(51);
    ASSERT_EQ(first.Connect("127.0.0.1", port, 0, ""), 0);
    ASSERT_TRUE(StepUntilEvent("server OnPlayerConnected 3"));
    ASSERT_TRUE(StepUntil([&] { return first.GetPeerType() == NetworkManager::kClient; }));
    EXPECT_EQ(server.GetPlayerEntry(3)->initIndex, 0);
    EXPECT_FALSE(view.HasInitState(0));
    EXPECT_TRUE(view.CheckScope(0));
    EXPECT_EQ(first.GetViewIDAllocator().GetAvailableCount(), 100); // 51 needs two batches
}

TEST_F(NetworkManagerTest, ConnectFormsByAddressList)
{
    ManualClock clock(1000.0);
    NetworkManager& server = MakeManager("server");
    NetworkManager& listed = MakeManager("listed");
    NetworkManager& empty = MakeManager("empty");
    ASSERT_EQ(server.InitializeServer(8, 0, false), 0);
    const int port = server.GetPort();

    // An empty list is refused; a list of empty strings starts nothing and never times out.
    {
        CapturedLog log;
        EXPECT_EQ(empty.Connect(std::vector<std::string>{}, port, 0, ""), -4);
        EXPECT_TRUE(log.Contains("Empty host IP list given in Connect"));
    }
    EXPECT_EQ(empty.Connect(std::vector<std::string>{"", ""}, port, 0, ""), 0);
    EXPECT_FALSE(empty.GetPeer()->IsActive());
    // A one-address list answers what the single call does: here a refused address.
    EXPECT_EQ(empty.Connect(std::vector<std::string>{"not an address"}, port, 0, ""),
              empty.Connect("not an address", port, 0, ""));
    EXPECT_EQ(empty.Connect("not an address", port, 0, ""), -3);

    // An address that never answers first, then the server: the one that answered is joined.
    // (The broadcast address: the socket refuses to send there, so no reply can come, whatever
    // the host's network does with other addresses.)
    ASSERT_EQ(listed.Connect(std::vector<std::string>{"255.255.255.255", "127.0.0.1"}, port, 0, ""), 0);
    ASSERT_TRUE(StepUntilEvent("listed OnConnectedToServer"));
    EXPECT_EQ(listed.GetServerAddress(), PeerKit::SystemAddress("127.0.0.1", static_cast<uint16_t>(port)));

    // No answer (a port nothing listens on): -5 once the whole-second difference reaches 6.
    PeerKit::Peer closed;
    PeerKit::SocketDescriptor closedSocket;
    ASSERT_TRUE(closed.Startup(1, 1, &closedSocket, 1));
    const int deadPort = closed.GetInternalID().port;
    closed.Shutdown(0);
    NetworkManager& lost = MakeManager("lost");
    ASSERT_EQ(lost.Connect(std::vector<std::string>{"127.0.0.1", "127.0.0.2"}, deadPort, 0, ""), 0);
    clock.Advance(5.0);
    StepRounds(3);
    EXPECT_FALSE(HasEvent("lost OnFailedToConnect -5"));
    clock.Advance(1.0);
    StepRounds(1);
    EXPECT_TRUE(HasEvent("lost OnFailedToConnect -5"));
    EXPECT_FALSE(HasEvent("empty OnFailedToConnect -5"));
}

TEST_F(NetworkManagerTest, StoppingTheQueueInAHandlerLeavesTheRestInThePeer)
{
    NetworkManager& server = MakeManager("server");
    ASSERT_EQ(server.InitializeServer(8, 0, false), 0);
    const uint16_t port = static_cast<uint16_t>(server.GetPort());

    PeerKit::Peer raw;
    PeerKit::SocketDescriptor socket;
    ASSERT_TRUE(raw.Startup(2, 1, &socket, 1));
    ASSERT_TRUE(raw.Connect("127.0.0.1", port, nullptr, 0));
    const PeerKit::SystemAddress serverAddress("127.0.0.1", port);
    ASSERT_TRUE(StepUntil(
        [&]
        {
            raw.Update();
            PeerKit::Packet* packet = raw.Receive();
            const bool accepted = packet != nullptr && packet->data[0] == PeerKit::ID_CONNECTION_REQUEST_ACCEPTED;
            if (packet != nullptr)
                raw.DeallocatePacket(packet);
            return accepted;
        }));
    LegacyNetTesting::g_OnEvent = [](NetworkManager& manager, const std::string& line)
    {
        if (line == "server OnPlayerConnected 1")
            manager.SetMessageQueueRunning(false);
    };
    CapturedLog log;
    const uint8_t request[] = {131, 0, 0, 0, 1};
    const uint8_t unknown[] = {150};
    raw.Send(reinterpret_cast<const char*>(request), 5, PeerKit::HIGH_PRIORITY, PeerKit::RELIABLE_ORDERED, 0,
             serverAddress, false);
    raw.Send(reinterpret_cast<const char*>(unknown), 1, PeerKit::HIGH_PRIORITY, PeerKit::RELIABLE_ORDERED, 0,
             serverAddress, false);
    raw.Send(reinterpret_cast<const char*>(unknown), 1, PeerKit::HIGH_PRIORITY, PeerKit::RELIABLE_ORDERED, 0,
             serverAddress, false);
    ASSERT_TRUE(StepUntil(
        [&]
        {
            raw.Update();
            return HasEvent("server OnPlayerConnected 1");
        }));
    // The two later messages are waiting, not handled, while the queue is stopped.
    auto* serverPeer = static_cast<PeerKit::Peer*>(server.GetPeer());
    ASSERT_TRUE(StepUntil(
        [&]
        {
            raw.Update();
            return serverPeer->GetWaitingPacketsForTests() >= 2;
        }));
    StepRounds(5);
    EXPECT_EQ(log.Count("Unhandled message 150"), 0u);
    server.SetMessageQueueRunning(true);
    ASSERT_TRUE(StepUntil([&] { return log.Count("Unhandled message 150") == 2; }));
}

TEST_F(NetworkManagerTest, TheStatePassRunsOnlyWithPlayersAfterTheSendInterval)
{
    ManualClock clock(50.0);
    NetworkManager& server = MakeManager("server");
    ASSERT_EQ(server.InitializeServer(8, 0, false), 0);
    server.NetworkUpdate();
    EXPECT_EQ(server.GetLastStateSendTime(), -1.0f); // no players yet

    const std::vector<uint8_t> request = {131, 0, 0, 0, 1};
    Inject(server, {request, kStranger});
    ASSERT_EQ(server.GetConnectionCount(), 1);
    server.NetworkUpdate();
    const float first = server.GetLastStateSendTime();
    EXPECT_GT(first, 0.0f);
    clock.Advance(1.0 / 30.0);
    server.NetworkUpdate();
    EXPECT_EQ(server.GetLastStateSendTime(), first);
    clock.Advance(1.0 / 20.0);
    server.NetworkUpdate();
    EXPECT_GT(server.GetLastStateSendTime(), first);
}
} // namespace
} // namespace NetworkManagerTests
