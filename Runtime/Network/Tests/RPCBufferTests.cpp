/*
 * Tests the buffer of remote calls a manager keeps for players who join later: how calls enter it,
 * which ones a removal takes out, its two caps, and when it is sent. Some tests work on the
 * manager directly with AddRPC and RemoveRPCs, others feed it hand-made packets, and the rest
 * connect real clients. Calls that reach a client go through RecordCall into the list behind
 * Arrived, which all clients in the process share. That list outlives each test, so a test that
 * reads it clears it first.
 */
#include "Platform/Transport/BitStream.h"
#include "Platform/Transport/RakPeerInterface.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/Testing/LegacyNetFixture.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace RPCBufferTests
{
// Adds nothing to the fixture; it gives these tests a suite name of their own.
class RPCBufferTest : public LegacyNetTesting::LegacyNetTest
{
};

namespace
{
NetworkViewID Allocated(uint32_t id)
{
    NetworkViewID viewID;
    viewID.SetAllocatedID(id);
    return viewID;
}

// The payload is one 32-bit integer, which RecordCall reads back in the same form.
PeerKit::BitStream IntCall(int32_t value)
{
    PeerKit::BitStream stream;
    stream.Write(value);
    return stream;
}

// Names in buffer order, so a comparison checks both what is left and its sequence.
std::vector<std::string> BufferedNames(const NetworkManager& manager)
{
    std::vector<std::string> names;
    for (const RPCMsg& message : manager.GetRPCBuffer())
        names.push_back(message.name);
    return names;
}

// A packet from a stranger over the bytes (which must outlive it).
PeerKit::Packet PacketOver(std::vector<uint8_t>& bytes)
{
    // The address set here reappears in the log texts some tests expect, so the two have to change
    // together.
    PeerKit::Packet packet;
    packet.systemAddress = PeerKit::SystemAddress("127.0.0.1", 40009);
    packet.data = bytes.data();
    packet.length = static_cast<uint32_t>(bytes.size());
    packet.bitSize = packet.length * 8;
    return packet;
}

// Calls that arrived at a client's registered handler, as "name value".
std::vector<std::string>& Arrived()
{
    // The registered handler is a plain function pointer with no room for a target of its own,
    // hence one static list.
    static std::vector<std::string> s_Arrived;
    return s_Arrived;
}

void RecordCall(PeerKit::RPCParameters* parameters)
{
    // Rounds the bit count up to whole bytes: 32 bits give (32 + 7) / 8 = 4, and 33 would give 5.
    PeerKit::BitStream stream(parameters->input, (parameters->numberOfBitsOfData + 7) / 8);
    int32_t value = 0;
    stream.Read(value);
    Arrived().push_back(std::string(parameters->functionName) + " " + std::to_string(value));
}
} // namespace

TEST_F(RPCBufferTest, RemovalMatchesGroupViewAndSender)
{
    // The three filters of one removal and the calls that must survive it. Player -1 and the zero
    // view ID each match everything, and bit n of the mask selects group n.
    struct Case
    {
        const char* what;
        int player;
        NetworkViewID viewID;
        uint32_t groupMask;
        std::vector<std::string> left;
    };
    // Each row starts from the calls A to D added below. For "one group", 1u << 1 selects group 1,
    // which only B is in. For "all three", player 1 leaves A and C, view 20 leaves C, and mask 1
    // accepts its group 0, so C alone goes.
    const std::vector<Case> cases = {
        {"everything", -1, NetworkViewID(), 0xFFFFFFFFu, {}},
        {"mask 0 removes nothing", -1, NetworkViewID(), 0, {"A", "B", "C", "D"}},
        {"one sender keeps the others' calls", 1, NetworkViewID(), 0xFFFFFFFFu, {"B", "D"}},
        {"one view", -1, Allocated(10), 0xFFFFFFFFu, {"C", "D"}},
        {"one group", -1, NetworkViewID(), 1u << 1, {"A", "C", "D"}},
        {"all three", 1, Allocated(20), 1u, {"A", "B", "D"}},
    };
    NetworkManager& manager = MakeManager("server");
    for (const Case& c : cases)
    {
        // Clears what the previous row left behind, as all rows share one manager.
        manager.RemoveRPCs(-1, NetworkViewID(), 0xFFFFFFFFu);
        ASSERT_TRUE(manager.AddRPC("A", 1, Allocated(10), 0, IntCall(1)));
        ASSERT_TRUE(manager.AddRPC("B", 2, Allocated(10), 1, IntCall(2)));
        ASSERT_TRUE(manager.AddRPC("C", 1, Allocated(20), 0, IntCall(3)));
        // An instantiation a client made is buffered under the zero view ID.
        ASSERT_TRUE(manager.AddRPC("D", 0, NetworkViewID(), 0, IntCall(4)));
        // The zero view ID means any view here, not D's own: in the row for one sender, A and C go
        // although their views are 10 and 20.
        manager.RemoveRPCs(c.player, c.viewID, c.groupMask);
        EXPECT_EQ(BufferedNames(manager), c.left) << c.what;
    }
}

// The number of calls is tried first, then the total of their bytes.
TEST_F(RPCBufferTest, ACallPastEitherCapIsRefusedAndLogged)
{
    NetworkManager& manager = MakeManager("server");
    for (size_t i = 0; i < NetworkManager::kMaxBufferedRPCs; ++i)
        ASSERT_TRUE(manager.AddRPC("Small", 1, Allocated(1), 0, IntCall(static_cast<int32_t>(i))));
    CapturedLog log;
    // The buffer holds exactly the permitted number, so this call is the first one too many.
    EXPECT_FALSE(manager.AddRPC("Small", 1, Allocated(1), 0, IntCall(0)));
    EXPECT_TRUE(log.Contains("RPC 'Small' from player 1 was not buffered"));
    EXPECT_EQ(manager.GetRPCBuffer().size(), NetworkManager::kMaxBufferedRPCs);

    // Without this the count cap would refuse the large calls before the byte cap came into play.
    manager.RemoveRPCs(-1, NetworkViewID(), 0xFFFFFFFFu);
    PeerKit::BitStream large;
    // A sixteenth of the byte cap, so sixteen such calls fill it and even the four bytes of an
    // IntCall find no room.
    const std::vector<uint8_t> block(NetworkManager::kMaxBufferedRPCBytes / 16, 7);
    large.WriteBytes(block.data(), block.size());
    for (int i = 0; i < 16; ++i)
        ASSERT_TRUE(manager.AddRPC("Large", 2, Allocated(1), 0, large)) << i;
    EXPECT_FALSE(manager.AddRPC("Large", 2, Allocated(1), 0, IntCall(0)));
    // Removing frees the room again.
    manager.RemoveRPCs(2, NetworkViewID(), 0xFFFFFFFFu);
    // Succeeds only if the removal also took the large calls' bytes off the running total.
    EXPECT_TRUE(manager.AddRPC("Small", 1, Allocated(1), 0, IntCall(0)));
}

TEST_F(RPCBufferTest, ALateJoinerGetsTheBufferInOrderAndAClientsRemovalTakesBackOnlyItsOwnCalls)
{
    NetworkManager& server = MakeManager("server");
    NetworkManager& client = MakeManager("client");
    ASSERT_EQ(server.InitializeServer(8, 0, false), 0);
    Arrived().clear();
    // Registered before connecting, because the buffered calls are sent as part of joining.
    client.GetPeer()->RegisterAsRemoteProcedureCall("First", &RecordCall);
    client.GetPeer()->RegisterAsRemoteProcedureCall("Second", &RecordCall);
    ASSERT_TRUE(server.AddRPC("First", 0, Allocated(5), 0, IntCall(11)));
    ASSERT_TRUE(server.AddRPC("Second", 0, Allocated(5), 0, IntCall(22)));

    ASSERT_EQ(client.Connect("127.0.0.1", server.GetPort(), 0, ""), 0);
    ASSERT_TRUE(StepUntil([] { return Arrived().size() >= 2; }));
    EXPECT_EQ(Arrived(), (std::vector<std::string>{"First 11", "Second 22"}));
    // The two calls can arrive before the server reports the player, so the test waits for that as
    // well before using player 1 as a sender.
    ASSERT_TRUE(StepUntilEvent("server OnPlayerConnected 1"));

    // A client's removal takes back only the calls it sent itself, whatever player it names.
    ASSERT_TRUE(server.AddRPC("Mine", 1, Allocated(60), 0, IntCall(33)));
    // The request names any player, view and group, yet of the three buffered calls only "Mine"
    // has player 1 as its sender.
    client.RemoveRPCs(-1, NetworkViewID(), 0xFFFFFFFFu);
    // If the server took the -1 at its word, the buffer would go from three calls to none and this
    // wait would fail.
    ASSERT_TRUE(StepUntil([&] { return server.GetRPCBuffer().size() == 2; }));
    EXPECT_EQ(BufferedNames(server), (std::vector<std::string>{"First", "Second"}));
    // The client keeps no buffer of its own.
    EXPECT_TRUE(client.GetRPCBuffer().empty());
}

// The buffer goes out when the server takes the new player, before scripts hear of it: a
// script that empties the buffer on "OnPlayerConnected" does not keep it from that player.
// The client has had its ClientInit (its player ID) when the calls arrive.
TEST_F(RPCBufferTest, ALateJoinerGetsTheBufferAfterItsClientInitAndBeforeOnPlayerConnected)
{
    NetworkManager& server = MakeManager("server");
    NetworkManager& client = MakeManager("client");
    ASSERT_EQ(server.InitializeServer(8, 0, false), 0);
    Arrived().clear();
    // The handler has to be a lambda without captures to convert to a function pointer, and such a
    // lambda can still reach static locals.
    static NetworkManager* s_Client = nullptr;
    static std::vector<int> s_PlayerIDAtArrival;
    s_Client = &client;
    s_PlayerIDAtArrival.clear();
    client.GetPeer()->RegisterAsRemoteProcedureCall("First",
                                                    [](PeerKit::RPCParameters* parameters)
                                                    {
                                                        // Noted at the moment of the call, since an ID read
                                                        // after the waiting would not show which came first.
                                                        s_PlayerIDAtArrival.push_back(s_Client->GetPlayerID());
                                                        RecordCall(parameters);
                                                    });
    ASSERT_TRUE(server.AddRPC("First", 0, Allocated(5), 0, IntCall(11)));
    // The hook runs while the managers are being stepped, and so empties the buffer as soon as the
    // event is reported.
    LegacyNetTesting::g_OnEvent = [&server](NetworkManager&, const std::string& line)
    {
        if (line == "server OnPlayerConnected 1")
            server.RemoveRPCs(-1, NetworkViewID(), 0xFFFFFFFFu);
    };
    ASSERT_EQ(client.Connect("127.0.0.1", server.GetPort(), 0, ""), 0);
    ASSERT_TRUE(StepUntilEvent("server OnPlayerConnected 1"));
    // Shows that the hook did run; otherwise the arrival checked next would prove nothing about
    // the order.
    EXPECT_TRUE(server.GetRPCBuffer().empty());
    ASSERT_TRUE(StepUntil([] { return !Arrived().empty(); }));
    EXPECT_EQ(Arrived(), std::vector<std::string>{"First 11"});
    EXPECT_EQ(s_PlayerIDAtArrival, std::vector<int>{1});
    // The pointer is static and would otherwise outlast the manager it points to.
    s_Client = nullptr;
}

// Only a server passes a targeted call on, and only to a player it has.
TEST_F(RPCBufferTest, ARelayOfATargetedCallNeedsAServerAndAConnectedTarget)
{
    NetworkManager& disconnected = MakeManager("disconnected");
    {
        // The inner scope ends this capture, so the server's part below starts with a log of its
        // own.
        CapturedLog log;
        disconnected.PerformRPCRelaySpecific("Call", IntCall(1), 1);
        EXPECT_TRUE(log.Contains("Relay of RPC call 'Call' ignored: this peer is not the server")) << log.Text();
    }
    NetworkManager& server = MakeManager("server");
    ASSERT_EQ(server.InitializeServer(8, 0, false), 0);
    CapturedLog log;
    // No client has connected at all, so there is no player 3.
    server.PerformRPCRelaySpecific("Call", IntCall(1), 3);
    EXPECT_TRUE(log.Contains("Couldn't relay RPC call 'Call' because the player 3 is not connected")) << log.Text();
}

TEST_F(RPCBufferTest, RemovalRequestsCutShortOrNotToAServerChangeNothing)
{
    // A complete request in wire order: message byte, player, view ID, group mask. These values
    // ask for everything to be removed, so if one were carried out the buffer would be empty.
    PeerKit::BitStream full;
    full.Write(static_cast<uint8_t>(kRemoveRPCsMessage));
    full.Write(static_cast<int32_t>(-1));
    NetworkViewID().Write(full);
    full.Write(0xFFFFFFFFu);
    NetworkManager& server = MakeManager("server");
    ASSERT_EQ(server.InitializeServer(8, 0, false), 0);
    // Tries each cut from one byte up to one short of the whole, so the request breaks off inside
    // or between all of its fields.
    for (uint32_t length = 1; length < full.GetNumberOfBytesUsed(); ++length)
    {
        ASSERT_TRUE(server.AddRPC("Kept", 0, Allocated(5), 0, IntCall(1)));
        std::vector<uint8_t> bytes(full.GetData(), full.GetData() + length);
        PeerKit::Packet packet = PacketOver(bytes);
        CapturedLog log;
        server.DispatchPacketForTests(packet);
        // The sender is no player either, but a request that cannot be read is reported as
        // malformed.
        EXPECT_TRUE(log.Contains("Malformed remove RPCs request from 127.0.0.1:40009")) << length;
        EXPECT_EQ(server.GetRPCBuffer().size(), 1u) << length;
        // Puts the buffer back to empty, so that each round can expect exactly one call.
        server.RemoveRPCs(-1, NetworkViewID(), 0xFFFFFFFFu);
    }
    std::vector<uint8_t> bytes(full.GetData(), full.GetData() + full.GetNumberOfBytesUsed());
    // Dispatched twice below, to two managers, so `bytes` must stay alive and unmoved until the
    // end of the test.
    PeerKit::Packet packet = PacketOver(bytes);
    NetworkManager& disconnected = MakeManager("disconnected");
    // AddRPC works without a running server, which gives the refused request something it could
    // have removed.
    ASSERT_TRUE(disconnected.AddRPC("Kept", 0, Allocated(5), 0, IntCall(1)));
    CapturedLog log;
    disconnected.DispatchPacketForTests(packet);
    EXPECT_TRUE(log.Contains("ignored: this peer is not the server"));
    EXPECT_EQ(disconnected.GetRPCBuffer().size(), 1u);
    // A whole request from someone who is no player takes nothing back.
    ASSERT_TRUE(server.AddRPC("Kept", 0, Allocated(5), 0, IntCall(1)));
    CapturedLog stranger;
    server.DispatchPacketForTests(packet);
    EXPECT_TRUE(stranger.Contains("Remove RPCs request from 127.0.0.1:40009 ignored: it is not a connected player"))
        << stranger.Text();
    EXPECT_EQ(server.GetRPCBuffer().size(), 1u);
}

TEST_F(RPCBufferTest, ARelayedCallReachesTheOtherClientsByModeAndIsBufferedWhenAsked)
{
    NetworkManager& server = MakeManager("server");
    NetworkManager& caller = MakeManager("caller");
    NetworkManager& other = MakeManager("other");
    ASSERT_EQ(server.InitializeServer(8, 0, false), 0);
    Arrived().clear();
    // Both clients record into the same list, so a call that wrongly went back to the caller would
    // show up as an extra entry.
    caller.GetPeer()->RegisterAsRemoteProcedureCall("Relayed", &RecordCall);
    other.GetPeer()->RegisterAsRemoteProcedureCall("Relayed", &RecordCall);
    ASSERT_EQ(caller.Connect("127.0.0.1", server.GetPort(), 0, ""), 0);
    // Connecting one after the other settles the numbering: the caller is player 1 and the other
    // client player 2.
    ASSERT_TRUE(StepUntilEvent("server OnPlayerConnected 1"));
    ASSERT_EQ(other.Connect("127.0.0.1", server.GetPort(), 0, ""), 0);
    ASSERT_TRUE(StepUntilEvent("server OnPlayerConnected 2"));
    // The first entry is the caller, the only one to have joined before the other client.
    const PeerKit::SystemAddress from = server.GetPlayerAddresses()[0].address;

    // Modes 0 and 4 go first: on the one ordered channel they would arrive before mode 1.
    for (int mode : {0, 4, 1, 2, 5, 6})
        server.PeformRPCRelayAll("Relayed", mode, Allocated(5), 0, server.GetTimestamp(), from, IntCall(mode));
    ASSERT_TRUE(StepUntil([] { return Arrived().size() >= 4; }));
    StepRounds(20); // the caller is excluded: nothing more may arrive
    // Modes 0 and 4 deliver nothing to the other client, while the remaining four arrive once each
    // in the order they were relayed.
    EXPECT_EQ(Arrived(), (std::vector<std::string>{"Relayed 1", "Relayed 2", "Relayed 5", "Relayed 6"}));
    // Three of the six calls are kept. All have the same name, so the test checks their number and
    // sender, not which modes they came from.
    ASSERT_EQ(server.GetRPCBuffer().size(), 3u);
    for (const RPCMsg& message : server.GetRPCBuffer())
        EXPECT_EQ(message.sender, 1);
}

// A joining player is sent whatever the buffer holds, so calls left over from an ended session
// would reach players of the next one.
TEST_F(RPCBufferTest, DisconnectingEmptiesTheBuffer)
{
    NetworkManager& server = MakeManager("server");
    ASSERT_EQ(server.InitializeServer(8, 0, false), 0);
    ASSERT_TRUE(server.AddRPC("A", 0, Allocated(5), 0, IntCall(1)));
    server.Disconnect(0, true);
    EXPECT_TRUE(server.GetRPCBuffer().empty());
}
} // namespace RPCBufferTests
