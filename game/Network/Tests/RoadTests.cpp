// The application-server road end to end over TCP on 127.0.0.1: the managed connection with
// its connect dialog and the event bus, the native library and the simulated server's TCP
// face, driven as the app drives them.
#include "LogicCpp/LogicCpp/LogicCppInterface.h"
#include "Runtime/Testing/HangGuard.h"
#include "game/Network/SocketInstance.h"
#include "game/Network/Tests/LoopbackPeer.h"
#include "game/Network/Tests/RoadFixture.h"

#include <gtest/gtest.h>

#include <thread>

namespace RoadTesting
{

namespace
{
using Clock = std::chrono::steady_clock;
using Ids = std::vector<uint16_t>;
using Strings = std::vector<std::string>;
} // namespace

TEST_F(RoadTest, ConnectTimesOutOnceAtSixSecondsAndALateSuccessReportsNothing)
{
    // One completed connection fills the accept queue of a listener with backlog 0: the next
    // SYN gets no answer until the queue has room again.
    LoopbackPeer silent(0);
    SPacket::SocketInstance filler;
    ASSERT_EQ(filler.connect("127.0.0.1", silent.Port()), "");

    // The attempt's clock starts within the call, between these two readings: the time-out is
    // measured from the first and the frames from the second, so a slow call changes nothing.
    const auto start = Clock::now();
    Rig().StartConnect(silent.Port());
    const auto started = Clock::now();
    Clock::duration lastConnecting{};
    while (Rig().connectEvents.empty() &&
           Clock::now() - start < std::chrono::seconds(kConnectTimeout) + HangGuard::kLimit)
    {
        const auto before = Clock::now() - started;
        Frame();
        if (Rig().connectEvents.empty())
            lastConnecting = before;
    }
    ASSERT_EQ(Rig().connectEvents.size(), 1u);
    const RoadRig::ConnectEvent result = Rig().connectEvents[0];
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.index, Rig().NetworkIndex());
    EXPECT_NE(result.reason.find("6 s"), std::string::npos) << result.reason;
    EXPECT_GE(result.at - start, std::chrono::seconds(kConnectTimeout));
    // Every frame begun before the six seconds were up still saw the attempt under way, and the
    // first one after them reported: whole seconds, truncated, not rounded or counted late.
    EXPECT_LT(lastConnecting, std::chrono::seconds(kConnectTimeout));
    EXPECT_EQ(Net().GetConnectStautus(), Network::Disconnected);
    EXPECT_FALSE(Rig().LoginPhase());

    // Room in the queue: the attempt's retried SYN now completes, after nobody waits for it.
    ASSERT_GE(silent.Accept(), 0);
    ASSERT_TRUE(RunUntil([&] { return silent.TryAccept() >= 0; }));
    ASSERT_TRUE(RunUntil([&] { return silent.ClientClosed(); }));
    for (int i = 0; i < 20; ++i)
        Frame();
    EXPECT_EQ(Rig().connectEvents.size(), 1u);
    EXPECT_EQ(Net().GetConnectStautus(), Network::Disconnected);
    EXPECT_TRUE(Rig().connectResults.empty());
}

TEST_F(RoadTest, KeyExchangeOverTcpRekeysBothDirections)
{
    Rig().Listen(60);
    ASSERT_TRUE(ConnectAndLogin());
    ASSERT_EQ(Rig().connectEvents.size(), 1u);
    EXPECT_TRUE(Rig().connectEvents[0].success);
    EXPECT_EQ(Rig().connectResults, (std::vector<Strings>{{"success"}}));
    EXPECT_EQ(Face().KeyExchanges(), 1);
    EXPECT_NE(Face().LastCode1(), 0u);

    // The server re-keyed after its reply; anything the client enciphered with the old key
    // would reach it as a broken frame.
    Rig().SendBody(50, "after the exchange");
    ASSERT_TRUE(RunUntil([&] { return Rig().ServerIds().size() == 2; }));
    const std::vector<AppServerSim::SimFrame> received = Face().Received();
    EXPECT_EQ(Rig().ServerIds(), (Ids{1, 50}));
    EXPECT_EQ(received[1].payload, StrBody("after the exchange"));
    EXPECT_TRUE(received[1].signatureValid);
    EXPECT_EQ(Face().FramingErrors(), 0);
    EXPECT_EQ(Face().SignatureFailures(), 0);

    Face().Push(60, StrBody("under the new key"));
    ASSERT_TRUE(RunUntil([&] { return Rig().WasDispatched(60); }));
    EXPECT_EQ(Rig().dispatched.back().body, "under the new key");
}

TEST_F(RoadTest, AFrameRightBehindTheKeyExchangeReplyInTheSameReadIsDecipheredWithTheNewKey)
{
    // The reply travels under the default key and re-keys the receive slot when it is handled;
    // the frame behind it in the same read must wait for that.
    Rig().Listen(60);
    Face().HoldOutput();
    Rig().StartConnect(Face().Port());
    ASSERT_TRUE(RunUntil([&] { return Face().KeyExchanges() == 1; }));
    Face().Push(60, StrBody("right behind the reply"));
    const int writes = Face().Writes();
    Face().ReleaseOutput();
    ASSERT_TRUE(RunUntil([&] { return Rig().WasDispatched(60); }));
    EXPECT_EQ(Face().Writes(), writes + 1);
    EXPECT_EQ(Rig().dispatched.back().body, "right behind the reply");
    EXPECT_EQ(Rig().connectResults, (std::vector<Strings>{{"success"}}));
}

TEST_F(RoadTest, SplitFramesWaitForTheirBodyAndKeepTheStreamInStep)
{
    for (int16_t id : {61, 62, 63})
        Rig().Listen(id);
    ASSERT_TRUE(ConnectAndLogin());
    Face().SetSplitWrites(3, 15);
    const uint64_t base = Face().BytesOut();
    const std::string first(40, 'a');
    Face().Push(61, StrBody(first));
    Face().Push(62, StrBody("second"));
    bool sawPartial = false;
    ASSERT_TRUE(RunUntil(
        [&]
        {
            sawPartial = sawPartial || (Rig().dispatched.empty() && Face().BytesOut() > base + 4);
            return Rig().dispatched.size() == 2;
        }));
    EXPECT_TRUE(sawPartial);
    EXPECT_EQ(Rig().dispatched[0].id, 61);
    EXPECT_EQ(Rig().dispatched[0].body, first);
    // Not before the body was whole.
    EXPECT_GE(Rig().dispatched[0].serverBytesOut, base + 4 + StrBody(first).size());
    EXPECT_EQ(Rig().dispatched[1].id, 62);
    EXPECT_EQ(Rig().dispatched[1].body, "second");

    // A header deciphered twice would leave every later byte out of step.
    Face().SetSplitWrites(0, 0);
    Face().Push(63, StrBody("whole"));
    ASSERT_TRUE(RunUntil([&] { return Rig().dispatched.size() == 3; }));
    EXPECT_EQ(Rig().dispatched[2].body, "whole");
}

TEST_F(RoadTest, ABatchOfTwentyFramesIsReadTwelveThenEight)
{
    for (int i = 0; i < 20; ++i)
        Rig().Listen(static_cast<int16_t>(100 + i));
    ASSERT_TRUE(ConnectAndLogin());
    Face().HoldOutput();
    for (int i = 0; i < 20; ++i)
        Face().Push(static_cast<uint16_t>(100 + i), StrBody("frame " + std::to_string(i)));
    const int writes = Face().Writes();
    const uint64_t sent = Face().BytesOut();
    Face().ReleaseOutput();
    const auto aMoment = [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); };
    HangGuard::StepUntil([&] { return Face().Writes() != writes; }, aMoment);
    ASSERT_EQ(Face().Writes(), writes + 1); // the whole batch in one write
    // The face counts a write before its send returns: the reads below split the batch by
    // their budget only once every byte of it waits in the client's socket.
    const auto batch = static_cast<int>(Face().BytesOut() - sent);
    ASSERT_TRUE(HangGuard::StepUntil([&] { return Net().SocketBytesWaiting() >= batch; }, aMoment));

    Net().Update();
    EXPECT_EQ(Rig().dispatched.size(), 12u);
    EXPECT_EQ(Net().PacketBudget(), 16);
    Net().Update();
    ASSERT_EQ(Rig().dispatched.size(), 20u);
    EXPECT_EQ(Net().PacketBudget(), 12);
    for (int i = 0; i < 20; ++i)
    {
        EXPECT_EQ(Rig().dispatched[static_cast<size_t>(i)].id, 100 + i);
        EXPECT_EQ(Rig().dispatched[static_cast<size_t>(i)].body, "frame " + std::to_string(i));
    }
}

TEST_F(RoadTest, ADroppedConnectionIsNoticedAndTheReconnectSendsTheKeptFrameAfterTheLogin)
{
    ASSERT_TRUE(ConnectAndLogin());
    Face().DropClient();
    ASSERT_TRUE(RunUntil([&] { return Rig().lostEvents == 1; }));
    EXPECT_TRUE(Net().IsDisconnected());

    // A message queued while down goes to the library's backup and starts the reconnect
    // through the connect dialog.
    Rig().SendBody(50, "queued while down");
    Frame();
    EXPECT_EQ(GetSendNetMsgSize(Rig().NetworkIndex()), 0);
    EXPECT_TRUE(Rig().LoginPhase());

    ASSERT_TRUE(RunUntil([&] { return Rig().ServerIds().size() == 3; }));
    ASSERT_EQ(Rig().connectResults.size(), 2u);
    EXPECT_EQ(Rig().connectResults[1], (Strings{"success"}));
    EXPECT_EQ(Rig().idsAtConnectResult[1], (Ids{1, 1})); // nothing left before the login was accepted
    EXPECT_EQ(Rig().ServerIds(), (Ids{1, 1, 50}));
    const AppServerSim::SimFrame kept = Face().Received()[2];
    EXPECT_EQ(kept.payload, StrBody("queued while down"));
    EXPECT_TRUE(kept.signatureValid); // signed again with the new exchange's time stamps
    EXPECT_EQ(Face().Accepted(), 2);
    EXPECT_EQ(Face().KeyExchanges(), 2);
    EXPECT_EQ(Rig().lostEvents, 1);
}

} // namespace RoadTesting
