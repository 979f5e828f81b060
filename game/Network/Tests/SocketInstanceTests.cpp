/*
 * Drives the client's TCP socket and its background connect attempt against a real peer on
 * 127.0.0.1. The socket tests check what connect, send and receive report when the other end
 * refuses, stops reading, closes or resets. The attempt tests start a connect, wait until it has
 * finished and then read the result and the socket. The two wait helpers poll through HangGuard,
 * so an event that stays away fails the test instead of blocking it.
 */
#include "Runtime/Testing/HangGuard.h"
#include "game/Network/NetConnectThread.h"
#include "game/Network/NetLog.h"
#include "game/Network/SocketInstance.h"
#include "game/Network/Tests/LoopbackPeer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace SPacket;
using Network::NetConnectThread;

namespace
{
void WaitFinished(NetConnectThread& attempt)
{
    HangGuard::StepUntil([&] { return !attempt.ISConnecting(); },
                         [] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); });
    // A failed ASSERT returns from this helper only; the calling test goes on to its own checks.
    ASSERT_FALSE(attempt.ISConnecting());
}

// Waits until the socket has something to read (or the peer closed).
bool WaitReadable(SocketInstance& socket)
{
    return HangGuard::StepUntil([&] { return socket.IsCanReceive(); },
                                [] { std::this_thread::sleep_for(std::chrono::milliseconds(2)); });
}
} // namespace

TEST(SocketInstance, ConnectFailuresAreTextsNotExceptions)
{
    struct Case
    {
        const char* host;
        bool refusedPort;
    };
    const Case cases[] = {{"localhost", false}, {"not.an.address", false}, {"127.0.0.1", true}};
    for (const Case& c : cases)
    {
        int port = 1;
        if (c.refusedPort)
        {
            LoopbackPeer closed;
            port = closed.Port();
        } // the listener is gone: the port refuses
        SocketInstance socket;
        const std::string error = socket.connect(c.host, port);
        EXPECT_FALSE(error.empty()) << c.host;
        EXPECT_FALSE(socket.IsConnected()) << c.host;
        socket.close(); // never connected: no shutdown, nothing escapes
        EXPECT_FALSE(socket.IsValid());
    }
}

TEST(SocketInstance, ReceiveAfterPeerCloseGivesZeroAndWritesNeverBlock)
{
    LoopbackPeer peer;
    SocketInstance socket;
    ASSERT_EQ(socket.connect("127.0.0.1", peer.Port()), "");
    ASSERT_GE(peer.Accept(), 0);
    EXPECT_TRUE(socket.IsConnected());
    EXPECT_TRUE(socket.IsCanSend());
    EXPECT_FALSE(socket.IsCanReceive());

    // The peer reads nothing: a non-blocking socket fills up and then takes 0, never stalls.
    std::vector<uint8_t> block(1 << 16, 0x5a);
    int last = 1;
    // A partial send returns a smaller positive count and the loop goes on; 0 or an error ends it.
    // The bound of 20000 blocks of 65536 bytes, about 1.3 GB, ends it even if the socket kept
    // taking data, and last would then be above 0 and fail the check.
    for (int i = 0; i < 20000 && last > 0; ++i)
        last = socket.Send(block.data(), static_cast<int>(block.size()), 0);
    EXPECT_EQ(last, 0);

    peer.CloseClient();
    ASSERT_TRUE(WaitReadable(socket));
    uint8_t byte = 0;
    int got = 0;
    // The peer's close may first show as a reset because our unread data was discarded.
    got = socket.receive(&byte, 1, 0);
    EXPECT_LE(got, 0);
}

TEST(SocketInstance, ReceiveOnClosedPeerWithoutPendingDataIsZero)
{
    LoopbackPeer peer;
    SocketInstance socket;
    ASSERT_EQ(socket.connect("127.0.0.1", peer.Port()), "");
    ASSERT_GE(peer.Accept(), 0);
    peer.Send({1, 2, 3});
    peer.CloseClient();
    ASSERT_TRUE(WaitReadable(socket));
    uint8_t bytes[8];
    // The close does not discard what was sent before it: the 3 bytes come out first, fewer than
    // the 8 asked for, and the next receive gives the 0 that marks the end.
    EXPECT_EQ(socket.receive(bytes, 8, 0), 3);
    EXPECT_EQ(socket.receive(bytes, 8, 0), 0);
    EXPECT_EQ(socket.available(), 0);
}

TEST(SocketInstance, SendFailureGoesToTheNetworkLog)
{
    std::vector<std::pair<Network::NetLogLevel, std::string>> lines;
    Network::SetNetLogSink([&](Network::NetLogLevel level, const std::string& text)
                           { lines.emplace_back(level, text); });
    LoopbackPeer peer;
    SocketInstance socket;
    ASSERT_EQ(socket.connect("127.0.0.1", peer.Port()), "");
    const int accepted = peer.Accept();
    ASSERT_GE(accepted, 0);
    // The peer resets the connection: the next sends fail.
    const linger reset{1, 0};
    // Linger switched on with a time of 0 makes the close abortive: TCP sends a reset rather than
    // the orderly end of stream, after which a first send could still succeed.
    setsockopt(accepted, SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
    peer.CloseClient();
    ASSERT_TRUE(WaitReadable(socket));
    const uint8_t byte = 1;
    int sent = 0;
    for (int i = 0; i < 100 && sent >= 0; ++i)
        sent = socket.Send(&byte, 1, 0);
    Network::SetNetLogSink(nullptr);
    EXPECT_EQ(sent, -1);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().first, Network::NetLogLevel::Error);
    // rfind from position 0 can match at the very start alone, so this is a starts-with check; the
    // text after the prefix is left open.
    EXPECT_EQ(lines.back().second.rfind("socket send failed: ", 0), 0u) << lines.back().second;
}

TEST(NetConnectThread, SucceedsOnceAndIgnoresASecondStart)
{
    LoopbackPeer peer;
    NetConnectThread attempt;
    attempt.ConnectToServer("127.0.0.1", peer.Port(), 500);
    // Port 1 differs from the peer's, so GetPort below shows which of the two starts took effect.
    attempt.ConnectToServer("127.0.0.1", 1, 500); // ignored: one thread only
    WaitFinished(attempt);
    EXPECT_TRUE(attempt.IsConnectSuccess());
    EXPECT_EQ(attempt.ConnectResultInfo(), "");
    EXPECT_EQ(attempt.Socket().GetPort(), peer.Port());
    EXPECT_TRUE(attempt.Socket().IsConnected());
    // A finished attempt is not restarted.
    attempt.ConnectToServer("127.0.0.1", 1, 500);
    EXPECT_FALSE(attempt.ISConnecting());
}

TEST(NetConnectThread, FailureCarriesTheReason)
{
    NetConnectThread attempt;
    attempt.ConnectToServer("no-such-name", 80, 500);
    WaitFinished(attempt);
    EXPECT_FALSE(attempt.IsConnectSuccess());
    EXPECT_NE(attempt.ConnectResultInfo(), "");
}

TEST(NetConnectThread, LateSuccessAfterGivingUpClosesItsSocket)
{
    LoopbackPeer peer;
    NetConnectThread attempt;
    // The connection has stopped waiting before the connect completes.
    EXPECT_TRUE(attempt.GiveUpUnlessSucceeded());
    attempt.ConnectToServer("127.0.0.1", peer.Port(), 500);
    WaitFinished(attempt);
    EXPECT_FALSE(attempt.IsConnectSuccess());
    EXPECT_FALSE(attempt.Socket().IsValid());
    // The server side sees the close.
    ASSERT_GE(peer.Accept(), 0);
    EXPECT_TRUE(peer.Receive(1).empty());
}

TEST(NetConnectThread, GivingUpAfterSuccessIsRefused)
{
    LoopbackPeer peer;
    NetConnectThread attempt;
    attempt.ConnectToServer("127.0.0.1", peer.Port(), 500);
    WaitFinished(attempt);
    ASSERT_TRUE(attempt.IsConnectSuccess());
    // The refusal tells the caller that success came first: the result stands and the socket stays
    // open.
    EXPECT_FALSE(attempt.GiveUpUnlessSucceeded());
    EXPECT_TRUE(attempt.Socket().IsValid());
}
