// The TCP face over real loopback sockets, with a raw client that frames, signs and enciphers
// by hand: replies, pushes, split and batched output, drops and one client at a time.
#include "LogicCpp/Network/WireSettings.h"
#include "Runtime/Testing/HangGuard.h"
#include "tools/appserver-sim/SimCrypto.h"
#include "tools/appserver-sim/TcpFace.h"
#include "tools/appserver-sim/Tests/SimTestClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace AppServerSim
{

namespace
{
using Testing::ServerFrame;
using Testing::SimTestClient;

constexpr const char* kFaceSn = "DEV-T";
constexpr int kWaitMs = static_cast<int>(std::chrono::milliseconds(HangGuard::kLimit).count());

SimSettings Settings()
{
    SimSettings settings;
    memcpy(settings.defaultSeed, LogicCpp::kDefaultCipherSeed, sizeof(settings.defaultSeed));
    settings.fixedPrivateKey = 0x0123456789ABCDEFull;
    settings.deviceSn = kFaceSn;
    return settings;
}

template<class Predicate>
bool WaitFor(Predicate done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// A client socket. Read deciphers with a default cipher of its own (for streams without a key
// exchange); ReadFrames hands the bytes to a hand-written client that follows the key exchange.
class RawClient
{
public:
    explicit RawClient(int port) : m_In(SimCipher::FromSeed(LogicCpp::kDefaultCipherSeed))
    {
        m_Fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_Connected = connect(m_Fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    }
    ~RawClient() { close(m_Fd); }
    bool Connected() const { return m_Connected; }

    void SendRaw(const std::string& bytes)
    {
        ASSERT_EQ(send(m_Fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    }

    // Ciphertext until count bytes arrived, the peer closed or the wait ran out; the number of
    // reads it took goes to *reads.
    std::string ReadRaw(size_t count, int* reads = nullptr)
    {
        std::string bytes;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
        while (bytes.size() < count && std::chrono::steady_clock::now() < deadline)
        {
            pollfd watch{m_Fd, POLLIN, 0};
            if (poll(&watch, 1, 50) <= 0)
                continue;
            char buffer[4096];
            const ssize_t got = recv(m_Fd, buffer, std::min(sizeof(buffer), count - bytes.size()), 0);
            if (got <= 0)
                break;
            if (reads != nullptr)
                ++*reads;
            bytes.append(buffer, static_cast<size_t>(got));
        }
        return bytes;
    }

    // Whether any byte arrives within ms.
    bool Readable(int ms)
    {
        pollfd watch{m_Fd, POLLIN, 0};
        return poll(&watch, 1, ms) > 0;
    }

    std::string Read(size_t count, int* reads = nullptr)
    {
        std::string bytes = ReadRaw(count, reads);
        m_In.Decrypt(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
        return bytes;
    }

    // Frames read through the client until count arrived or the wait ran out; *bytes counts
    // the bytes read.
    std::vector<SimFrame> ReadFrames(SimTestClient& wire, size_t count, size_t* bytes)
    {
        std::vector<SimFrame> frames;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
        while (frames.size() < count && std::chrono::steady_clock::now() < deadline)
        {
            const std::string got = ReadRaw(1);
            *bytes += got.size();
            for (SimFrame& frame : wire.Take(got))
                frames.push_back(std::move(frame));
        }
        return frames;
    }

    // True when the server closed the connection within the wait.
    bool Closed()
    {
        pollfd watch{m_Fd, POLLIN, 0};
        if (poll(&watch, 1, kWaitMs) <= 0)
            return false;
        char byte;
        return recv(m_Fd, &byte, 1, 0) == 0;
    }

private:
    int m_Fd = -1;
    bool m_Connected = false;
    SimCipher m_In;
};

class TcpFaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        face.SetLineSink(
            [this](const std::string& line)
            {
                std::lock_guard<std::mutex> hold(linesLock);
                lines.push_back(line);
            });
        std::string error;
        ASSERT_TRUE(face.Start(0, error)) << error;
    }
    std::vector<std::string> Lines()
    {
        std::lock_guard<std::mutex> hold(linesLock);
        return lines;
    }

    std::mutex linesLock;
    std::vector<std::string> lines;
    TcpFace face{Settings()}; // last: its thread stops before the lines go
};
} // namespace

TEST_F(TcpFaceTest, AnswersSignedFramesWithScriptedRepliesAndCountsTraffic)
{
    ASSERT_NE(face.Port(), 0);
    face.ScriptReply(50, {{51, "pong"}});
    RawClient client(face.Port());
    ASSERT_TRUE(client.Connected());
    // The connection opens with the key exchange; the ping goes under the new keys.
    SimTestClient wire(kFaceSn);
    const std::string exchange = wire.KeyExchange(0x1111, 1700000100);
    client.SendRaw(exchange);
    size_t bytesRead = 0;
    const std::vector<SimFrame> reply = client.ReadFrames(wire, 1, &bytesRead);
    ASSERT_EQ(reply.size(), 1u);
    EXPECT_EQ(reply[0].id, 2);
    const std::string ping = wire.Frame(50, "ping");
    client.SendRaw(ping);
    const std::vector<SimFrame> pong = client.ReadFrames(wire, 1, &bytesRead);
    ASSERT_EQ(pong.size(), 1u);
    EXPECT_EQ(pong[0].id, 51);
    EXPECT_EQ(pong[0].payload, "pong");

    ASSERT_TRUE(WaitFor([&] { return face.Received().size() == 2; }));
    const SimFrame frame = face.Received()[1];
    EXPECT_EQ(frame.id, 50);
    EXPECT_EQ(frame.payload, "ping");
    EXPECT_TRUE(frame.signatureValid);
    EXPECT_EQ(face.SignatureFailures(), 0);
    EXPECT_EQ(ping.size(), 24u);
    EXPECT_EQ(face.BytesIn(), exchange.size() + 24u);
    EXPECT_EQ(face.BytesOut(), bytesRead);
    EXPECT_EQ(bytesRead, reply[0].payload.size() + 4 + ServerFrame(51, "pong").size());
    EXPECT_EQ(face.Accepted(), 1);
    EXPECT_TRUE(face.HasClient());
    EXPECT_EQ(Lines().front(), "client connected");
}

TEST_F(TcpFaceTest, PushesKicksAndRawBytesShareOneCipherStream)
{
    RawClient client(face.Port());
    ASSERT_TRUE(WaitFor([&] { return face.HasClient(); }));
    face.Push(70, "abc");
    face.PushRaw(std::string("\x02\x00", 2));
    face.PushKick(5, "phone");
    std::string expected = ServerFrame(70, "abc") + std::string("\x02\x00", 2);
    const std::string got = client.Read(expected.size() + 4);
    ASSERT_GE(got.size(), expected.size() + 4);
    EXPECT_EQ(got.substr(0, expected.size()), expected);
    EXPECT_EQ(static_cast<uint8_t>(got[expected.size() + 2]), 8); // the kick's id
}

TEST_F(TcpFaceTest, SplitWritesCutTheOutputAndHeldOutputLeavesInOneWrite)
{
    RawClient client(face.Port());
    ASSERT_TRUE(WaitFor([&] { return face.HasClient(); }));

    // A pause far longer than the test: the first chunk arrives alone and the rest waits,
    // whatever the scheduler does with either thread; shaping without a pause then lets the
    // rest go in chunks at once.
    face.SetSplitWrites(3, 600000);
    face.Push(70, std::string(10, 'x'));
    const std::string frame = ServerFrame(70, std::string(10, 'x'));
    EXPECT_EQ(client.Read(3), frame.substr(0, 3));
    EXPECT_FALSE(client.Readable(100));
    EXPECT_EQ(face.Writes(), 1);
    face.SetSplitWrites(3, 0);
    EXPECT_EQ(client.Read(frame.size() - 3), frame.substr(3));
    EXPECT_EQ(face.Writes(), 5); // 14 bytes in chunks of 3

    face.SetSplitWrites(0, 0);
    face.HoldOutput();
    std::string batch;
    for (uint16_t id = 100; id < 120; ++id)
    {
        face.Push(id, "body");
        batch += ServerFrame(id, "body");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(face.BytesOut(), frame.size()); // nothing left while held
    face.ReleaseOutput();
    int reads = 0;
    EXPECT_EQ(client.Read(batch.size(), &reads), batch);
    EXPECT_EQ(face.Writes(), 6);
    EXPECT_EQ(reads, 1);
}

TEST(TcpFace, SettingsShapeTheOutputFromTheFirstWrite)
{
    SimSettings settings = Settings();
    settings.splitBytes = 4;
    settings.splitPauseMs = 5;
    TcpFace face(settings);
    std::string error;
    ASSERT_TRUE(face.Start(0, error)) << error;
    RawClient client(face.Port());
    ASSERT_TRUE(WaitFor([&] { return face.HasClient(); }));
    face.Push(70, std::string(10, 'x'));
    const std::string frame = ServerFrame(70, std::string(10, 'x'));
    EXPECT_EQ(client.Read(frame.size()), frame);
    EXPECT_EQ(face.Writes(), 4); // 14 bytes in chunks of 4
}

TEST_F(TcpFaceTest, DropClosesTheClientAndTheNextOneWaitsItsTurn)
{
    RawClient first(face.Port());
    ASSERT_TRUE(WaitFor([&] { return face.HasClient(); }));
    auto second = std::make_unique<RawClient>(face.Port()); // completes in the backlog, not served yet
    ASSERT_TRUE(second->Connected());
    face.Push(70, "one");
    EXPECT_EQ(first.Read(7), ServerFrame(70, "one"));
    EXPECT_EQ(face.Accepted(), 1);

    face.DropClient();
    EXPECT_TRUE(first.Closed());
    ASSERT_TRUE(WaitFor([&] { return face.Accepted() == 2 && face.HasClient(); }));
    face.Push(71, "two"); // the new client's stream starts over with the default cipher
    EXPECT_EQ(second->Read(7), ServerFrame(71, "two"));

    // A client that goes away is noticed without a command.
    second.reset();
    ASSERT_TRUE(WaitFor([&] { return !face.HasClient(); }));
    const std::vector<std::string> seen = Lines();
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "client disconnected"), 2);
}

TEST(TcpFace, RefusesAPortThatIsTakenOrOutOfRange)
{
    TcpFace first(Settings());
    std::string error;
    ASSERT_TRUE(first.Start(0, error)) << error;
    TcpFace second(Settings());
    EXPECT_FALSE(second.Start(first.Port(), error));
    EXPECT_NE(error.find("cannot listen on 127.0.0.1:"), std::string::npos);
    TcpFace third(Settings());
    EXPECT_FALSE(third.Start(70000, error));
}

} // namespace AppServerSim
