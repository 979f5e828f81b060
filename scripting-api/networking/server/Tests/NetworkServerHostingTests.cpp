// The game server's hosting over the fake transport: listening with and without a host, the
// stop paths, external and local connections, the connect and disconnect callbacks, errors, the
// prune schedule of destroyed objects and the refusals of becoming the host.
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/ObjectRef.h"
#include "scripting-api/networking/NetworkingRegistration.h"
#include "scripting-api/networking/client/ClientScene.h"
#include "scripting-api/networking/messages/MsgType.h"
#include "scripting-api/networking/messages/NetworkReader.h"
#include "scripting-api/networking/objects/NetworkCRC.h"
#include "scripting-api/networking/objects/NetworkIdentity.h"
#include "scripting-api/networking/objects/Testing/NetworkObjectsFixture.h"
#include "scripting-api/networking/server/NetworkServer.h"
#include "scripting-api/networking/transport/LocalConnections.h"
#include "scripting-api/networking/transport/NetworkClient.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace NetworkServerHostingTests
{
namespace
{
using OrvaneEngine::Networking::MsgType;
using OrvaneEngine::Networking::NetworkClient;
using OrvaneEngine::Networking::NetworkConnection;
using OrvaneEngine::Networking::NetworkCRC;
using OrvaneEngine::Networking::NetworkInstanceId;
using OrvaneEngine::Networking::NetworkMessage;
using OrvaneEngine::Networking::NetworkMessageDelegate;
using OrvaneEngine::Networking::NetworkServer;
using OrvaneEngine::Networking::Testing::NetworkObjectsTest;

// Handlers append one text line per call, so a test can compare both the calls and their order
// with a single vector. The handlers are bound to this object's address, which is why the fixture
// keeps it as a member rather than a temporary.
struct Heard
{
    std::vector<std::string> seen;
    void OnConnect(NetworkMessage& m) { seen.push_back("connect " + std::to_string(m.conn->connectionId)); }
    void OnDisconnect(NetworkMessage& m) { seen.push_back("disconnect " + std::to_string(m.conn->connectionId)); }
    // The error code is read from the message body as an Int32, so "error 2 5" means code 5 on
    // connection 2.
    void OnError(NetworkMessage& m)
    {
        seen.push_back("error " + std::to_string(m.conn->connectionId) + " " + std::to_string(m.reader->ReadInt32()));
    }
};

class NetworkServerHostingTest : public NetworkObjectsTest
{
protected:
    // Binds connect and disconnect only. A test that wants errors in the same list registers the
    // error handler itself, so the others see just the connection events.
    void Register()
    {
        NetworkServer::RegisterHandler(MsgType::Connect,
                                       NetworkMessageDelegate::Bind<&Heard::OnConnect>(&heard, "OnConnect"));
        NetworkServer::RegisterHandler(MsgType::Disconnect,
                                       NetworkMessageDelegate::Bind<&Heard::OnDisconnect>(&heard, "OnDisconnect"));
    }
    // Counts over what SentFrames() reports so far, not since the last call, so a test that
    // compares two situations uses a different connection id for each.
    int CountFrames(int connectionId, int16_t msgType) const
    {
        int count = 0;
        for (const SentFrame& frame : SentFrames())
            if (frame.connectionId == connectionId && frame.msgType == msgType)
                ++count;
        return count;
    }
    Heard heard;
};

TEST_F(NetworkServerHostingTest, ListenOpensAHostUnlessToldNotToAndAFailedListenChangesNothing)
{
    CapturedLog log;
    struct Case
    {
        bool dontListen;
        bool refuseHost;
        bool result;
        // The number of hosts this row's Listen adds, not the total on the fake transport.
        int hosts;
        // The value expected after the call: 1500 once listening has succeeded, or the zero set
        // just before it when listening fails.
        uint16_t maxPacketSize;
    };
    // The rows are a normal listen, a listen told not to open a host, and a transport that refuses
    // the host. The second still succeeds and becomes active with no host added; the third returns
    // false, stays inactive and leaves the packet size at 0.
    for (const Case c :
         {Case{false, false, true, 1, 1500}, Case{true, false, true, 0, 1500}, Case{false, true, false, 0, 0}})
    {
        // The previous row may have left an active server. Shutdown also clears dontListen, so the
        // row's own flag has to be set after this call, not before it.
        NetworkServer::Shutdown();
        // Zeroes the configuration so that a 1500 left by an earlier row cannot be mistaken for
        // this row's result.
        NetworkServer::SetConfigurationForTests(0, 0);
        (*m_Fake)->refuseHost = c.refuseHost;
        // Taken after the shutdown, so the difference below covers only what this Listen opens.
        const int hostsBefore = (*m_Fake)->HostCount();
        NetworkServer::set_dontListen(c.dontListen);
        EXPECT_EQ(NetworkServer::Listen(7777), c.result) << c.dontListen << c.refuseHost;
        EXPECT_EQ(NetworkServer::get_active(), c.result);
        EXPECT_EQ((*m_Fake)->HostCount() - hostsBefore, c.hosts);
        EXPECT_EQ(NetworkServer::get_maxPacketSize(), c.maxPacketSize);
    }
    (*m_Fake)->refuseHost = false;
}

TEST_F(NetworkServerHostingTest, ShutdownClearsDontListenAndDisconnectAllKeepsTheServerAndItsHost)
{
    CapturedLog log;
    ASSERT_TRUE(NetworkServer::Listen(7777));
    NetworkServer* const server = NetworkServer::TryGetInstance();
    // Stops the server being active but, unlike Shutdown, keeps the same instance and its open
    // host, as the next three checks show.
    NetworkServer::DisconnectAll();
    EXPECT_FALSE(NetworkServer::get_active());
    EXPECT_EQ(NetworkServer::TryGetInstance(), server);
    EXPECT_EQ((*m_Fake)->HostCount(), 1);

    // Set only now, once Listen has opened a host, so that Shutdown meets an open host and the
    // flag together.
    NetworkServer::set_dontListen(true);
    NetworkServer::Shutdown();
    EXPECT_FALSE(NetworkServer::get_dontListen());
    EXPECT_FALSE(NetworkServer::get_active());
    EXPECT_EQ(NetworkServer::TryGetInstance(), nullptr);
    // dontListen was set, so the host was left open.
    EXPECT_EQ((*m_Fake)->HostCount(), 1);
    NetworkServer::Update(); // never builds a server
    EXPECT_EQ(NetworkServer::TryGetInstance(), nullptr);
}

TEST_F(NetworkServerHostingTest, ExternalConnectionsTakeTheirSlotsOnceAndLeaveOnce)
{
    CapturedLog log;
    Register();
    // The table is indexed by connection id, so placing connection 1 gives it two entries, with
    // slot 0 empty.
    NetworkServer::AddConnectionForTests(MakeConnection(1, false));
    ASSERT_EQ(NetworkServer::get_connections().size(), 2u);
    // Id 3 lies past the end of the two-entry table. Adding it grows the table to four entries and
    // leaves the skipped slot 2 null, so code walking the table must expect null entries.
    auto three = std::make_shared<NetworkConnection>();
    three->connectionId = 3;
    EXPECT_TRUE(NetworkServer::AddExternalConnection(three));
    ASSERT_EQ(NetworkServer::get_connections().size(), 4u);
    EXPECT_EQ(NetworkServer::get_connections()[2], nullptr);
    EXPECT_EQ(NetworkServer::get_connections()[3], three);
    // Only the external connection is announced to the connect handler; connection 1, placed by
    // the test helper, raised nothing.
    EXPECT_EQ(heard.seen, std::vector<std::string>{"connect 3"});

    struct Case
    {
        int id;
        // Null where only the refusal is checked and no log line is expected by the test.
        const char* line;
    };
    // Slot 0 already exists but is empty, so this add succeeds without growing the table. It also
    // sets up the first row below, which needs that slot taken.
    auto zero = std::make_shared<NetworkConnection>();
    zero->connectionId = 0;
    ASSERT_TRUE(NetworkServer::AddExternalConnection(zero));
    for (const Case c : {Case{0, "External connection 0 refused: its slot is taken"},
                         Case{70000, "External connection 70000 refused"}, Case{-1, nullptr}})
    {
        auto connection = std::make_shared<NetworkConnection>();
        connection->connectionId = c.id;
        EXPECT_FALSE(NetworkServer::AddExternalConnection(connection)) << c.id;
        if (c.line != nullptr)
        {
            EXPECT_TRUE(log.Contains(c.line)) << log.Text();
        }
    }

    EXPECT_FALSE(NetworkServer::RemoveExternalConnection(1)); // a transport connection, never added
    EXPECT_TRUE(log.Contains("External connection 1 is not known")) << log.Text();
    EXPECT_TRUE(NetworkServer::RemoveExternalConnection(3));
    // Removal nulls the slot and does not shrink the table, so index 3 is still valid here.
    EXPECT_EQ(NetworkServer::get_connections()[3], nullptr);
    // The id was forgotten with the first removal, so a repeat is refused just like an id that was
    // never added.
    EXPECT_FALSE(NetworkServer::RemoveExternalConnection(3));
}

TEST_F(NetworkServerHostingTest, AConnectGetsTheServersDelayAndTheScriptTableOnlyWhileTheCheckIsOn)
{
    CapturedLog log;
    NetworkCRC::RegisterBehaviour("TestBehaviourA", 0);
    // Set before any connection arrives: a new connection takes the server's delay when it
    // connects, which the channel check below reads back as 0.25.
    NetworkServer::set_maxDelay(0.25f);
    ASSERT_TRUE(NetworkServer::Listen(7777));
    Register();
    const int host = NetworkServer::get_serverHostId();
    for (const bool check : {true, false})
    {
        NetworkCRC::set_scriptCRCCheck(check);
        // A separate id for each pass keeps the frame counts apart: connection 4 expects one CRC
        // frame, connection 5 none.
        const int id = check ? 4 : 5;
        (*m_Fake)->PushKind(host, 1, id);
        // Reads the queued event of kind 1, a connect, which places the connection in the slot of
        // its id and calls the connect handler.
        NetworkServer::Update();
        const auto& connection = NetworkServer::get_connections().at(static_cast<size_t>(id));
        ASSERT_NE(connection, nullptr);
        EXPECT_FLOAT_EQ(connection->GetChannel(0)->get_maxDelay(), 0.25f);
        // The delay holds the table back; flushing sends what is there.
        connection->FlushChannels();
        EXPECT_EQ(CountFrames(id, MsgType::CRC), check ? 1 : 0) << check;
    }
    EXPECT_EQ(heard.seen, (std::vector<std::string>{"connect 4", "connect 5"}));
}

TEST_F(NetworkServerHostingTest, ADisconnectWithAnErrorIsStillHeardLeavesEveryObserverListAndIsDisposed)
{
    CapturedLog log;
    ASSERT_TRUE(NetworkServer::Listen(7777));
    Register();
    NetworkServer::RegisterHandler(MsgType::Error, NetworkMessageDelegate::Bind<&Heard::OnError>(&heard, "OnError"));
    const int host = NetworkServer::get_serverHostId();
    (*m_Fake)->PushKind(host, 1, 2);
    NetworkServer::Update();
    // A copy of the shared pointer, not a reference into the table: it keeps the connection alive
    // after the server clears the slot, so that its disposal can be checked.
    const std::shared_ptr<NetworkConnection> connection = NetworkServer::get_connections().at(2);
    ASSERT_NE(connection, nullptr);
    // Set by hand rather than through SetClientReady, so the connection observes only the object
    // added to it below.
    connection->isReady = true;
    NetworkServer::SetActiveForTests(true);
    Networked object = MakeNetworked("Watched", {m_Classes.a});
    object.identity->OnStartServer(false);
    object.identity->AddObserver(connection);
    ASSERT_EQ(object.identity->get_observers()->size(), 1u);

    (*m_Fake)->PushKind(host, 2, 2, 5);
    NetworkServer::Update();
    // The event was a disconnect, kind 2, for connection 2 with error 5. The error handler runs
    // first and the disconnect handler after it, so an error does not replace the disconnect.
    EXPECT_EQ(heard.seen, (std::vector<std::string>{"connect 2", "error 2 5", "disconnect 2"}));
    EXPECT_TRUE(object.identity->get_observers()->empty());
    EXPECT_TRUE(connection->IsDisposed());
    // The slot is emptied but not erased, so at(2) does not throw.
    EXPECT_EQ(NetworkServer::get_connections().at(2), nullptr);
    EXPECT_TRUE(log.Contains("Server disconnect error 5")) << log.Text();
}

// A client's message may end the game: its handler shuts the server down from inside the
// server's own update, which goes on until it returns. The next listen starts a fresh server.
struct StopsTheServer
{
    // Counts calls, to tell how many frames were still dispatched after the first one shut the
    // server down.
    int heard = 0;
    void OnStop(NetworkMessage&)
    {
        ++heard;
        NetworkServer::Shutdown();
    }
};

TEST_F(NetworkServerHostingTest, AHandlerMayShutTheServerDownFromInsideItsUpdate)
{
    ASSERT_TRUE(NetworkServer::Listen(7777));
    StopsTheServer stopper;
    // The id needs two bytes, low byte first: 300 & 0xff is 44 and 300 >> 8 is 1. With the two
    // zero bytes ahead of it a frame is 0, 0, 44, 1, so the eight bytes below hold two frames.
    constexpr int16_t kStop = 300;
    NetworkServer::RegisterHandler(kStop, NetworkMessageDelegate::Bind<&StopsTheServer::OnStop>(&stopper, "OnStop"));
    const int host = NetworkServer::get_serverHostId();
    (*m_Fake)->PushKind(host, 1, 2);
    // The connect has to be handled before the data is queued, so that connection 2 is in the
    // table when its packets arrive.
    NetworkServer::Update();
    ASSERT_NE(NetworkServer::get_connections().at(2), nullptr);
    // Two frames in one packet, then another packet. The rest of the packet still reaches its
    // handler, as after a disconnect from inside one; the next packet is not read.
    const std::vector<uint8_t> frames = {0, 0, 300 & 0xff, 300 >> 8, 0, 0, 300 & 0xff, 300 >> 8};
    (*m_Fake)->PushKind(host, 0, 2, 0, 0, frames);
    (*m_Fake)->PushKind(host, 0, 2, 0, 0, frames);
    NetworkServer::Update();
    // Four frames were queued in two packets. Both frames of the first packet are counted although
    // the first of them stopped the server; reading the second packet as well would have made it
    // 4.
    EXPECT_EQ(stopper.heard, 2);
    EXPECT_FALSE(NetworkServer::get_active());
    EXPECT_EQ(NetworkServer::TryGetInstance(), nullptr);
    ASSERT_TRUE(NetworkServer::Listen(7777));
    // Connection 2 belonged to the server that was shut down and is not carried over to the new
    // one.
    EXPECT_TRUE(NetworkServer::get_connections().empty());
}

TEST_F(NetworkServerHostingTest, ErrorsReachTheErrorHandlerOnlyWithAConnectionAndAHandler)
{
    CapturedLog log;
    auto connection = MakeConnection(1, false);
    NetworkServer::AddConnectionForTests(connection);
    NetworkServer& server = NetworkServer::get_instance();
    // With no handler registered the error reaches nobody, and the list stays empty.
    server.GenerateDataError(*connection, 3); // no handler yet
    EXPECT_TRUE(heard.seen.empty());
    NetworkServer::RegisterHandler(MsgType::Error, NetworkMessageDelegate::Bind<&Heard::OnError>(&heard, "OnError"));
    // A connect error has no connection to put in a message, so the registered handler is not
    // called and the log line is the only trace.
    server.GenerateConnectError(9); // no connection
    server.GenerateDataError(*connection, 3);
    // Of the three errors only the last had both a connection and a handler: connection 1, code 3.
    EXPECT_EQ(heard.seen, std::vector<std::string>{"error 1 3"});
    EXPECT_TRUE(log.Contains("Server connect error 9")) << log.Text();
}

TEST_F(NetworkServerHostingTest, DestroyedObjectsLeaveTheTableAtTheFirstAnd101stAnd201stUpdates)
{
    CapturedLog log;
    NetworkServer::SetActiveForTests(true);
    std::vector<Networked> objects;
    for (int i = 0; i < 3; ++i)
    {
        objects.push_back(MakeNetworked("Spawned", {m_Classes.a}));
        // This call puts the object in the server's table under a net id; making it alone does
        // not.
        objects.back().identity->OnStartServer(false);
    }
    ASSERT_EQ(NetworkServer::get_objects().size(), 3u);
    // Each object dies just before the update that should prune it: 1st, 101st, 201st.
    const int prunes[] = {1, 101, 201};
    size_t expected = 3;
    int next = 0;
    // The table holds 2 objects after updates 1 to 100, 1 after updates 101 to 200, and none after
    // update 201.
    for (int update = 1; update <= 201; ++update)
    {
        // The bound on next is tested first, so that prunes is not read past its end once the
        // third object is gone.
        if (next < 3 && update == prunes[next])
        {
            OrvaneEngine::ObjectRefBase::DestroyImmediate(objects[static_cast<size_t>(next)].gameObject);
            ++next;
            --expected;
        }
        NetworkServer::Update();
        EXPECT_EQ(NetworkServer::get_objects().size(), expected) << update;
        if (update == 100)
        {
            EXPECT_EQ(NetworkServer::get_objects().size(), 2u);
        }
    }
    // The count rises by one for each update and is not reset by a prune.
    EXPECT_EQ(NetworkServer::get_instance().get_updateCount(), 201);
}

TEST_F(NetworkServerHostingTest, TheLocalClientTakesSlotZeroAndASecondIsRefused)
{
    CapturedLog log;
    Register();
    NetworkServer& server = NetworkServer::get_instance();
    // Returns the id of the new connection, which is its slot, 0. The call succeeds even with a
    // null client.
    EXPECT_EQ(server.AddLocalClient(nullptr), 0);
    ASSERT_NE(server.get_localConnection(), nullptr);
    EXPECT_EQ(server.get_localConnection()->connectionId, 0);
    ASSERT_FALSE(NetworkServer::get_connections().empty());
    // The slot and the local connection are one object, so whoever removes the local client has to
    // clear both.
    EXPECT_EQ(NetworkServer::get_connections()[0].get(), server.get_localConnection());
    EXPECT_EQ(NetworkServer::get_localConnections().size(), 1u);
    EXPECT_EQ(heard.seen, std::vector<std::string>{"connect 0"});
    EXPECT_EQ(server.AddLocalClient(nullptr), -1);
    EXPECT_TRUE(log.Contains("already has a local client")) << log.Text();

    // Holds the connection across its removal: the server drops its own pointers, and the
    // reference passed in and the disposal check both need it alive.
    const std::shared_ptr<NetworkConnection> local = NetworkServer::get_connections()[0];
    server.RemoveLocalClient(*local);
    EXPECT_TRUE(NetworkServer::get_localConnections().empty());
    EXPECT_EQ(server.get_localConnection(), nullptr);
    EXPECT_EQ(NetworkServer::get_connections()[0], nullptr);
    EXPECT_TRUE(local->IsDisposed());
}

TEST_F(NetworkServerHostingTest, BecomingTheHostIsRefusedBeforeAnyObjectIsTouched)
{
    CapturedLog log;
    Networked clientObject = MakeNetworked("OnTheClient", {m_Classes.a});
    // Gives the client scene an object that the checks below can find touched, should a refusal
    // come too late.
    OrvaneEngine::Networking::ClientScene::SetLocalObject(NetworkInstanceId(7), clientObject.gameObject);
    struct Case
    {
        bool serverActive;
        bool clientActive;
        bool listenFails;
        const char* line;
    };
    // Row one has an active client as well, so only the server's state refuses it. Row three
    // passes both state checks and fails at the listen, the last point tested.
    for (const Case c :
         {Case{true, true, false, "the server is already active"}, Case{false, false, false, "no client is active"},
          Case{false, true, true, "listening on port 7000 failed"}})
    {
        NetworkServer::SetActiveForTests(c.serverActive);
        NetworkClient::SetActive(c.clientActive);
        (*m_Fake)->refuseHost = c.listenFails;
        EXPECT_EQ(NetworkServer::BecomeHost(nullptr, 7000, nullptr, 1, {}), nullptr) << c.line;
        EXPECT_TRUE(log.Contains(c.line)) << log.Text();
        // Neither the server's table nor the client object's own server flag may change on a
        // refusal, so the client can go on as it was.
        EXPECT_TRUE(NetworkServer::get_objects().empty()) << c.line;
        EXPECT_FALSE(clientObject.identity->get_isServer()) << c.line;
    }
    (*m_Fake)->refuseHost = false;
    // The last row left the client active, and that state is held by the class rather than by this
    // test.
    NetworkClient::SetActive(false);
}
} // namespace
} // namespace NetworkServerHostingTests
