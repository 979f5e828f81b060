// The application connection with its connect dialog: what is drained while the dialog logs
// in, the reconnect that a message queued while down starts, and what the login result does
// with the kept messages. Against the real native library and a loopback peer.
#include "GameMessages.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/LogicCpp/LogicCppInterface.h"
#include "LogicCpp/Network/NetWorkLogic.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgSender.h"
#include "LogicCpp/Tests/LogicTestFixture.h"
#include "MsgCommon.pb.h"
#include "game/AppLogic/GUIConnectServer.h"
#include "game/CppInterface/CppMsgReceiver.h"
#include "game/CppInterface/CppMsgSender.h"
#include "game/Global/Singleton.h"
#include "game/Network/NetLog.h"
#include "game/Network/NetWorkLogic.h"
#include "game/Network/Tests/ConnectionTestSupport.h"
#include "game/Network/Tests/LoopbackPeer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using AppLogic::GUIConnectServer;
using namespace Network;
using namespace Network::Testing;

namespace
{
constexpr int kSigned = 4 + 16; // header and signature of the native library's frames

struct GUIConnectServerTest : LogicCpp::LogicTest
{
    BusEvents events;

    void SetUp() override
    {
        LogicTest::SetUp();
        SetNetLogSink([](NetLogLevel, const std::string&) {});
    }
    void TearDown() override
    {
        VqSingleton<CppInterface::CppMsgReceiver>::DestroyInstance();
        VqSingleton<CppInterface::CppMsgSender>::DestroyInstance();
        SetNetLogSink(nullptr);
        LogicTest::TearDown();
    }

    // The application tells the native library which connection and cipher slots are its own.
    static void PushAppIndices(NetWorkLogic& app)
    {
        AppStart();
        auto push = [](const std::string& key, int value)
        {
            CppMsg::CppMsgKeyValuePair pair;
            pair.strKey = key;
            pair.strValue = std::to_string(value);
            VqSingleton<CppInterface::CppMsgSender>::GetInstance()->Send(&pair, CppInterface::CppMsgId::PushInfoToCpp);
        };
        push("AppNetworkIndex", app.CppNetWorkLogicIndex());
        push("AppSendEncryptorIndex", app.SendEncryptorIndex());
        push("AppRecvEncryptorIndex", app.RecvEncryptorIndex());
    }
    static void Queue(NetWorkLogic& app, int16_t id, const std::string& text)
    {
        CppMsg::CppMsgStrInfo msg;
        msg.infos.push_back(text);
        app.SendPacket(&msg, id);
    }
    // The native library answers the login on bridge id 6; the receiver polls it.
    static void LoginResult(const std::string& code)
    {
        ::CppMsgStrInfo info;
        info.add_infos(code);
        LogicCpp::Singleton<LogicCpp::CSharpMsgSender>::Instance()->Send(6, &info);
        VqSingleton<CppInterface::CppMsgReceiver>::GetInstance()->OnUpdate();
    }
    // Splits deciphered bytes into frame ids.
    static std::vector<int> FrameIds(const std::vector<uint8_t>& bytes)
    {
        std::vector<int> ids;
        for (size_t at = 0; at + 4 <= bytes.size();)
        {
            const size_t length = bytes[at] | bytes[at + 1] << 8;
            ids.push_back(bytes[at + 2] | bytes[at + 3] << 8);
            if (length < 4)
                break;
            at += length;
        }
        return ids;
    }
    static int NativeSendSize(NetWorkLogic& app) { return GetSendNetMsgSize(app.CppNetWorkLogicIndex()); }
    static int NativeBackupSize(NetWorkLogic& app)
    {
        return LogicCpp::NetWorkLogic::GetNetwork(app.CppNetWorkLogicIndex())->GetBackupSize();
    }
};
} // namespace

TEST_F(GUIConnectServerTest, WithoutTheDialogNothingIsDrainedOrBackedUp)
{
    LoopbackPeer peer;
    NetWorkLogic app(true, true, true);
    EXPECT_EQ(GUIConnectServer::Instance(), nullptr);
    app.ConnectToServer("127.0.0.1", peer.Port(), 500, 6);
    UpdateUntil(app, [&] { return app.GetConnectStautus() != Connecting; });
    ASSERT_TRUE(app.IsConnected());
    ASSERT_GE(peer.Accept(), 0);

    Queue(app, 7, "kept");
    for (int i = 0; i < 5; ++i)
        app.Update();
    EXPECT_TRUE(peer.ReceiveAvailable(20).empty());
    EXPECT_EQ(NativeSendSize(app), kSigned + 6);

    peer.CloseClient();
    UpdateUntil(app, [&] { return events.lost > 0; });
    app.Update();
    EXPECT_TRUE(app.IsDisconnected());
    EXPECT_EQ(NativeSendSize(app), kSigned + 6);
    EXPECT_EQ(NativeBackupSize(app), 0);
}

TEST_F(GUIConnectServerTest, AMessageQueuedWhileDownStartsOneConnectAndLeavesAfterTheLogin)
{
    LoopbackPeer peer;
    NetWorkLogic app(true, true, true);
    PushAppIndices(app);
    GUIConnectServer dialog;
    dialog.Attach(app);
    EXPECT_EQ(GUIConnectServer::Instance(), &dialog);
    dialog.SetTessalyServerIp("127.0.0.1");
    dialog.SetTessalyServerPort(peer.Port());

    // The first drain finds the connection down: the frame is backed up and a connect starts.
    Queue(app, 7, "first");
    app.Update();
    EXPECT_EQ(app.GetConnectStautus(), Connecting);
    EXPECT_TRUE(dialog.IsLogining());
    EXPECT_EQ(NativeBackupSize(app), kSigned + 7);
    Queue(app, 8, "second"); // waits in the native send buffer while connecting

    UpdateUntil(app, [&] { return !events.results.empty(); });
    ASSERT_EQ(events.results.size(), 1u);
    ASSERT_TRUE(events.results[0].first);
    ASSERT_GE(peer.Accept(), 0);
    EXPECT_FALSE(peer.HasPendingConnect(50));

    // Connected and logging in: the key exchange (connection-phase id 1) goes, nothing else.
    PeerCipher fromClient;
    app.Update();
    EXPECT_EQ(FrameIds(fromClient.Apply(peer.ReceiveAvailable(), true)), (std::vector<int>{1}));
    EXPECT_EQ(NativeSendSize(app), kSigned + 8);
    EXPECT_TRUE(dialog.IsLogining());

    // The login is accepted: the kept frame and the waiting one leave with the next drain.
    LoginResult("success");
    EXPECT_FALSE(dialog.IsLogining());
    EXPECT_EQ(NativeBackupSize(app), 0);
    app.Update();
    const auto ids = FrameIds(fromClient.Apply(peer.ReceiveAvailable(), true));
    EXPECT_EQ(std::multiset<int>(ids.begin(), ids.end()), (std::multiset<int>{7, 8}));
    EXPECT_EQ(NativeSendSize(app), 0);
    EXPECT_FALSE(peer.HasPendingConnect(20));
}

TEST_F(GUIConnectServerTest, ARefusedLoginDropsTheKeptMessages)
{
    LoopbackPeer peer;
    NetWorkLogic app(true, false, true);
    GUIConnectServer dialog;
    dialog.Attach(app);
    dialog.SetTessalyServerIp("127.0.0.1");
    dialog.SetTessalyServerPort(peer.Port());

    // A managed message while down is kept unenciphered and starts the connect.
    Queue(app, 9, "kept");
    EXPECT_TRUE(dialog.IsLogining());
    UpdateUntil(app, [&] { return !events.results.empty(); });
    ASSERT_TRUE(app.IsConnected());
    ASSERT_GE(peer.Accept(), 0);

    LoginResult("-3");
    EXPECT_FALSE(dialog.IsLogining());
    app.SendBackUp(); // nothing is left to send
    app.Update();
    EXPECT_TRUE(peer.ReceiveAvailable(20).empty());
}

TEST_F(GUIConnectServerTest, OnlyItsOwnConnectionsFailureEndsTheLogin)
{
    int refused;
    {
        LoopbackPeer gone;
        refused = gone.Port();
    }
    NetWorkLogic app(true, true, true);
    GUIConnectServer dialog;
    dialog.Attach(app);
    dialog.SetTessalyServerIp("127.0.0.1");
    dialog.SetTessalyServerPort(refused);
    Queue(app, 7, "kept");
    app.Update();
    ASSERT_TRUE(dialog.IsLogining());
    ASSERT_EQ(NativeBackupSize(app), kSigned + 6);

    // The game-server connection's failure is not the dialog's.
    NetWorkLogic game(true, false, false);
    game.ConnectToServer("127.0.0.1", refused, 500, 0);
    UpdateUntil(game, [&] { return !events.results.empty(); });
    ASSERT_EQ(events.results.size(), 1u);
    EXPECT_TRUE(dialog.IsLogining());

    UpdateUntil(app, [&] { return events.results.size() == 2; });
    ASSERT_EQ(events.results.size(), 2u);
    EXPECT_FALSE(events.results[1].first);
    EXPECT_FALSE(dialog.IsLogining());
    EXPECT_EQ(NativeBackupSize(app), 0);
}

TEST_F(GUIConnectServerTest, TheDialogLeavesTheBusAndTheTableWhenDestroyed)
{
    NetWorkLogic app(true, true, true);
    {
        GUIConnectServer dialog;
        dialog.Attach(app);
        EXPECT_TRUE(MessageHelper::HasListeners(MessageName::ConnectServerFinish));
        EXPECT_EQ(VqSingleton<CppInterface::CppMsgReceiver>::GetInstance()->m_MsgHandlerMgr.DelegateCount(6), 1u);
    }
    EXPECT_EQ(GUIConnectServer::Instance(), nullptr);
    EXPECT_EQ(VqSingleton<CppInterface::CppMsgReceiver>::GetInstance()->m_MsgHandlerMgr.DelegateCount(6), 0u);
    LoginResult("success"); // nobody listens any more
    MessageHelper::Broadcast<int, bool, std::string>(MessageName::ConnectServerFinish, app.CppNetWorkLogicIndex(), true,
                                                     std::string());
    EXPECT_EQ(events.results.size(), 1u); // the fixture's own listener only
}

// A connection that dies after its TCP connect, while the key exchange is under way, ends that
// login: the next message queued while down connects again, and its login sends it. The server
// may close the connection (the library reports it lost), or stall until the wait dialog's
// time-out disconnects it (nothing is reported).
TEST_F(GUIConnectServerTest, ALoginWhoseConnectionDiesDuringTheKeyExchangeLetsTheNextMessageReconnect)
{
    enum class Death
    {
        ServerCloses,
        WaitTimesOut
    };
    for (const Death death : {Death::ServerCloses, Death::WaitTimesOut})
    {
        SCOPED_TRACE(death == Death::ServerCloses ? "the server closes" : "the wait times out");
        events.results.clear();
        events.lost = 0;
        LoopbackPeer peer;
        NetWorkLogic app(true, true, true);
        PushAppIndices(app);
        GUIConnectServer dialog;
        dialog.Attach(app);
        dialog.SetTessalyServerIp("127.0.0.1");
        dialog.SetTessalyServerPort(peer.Port());

        Queue(app, 7, "first");
        app.Update();
        UpdateUntil(app, [&] { return !events.results.empty(); });
        ASSERT_TRUE(app.IsConnected());
        ASSERT_GE(peer.Accept(), 0);
        app.Update(); // the key exchange goes out and is never answered
        ASSERT_TRUE(dialog.IsLogining());

        if (death == Death::ServerCloses)
        {
            peer.CloseClient();
            UpdateUntil(app, [&] { return events.lost > 0; });
            ASSERT_GT(events.lost, 0);
        }
        else
        {
            app.DisconnectServer(); // what the wait dialog does when its time runs out
        }
        app.Update();
        ASSERT_TRUE(app.IsDisconnected());

        Queue(app, 8, "second");
        app.Update();
        EXPECT_EQ(app.GetConnectStautus(), Connecting);
        UpdateUntil(app, [&] { return events.results.size() == 2; });
        ASSERT_EQ(events.results.size(), 2u);
        ASSERT_TRUE(events.results[1].first);
        ASSERT_GE(peer.Accept(), 0);

        PeerCipher fromClient;
        app.Update();
        EXPECT_EQ(FrameIds(fromClient.Apply(peer.ReceiveAvailable(), true)), (std::vector<int>{1}));
        LoginResult("success");
        EXPECT_FALSE(dialog.IsLogining());
        app.Update();
        const auto ids = FrameIds(fromClient.Apply(peer.ReceiveAvailable(), true));
        EXPECT_NE(std::find(ids.begin(), ids.end(), 8), ids.end()) << "the message that reconnected was not sent";
    }
}
