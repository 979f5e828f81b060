// The server's group sends over fake connections (who receives, what the answer is when sends
// fail), the sends to one client, and the host client's direct invokes on the local connection.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/networking/messages/MsgType.h"
#include "scripting-api/networking/messages/NetworkReader.h"
#include "scripting-api/networking/messages/NetworkWriter.h"
#include "scripting-api/networking/messages/SystemMessages.h"
#include "scripting-api/networking/objects/NetworkIdentity.h"
#include "scripting-api/networking/objects/Testing/NetworkObjectsFixture.h"
#include "scripting-api/networking/server/NetworkServer.h"
#include "scripting-api/networking/transport/LocalConnections.h"
#include "scripting-api/networking/transport/PlayerController.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace NetworkServerSendingTests
{
namespace
{
using OrvaneEngine::Networking::NetworkConnection;
using OrvaneEngine::Networking::NetworkMessage;
using OrvaneEngine::Networking::NetworkMessageDelegate;
using OrvaneEngine::Networking::NetworkServer;
using OrvaneEngine::Networking::NetworkWriter;
using OrvaneEngine::Networking::PlayerController;
using OrvaneEngine::Networking::NetworkSystem::IntegerMessage;
using OrvaneEngine::Networking::Testing::NetworkObjectsTest;

constexpr int16_t kGameMessage = 200;

struct Heard
{
    std::vector<std::string> seen;
    void OnGame(NetworkMessage& m)
    {
        IntegerMessage body;
        body.Deserialize(*m.reader);
        seen.push_back(std::to_string(m.conn->connectionId) + ":" + std::to_string(body.value) + ":" +
                       std::to_string(m.channelId));
    }
};

class NetworkServerSendingTest : public NetworkObjectsTest
{
protected:
    void SetUp() override
    {
        NetworkObjectsTest::SetUp();
        NetworkServer::SetActiveForTests(true);
        NetworkServer::SetConfigurationForTests(2, 1400);
        ready = MakeConnection(1, true);
        notReady = MakeConnection(2, false);
        NetworkServer::AddConnectionForTests(ready);
        NetworkServer::AddConnectionForTests(notReady);
    }
    std::vector<int> Receivers() const
    {
        std::vector<int> ids;
        for (const SentFrame& frame : SentFrames())
            if (frame.msgType == kGameMessage)
                ids.push_back(frame.connectionId);
        return ids;
    }
    std::shared_ptr<NetworkConnection> ready;
    std::shared_ptr<NetworkConnection> notReady;
    Heard heard;
};

TEST_F(NetworkServerSendingTest, GroupSendsReachTheirConnectionsAndAnswerFalseWhenASendFails)
{
    Networked watched = MakeNetworked("Watched", {m_Classes.a});
    watched.identity->OnStartServer(false);
    watched.identity->AddObserver(ready);
    watched.identity->AddObserver(notReady);
    Networked unwatched = MakeNetworked("Unwatched", {m_Classes.a});
    const IntegerMessage message(7);
    struct Case
    {
        const char* what;
        bool (*send)(const Networked&, const IntegerMessage&);
        std::vector<int> receivers;
        bool answer;
    };
    const Networked* target = &watched;
    const Case cases[] = {
        {"to all",
         [](const Networked&, const IntegerMessage& m) { return NetworkServer::SendToAll(kGameMessage, m); },
         {1, 2},
         true},
        {"unreliable to all",
         [](const Networked&, const IntegerMessage& m) { return NetworkServer::SendUnreliableToAll(kGameMessage, m); },
         {1, 2},
         true},
        {"by channel to all",
         [](const Networked&, const IntegerMessage& m)
         { return NetworkServer::SendByChannelToAll(kGameMessage, m, 1); },
         {1, 2},
         true},
        {"to ready, no object",
         [](const Networked&, const IntegerMessage& m) { return NetworkServer::SendToReady({}, kGameMessage, m); },
         {1},
         true},
        {"to ready observers",
         [](const Networked& t, const IntegerMessage& m)
         { return NetworkServer::SendToReady(t.gameObject, kGameMessage, m); },
         {1},
         true},
        {"to observers",
         [](const Networked& t, const IntegerMessage& m)
         { return NetworkServer::SendToObservers(t.gameObject, kGameMessage, m); },
         {1, 2},
         true},
    };
    for (const Case& c : cases)
    {
        (*m_Fake)->sent.clear();
        EXPECT_EQ(c.send(*target, message), c.answer) << c.what;
        EXPECT_EQ(Receivers(), c.receivers) << c.what;
    }
    // An object without observers.
    EXPECT_FALSE(NetworkServer::SendToReady(unwatched.gameObject, kGameMessage, message));
    EXPECT_FALSE(NetworkServer::SendToObservers(unwatched.gameObject, kGameMessage, message));

    // Every send fails: the answer says so, also for the ready connections without an object.
    (*m_Fake)->sendError = 2;
    EXPECT_FALSE(NetworkServer::SendToReady({}, kGameMessage, message));
    EXPECT_FALSE(NetworkServer::SendToAll(kGameMessage, message));
    EXPECT_FALSE(NetworkServer::SendToReady(watched.gameObject, kGameMessage, message));
    (*m_Fake)->sendError = 0;
}

TEST_F(NetworkServerSendingTest, BytesAndWritersGoToReadyReceiversAndBadWritersSendNothing)
{
    Networked watched = MakeNetworked("Watched", {m_Classes.a});
    watched.identity->OnStartServer(false);
    watched.identity->AddObserver(ready);
    watched.identity->AddObserver(notReady);
    Networked unwatched = MakeNetworked("Unwatched", {m_Classes.a});
    NetworkWriter writer;
    writer.StartMessage(kGameMessage);
    IntegerMessage(5).Serialize(writer);
    writer.FinishMessage();
    const auto segment = writer.AsArraySegment();
    const uint8_t* bytes = segment.array->data() + segment.offset;
    const int count = static_cast<int>(segment.count);

    struct Case
    {
        const char* what;
        std::function<void()> send;
        std::vector<int> receivers;
        const char* logged; // "" for a quiet send
    };
    const Case cases[] = {
        {"bytes, no object", [&] { NetworkServer::SendBytesToReady({}, bytes, count, 0); }, {1}, ""},
        {"bytes, ready observers",
         [&] { NetworkServer::SendBytesToReady(watched.gameObject, bytes, count, 0); },
         {1},
         ""},
        {"bytes, no observers",
         [&] { NetworkServer::SendBytesToReady(unwatched.gameObject, bytes, count, 0); },
         {},
         "Nothing sent: Unwatched has no observers"},
        {"writer, no object", [&] { NetworkServer::SendWriterToReady({}, writer, 0); }, {1}, ""},
        {"writer, ready observers", [&] { NetworkServer::SendWriterToReady(watched.gameObject, writer, 1); }, {1}, ""},
    };
    for (const Case& c : cases)
    {
        (*m_Fake)->sent.clear();
        CapturedLog log;
        c.send();
        EXPECT_EQ(Receivers(), c.receivers) << c.what;
        if (*c.logged != '\0')
            EXPECT_TRUE(log.Contains(c.logged)) << c.what << log.Text();
        else
            EXPECT_EQ(log.Entries(), 0u) << c.what << log.Text();
    }

    // A failing send is a warning, once per group send.
    (*m_Fake)->sendError = 2;
    {
        CapturedLog log;
        NetworkServer::SendBytesToReady({}, bytes, count, 0);
        EXPECT_EQ(log.Count("A send to the ready connections failed for all ready connections"), 1u) << log.Text();
    }
    (*m_Fake)->sendError = 0;

    // A writer marked unsendable is refused with an error line; one over 32767 bytes raises.
    NetworkWriter marked;
    marked.StartMessage(kGameMessage);
    marked.RefuseField("a test field");
    (*m_Fake)->sent.clear();
    {
        CapturedLog log;
        NetworkServer::SendWriterToReady({}, marked, 0);
        NetworkServer::SendWriterToReady(watched.gameObject, marked, 0);
        EXPECT_EQ(log.Count("A writer marked unsendable is refused"), 2u) << log.Text();
    }
    NetworkWriter large;
    for (int i = 0; i < 32768; ++i)
        large.Write(static_cast<uint8_t>(i));
    EXPECT_THROW(NetworkServer::SendWriterToReady({}, large, 0), OrvaneEngine::OrvaneException);
    EXPECT_THROW(NetworkServer::SendWriterToReady(watched.gameObject, large, 0), OrvaneEngine::OrvaneException);
    EXPECT_TRUE(Receivers().empty());
}

TEST_F(NetworkServerSendingTest, SendsToOneClientFindTheConnectionOrSaySoInTheLog)
{
    Networked player = MakeNetworked("Player", {m_Classes.a});
    notReady->SetPlayerController(PlayerController(player.gameObject, 0));
    const IntegerMessage message(3);
    CapturedLog log;
    NetworkServer::SendToClient(1, kGameMessage, message);
    NetworkServer::SendToClient(9, kGameMessage, message);
    NetworkServer::SendToClient(-1, kGameMessage, message);
    NetworkServer::SendToClientOfPlayer(player.gameObject, kGameMessage, message);
    Networked stranger = MakeNetworked("Stranger", {m_Classes.a});
    NetworkServer::SendToClientOfPlayer(stranger.gameObject, kGameMessage, message);
    const uint8_t bytes[] = {2, 0, 201, 0, 1, 2};
    NetworkServer::SendBytesToPlayer(player.gameObject, bytes, 6, 0);
    EXPECT_EQ(Receivers(), (std::vector<int>{1, 2}));
    int raw = 0;
    for (const SentFrame& frame : SentFrames())
        raw += frame.msgType == 201 && frame.connectionId == 2 ? 1 : 0;
    EXPECT_EQ(raw, 1);
    EXPECT_TRUE(log.Contains("Send to client 9: no such connection")) << log.Text();
    EXPECT_TRUE(log.Contains("Send to client -1: no such connection")) << log.Text();
    EXPECT_TRUE(log.Contains("the client of Stranger: no connection has that player")) << log.Text();
}

TEST_F(NetworkServerSendingTest, DirectInvokesRunTheHandlerInsideTheCallOnTheLocalConnection)
{
    const IntegerMessage message(41);
    NetworkWriter framed;
    framed.StartMessage(kGameMessage);
    message.Serialize(framed);
    framed.FinishMessage();
    const auto segment = framed.AsArraySegment();
    const uint8_t* bytes = segment.array->data() + segment.offset;
    const int count = static_cast<int>(segment.count);

    // No local client yet: both refuse, the second with a line.
    NetworkServer::RegisterHandler(kGameMessage, NetworkMessageDelegate::Bind<&Heard::OnGame>(&heard, "OnGame"));
    CapturedLog log;
    OrvaneEngine::Networking::ZLocalConnectionToServer toServer;
    toServer.connectionId = 0;
    EXPECT_FALSE(NetworkServer::InvokeBytes(toServer, bytes, count, 0));
    EXPECT_FALSE(NetworkServer::InvokeHandlerOnServer(toServer, kGameMessage, message, 0));
    EXPECT_TRUE(log.Contains("Local invoke from connection 0")) << log.Text();

    ASSERT_EQ(NetworkServer::get_instance().AddLocalClient(nullptr), 0);
    EXPECT_TRUE(NetworkServer::InvokeBytes(toServer, bytes, count, 1));
    EXPECT_EQ(heard.seen, std::vector<std::string>{"0:41:1"});
    EXPECT_TRUE(NetworkServer::InvokeHandlerOnServer(toServer, kGameMessage, message, 0));
    EXPECT_EQ(heard.seen, (std::vector<std::string>{"0:41:1", "0:41:0"}));

    // An id without a handler, and bytes too short for a header.
    NetworkWriter other;
    other.StartMessage(kGameMessage + 1);
    other.FinishMessage();
    const auto otherSegment = other.AsArraySegment();
    EXPECT_FALSE(NetworkServer::InvokeBytes(toServer, otherSegment.array->data() + otherSegment.offset,
                                            static_cast<int>(otherSegment.count), 0));
    EXPECT_FALSE(NetworkServer::InvokeBytes(toServer, bytes, 3, 0));
    EXPECT_EQ(heard.seen.size(), 2u);
}
} // namespace
} // namespace NetworkServerSendingTests
