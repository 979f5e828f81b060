// The server side of a networked object: who observes it and the state update messages sent to
// them, over three fake connections of which two are ready.
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/networking/messages/LogFilter.h"
#include "scripting-api/networking/messages/MsgType.h"
#include "scripting-api/networking/messages/NetworkReader.h"
#include "scripting-api/networking/messages/NetworkWriter.h"
#include "scripting-api/networking/objects/NetworkIdentity.h"
#include "scripting-api/networking/objects/Testing/NetworkObjectsFixture.h"
#include "scripting-api/networking/server/NetworkServer.h"

#include <gtest/gtest.h>

namespace NetworkObserversTests
{
using namespace OrvaneEngine::Networking;
using namespace OrvaneEngine::Networking::Testing;
using Lines = std::vector<std::string>;
using Bytes = std::vector<uint8_t>;

class NetworkObserversTest : public NetworkObjectsTest
{
protected:
    void SetUp() override
    {
        NetworkObjectsTest::SetUp();
        NetworkServer::SetActiveForTests(true);
        NetworkServer::SetConfigurationForTests(3, 1400);
        readyOne = MakeConnection(1, true);
        notReady = MakeConnection(2, false);
        readyTwo = MakeConnection(3, true);
        for (const auto& connection : {readyOne, notReady, readyTwo})
            NetworkServer::AddConnectionForTests(connection);
    }
    Networked Started(const char* name, std::initializer_list<MonoClass*> classes)
    {
        Networked object = MakeNetworked(name, classes);
        object.identity->OnStartServer(false);
        return object;
    }
    static std::vector<int> Ids(const NetworkIdentity& identity)
    {
        std::vector<int> ids;
        for (const auto& c : *identity.get_observers())
            ids.push_back(c->connectionId);
        return ids;
    }
    std::shared_ptr<NetworkConnection> readyOne, notReady, readyTwo;
};

TEST_F(NetworkObserversTest, AddObserverTwiceAddsOnce)
{
    Networked object = Started("Object", {m_Classes.a});
    LogFilter::set_currentLogLevel(LogFilter::Debug);
    CapturedLog log;
    object.identity->AddObserver(readyOne);
    object.identity->AddObserver(readyOne);
    EXPECT_EQ(Ids(*object.identity), (std::vector<int>{1}));
    EXPECT_TRUE(log.Contains("already sees Object")) << log.Text();
    EXPECT_EQ(readyOne->get_visList().count(object.identity), 1u);

    Networked unstarted = MakeNetworked("Unstarted", {m_Classes.a});
    unstarted.identity->AddObserver(readyOne);
    EXPECT_TRUE(log.Contains("Unstarted is not started on the server")) << log.Text();
}

TEST_F(NetworkObserversTest, RebuildWithoutAClaimKeepsOrAddsEveryReadyConnection)
{
    Networked object = Started("Object", {m_Classes.a});
    auto local = MakeConnection(0, true);
    NetworkServer::SetLocalConnectionsForTests({local});
    object.identity->RebuildObservers(false);
    EXPECT_TRUE(object.identity->get_observers()->empty());
    object.identity->RebuildObservers(true);
    EXPECT_EQ(Ids(*object.identity), (std::vector<int>{1, 3, 0}));
}

TEST_F(NetworkObserversTest, AClaimingBehaviourDecides)
{
    Networked object = Started("Object", {m_Classes.a, m_Classes.plain});
    auto& a = object.Get<TestBehaviourA>(0);
    object.identity->AddObserver(readyOne);
    object.identity->AddObserver(readyTwo);
    a.claimObservers = true;
    // An empty claimed set removes every old observer, each told to hide it.
    object.identity->RebuildObservers(false);
    EXPECT_TRUE(object.identity->get_observers()->empty());
    EXPECT_EQ(readyOne->get_visList().count(object.identity), 0u);
    EXPECT_EQ(readyTwo->get_visList().count(object.identity), 0u);

    // The not-ready one is skipped with a warning but kept in the new list.
    a.chosenObservers = {readyTwo, notReady};
    CapturedLog log;
    object.identity->RebuildObservers(false);
    EXPECT_EQ(Ids(*object.identity), (std::vector<int>{3, 2}));
    EXPECT_TRUE(log.Contains("Observer of Object not ready")) << log.Text();
    EXPECT_EQ(notReady->get_visList().count(object.identity), 0u);

    // Initialize tells an observer again, and hides it on the host's local connections.
    auto local = MakeConnection(0, true);
    NetworkServer::SetLocalConnectionsForTests({local});
    readyTwo->RemoveFromVisList(*object.identity, true);
    TestCalls().lines.clear();
    object.identity->RebuildObservers(true);
    EXPECT_EQ(readyTwo->get_visList().count(object.identity), 1u);
    EXPECT_EQ(TestCalls().lines, (Lines{"A.OnSetLocalVisibility false"}));
}

TEST_F(NetworkObserversTest, RemoveAndClearObservers)
{
    Networked object = Started("Object", {m_Classes.a});
    object.identity->AddObserver(readyOne);
    object.identity->AddObserver(readyTwo);
    object.identity->RemoveObserver(*readyOne);
    EXPECT_EQ(Ids(*object.identity), (std::vector<int>{3}));
    EXPECT_EQ(readyOne->get_visList().count(object.identity), 0u);
    object.identity->ClearObservers();
    EXPECT_TRUE(object.identity->get_observers()->empty());
    EXPECT_EQ(readyTwo->get_visList().count(object.identity), 0u);
    // A dropped connection forgets the objects it saw.
    object.identity->AddObserver(readyOne);
    readyOne->RemoveObservers();
    EXPECT_TRUE(object.identity->get_observers()->empty());
}

// The update messages sent to connection 1, as (channel, whole frame).
std::vector<std::pair<int, Bytes>> UpdatesTo(const std::vector<NetworkObjectsTest::SentFrame>& frames, int connection)
{
    std::vector<std::pair<int, Bytes>> updates;
    for (const auto& f : frames)
        if (f.connectionId == connection && f.msgType == MsgType::UpdateVars)
        {
            Bytes whole = {static_cast<uint8_t>(f.body.size()), static_cast<uint8_t>(f.body.size() >> 8), 8, 0};
            whole.insert(whole.end(), f.body.begin(), f.body.end());
            updates.push_back({f.channelId, whole});
        }
    return updates;
}

TEST_F(NetworkObserversTest, GoldenUpdateFrame)
{
    Networked object = MakeNetworked("Object", {m_Classes.a, m_Classes.plain});
    object.identity->SetNetworkInstanceId(NetworkInstanceId(5));
    object.identity->OnStartServer(true);
    object.identity->AddObserver(readyOne);
    object.identity->AddObserver(notReady);
    SetClock(1.0f);
    object.Get<TestBehaviourA>(0).set_value(42);
    object.identity->ZarnetUpdate();
    const auto updates = UpdatesTo(SentFrames(), 1);
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].second, (Bytes{0x04, 0x00, 0x08, 0x00, 0x05, 0x01, 0x2A, 0x00}));
    EXPECT_TRUE(UpdatesTo(SentFrames(), 2).empty()); // not ready
    EXPECT_EQ(object.behaviours[0]->get_syncVarDirtyBits(), 0u);
    // Nothing dirty: nothing more.
    object.identity->ZarnetUpdate();
    EXPECT_EQ(UpdatesTo(SentFrames(), 1).size(), 1u);
}

TEST_F(NetworkObserversTest, TwoDirtyChannelsSendTwoMessagesChannelZeroFirst)
{
    Networked object = Started("Object", {m_Classes.a, m_Classes.a});
    auto& first = object.Get<TestBehaviourA>(0);
    auto& second = object.Get<TestBehaviourA>(1);
    second.channel = 2;
    object.identity->AddObserver(readyOne);
    SetClock(1.0f);
    first.set_value(1);
    second.set_value(2);
    object.identity->ZarnetUpdate();
    const auto updates = UpdatesTo(SentFrames(), 1);
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_EQ(updates[0].first, 0);
    // Channel 0: the first clears and sends; the second writes its part, still dirty.
    EXPECT_EQ(updates[0].second, (Bytes{5, 0, 8, 0, 1, 1, 1, 1, 2}));
    // Channel 2: the first has nothing dirty any more; the second sends and clears.
    EXPECT_EQ(updates[1].first, 2);
    EXPECT_EQ(updates[1].second, (Bytes{4, 0, 8, 0, 1, 0, 1, 2}));
    EXPECT_EQ(first.get_syncVarDirtyBits(), 0u);
    EXPECT_EQ(second.get_syncVarDirtyBits(), 0u);
}

TEST_F(NetworkObserversTest, ChannelThirtyThreeWritesOnChannelOneButNeverClears)
{
    Networked object = Started("Object", {m_Classes.a, m_Classes.a});
    auto& marker = object.Get<TestBehaviourA>(0);
    auto& far = object.Get<TestBehaviourA>(1);
    far.channel = 33;
    marker.channel = 1;
    object.identity->AddObserver(readyOne);
    SetClock(1.0f);
    far.set_value(9);
    object.identity->ZarnetUpdate();
    // Bit 1 is set: a message is started on channel 1, but nothing of that channel wrote
    // data, so it is dropped; the far behaviour stays dirty.
    EXPECT_TRUE(UpdatesTo(SentFrames(), 1).empty());
    EXPECT_EQ(far.get_syncVarDirtyBits(), 1u);
    // With the channel-1 behaviour dirty too, the message goes out carrying both parts.
    marker.set_value(4);
    object.identity->ZarnetUpdate();
    const auto updates = UpdatesTo(SentFrames(), 1);
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].first, 1);
    EXPECT_EQ(updates[0].second, (Bytes{5, 0, 8, 0, 1, 1, 4, 1, 9}));
    EXPECT_EQ(far.get_syncVarDirtyBits(), 1u);
    // A configuration of more than 33 channels carries and clears it on channel 33.
    NetworkServer::SetConfigurationForTests(34, 1400);
    object.identity->ZarnetUpdate();
    EXPECT_EQ(far.get_syncVarDirtyBits(), 0u);
}

TEST_F(NetworkObserversTest, AnOversizedPartWarnsAndIsSent)
{
    NetworkServer::SetConfigurationForTests(3, 100);
    Networked object = Started("Object", {m_Classes.a});
    auto& a = object.Get<TestBehaviourA>(0);
    a.padding = 40000; // above 32 KiB: a 16-bit size would come out negative
    object.identity->AddObserver(readyOne);
    SetClock(1.0f);
    a.set_value(1);
    CapturedLog log;
    // The writer refuses more than 32767 bytes for the ready observers: the send raises.
    EXPECT_THROW(object.identity->ZarnetUpdate(), MonoException);
    EXPECT_TRUE(log.Contains("State update part of 40002 bytes")) << log.Text();

    a.padding = 200;
    a.set_value(2);
    SetClock(2.0f);
    CapturedLog second;
    object.identity->ZarnetUpdate();
    EXPECT_TRUE(second.Contains("State update part of 202 bytes")) << second.Text();
    EXPECT_EQ(UpdatesTo(SentFrames(), 1).size(), 1u);
}

TEST_F(NetworkObserversTest, AllFalseSerialisationSendsNothing)
{
    Networked object = Started("Object", {m_Classes.a});
    auto& a = object.Get<TestBehaviourA>(0);
    a.forcedResult = 0;
    object.identity->AddObserver(readyOne);
    SetClock(1.0f);
    a.set_value(1);
    object.identity->ZarnetUpdate();
    EXPECT_TRUE(UpdatesTo(SentFrames(), 1).empty());
    EXPECT_EQ(a.get_syncVarDirtyBits(), 1u);
}

TEST_F(NetworkObserversTest, InitialStateAndClientReading)
{
    Networked server = Started("Server", {m_Classes.a, m_Classes.plain});
    server.Get<TestBehaviourA>(0).value = 77;
    NetworkWriter writer;
    server.identity->ZarnetSerializeAllVars(writer);
    Networked client = MakeNetworked("Client", {m_Classes.a, m_Classes.plain});
    NetworkReader reader(writer.ToArray());
    client.identity->OnUpdateVars(reader, true);
    EXPECT_EQ(client.Get<TestBehaviourA>(0).value, 77);
    // An update for an object whose behaviours were never listed reads them first.
    Networked fresh = MakeNetworked("Fresh", {m_Classes.a, m_Classes.plain});
    NetworkReader update(std::make_shared<Bytes>(Bytes{1, 42, 0}));
    fresh.identity->OnUpdateVars(update, false);
    EXPECT_EQ(fresh.Get<TestBehaviourA>(0).value, 42);
}
} // namespace NetworkObserversTests
