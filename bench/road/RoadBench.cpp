// One request and its reply per iteration. Road: a GUI event asks for a verification code
// through the bridge's event handler and sender; the library frames and signs the request, the
// connection enciphers and writes it, the simulated server answers, the connection reads and
// deciphers the reply, the library's handler turns it into a bridge record, and the bridge
// receiver reads it with the behaviours' codec and hands it to a delegate. The main loop pumps
// without sleeping.
// Baseline: a ping-pong over loopback TCP with exactly the road's bytes per trip, whose client
// polls its non-blocking socket without sleeping as the road's connection does (a blocking
// client would sleep in the kernel and wake on the reply, which the road never does).
#include "GameMessages.h"
#include "LogicCpp/Tests/LibraryDriver.h"
#include "Platform/Keychain/Keychain.h"
#include "game/CppInterface/CppGuiEventHandler.h"
#include "game/CppInterface/CppMsgId.h"
#include "game/Network/NetLog.h"
#include "game/Network/Tests/RoadRig.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace
{
using RoadTesting::RoadRig;
constexpr const char* kPhone = "13800138000";
constexpr short kCtrlReqCode = 1002; // the login dialog's "send me a code" control

class RoadSession
{
public:
    RoadSession()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvane-road-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            return;
        m_Folder = pattern;
        KeychainSetFolder(m_Folder + "/state");
        Network::SetNetLogSink([](Network::NetLogLevel, const std::string&) {});
        m_Rig = std::make_unique<RoadRig>(m_Folder);
        LogicCpp::PushSetting("isDebugBuild", "false"); // a release app writes no debug lines
        m_Rig->Face().WithServer([](AppServerSim::AppServer& server) { server.AddPhone({kPhone, "1", "", ""}); });

        m_Answers = std::make_unique<RoadTesting::TableListener<CppMsg::CppMsgIntInfo>>(
            RoadTesting::BridgeTable(), static_cast<int16_t>(CppInterface::CppMsgId::LoginVeriCode),
            [this](int16_t, std::shared_ptr<CppMsg::CppMsgIntInfo>) { ++m_Answered; });

        m_Rig->StartConnect(m_Rig->Face().Port());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(RoadRig::kConnectTimeout + 2);
        while ((m_Rig->Connecting() || m_Rig->LoginPhase()) && std::chrono::steady_clock::now() < deadline)
        {
            m_Rig->Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (!m_Rig->Net().IsConnected() || m_Rig->connectResults.empty() || !RoundTrip())
            return;
        // The bytes of one trip, for the baseline.
        const uint64_t in = m_Rig->Face().BytesIn();
        const uint64_t out = m_Rig->Face().BytesOut();
        m_Ok = RoundTrip();
        m_RequestBytes = m_Rig->Face().BytesIn() - in;
        m_ReplyBytes = m_Rig->Face().BytesOut() - out;
    }
    ~RoadSession()
    {
        m_Answers.reset();
        m_Rig.reset();
        Network::SetNetLogSink(nullptr);
        KeychainSetFolder(std::string());
        std::error_code ignored;
        if (!m_Folder.empty())
            std::filesystem::remove_all(m_Folder, ignored);
    }
    bool Ok() const { return m_Ok; }
    size_t RequestBytes() const { return m_RequestBytes; }
    size_t ReplyBytes() const { return m_ReplyBytes; }

    bool RoundTrip()
    {
        const int before = m_Answered;
        m_Gui.Handle(kCtrlReqCode, 0, m_Phone);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (m_Answered == before)
        {
            m_Rig->Pump();
            if (!m_Rig->Net().IsConnected() || std::chrono::steady_clock::now() > deadline)
                return false;
        }
        return true;
    }

private:
    std::string m_Folder;
    std::unique_ptr<RoadRig> m_Rig;
    std::unique_ptr<RoadTesting::TableListener<CppMsg::CppMsgIntInfo>> m_Answers;
    int m_Answered = 0;
    CppInterface::CppGuiEventHandler m_Gui;
    const std::vector<std::string> m_Phone{kPhone};
    bool m_Ok = false;
    size_t m_RequestBytes = 0;
    size_t m_ReplyBytes = 0;
};

// The sizes of one road trip, measured once on a road of its own.
std::pair<size_t, size_t> RoadSizes()
{
    static const std::pair<size_t, size_t> sizes = []
    {
        RoadSession session;
        return session.Ok() ? std::pair<size_t, size_t>(session.RequestBytes(), session.ReplyBytes())
                            : std::pair<size_t, size_t>(0, 0);
    }();
    return sizes;
}

bool ReadExactly(int fd, char* buffer, size_t count)
{
    size_t got = 0;
    while (got < count)
    {
        const ssize_t n = recv(fd, buffer + got, count - got, 0);
        if (n <= 0)
            return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

bool WriteAll(int fd, const char* buffer, size_t count)
{
    size_t sent = 0;
    while (sent < count)
    {
        const ssize_t n = send(fd, buffer + sent, count - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

// The client's side of the baseline: a zero-timeout poll, then a read of what is there, as the
// road's socket does once per frame, repeated without sleeping until the whole reply is in.
bool PollReadExactly(int fd, char* buffer, size_t count)
{
    size_t got = 0;
    while (got < count)
    {
        pollfd entry{fd, POLLIN, 0};
        if (poll(&entry, 1, 0) != 1)
            continue;
        const ssize_t n = recv(fd, buffer + got, count - got, 0);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            return false;
        if (n > 0)
            got += static_cast<size_t>(n);
    }
    return true;
}

bool PollWriteAll(int fd, const char* buffer, size_t count)
{
    size_t sent = 0;
    while (sent < count)
    {
        const ssize_t n = send(fd, buffer + sent, count - sent, MSG_NOSIGNAL);
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return false;
        if (n > 0)
            sent += static_cast<size_t>(n);
    }
    return true;
}

void BM_BareTcpPingPong(benchmark::State& state)
{
    const auto [request, reply] = RoadSizes();
    if (request == 0)
    {
        state.SkipWithError("the road did not come up");
        return;
    }
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    listen(listener, 1);
    socklen_t length = sizeof(address);
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    std::thread server(
        [listener, request = request, reply = reply]
        {
            const int peer = accept(listener, nullptr, nullptr);
            std::string in(request, '\0');
            const std::string out(reply, 'r');
            while (ReadExactly(peer, in.data(), in.size()) && WriteAll(peer, out.data(), out.size()))
            {
            }
            close(peer);
        });
    const int client = socket(AF_INET, SOCK_STREAM, 0);
    connect(client, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    fcntl(client, F_SETFL, fcntl(client, F_GETFL, 0) | O_NONBLOCK);
    const std::string out(request, 'q');
    std::string in(reply, '\0');
    for (auto _ : state)
    {
        if (!PollWriteAll(client, out.data(), out.size()) || !PollReadExactly(client, in.data(), in.size()))
        {
            state.SkipWithError("ping-pong broke");
            break;
        }
    }
    close(client);
    server.join();
    close(listener);
    state.counters["request_bytes"] = static_cast<double>(request);
    state.counters["reply_bytes"] = static_cast<double>(reply);
}
BENCHMARK(BM_BareTcpPingPong)->UseRealTime();

void BM_Road(benchmark::State& state)
{
    RoadSession session;
    if (!session.Ok())
    {
        state.SkipWithError("the road did not come up");
        return;
    }
    for (auto _ : state)
    {
        if (!session.RoundTrip())
        {
            state.SkipWithError("a round trip was lost");
            break;
        }
    }
    state.counters["request_bytes"] = static_cast<double>(session.RequestBytes());
    state.counters["reply_bytes"] = static_cast<double>(session.ReplyBytes());
}
BENCHMARK(BM_Road)->UseRealTime();

} // namespace
