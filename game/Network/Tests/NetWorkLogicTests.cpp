/*
 * Drives NetWorkLogic over real sockets against a LoopbackPeer and checks what comes out: messages
 * at delegates, connect and lost events on the bus, and bytes at the peer. ConnectToServer only
 * begins an attempt; connecting, receiving and sending progress in Update, so the tests alternate
 * peer actions with UpdateUntil and then check exact counts. A PeerCipher covers one direction of
 * one connection and has to see its bytes in stream order. The later tests also change
 * process-wide state, such as the log sink, traffic counters, game clock and singletons, and reset
 * it at their end.
 */
#include "LogicCpp/LogicCpp/LogicCppInterface.h"
#include "Platform/Reachability/Reachability.h"
#include "game/Base/RemoteLog/GameLoginLog.h"
#include "game/GameContent/Config/StrDefConfig.h"
#include "game/GameLogic/GameClock.h"
#include "game/GameLogic/GameManager.h"
#include "game/GameLogic/GameTickMsgMgr.h"
#include "game/Global/Singleton.h"
#include "game/Network/DataMonitor.h"
#include "game/Network/NetLog.h"
#include "game/Network/NetWorkLogic.h"
#include "game/Network/Tests/ConnectionTestSupport.h"
#include "game/Network/Tests/LoopbackPeer.h"
#include "game/VqGUI/CommonDlg/Testing/CommonDlgRecorder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <unistd.h>

using namespace Network;
using namespace Network::Testing;

namespace
{
struct NetWorkLogicTest : ::testing::Test
{
    // Built before the test body's locals and destroyed after them, so it outlives the connections
    // it records. It hears the bus, not one connection: results of two NetWorkLogic objects land
    // in the same list.
    BusEvents events;
};
} // namespace

TEST_F(NetWorkLogicTest, ConnectsReceivesABurstWithinBudgetsAndReportsTheDrop)
{
    LoopbackPeer peer;
    NetWorkLogic net(true, false, false);
    Received received;
    for (int16_t id = 100; id < 120; ++id)
        received.Listen(net, id);
    const std::vector<int16_t>& ids = received.ids;
    net.ConnectToServer("127.0.0.1", peer.Port(), 500, 6);
    net.ConnectToServer("127.0.0.1", 1, 500, 6); // ignored while connecting
    UpdateUntil(net, [&] { return !events.results.empty(); });
    ASSERT_EQ(events.results.size(), 1u);
    EXPECT_TRUE(events.results[0].first);
    EXPECT_EQ(events.index, net.CppNetWorkLogicIndex());
    ASSERT_TRUE(net.IsConnected());
    ASSERT_GE(peer.Accept(), 0);

    PeerCipher toClient;
    std::vector<uint8_t> burst;
    for (int i = 0; i < 20; ++i)
    {
        const auto frame = StrFrame(static_cast<uint16_t>(100 + i), 28);
        burst.insert(burst.end(), frame.begin(), frame.end());
    }
    peer.Send(toClient.Apply(burst));
    UpdateUntil(net, [&] { return !ids.empty(); });
    // The wait ends at the first delivery, so this counts what one Update handed over: 12 of the
    // 20 frames. The backlog raises the budget to 16, the next Update delivers the remaining 8,
    // and with nothing left over the budget is back at 12.
    EXPECT_EQ(ids.size(), 12u);
    EXPECT_EQ(net.PacketBudget(), 16);
    net.Update();
    ASSERT_EQ(ids.size(), 20u);
    EXPECT_EQ(ids[19], 119);
    EXPECT_EQ(received.lengths[19], 28u);
    EXPECT_EQ(net.PacketBudget(), 12);

    // A managed frame leaves enciphered, header and body in one stream.
    const std::vector<uint8_t> body = {9, 8, 7};
    // The body goes straight into the connection's own buffer; SendByteDate then only needs the id
    // and the length. The length field counts the four header bytes too, low byte first: 3 + 4 =
    // 7, hence 7, 0, then id 42, 0, then the body.
    std::memcpy(net.SendBodyBuffer(), body.data(), body.size());
    net.SendByteDate(42, 3);
    net.Update();
    PeerCipher fromClient;
    EXPECT_EQ(fromClient.Apply(peer.Receive(7), true), (std::vector<uint8_t>{7, 0, 42, 0, 9, 8, 7}));

    peer.CloseClient();
    UpdateUntil(net, [&] { return events.lost > 0; });
    EXPECT_EQ(events.lost, 1);
    EXPECT_TRUE(net.IsDisconnected());
}

TEST_F(NetWorkLogicTest, AReadableSocketWithNothingToReadKeepsTheConnection)
{
    LoopbackPeer peer;
    NetWorkLogic net(true, false, false);
    Received received;
    received.Listen(net, 100);
    net.ConnectToServer("127.0.0.1", peer.Port(), 500, 6);
    UpdateUntil(net, [&] { return net.IsConnected(); });
    ASSERT_TRUE(net.IsConnected());
    ASSERT_GE(peer.Accept(), 0);

    // The connection's descriptor is replaced by one end of a local stream pair whose other end
    // plays the server. An out-of-band byte makes the poll report it readable while a receive
    // has nothing to give: a wake-up without data, as a network stack produces now and then.
    const int fd = peer.ClientEndInThisProcess();
    ASSERT_GE(fd, 0);
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    // O_NONBLOCK belongs to the open stream, not to the descriptor number, so it carries over
    // through dup2. Without it a receive on the empty stream would block inside Update.
    ASSERT_EQ(fcntl(pair[0], F_SETFL, O_NONBLOCK), 0);
    // dup2 closes the TCP socket and reuses its number in one step, so the connection goes on with
    // the same descriptor value and notices nothing.
    ASSERT_EQ(dup2(pair[0], fd), fd);
    // Leaves fd as the only descriptor for this end; a second one would keep the stream open after
    // the connection closes its own.
    close(pair[0]);
    const int server = pair[1];
    // Some kernels refuse MSG_OOB on local sockets. The test is skipped there, because the wake-up
    // it depends on can't be produced.
    if (send(server, "x", 1, MSG_OOB) != 1)
    {
        close(server);
        GTEST_SKIP() << "no out-of-band data on local stream sockets here";
    }
    // Checks the premise first: if the descriptor were not reported ready, the five updates below
    // would pass without meeting the case at all.
    pollfd watch{fd, POLLIN, 0};
    ASSERT_EQ(poll(&watch, 1, 1000), 1);
    for (int i = 0; i < 5; ++i)
        net.Update();
    EXPECT_EQ(events.lost, 0);
    EXPECT_TRUE(net.IsConnected());

    // Data after the wake-up still arrives.
    PeerCipher toClient;
    // The out-of-band byte was not enciphered and is no part of the stream, so the cipher starts
    // at this frame's first byte. Were that byte taken as data, the header would be read one byte
    // off and id 100 would not come out.
    const std::vector<uint8_t> frame = toClient.Apply(StrFrame(100, 5));
    ASSERT_EQ(send(server, frame.data(), frame.size(), MSG_NOSIGNAL), static_cast<ssize_t>(frame.size()));
    // Stopping on a loss as well makes a dropped connection fail at the checks below instead of
    // waiting for the deadline.
    UpdateUntil(net, [&] { return !received.ids.empty() || events.lost > 0; });
    EXPECT_EQ(received.ids, (std::vector<int16_t>{100}));
    EXPECT_EQ(events.lost, 0);
    close(server);
}

TEST_F(NetWorkLogicTest, TimeOutAgainstASilentPortReportsOnce)
{
    // A listener with a full accept queue never completes another connect.
    LoopbackPeer silent(0);
    // The kernel completes this connect without an Accept, and the unaccepted connection then
    // occupies the queue. The filler has to stay alive until the second attempt has timed out.
    NetWorkLogic filler(true, false, false);
    filler.ConnectToServer("127.0.0.1", silent.Port(), 500, 0);
    UpdateUntil(filler, [&] { return !events.results.empty(); });
    ASSERT_TRUE(filler.IsConnected());
    // The filler's success is on the same list; left there, it would end the next wait at once and
    // be taken for the result of net.
    events.results.clear();

    NetWorkLogic net(true, false, false);
    const auto start = std::chrono::steady_clock::now();
    // The last argument is the timeout in seconds: 1 here, which the reason text repeats as "1 s".
    // The start time is taken before the call, so the measured span can't come out shorter than
    // the timeout.
    net.ConnectToServer("127.0.0.1", silent.Port(), 500, 1);
    UpdateUntil(net, [&] { return !events.results.empty(); });
    ASSERT_EQ(events.results.size(), 1u);
    EXPECT_FALSE(events.results[0].first);
    EXPECT_NE(events.results[0].second.find("1 s"), std::string::npos);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    // Further updates after the failure must not report it again.
    for (int i = 0; i < 50; ++i)
        net.Update();
    EXPECT_EQ(events.results.size(), 1u);
    EXPECT_TRUE(net.IsDisconnected());
}

TEST_F(NetWorkLogicTest, RefusedConnectCarriesTheReasonAndMalformedHeaderDrops)
{
    int refused;
    {
        // The inner scope closes the listener, which leaves a port number that was just valid and
        // now has nobody listening, so the connect is refused rather than left to time out.
        LoopbackPeer gone;
        refused = gone.Port();
    }
    NetWorkLogic net(true, false, false);
    net.ConnectToServer("127.0.0.1", refused, 500, 0);
    UpdateUntil(net, [&] { return !events.results.empty(); });
    ASSERT_EQ(events.results.size(), 1u);
    EXPECT_FALSE(events.results[0].first);
    EXPECT_FALSE(events.results[0].second.empty());

    LoopbackPeer peer;
    // Drops the refused result so that the next wait sees only the second attempt, made with the
    // same NetWorkLogic after its failure.
    events.results.clear();
    net.ConnectToServer("127.0.0.1", peer.Port(), 500, 6);
    UpdateUntil(net, [&] { return !events.results.empty(); });
    ASSERT_TRUE(net.IsConnected());
    ASSERT_GE(peer.Accept(), 0);
    PeerCipher toClient;
    // A header announcing 2 bytes in total is impossible, since the length includes the header's
    // own 4. Such a stream can't be brought back into step, so the connection is expected to drop.
    peer.Send(toClient.Apply({2, 0, 1, 0}));
    UpdateUntil(net, [&] { return events.lost > 0; });
    EXPECT_EQ(events.lost, 1);
}

TEST_F(NetWorkLogicTest, GameServerFramesOutsideTheWindowWarnAndAreCountedThenReconnectClears)
{
    std::vector<std::string> warnings;
    // The sink captures a local vector by reference, so it must be taken out before the test
    // returns.
    SetNetLogSink(
        [&](NetLogLevel level, const std::string& text)
        {
            if (level == NetLogLevel::Warning)
                warnings.push_back(text);
        });
    DataMonitor::ResetForTests();
    // mkdtemp writes the generated name over the X characters, so this has to be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/tmp/orvane_net_XXXXXX";
    const std::string folder = mkdtemp(pattern);
    DataMonitor::SetLogFolder(folder);
    NetWorkLogic::s_TrafficStatistics = true;

    LoopbackPeer peer;
    NetWorkLogic net(true, false, false);
    Received received;
    received.Listen(net, 999);
    received.Listen(net, 1004);
    const std::vector<int16_t>& ids = received.ids;
    net.ConnectToServer("127.0.0.1", peer.Port(), 500, 0);
    UpdateUntil(net, [&] { return net.IsConnected(); });
    ASSERT_GE(peer.Accept(), 0);
    PeerCipher toClient;
    std::vector<uint8_t> frames = StrFrame(999, 3);
    const auto inWindow = StrFrame(1004, 4);
    frames.insert(frames.end(), inWindow.begin(), inWindow.end());
    // Both frames go out as one enciphered run. Id 999 lies outside the window yet is still
    // delivered, with one warning; id 1004 lies inside and causes none.
    peer.Send(toClient.Apply(frames));
    UpdateUntil(net, [&] { return ids.size() == 1; }); // 1004 is a struct message: native side only
    EXPECT_EQ(ids, (std::vector<int16_t>{999}));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("id 999"), std::string::npos);
    EXPECT_FALSE(DataMonitor::Instance().IsEmpty());

    // Connecting again while connected disconnects first, which writes and clears the counters.
    LoopbackPeer second;
    net.ConnectToServer("127.0.0.1", second.Port(), 500, 0);
    // No Update has run since the call, so the disconnect and the clearing happen inside
    // ConnectToServer itself.
    EXPECT_TRUE(DataMonitor::Instance().IsEmpty());
    EXPECT_TRUE(peer.Receive(1).empty()); // the old socket is closed
    UpdateUntil(net, [&] { return net.IsConnected(); });
    EXPECT_TRUE(net.IsConnected());
    EXPECT_EQ(net.GetPort(), second.Port());

    // The disconnect wrote a file into the folder, and rmdir removes only empty folders, so the
    // file goes first, while the monitor still knows its name.
    std::remove(DataMonitor::Instance().CurrentFileName().c_str());
    rmdir(folder.c_str());
    NetWorkLogic::s_TrafficStatistics = false;
    DataMonitor::ResetForTests();
    SetNetLogSink(nullptr);
}

TEST_F(NetWorkLogicTest, GameServerTickLoginTraceAndLateTickWarning)
{
    // The warning is the tip dialog's, with its text and how long it stays.
    struct TipRecorder : CommonDlgRecorder
    {
        void ShowTip(const std::string& text, float seconds) override { tips.emplace_back(text, seconds); }
        std::vector<std::pair<std::string, float>> tips;
    } dialogs;
    GameContent::Config::StrDefConfig::SetStr(NetWorkLogic::kTickLateText, "the game server is slow");
    // The clock is set before the online state, so 50 is the moment of going online that the later
    // times are measured from.
    GameLogic::SetGameTimeForTests(50.0f);
    Singleton<GameLogic::GameManager>::Instance()->SetOnLineState(true);
    Singleton<GameLogic::GameManager>::Instance()->SetIsDoingLoginGame(true);

    LoopbackPeer peer;
    NetWorkLogic net(true, false, false);
    net.ConnectToServer("127.0.0.1", peer.Port(), 500, 0);
    UpdateUntil(net, [&] { return net.IsConnected(); });
    ASSERT_GE(peer.Accept(), 0);
    EXPECT_EQ(net.CurrUseNetType(), OrvaneInternetReachability());

    // A tick 30 s after going online: without it the drain below would warn.
    GameLogic::SetGameTimeForTests(80.0f);
    PeerCipher toClient;
    peer.Send(toClient.Apply(StrFrame(GameLogic::GameTickMsgMgr::kTickMsgId, 2)));
    // A reference into the singleton's own text: it follows later additions, but must not be read
    // after the Release below.
    const std::string& trace = Singleton<Base::RemoteLog::GameLoginLog>::Instance()->Text();
    UpdateUntil(net, [&] { return !trace.empty(); });
    EXPECT_EQ(trace, "recv 1012\n");
    EXPECT_EQ(Singleton<GameLogic::GameTickMsgMgr>::Instance()->CheckNetWork(), 0);

    unsigned char body[3] = {1, 2, 3};
    // Goes by the connection's index instead of the object. The frame waits for the next Update,
    // and the clock still reads 80, the time of the tick, so no tip is due.
    SendArrayData(net.CppNetWorkLogicIndex(), 1100, body, 3);
    net.Update();
    EXPECT_TRUE(dialogs.tips.empty());

    // Fifteen quiet seconds later the next frame that leaves warns once.
    GameLogic::SetGameTimeForTests(95.0f);
    SendArrayData(net.CppNetWorkLogicIndex(), 1100, body, 3);
    net.Update();
    net.Update(); // nothing sent: no second warning
    EXPECT_EQ(dialogs.tips, (std::vector<std::pair<std::string, float>>{{"the game server is slow", 3.0f}}));
    GameContent::Config::StrDefConfig::ResetForTests();

    // These singletons outlive the test; left in place, their online and login state, last tick
    // and trace would carry over into the next one.
    GameLogic::SetGameTimeForTests(-1.0f);
    Singleton<GameLogic::GameManager>::Release();
    Singleton<GameLogic::GameTickMsgMgr>::Release();
    Singleton<Base::RemoteLog::GameLoginLog>::Release();
    SetNetLogSink(nullptr);
}
