/*
 * Drives the simulated game server with a hand-written client and checks what it accepts, refuses,
 * logs and sends back. Most tests feed encrypted frames straight into a GameServer and decrypt its
 * output; the last one does it through a loopback socket. GameTestClient keeps one cipher per
 * direction, so each connection needs a fresh client, and the bytes must be passed on completely
 * and in order. LoggedInServer saves the tests that start after the connect from repeating it.
 */
#include "LogicCpp/Network/StructMsg/ActionVerify.h"
#include "LogicCpp/Network/StructMsg/MsgGameTick.h"
#include "LogicCpp/Network/WireSettings.h"
#include "Runtime/Testing/HangGuard.h"
#include "tools/appserver-sim/SimCrypto.h"
#include "tools/gameserver-sim/GameServerSim.h"
#include "tools/gameserver-sim/GameSimScript.h"
#include "tools/gameserver-sim/GameTcpFace.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace GameServerSim
{

namespace
{
// Gives the low width bytes of the value, lowest first: Le(1066, 2) is 0x2A 0x04. Width goes up to
// 8.
std::string Le(uint64_t value, unsigned width)
{
    std::string bytes;
    for (unsigned i = 0; i < width; ++i)
        bytes.push_back(static_cast<char>(value >> (8 * i)));
    return bytes;
}

// The connect request as the client writes it: the account, the connect value, zeros, 255 at
// byte 28 and "257" with its NUL, then zeros to 48 bytes.
std::string Connect(uint32_t account, uint32_t data)
{
    // The two numbers and 20 zeros make 28 bytes, which puts the 255 at byte 28. The explicit
    // length 4 takes the NUL after "257" too, so the text fills bytes 29 to 32.
    std::string record = Le(account, 4) + Le(data, 4) + std::string(20, '\0') + "\xFF" + std::string("257", 4);
    record.resize(48, '\0');
    return record;
}

// The seed has to be the one GameTestClient starts from, or neither side could read the other. The
// tests repeat the account 500, the connect value 0xC0FFEE and the user 77 as literals, so a
// change here must be made there too.
GameSimSettings TestSettings()
{
    GameSimSettings settings;
    memcpy(settings.defaultSeed, LogicCpp::kDefaultCipherSeed, sizeof(settings.defaultSeed));
    settings.accountId = 500;
    settings.connectData = 0xC0FFEE;
    settings.userId = 77;
    return settings;
}

// The client's half, by hand: both cipher streams and the framing.
struct GameTestClient
{
    // Both directions start from the same seed but run apart, so sending doesn't disturb reading.
    AppServerSim::SimCipher out = AppServerSim::SimCipher::FromSeed(LogicCpp::kDefaultCipherSeed);
    AppServerSim::SimCipher in = AppServerSim::SimCipher::FromSeed(LogicCpp::kDefaultCipherSeed);
    std::string pending;

    std::string Frame(uint16_t id, const std::string& payload)
    {
        // The length field counts the 4 header bytes as well: a 48-byte connect record is sent
        // with length 52. The header is encrypted together with the payload.
        std::string frame = Le(payload.size() + 4, 2) + Le(id, 2) + payload;
        out.Encrypt(reinterpret_cast<uint8_t*>(frame.data()), frame.size());
        return frame;
    }
    void Send(GameServer& server, uint16_t id, const std::string& payload)
    {
        const std::string frame = Frame(id, payload);
        server.FeedFromClient(reinterpret_cast<const uint8_t*>(frame.data()), frame.size());
    }
    // Expects the server's output in order, without gaps or repeats. It returns the frames
    // completed so far and keeps the rest for the next call.
    std::vector<GameFrame> Read(const std::string& cipher)
    {
        std::string plain = cipher;
        in.Decrypt(reinterpret_cast<uint8_t*>(plain.data()), plain.size());
        // Only decrypted bytes are kept in pending, so a partial frame isn't run through the
        // cipher a second time when its rest arrives.
        pending += plain;
        std::vector<GameFrame> frames;
        while (pending.size() >= 4)
        {
            const size_t length = static_cast<uint8_t>(pending[0]) | (static_cast<uint8_t>(pending[1]) << 8);
            // A length below 4 can't cover the header; stopping also keeps the substr below from
            // wrapping and the loop from spinning on a length of 0.
            if (length < 4 || pending.size() < length)
                break;
            frames.push_back(
                {static_cast<uint16_t>(static_cast<uint8_t>(pending[2]) | (static_cast<uint8_t>(pending[3]) << 8)),
                 pending.substr(4, length - 4)});
            pending.erase(0, length);
        }
        return frames;
    }
};

// Looks for a part of a line, so tests needn't spell out the full log text.
bool HasLine(const GameServer& server, const std::string& part)
{
    for (const std::string& line : server.Log())
    {
        if (line.find(part) != std::string::npos)
            return true;
    }
    return false;
}
} // namespace

TEST(GameServerSimTest, ConnectIsCheckedAndAnsweredWithTheUserInformation)
{
    struct Case
    {
        uint32_t account;
        uint32_t data;
        bool accepted;
    };
    // One right pair, then a wrong connect value and a wrong account, each alone, so that either
    // check failing to work shows up.
    for (const Case& c : {Case{500, 0xC0FFEE, true}, Case{500, 1, false}, Case{501, 0xC0FFEE, false}})
    {
        GameServer server(TestSettings());
        server.OnConnect();
        GameTestClient client;
        client.Send(server, 1052, Connect(c.account, c.data));
        EXPECT_EQ(server.LoggedIn(), c.accepted);
        EXPECT_EQ(server.IsConnected(), c.accepted);
        // Taken in the refused cases too: a refusal must close the connection without sending a
        // record.
        const std::vector<GameFrame> frames = client.Read(server.TakeToClient());
        if (!c.accepted)
        {
            EXPECT_TRUE(frames.empty());
            EXPECT_TRUE(HasLine(server, "connect refused"));
            continue;
        }
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0].id, 1006);
        EXPECT_EQ(frames[0].payload, SimUserInfoRecord(77));
    }
}

// A server that took the connect request, the user information read.
struct LoggedInServer
{
    explicit LoggedInServer(const GameSimSettings& settings = TestSettings()) : server(settings)
    {
        // The server must be told of the connection before the first bytes are fed to it.
        server.OnConnect();
        client.Send(server, 1052, Connect(500, 0xC0FFEE));
        // Reading the user information empties the output and moves the client's incoming cipher
        // along. Without it the next Read in a test would decrypt from the wrong place.
        client.Read(server.TakeToClient());
    }
    GameServer server;
    GameTestClient client;
};

TEST(GameServerSimTest, AConnectRequestWithoutTheWholeLayoutIsRefused)
{
    // Each record below is the valid one with a single change, so the expected log line names the
    // exact byte or length that was noticed.
    std::string noMarkByte = Connect(500, 0xC0FFEE);
    noMarkByte[28] = '\0';
    std::string noVersion = Connect(500, 0xC0FFEE);
    // The text becomes "000", so its first byte reads 48, the character 0, where 50, the character
    // 2, is expected.
    noVersion.replace(29, 3, "000");
    std::string noVersionEnd = Connect(500, 0xC0FFEE);
    // Overwrites the NUL that ends the text; 55 is the character 7.
    noVersionEnd[32] = '7';
    std::string stray = Connect(500, 0xC0FFEE);
    stray[8] = '\x01';
    std::string strayTail = Connect(500, 0xC0FFEE);
    // Byte 47 is the last of the record, which shows that the zeros are checked to the very end.
    strayTail[47] = '\x01';
    struct Case
    {
        const char* name;
        std::string record;
        const char* line;
    };
    for (const Case& c : {Case{"first 8 bytes", Connect(500, 0xC0FFEE).substr(0, 8), "8 bytes, 48 expected"},
                          Case{"49 bytes", Connect(500, 0xC0FFEE) + '\0', "49 bytes, 48 expected"},
                          Case{"no 255 at byte 28", noMarkByte, "byte 28 is 0, expected 255"},
                          Case{"no version text", noVersion, "byte 29 is 48, expected 50"},
                          Case{"version text not ended", noVersionEnd, "byte 32 is 55, expected 0"},
                          Case{"a byte in the zeros", stray, "byte 8 is 1, expected 0"},
                          Case{"a byte in the last zeros", strayTail, "byte 47 is 1, expected 0"}})
    {
        GameServer server(TestSettings());
        server.OnConnect();
        GameTestClient client;
        client.Send(server, 1052, c.record);
        EXPECT_FALSE(server.LoggedIn()) << c.name;
        EXPECT_FALSE(server.IsConnected()) << c.name;
        EXPECT_TRUE(server.TakeToClient().empty()) << c.name;
        // A refused connect isn't listed among the received requests; it shows only in the refusal
        // count and the log.
        EXPECT_TRUE(server.Received().empty()) << c.name;
        EXPECT_EQ(server.ConnectRefusals(), 1) << c.name;
        EXPECT_TRUE(HasLine(server, std::string("connect refused: ") + c.line)) << c.name;
    }
}

TEST(GameServerSimTest, ARequestBeforeTheConnectOrASecondConnectDropsTheConnection)
{
    {
        GameSimSettings settings = TestSettings();
        // With a reply scripted for 1066, an empty output shows that the request was refused, not
        // that there was nothing to say.
        settings.replies[1066] = {{1006, "role"}};
        GameServer server(settings);
        server.OnConnect();
        GameTestClient client;
        client.Send(server, 1066, std::string(8, '\x01'));
        EXPECT_FALSE(server.IsConnected());
        EXPECT_TRUE(server.Received().empty());
        EXPECT_TRUE(server.TakeToClient().empty());
        EXPECT_TRUE(HasLine(server, "request 1066 before the connect request; connection dropped"));
    }
    LoggedInServer session;
    // The second request is as correct as the first, so only its coming twice can be the reason
    // for the drop. The list keeps the first one alone.
    session.client.Send(session.server, 1052, Connect(500, 0xC0FFEE));
    EXPECT_FALSE(session.server.IsConnected());
    EXPECT_TRUE(session.server.TakeToClient().empty());
    EXPECT_EQ(session.server.Received().size(), 1u);
    EXPECT_TRUE(HasLine(session.server, "a second connect request"));
}

TEST(GameServerSimTest, ARequestOfAnUnknownIdOrTheWrongLengthDropsTheConnection)
{
    struct Case
    {
        uint16_t id;
        std::string record;
        const char* line;
    };
    // Covers lengths below and above a fixed size, an id nobody knows, and a record with only a
    // minimum length. 1004 differs from the others by its "at least".
    for (const Case& c : {Case{1066, "\x01", "request 1066 of 1 bytes, 8 expected"},
                          Case{1066, std::string(9, '\0'), "request 1066 of 9 bytes, 8 expected"},
                          Case{4321, std::string(8, '\0'), "unknown request 4321 of 8 bytes"},
                          Case{1012, std::string(16, '\0'), "request 1012 of 16 bytes, 12 expected"},
                          Case{1010, std::string(23, '\0'), "request 1010 of 23 bytes, 24 expected"},
                          Case{1004, std::string(23, '\0'), "request 1004 of 23 bytes, at least 24 expected"}})
    {
        GameSimSettings settings = TestSettings();
        // The scripted reply must stay unsent when 1066 has the wrong length; otherwise the empty
        // output below would prove nothing.
        settings.replies[1066] = {{1006, "role"}};
        LoggedInServer session(settings);
        session.client.Send(session.server, c.id, c.record);
        EXPECT_FALSE(session.server.IsConnected()) << c.id;
        EXPECT_TRUE(session.server.TakeToClient().empty()) << c.id;
        // Only the connect request remains: a refused request is counted and logged but not
        // stored.
        ASSERT_EQ(session.server.Received().size(), 1u) << c.id;
        EXPECT_EQ(session.server.Received()[0].id, 1052);
        EXPECT_EQ(session.server.Refusals(), 1) << c.id;
        EXPECT_TRUE(HasLine(session.server, std::string(c.line) + "; connection dropped")) << c.id;
    }
    // The lengths that are right: the fixed record, a list of strings, and a scripted id.
    GameSimSettings settings = TestSettings();
    // A scripted reply makes 4321 a known id, and its one-byte record passes although the same id
    // was refused above.
    settings.replies[4321] = {{1006, "any"}};
    LoggedInServer session(settings);
    session.client.Send(session.server, 1066, std::string(8, '\0'));
    session.client.Send(session.server, 1004, std::string(30, '\0'));
    session.client.Send(session.server, 4321, "x");
    EXPECT_TRUE(session.server.IsConnected());
    // The connect request and the three sent here. Only 4321 has a reply in these settings, hence
    // the single frame below.
    EXPECT_EQ(session.server.Received().size(), 4u);
    const std::vector<GameFrame> replies = session.client.Read(session.server.TakeToClient());
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].payload, "any");
}

TEST(GameServerSimTest, ARecordTooLongForTheLengthFieldIsNotSent)
{
    LoggedInServer session;
    // The 16-bit length field ends at 65535 and counts the 4 header bytes, so 65531 is the longest
    // payload. One byte more would need 65536.
    session.server.Push(1019, std::string(65532, 'x'));
    EXPECT_TRUE(session.server.TakeToClient().empty());
    EXPECT_TRUE(HasLine(session.server, "record 1019 of 65532 bytes not sent"));
    // Reading this frame correctly also shows that the rejected record left the outgoing cipher
    // stream where it was.
    session.server.Push(1019, std::string(65531, 'y'));
    const std::vector<GameFrame> frames = session.client.Read(session.server.TakeToClient());
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].payload.size(), 65531u);
}

TEST(GameServerSimTest, AReconnectStartsANewListOfRequests)
{
    LoggedInServer session;
    ASSERT_EQ(session.server.Received().size(), 1u);
    session.server.Disconnect();
    session.server.OnConnect();
    // The list is cleared by the new connection itself, before any request arrives.
    EXPECT_TRUE(session.server.Received().empty());
    // The cipher streams start again from the seed with each connection, so the old client's
    // streams would no longer match.
    GameTestClient client;
    client.Send(session.server, 1052, Connect(500, 0xC0FFEE));
    ASSERT_EQ(session.server.Received().size(), 1u);
    EXPECT_EQ(session.server.Received()[0].payload, Connect(500, 0xC0FFEE));
}

// Plays both answers by hand: the tick sent at login and a challenge pushed later are answered
// correctly once, then two tick answers are wrong in different ways.
TEST(GameServerSimTest, TicksAndChallengesAreChecked)
{
    GameSimSettings settings = TestSettings();
    settings.ticksAfterLogin = {9};
    GameServer server(settings);
    server.OnConnect();
    GameTestClient client;
    client.Send(server, 1052, Connect(500, 0xC0FFEE));
    const std::vector<GameFrame> sent = client.Read(server.TakeToClient());
    // The scripted tick follows the user information, so it is the second frame.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].id, 1012);
    server.PushActionChallenge(0xABCD);
    const uint32_t clock = 1234;
    // The server undoes the XOR to get the client's clock back. For tick 9 the mask is 81 plus the
    // addend, and the clock must come out as 1234 again.
    const uint32_t answer = clock ^ (9u * 9u + LogicCpp::MsgGameTick::kTickAddend);
    client.Send(server, 1012, Le(9, 4) + Le(answer, 4) + Le(77 ^ LogicCpp::MsgGameTick::kUserMask, 4));
    // The fields add up to 24 bytes, the length the server demands of a 1010 request: 4, 4, 8, 4,
    // 2 and 2. The challenge value is repeated at byte 16, the answer code follows at byte 20.
    std::string verify =
        Le(0, 4) + Le(77, 4) + std::string(8, '\0') + Le(0xABCD, 4) + Le(LogicCpp::kActionVerifyAnswer, 2) + Le(0, 2);
    client.Send(server, 1010, verify);
    EXPECT_EQ(server.TicksAnswered(), 1);
    EXPECT_EQ(server.ChallengesAnswered(), 1);
    EXPECT_EQ(server.LastTickClock(), clock);
    // An answer nobody asked for, and one with the wrong user.
    client.Send(server, 1012, Le(9, 4) + Le(answer, 4) + Le(77 ^ LogicCpp::MsgGameTick::kUserMask, 4));
    // A new tick is pushed so that the next answer is one the server waits for, and fails by its
    // content rather than by being unasked.
    server.PushTick(10);
    client.Send(server, 1012, Le(10, 4) + Le(0, 4) + Le(77, 4));
    // Both wrong answers are counted, which also shows that the first of them didn't end the
    // connection.
    EXPECT_EQ(server.AnswerFaults(), 2);
    EXPECT_EQ(server.TicksAnswered(), 1);
}

TEST(GameServerSimTest, ReceiveCodeChangesAfterTheScriptedFrame)
{
    GameSimSettings settings = TestSettings();
    // The connect request is frame one, so the new code applies from the second frame on.
    settings.changeCodeAfter = 1;
    settings.changeCode = SimLoginCheckValue(settings.connectData, settings.accountId);
    settings.replies[1066] = {{1006, "role"}};
    {
        GameServer server(settings);
        server.OnConnect();
        GameTestClient client;
        client.Send(server, 1052, Connect(500, 0xC0FFEE));
        // The client must change its outgoing code after the connect frame is encrypted and before
        // the next one, at the same point in the stream as the server.
        client.out.ChangeCode(settings.changeCode);
        client.Send(server, 1066, std::string(8, '\x01'));
        ASSERT_EQ(server.Received().size(), 2u);
        EXPECT_EQ(server.Received()[1].id, 1066);
        EXPECT_EQ(server.Received()[1].payload, std::string(8, '\x01'));
        EXPECT_EQ(server.FramingErrors(), 0);
    }
    // A client that keeps its old code: the next header no longer reads as a frame.
    GameServer server(settings);
    server.OnConnect();
    GameTestClient client;
    client.Send(server, 1052, Connect(500, 0xC0FFEE));
    // Sent with the old code, so the server decrypts the header to a wrong length or id. It can't
    // find the next frame from there and closes the connection.
    client.Send(server, 1066, std::string(8, '\x01'));
    EXPECT_EQ(server.Received().size(), 1u);
    EXPECT_EQ(server.FramingErrors(), 1);
    EXPECT_TRUE(HasLine(server, "implausible frame header after 1 frames"));
    EXPECT_FALSE(server.IsConnected());
}

TEST(GameServerSimTest, FramesSplitAtEveryByteAndBadLengths)
{
    GameServer server(TestSettings());
    server.OnConnect();
    GameTestClient client;
    const std::string frames = client.Frame(1052, Connect(500, 0xC0FFEE)) + client.Frame(1066, "12345678");
    // Feeding single bytes makes the server hold partial headers and payloads over many calls;
    // both frames must still come out whole.
    for (char byte : frames)
        server.FeedFromClient(reinterpret_cast<const uint8_t*>(&byte), 1);
    ASSERT_EQ(server.Received().size(), 2u);
    // 3 is shorter than the header itself and 1029 is over the frame limit these settings carry.
    for (int length : {3, 1029})
    {
        GameServer bad(TestSettings());
        bad.OnConnect();
        GameTestClient badClient;
        std::string header = Le(length, 2) + Le(1066, 2);
        // Only the 4 header bytes are sent, so the error has to come from the length alone,
        // without waiting for a payload.
        badClient.out.Encrypt(reinterpret_cast<uint8_t*>(header.data()), header.size());
        bad.FeedFromClient(reinterpret_cast<const uint8_t*>(header.data()), header.size());
        EXPECT_EQ(bad.FramingErrors(), 1) << length;
        EXPECT_FALSE(bad.IsConnected()) << length;
    }
}

TEST(GameServerSimTest, VariantsAndTheirRuleText)
{
    GameSimSettings settings = TestSettings();
    // The values follow the order of the script's variant line. The first adds 2 bytes at offset
    // 13, the second 2 bytes in each entry of a counted list, the third expects 4 extra bytes from
    // the client.
    settings.variants = {{1019, true, 13, 2}, {2045, true, 4, 2, 4, 4, 8, 8}, {1112, false, 52, 4}};
    GameServer server(settings);
    // The value 2779096485 is 0xA5A5A5A5, the same filler the frames below carry, so the rule text
    // and the layout on the wire must agree.
    EXPECT_EQ(server.VariantRuleText(), "[1019]\ntype=1\nbeginindex=13\nlen=2\n"
                                        "[2045]\ntype=3\nbeginindex=8\nstep=8\nloopcountbeginindex=4\nloopcountlen=4\n"
                                        "subtype=1\nsubbeginindex=4\nsublen=2\n"
                                        "[1112]\ndirect=1\ntype=0\nbeginindex=52\nlen=4\nvalue=2779096485\n");
    server.OnConnect();
    GameTestClient client;
    client.Send(server, 1052, Connect(500, 0xC0FFEE));
    client.Read(server.TakeToClient());
    // Byte 4 holds the count 2 and the entries start at byte 8, 8 bytes each: 10 with 11, and 20
    // with 21. The filler goes in at offset 4 of each entry, between its two numbers.
    const std::string items = Le(1, 4) + Le(2, 4) + Le(10, 4) + Le(11, 4) + Le(20, 4) + Le(21, 4);
    server.Push(2045, items);
    const std::vector<GameFrame> frames = client.Read(server.TakeToClient());
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].payload,
              Le(1, 4) + Le(2, 4) + Le(10, 4) + "\xA5\xA5" + Le(11, 4) + Le(20, 4) + "\xA5\xA5" + Le(21, 4));
    std::string member(52, 'm');
    client.Send(server, 1112, member + "\xA5\xA5\xA5\xA5");
    // The filler at byte 52 is checked and taken off, so the stored request is the plain 52 bytes.
    EXPECT_EQ(server.Received().back().payload, member);
    // The right length with the wrong filler counts as a faulty answer.
    client.Send(server, 1112, member + "zzzz");
    EXPECT_EQ(server.AnswerFaults(), 1);
}

TEST(GameServerSimTest, ScriptDirectives)
{
    GameSimSettings settings;
    std::string error;
    // The script covers a comment behind a directive, both number notations, "-" for an empty
    // payload and variants in the short and the long form.
    ASSERT_TRUE(
        ReadGameScript("account 500 0xC0FFEE # granted\nuser 77\nchangecode 3 auto\nmaxframe 600\n"
                       "split 1 0\nafterlogin 1017 0100000000000000\nreply 1066 1006 -\ntick 5\nchallenge 0x99\n"
                       "variant 2045 toclient 4 2 4 4 8 8\nvariant 1112 fromclient 52 4\n",
                       settings, error))
        << error;
    EXPECT_EQ(settings.accountId, 500u);
    EXPECT_EQ(settings.connectData, 0xC0FFEEu);
    EXPECT_EQ(settings.userId, 77u);
    EXPECT_EQ(settings.changeCodeAfter, 3);
    // Shows that "auto" ends as the check value of the account line, with the connect value as
    // first argument and the account as second.
    EXPECT_EQ(settings.changeCode, SimLoginCheckValue(0xC0FFEE, 500));
    EXPECT_EQ(settings.maxFrameLength, 600);
    EXPECT_EQ(settings.splitBytes, 1u);
    ASSERT_EQ(settings.afterLogin.size(), 1u);
    EXPECT_EQ(settings.afterLogin[0].second, Le(1, 8));
    EXPECT_EQ(settings.ticksAfterLogin, std::vector<uint32_t>{5});
    EXPECT_EQ(settings.challengesAfterLogin, std::vector<uint32_t>{0x99});
    ASSERT_EQ(settings.replies[1066].size(), 1u);
    EXPECT_TRUE(settings.replies[1066][0].payload.empty());
    ASSERT_EQ(settings.variants.size(), 2u);
    EXPECT_EQ(settings.variants[0].entrySize, 8u);
    EXPECT_FALSE(settings.variants[1].toClient);
    // In order: a missing number, a limit below 8, an unknown direction, 5 filler bytes from the
    // client where 4 is the most, a frame count that isn't a number, three hex digits, and an
    // unknown directive.
    for (const char* bad : {"account 1\n", "maxframe 4\n", "variant 1 sideways 0 1\n", "variant 1 fromclient 0 5\n",
                            "changecode x 1\n", "reply 1066 1006 abc\n", "nonsense\n"})
    {
        GameSimSettings other;
        EXPECT_FALSE(ReadGameScript(bad, other, error)) << bad;
        EXPECT_NE(error.find("line 1"), std::string::npos) << bad;
    }
}

TEST(GameTcpFaceTest, ServesTheConnectOverTcp)
{
    GameTcpFace face(TestSettings());
    std::string error;
    // Port 0 leaves the choice of a free port to the system, so runs side by side don't collide;
    // face.Port() tells the client which one it got.
    ASSERT_TRUE(face.Start(0, error)) << error;
    const int socketFd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(face.Port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    GameTestClient client;
    const std::string frame = client.Frame(1052, Connect(500, 0xC0FFEE));
    ASSERT_EQ(send(socketFd, frame.data(), frame.size(), 0), static_cast<ssize_t>(frame.size()));
    std::vector<GameFrame> frames;
    char buffer[512];
    const auto deadline = std::chrono::steady_clock::now() + HangGuard::kLimit;
    while (frames.empty() && std::chrono::steady_clock::now() < deadline)
    {
        // Waits at most 0.1 seconds per recv, so the loop returns to its deadline test even if the
        // server never answers. A timeout gives -1 and is simply tried again.
        timeval wait{0, 100000};
        setsockopt(socketFd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
        const ssize_t got = recv(socketFd, buffer, sizeof(buffer), 0);
        // TCP may deliver the reply in pieces. Each piece goes to the same client, which keeps an
        // incomplete frame until the rest arrives.
        if (got > 0)
            frames = client.Read(std::string(buffer, static_cast<size_t>(got)));
    }
    close(socketFd);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].id, 1006);
    // The socket is already closed, and the face may or may not have noticed, so LoggedIn alone
    // could fail by timing. The stored connect request serves as the second proof.
    EXPECT_TRUE(face.LoggedIn() || face.Received().size() == 1);
}

} // namespace GameServerSim
