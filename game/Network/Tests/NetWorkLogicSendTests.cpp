// Managed messages out of a connection (SendPacket) and into its handler table, against the real
// native library and a loopback peer.
#include "GameMessages.h"
#include "LogicCpp/LogicCpp/LogicCppInterface.h"
#include "LogicCpp/Network/NetWorkLogic.h"
#include "LogicCpp/Tests/LogicTestFixture.h"
#include "game/Network/NetLog.h"
#include "game/Network/NetWorkLogic.h"
#include "game/Network/Tests/ConnectionTestSupport.h"
#include "game/Network/Tests/LoopbackPeer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Network;
using namespace Network::Testing;

namespace
{
struct ConnectionTest : LogicCpp::LogicTest
{
    BusEvents events;
    std::vector<std::pair<NetLogLevel, std::string>> lines;

    void SetUp() override
    {
        LogicTest::SetUp();
        SetNetLogSink([this](NetLogLevel level, const std::string& text) { lines.emplace_back(level, text); });
    }
    void TearDown() override
    {
        SetNetLogSink(nullptr);
        LogicTest::TearDown();
    }
    std::vector<std::string> Lines(NetLogLevel level) const
    {
        std::vector<std::string> found;
        for (const auto& line : lines)
            if (line.first == level)
                found.push_back(line.second);
        return found;
    }
    static void Connect(NetWorkLogic& net, LoopbackPeer& peer)
    {
        net.ConnectToServer("127.0.0.1", peer.Port(), 500, 6);
        UpdateUntil(net, [&] { return net.GetConnectStautus() != Connecting; });
        ASSERT_TRUE(net.IsConnected());
        ASSERT_GE(peer.Accept(), 0);
    }
    static CppMsg::CppMsgStrInfo Text(const std::string& text)
    {
        CppMsg::CppMsgStrInfo msg;
        msg.infos.push_back(text);
        return msg;
    }
};
} // namespace

TEST_F(ConnectionTest, SendPacketSendsUpToTheBodyBufferAndRefusesMore)
{
    LoopbackPeer peer;
    NetWorkLogic net(true, false, false);
    Connect(net, peer);
    PeerCipher fromClient;

    // One string of 1017 bytes serialises to 1020 bytes: the largest body that fits.
    const CppMsg::CppMsgStrInfo largest = Text(std::string(1017, 'b'));
    net.SendPacket(&largest, 42);
    net.Update();
    const auto frame = fromClient.Apply(peer.Receive(1024), true);
    ASSERT_EQ(frame.size(), 1024u);
    EXPECT_EQ(std::vector<uint8_t>(frame.begin(), frame.begin() + 4), (std::vector<uint8_t>{0x00, 0x04, 42, 0}));
    EXPECT_EQ(std::string(frame.begin() + 4, frame.end()), AOTDataConfig().SerializeMessage(largest));

    const CppMsg::CppMsgStrInfo tooLong = Text(std::string(1018, 'b'));
    net.SendPacket(&tooLong, 43);
    const CppMsg::CppMsgStrInfo empty;
    net.SendPacket(&empty, 44); // serialises to nothing
    net.SendPacket(nullptr, 45);
    const CppMsg::CppMsgStrInfo small = Text("hi");
    net.SendPacket(&small, 46);
    net.Update();
    EXPECT_EQ(fromClient.Apply(peer.ReceiveAvailable(), true), (std::vector<uint8_t>{8, 0, 46, 0, 0x0A, 2, 'h', 'i'}));
    const auto errors = Lines(NetLogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("1021"), std::string::npos);
}

TEST_F(ConnectionTest, AppServerModeHandsTheBodyToTheNativeLibraryAndTheNextUpdateSendsIt)
{
    LoopbackPeer peer;
    NetWorkLogic net(true, true, false);
    Connect(net, peer);
    PeerCipher fromClient;

    const CppMsg::CppMsgStrInfo small = Text("hi");
    net.SendPacket(&small, 7);
    // The native library framed and signed it; nothing was written to the socket.
    const int signedFrame = 4 + 16 + 4;
    EXPECT_EQ(GetSendNetMsgSize(net.CppNetWorkLogicIndex()), signedFrame);
    EXPECT_TRUE(peer.ReceiveAvailable(20).empty());

    net.Update();
    EXPECT_EQ(GetSendNetMsgSize(net.CppNetWorkLogicIndex()), 0);
    const auto frame = fromClient.Apply(peer.Receive(signedFrame), true);
    ASSERT_EQ(frame.size(), size_t(signedFrame));
    EXPECT_EQ(std::vector<uint8_t>(frame.begin(), frame.begin() + 4),
              (std::vector<uint8_t>{uint8_t(signedFrame), 0, 7, 0}));
    EXPECT_EQ(std::vector<uint8_t>(frame.end() - 4, frame.end()), (std::vector<uint8_t>{0x0A, 2, 'h', 'i'}));
}

TEST_F(ConnectionTest, ManagedDispatchReadsRegisteredIdsAndSurvivesABadBody)
{
    LoopbackPeer peer;
    NetWorkLogic net(true, false, false);
    Received received;
    received.Listen(net, 20);
    received.Listen(net, 1004); // a struct-message id never goes to the managed table
    Connect(net, peer);

    std::vector<uint8_t> badBody = TestFrame(20, 0, 6);
    badBody.insert(badBody.end(), {0x08, 0x01}); // field 1 as a number, not a string
    std::vector<uint8_t> frames;
    for (const auto& frame : {StrFrame(20, 5), StrFrame(21, 5), StrFrame(1004, 5), badBody, StrFrame(20, 6)})
        frames.insert(frames.end(), frame.begin(), frame.end());
    lines.clear();
    PeerCipher toClient;
    peer.Send(toClient.Apply(frames));
    UpdateUntil(net, [&] { return received.ids.size() >= 2; });
    EXPECT_EQ(received.ids, (std::vector<int16_t>{20, 20}));
    EXPECT_EQ(received.lengths, (std::vector<size_t>{5, 6}));
    EXPECT_EQ(Lines(NetLogLevel::Debug).size(), 1u); // the bad body
    EXPECT_TRUE(net.IsConnected());
}

// Requests carry safe codes and login codes in the clear until they are enciphered: once a
// request has left the connection (handed to the native library and drained, sent under the new
// code after a hold, or dropped with the hold), no byte area of either side keeps its bytes.
TEST_F(ConnectionTest, NoCopyOfARequestStaysInTheConnectionOnceItHasLeft)
{
    const std::string secret = "safe-code-558214";
    const CppMsg::CppMsgStrInfo request = Text(secret);
    const auto native = [&secret](NetWorkLogic& net)
    { return LogicCpp::NetWorkLogic::GetNetwork(net.CppNetWorkLogicIndex())->HoldsBytesForTests(secret); };

    {
        SCOPED_TRACE("application-server request");
        LoopbackPeer peer;
        NetWorkLogic net(true, true, false);
        Connect(net, peer);
        net.SendPacket(&request, 104);
        EXPECT_FALSE(net.HoldsBytesForTests(secret));
        EXPECT_TRUE(native(net)); // framed, waiting for the drain
        net.Update();
        EXPECT_FALSE(native(net));
        EXPECT_FALSE(net.HoldsBytesForTests(secret));
    }
    // Held on a game connection, then sent under the new code or dropped by a disconnect.
    for (const bool sent : {true, false})
    {
        SCOPED_TRACE(sent ? "held, then sent" : "held, then dropped");
        LoopbackPeer peer;
        NetWorkLogic net(true, false, false);
        Connect(net, peer);
        net.HoldSendsUntilCodeChange();
        net.SendPacket(&request, 42);
        std::vector<uint8_t> record(secret.begin(), secret.end());
        SendArrayData(net.CppNetWorkLogicIndex(), 1015, record.data(), static_cast<short>(record.size()));
        net.Update();
        EXPECT_TRUE(net.HoldsBytesForTests(secret)); // the held bytes wait for the code, as they must
        if (sent)
            net.ChangeSendEncryptCode(0x01020304u);
        else
            net.DisconnectServer();
        EXPECT_FALSE(net.HoldsBytesForTests(secret));
        EXPECT_FALSE(native(net));
    }
}
