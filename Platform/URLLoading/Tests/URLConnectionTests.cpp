#include "Platform/GLES/Testing/GlesTestEnvironment.h"
#include "Platform/URLLoading/URLConnection.h"
#include "Runtime/Testing/HangGuard.h"
#include "tools/httptest/TestServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace URLConnectionTesting
{
// One exchange as the transport reported it.
class Recorder : public URLLoading::ConnectionClient
{
public:
    explicit Recorder(size_t refuseAfter = SIZE_MAX) : m_RefuseAfter(refuseAfter) {}

    void OnResponse(const URLLoading::ConnectionResponse& response) override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        status = response.status;
    }
    bool OnData(const uint8_t* bytes, size_t length) override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (body.size() + length > m_RefuseAfter)
            return false;
        body.append(reinterpret_cast<const char*>(bytes), length);
        return true;
    }
    void OnSentData(int64_t, int64_t) override {}
    void OnFailed(int code, const std::string& message) override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        failCode = code;
        failText = message;
    }
    void OnFinished() override
    {
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            finished = true;
        }
        m_Changed.notify_all();
    }
    bool Wait()
    {
        std::unique_lock<std::mutex> lock(m_Lock);
        return m_Changed.wait_for(lock, HangGuard::kLimit, [this] { return finished; });
    }

    int status = 0;
    std::string body;
    int failCode = 0;
    std::string failText;
    bool finished = false;

private:
    const size_t m_RefuseAfter;
    std::mutex m_Lock;
    std::condition_variable m_Changed;
};

std::shared_ptr<Recorder> Exchange(URLLoading::ConnectionRequest request, size_t refuseAfter = SIZE_MAX)
{
    auto recorder = std::make_shared<Recorder>(refuseAfter);
    URLLoading::ConnectionID id = URLLoading::StartConnection(request, recorder);
    EXPECT_TRUE(recorder->Wait());
    URLLoading::DestroyConnection(id);
    return recorder;
}

URLLoading::ConnectionRequest Get(const std::string& url)
{
    URLLoading::ConnectionRequest request;
    request.url = url;
    request.headers.push_back({"X-Session-Token", "token-1234"});
    return request;
}

std::mutex s_LogLock;
std::vector<std::string> s_LogLines;

void CaptureLine(const char* line)
{
    std::lock_guard<std::mutex> lock(s_LogLock);
    s_LogLines.push_back(line);
}

class URLConnectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        {
            std::lock_guard<std::mutex> lock(s_LogLock);
            s_LogLines.clear();
        }
        URLLoading::SetLogHandler(&CaptureLine);
    }
    void TearDown() override
    {
        URLLoading::SetLogHandler(nullptr);
        URLLoading::SetCertificateAuthorityFile("");
        URLLoading::SetStallTimeoutSeconds(0);
    }
    static std::string Log()
    {
        std::lock_guard<std::mutex> lock(s_LogLock);
        std::string text;
        for (const std::string& line : s_LogLines)
            text += line + "\n";
        return text;
    }
};

TEST_F(URLConnectionTest, AFollowedRedirectNeverLeavesHttps)
{
    HttpTest::TestServer secure(true);
    HttpTest::TestServer plain;
    plain.Echo("/echo");
    secure.Echo("/echo");
    secure.Redirect("/down", 302, plain.BaseURL() + "/echo");
    secure.Redirect("/stay", 302, secure.BaseURL() + "/echo");
    URLLoading::SetCertificateAuthorityFile(secure.CertificateFile());

    auto refused = Exchange(Get(secure.BaseURL() + "/down"));
    EXPECT_EQ(refused->failCode, -URLLoading::kErrorRedirectRefused);
    EXPECT_EQ(refused->failText, "Encountered invalid redirect (missing Location header?)");
    EXPECT_TRUE(refused->body.empty());
    EXPECT_TRUE(plain.Seen("/echo").empty()) << "the cleartext server was reached";

    auto kept = Exchange(Get(secure.BaseURL() + "/stay"));
    EXPECT_EQ(kept->failCode, 0) << kept->failText;
    EXPECT_EQ(kept->status, 200);
    EXPECT_NE(kept->body.find("X-Session-Token: token-1234"), std::string::npos) << kept->body;
}

TEST_F(URLConnectionTest, TheCallersHeadersStayWithTheirHost)
{
    HttpTest::TestServer first;
    HttpTest::TestServer other;
    other.Echo("/echo");
    first.Echo("/echo");
    first.Redirect("/away", 302, "http://localhost:" + std::to_string(other.Port()) + "/echo");
    first.Redirect("/home", 307, "/echo");
    struct Case
    {
        const char* path;
        bool kept;
    };
    for (const Case& c : {Case{"/away", false}, Case{"/home", true}})
    {
        SCOPED_TRACE(c.path);
        URLLoading::ConnectionRequest request = Get(first.BaseURL() + c.path);
        request.headers.push_back({"Authorization", "Bearer secret"});
        auto answer = Exchange(request);
        ASSERT_EQ(answer->failCode, 0) << answer->failText;
        ASSERT_EQ(answer->status, 200);
        EXPECT_EQ(answer->body.find("token-1234") != std::string::npos, c.kept) << answer->body;
        EXPECT_EQ(answer->body.find("Bearer secret") != std::string::npos, c.kept);
    }
}

TEST_F(URLConnectionTest, TheRedirectLimitAndPostToGetHoldOnTheTransportsOwnFollow)
{
    HttpTest::TestServer server;
    server.Echo("/echo");
    server.Redirect("/hop2", 302, "/hop1");
    server.Redirect("/hop1", 303, "/echo");
    URLLoading::ConnectionRequest request = Get(server.BaseURL() + "/hop2");
    request.method = "POST";
    request.body = "payload";
    request.headers.push_back({"Content-Type", "text/plain"});
    auto followed = Exchange(request);
    ASSERT_EQ(followed->failCode, 0) << followed->failText;
    EXPECT_EQ(followed->body.rfind("GET /echo\n", 0), 0u) << followed->body;
    EXPECT_EQ(followed->body.find("payload"), std::string::npos);

    request.maxRedirects = 1;
    auto limited = Exchange(request);
    EXPECT_EQ(limited->failText, "Redirect limit exceeded");
}

TEST_F(URLConnectionTest, AFailureLogsTheAddressWithoutItsQuery)
{
    int port = 0;
    {
        HttpTest::TestServer closed;
        port = closed.Port();
    }
    auto failed =
        Exchange(Get("http://user:pw@127.0.0.1:" + std::to_string(port) + "/login?token=SECRET&sms=4321#frag"));
    EXPECT_EQ(failed->failText, "Cannot connect to destination host");
    std::string log = Log();
    EXPECT_NE(log.find("/login (query not shown)"), std::string::npos) << log;
    for (const char* secret : {"SECRET", "4321", "frag", "pw@"})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret << " in " << log;
}

TEST_F(URLConnectionTest, URLsForLogsLoseCredentialsQueryAndFragment)
{
    struct Case
    {
        const char* url;
        const char* shown;
    };
    const Case cases[] = {
        {"https://example.com/a/b", "https://example.com/a/b"},
        {"https://example.com/a?t=1", "https://example.com/a (query not shown)"},
        {"http://u:p@example.com:81/x#top", "http://example.com:81/x (query not shown)"},
        {"http://u:p@example.com", "http://example.com"},
        {"http://example.com/mail@box", "http://example.com/mail@box"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(URLLoading::URLForLog(c.url), c.shown);
}

TEST_F(URLConnectionTest, ARefusedWriteFailsTheExchange)
{
    HttpTest::TestServer server;
    server.Fixed("/big", 200, std::string(100000, 'x'));
    auto refused = Exchange(Get(server.BaseURL() + "/big"), 1000);
    EXPECT_EQ(refused->failCode, -23);
    EXPECT_EQ(refused->failText, "Unable to write data");
    EXPECT_LE(refused->body.size(), 1000u);
}

TEST_F(URLConnectionTest, ATrickleEndsAtTheTotalTimeout)
{
    HttpTest::TestServer server;
    // 2 bytes every 400 ms: never slow enough for the stall timeout, far too slow to finish.
    server.Slow("/trickle", 1000, 2, 400);
    URLLoading::SetStallTimeoutSeconds(2);
    URLLoading::ConnectionRequest request = Get(server.BaseURL() + "/trickle");
    request.totalTimeoutSeconds = 1.5;
    auto late = Exchange(request);
    EXPECT_EQ(late->failText, "Request timeout");
    EXPECT_LT(late->body.size(), 1000u);
}
int TransportThreads()
{
    return GlesTesting::CountThreadsNamed(URLLoading::kTransportThreadName);
}

TEST_F(URLConnectionTest, AShutdownJoinsTheThreadAndTheNextRequestStartsAnother)
{
    HttpTest::TestServer server;
    server.Fixed("/a", 200, "first");
    EXPECT_EQ(Exchange(Get(server.BaseURL() + "/a"))->body, "first");
    EXPECT_EQ(TransportThreads(), 1);

    EXPECT_TRUE(URLLoading::ShutdownTransport());
    EXPECT_EQ(TransportThreads(), 0);
    EXPECT_FALSE(URLLoading::IsTransportThread());
    EXPECT_TRUE(URLLoading::ShutdownTransport()); // nothing left to stop

    EXPECT_EQ(Exchange(Get(server.BaseURL() + "/a"))->body, "first");
    EXPECT_EQ(TransportThreads(), 1);
}

TEST_F(URLConnectionTest, AConnectionRunningAtShutdownIsDroppedAndLetGo)
{
    HttpTest::TestServer server;
    server.Slow("/trickle", 1000, 2, 400);
    auto recorder = std::make_shared<Recorder>();
    URLLoading::ConnectionID id = URLLoading::StartConnection(Get(server.BaseURL() + "/trickle"), recorder);
    std::weak_ptr<Recorder> kept = recorder;
    recorder.reset();

    EXPECT_TRUE(URLLoading::ShutdownTransport());
    EXPECT_EQ(TransportThreads(), 0);
    // The transport let go of its client and a late destroy returns at once.
    EXPECT_TRUE(kept.expired());
    URLLoading::DestroyConnection(id);
    URLLoading::CancelConnection(id);
}

TEST_F(URLConnectionTest, AnIdFromAStoppedTransportNamesNoConnectionOfTheNext)
{
    HttpTest::TestServer server;
    server.Slow("/trickle", 1000, 2, 400);
    server.Slow("/later", 20000, 1000, 5);
    // Each on a transport of its own, both the first connection of theirs.
    EXPECT_TRUE(URLLoading::ShutdownTransport());
    URLLoading::ConnectionID stale =
        URLLoading::StartConnection(Get(server.BaseURL() + "/trickle"), std::make_shared<Recorder>());
    EXPECT_TRUE(URLLoading::ShutdownTransport());
    auto later = std::make_shared<Recorder>();
    URLLoading::ConnectionID id = URLLoading::StartConnection(Get(server.BaseURL() + "/later"), later);
    EXPECT_NE(id, stale);
    // The first one's owner ends it late, as an owner that outlived the shutdown does.
    URLLoading::CancelConnection(stale);
    URLLoading::DestroyConnection(stale);
    EXPECT_TRUE(later->Wait());
    URLLoading::DestroyConnection(id);
    EXPECT_EQ(later->body.size(), 20000u);
}

// Asks for a shutdown from inside a callback, on the transport thread.
class ShutdownFromCallback : public Recorder
{
public:
    void OnResponse(const URLLoading::ConnectionResponse& response) override
    {
        refused = !URLLoading::ShutdownTransport();
        Recorder::OnResponse(response);
    }
    bool refused = false;
};

// Once its first response arrives, keeps starting requests from inside the callback until
// the transport refuses one (it is shutting down), within a bound.
class StartsDuringShutdown : public Recorder
{
public:
    explicit StartsDuringShutdown(std::string url) : m_URL(std::move(url)) {}
    void OnResponse(const URLLoading::ConnectionResponse& response) override
    {
        Recorder::OnResponse(response);
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            m_InCallback = true;
        }
        m_Changed.notify_all();
        const auto deadline = std::chrono::steady_clock::now() + HangGuard::kLimit;
        while (!refused && std::chrono::steady_clock::now() < deadline)
        {
            URLLoading::ConnectionID id = URLLoading::StartConnection(Get(m_URL), std::make_shared<Recorder>());
            if (id == 0)
                refused = true;
            else
                URLLoading::DestroyConnection(id);
            std::this_thread::yield();
        }
    }
    bool WaitInCallback()
    {
        std::unique_lock<std::mutex> lock(m_Lock);
        return m_Changed.wait_for(lock, HangGuard::kLimit, [this] { return m_InCallback; });
    }
    std::atomic<bool> refused{false};

private:
    const std::string m_URL;
    std::mutex m_Lock;
    std::condition_variable m_Changed;
    bool m_InCallback = false;
};

TEST_F(URLConnectionTest, ARequestACallbackStartsDuringShutdownIsRefusedAndNoThreadIsLeft)
{
    HttpTest::TestServer server;
    server.Fixed("/a", 200, "body");
    auto client = std::make_shared<StartsDuringShutdown>(server.BaseURL() + "/a");
    URLLoading::StartConnection(Get(server.BaseURL() + "/a"), client);
    ASSERT_TRUE(client->WaitInCallback());
    EXPECT_TRUE(URLLoading::ShutdownTransport());
    EXPECT_TRUE(client->refused);
    EXPECT_EQ(TransportThreads(), 0);
}

TEST_F(URLConnectionTest, AShutdownFromACallbackIsRefused)
{
    HttpTest::TestServer server;
    server.Fixed("/a", 200, "body");
    auto recorder = std::make_shared<ShutdownFromCallback>();
    URLLoading::ConnectionID id = URLLoading::StartConnection(Get(server.BaseURL() + "/a"), recorder);
    ASSERT_TRUE(recorder->Wait());
    URLLoading::DestroyConnection(id);
    EXPECT_TRUE(recorder->refused);
    EXPECT_EQ(recorder->body, "body");
    EXPECT_EQ(TransportThreads(), 1);
}
// A server on this machine that answers its first request on a connection properly, keeps the
// connection open, and answers any later request on that connection with junk before its answer:
// what a badly behaved server's late bytes do to an exchange that reuses its connection. It
// counts the requests that come on a fresh connection.
class LateJunkServer
{
public:
    LateJunkServer()
    {
        m_Listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        EXPECT_EQ(::bind(m_Listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        EXPECT_EQ(::listen(m_Listener, 64), 0);
        ::getsockname(m_Listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_Port = ntohs(address.sin_port);
        m_Thread = std::thread([this] { Serve(); });
    }
    ~LateJunkServer()
    {
        m_Stop = true;
        m_Thread.join();
        ::close(m_Listener);
    }
    std::string BaseURL() const { return "http://127.0.0.1:" + std::to_string(m_Port); }
    int FreshRequests() const { return m_Fresh.load(); }

private:
    void Serve()
    {
        std::vector<int> clients;
        std::vector<std::string> pending;
        std::vector<int> answered;
        while (!m_Stop)
        {
            std::vector<pollfd> watched = {{m_Listener, POLLIN, 0}};
            for (int client : clients)
                watched.push_back({client, POLLIN, 0});
            if (::poll(watched.data(), watched.size(), 50) <= 0)
                continue;
            if (watched[0].revents & POLLIN)
            {
                clients.push_back(::accept(m_Listener, nullptr, nullptr));
                pending.emplace_back();
                answered.push_back(0);
            }
            for (size_t i = 1; i < watched.size(); ++i)
            {
                if (!(watched[i].revents & (POLLIN | POLLHUP)))
                    continue;
                const size_t c = i - 1;
                char bytes[4096];
                const ssize_t got = ::recv(clients[c], bytes, sizeof(bytes), 0);
                if (got <= 0)
                {
                    ::close(clients[c]);
                    clients[c] = -1;
                    continue;
                }
                pending[c].append(bytes, size_t(got));
                for (size_t end; (end = pending[c].find("\r\n\r\n")) != std::string::npos;)
                {
                    pending[c].erase(0, end + 4);
                    std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nplain";
                    if (answered[c]++ == 0)
                        ++m_Fresh;
                    else
                        reply = "late junk of the last answer\r\n" + reply;
                    ::send(clients[c], reply.data(), reply.size(), MSG_NOSIGNAL);
                }
            }
            for (size_t c = 0; c < clients.size();)
            {
                if (clients[c] >= 0)
                {
                    ++c;
                    continue;
                }
                clients.erase(clients.begin() + long(c));
                pending.erase(pending.begin() + long(c));
                answered.erase(answered.begin() + long(c));
            }
        }
        for (int client : clients)
            ::close(client);
    }

    int m_Listener = -1;
    int m_Port = 0;
    std::atomic<bool> m_Stop{false};
    std::atomic<int> m_Fresh{0};
    std::thread m_Thread;
};

// No connection outlives its exchange: after a server has left junk behind its answers, fifty
// requests in a row each reach it on a connection of their own and get their answer.
TEST_F(URLConnectionTest, AfterABadlyBehavedServerFiftyRequestsInARowAllReachIt)
{
    LateJunkServer server;
    for (int i = 0; i < 3; ++i)
        Exchange(Get(server.BaseURL() + "/first"));
    int answered = 0;
    for (int i = 0; i < 50; ++i)
    {
        auto plain = Exchange(Get(server.BaseURL() + "/plain/" + std::to_string(i)));
        if (plain->failCode == 0 && plain->status == 200 && plain->body == "plain")
            ++answered;
        else
            ADD_FAILURE() << i << ": " << plain->failCode << " " << plain->failText;
    }
    EXPECT_EQ(answered, 50);
    EXPECT_EQ(server.FreshRequests(), 53);
}
} // namespace URLConnectionTesting
