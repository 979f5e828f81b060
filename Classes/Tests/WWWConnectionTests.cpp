#include "Classes/Orvane/WWWConnection.h"
#include "Classes/Orvane/WWWConnectionDelegate.h"
#include "Platform/URLLoading/URLConnection.h"
#include "Runtime/Testing/HangGuard.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "tools/httptest/PieceGate.h"
#include "tools/httptest/TestServer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
// What the shell reported for one connection, in order: "error CODE TEXT", "response STATUS
// LENGTH", "data", "finished", "sent TOTAL EXPECTED". Consecutive data events are one entry.
struct Recorder
{
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::string> events;
    std::string header;
    bool headerNull = false;
    std::string body;
    std::vector<int> dataLengths;
    std::function<void()> onData;

    void Add(const std::string& event)
    {
        {
            std::lock_guard<std::mutex> guard(lock);
            if (!(event == "data" && !events.empty() && events.back() == "data"))
                events.push_back(event);
        }
        changed.notify_all();
    }
    bool WaitFor(const std::string& event)
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, HangGuard::kLimit,
                                [&] { return std::find(events.begin(), events.end(), event) != events.end(); });
    }
    std::vector<std::string> Events()
    {
        std::lock_guard<std::mutex> guard(lock);
        return events;
    }
};

const WWWConnectionCallbacks kRecording = {
    [](void* u, int status, int length, const char* header)
    {
        auto& r = *static_cast<Recorder*>(u);
        {
            std::lock_guard<std::mutex> guard(r.lock);
            r.headerNull = header == nullptr;
            r.header = header != nullptr ? header : "";
        }
        r.Add("response " + std::to_string(status) + " " + std::to_string(length));
    },
    [](void* u, int code, const char* text)
    { static_cast<Recorder*>(u)->Add("error " + std::to_string(code) + " " + text); },
    [](void* u, const void* bytes, int length, int estimated)
    {
        auto& r = *static_cast<Recorder*>(u);
        {
            std::lock_guard<std::mutex> guard(r.lock);
            r.body.append(static_cast<const char*>(bytes), static_cast<size_t>(length));
            r.dataLengths.push_back(estimated);
        }
        r.Add("data");
        if (r.onData)
            r.onData();
        return 1;
    },
    [](void* u) { static_cast<Recorder*>(u)->Add("finished"); },
    [](void* u, int total, int expected)
    { static_cast<Recorder*>(u)->Add("sent " + std::to_string(total) + " " + std::to_string(expected)); },
};

// Sends and waits until the connection is signalled; the delegate is destroyed after.
void RunExchange(Recorder& recorder, const std::string& url, const char* method = "GET", const std::string& body = "",
                 int blocking = 0, const NSStringDictionary* headers = nullptr)
{
    OrvaneWWWConnectionDelegate* delegate = OrvaneStartWWWConnectionCustom(&recorder, method, headers, url.c_str());
    EXPECT_FALSE(OrvaneBlockWWWConnectionIsDone(delegate));
    OrvaneSendWWWConnection(delegate, body.empty() ? nullptr : body.data(), static_cast<int>(body.size()), blocking);
    OrvaneBlockWWWConnectionUntilDone(delegate);
    EXPECT_TRUE(OrvaneBlockWWWConnectionIsDone(delegate));
    OrvaneBlockWWWConnectionUntilDone(delegate); // a second wait returns at once
    OrvaneDestroyWWWConnection(delegate);
}

class WWWConnectionFixture : public ::testing::Test
{
protected:
    void SetUp() override { SetWWWConnectionCallbacks(&kRecording); }
    void TearDown() override
    {
        SetWWWConnectionCallbacks(nullptr);
        URLLoading::SetCertificateAuthorityFile("");
    }

    HttpTest::TestServer m_Server;
};

TEST_F(WWWConnectionFixture, EachRouteReportsItsCallbacksInOrder)
{
    m_Server.Fixed("/ok", 200, "hello");
    m_Server.Fixed("/missing", 404, "nope");
    m_Server.Fixed("/unchanged", 304, "");
    m_Server.Chunked("/chunked", {"ab", "cd", "ef"});
    m_Server.Redirect("/hop1", 302, "/hop2");
    m_Server.Redirect("/hop2", 301, "/ok");
    m_Server.CloseMidBody("/cut", 100, 10);
    struct Case
    {
        const char* path;
        std::vector<std::string> events;
        const char* body;
    };
    const Case cases[] = {
        {"/ok", {"response 200 5", "data", "finished"}, "hello"},
        {"/missing", {"error 404 not found", "response 404 4", "data", "finished"}, "nope"},
        {"/unchanged", {"response 304 0", "finished"}, ""},
        {"/chunked", {"response 200 0", "data", "finished"}, "abcdef"},
        {"/hop1", {"response 200 5", "data", "finished"}, "hello"},
        {"/cut", {"response 200 100", "data", "error -18 Failed to receive data", "finished"}, "yyyyyyyyyy"},
    };
    for (const Case& c : cases)
    {
        Recorder recorder;
        RunExchange(recorder, m_Server.BaseURL() + c.path);
        EXPECT_EQ(recorder.Events(), c.events) << c.path;
        EXPECT_EQ(recorder.body, c.body) << c.path;
        EXPECT_FALSE(recorder.headerNull) << c.path;
        EXPECT_EQ(recorder.header.rfind("Status: HTTP/1.1 ", 0), 0u) << c.path;
    }
}

TEST_F(WWWConnectionFixture, UnknownLengthIsZeroInEveryDataCallback)
{
    m_Server.Chunked("/chunked", {std::string(40000, 'a'), std::string(40000, 'b')});
    Recorder recorder;
    RunExchange(recorder, m_Server.BaseURL() + "/chunked");
    ASSERT_FALSE(recorder.dataLengths.empty());
    for (int length : recorder.dataLengths)
        EXPECT_EQ(length, 0);
    EXPECT_EQ(recorder.body.size(), 80000u);
}

TEST_F(WWWConnectionFixture, HeaderTextJoinsRepeatedNames)
{
    m_Server.Fixed("/h", 200, "x", {{"X-Twice", "one"}, {"X-Twice", "two"}});
    Recorder recorder;
    RunExchange(recorder, m_Server.BaseURL() + "/h");
    EXPECT_NE(recorder.header.find("\nX-Twice: one, two\n"), std::string::npos) << recorder.header;
    EXPECT_EQ(recorder.header.rfind("Status: HTTP/1.1 200 no error\n", 0), 0u);
}

TEST_F(WWWConnectionFixture, BlockingModeStopsAtARedirectWithAnAbsoluteLocation)
{
    m_Server.Redirect("/from", 302, "/target?q=1");
    m_Server.Fixed("/target", 200, "target body");
    Recorder recorder;
    RunExchange(recorder, m_Server.BaseURL() + "/from", "GET", "", 1);
    EXPECT_EQ(recorder.Events(), (std::vector<std::string>{"response 302 0"}));
    EXPECT_NE(recorder.header.find("Location: " + m_Server.BaseURL() + "/target?q=1\n"), std::string::npos)
        << recorder.header;
    EXPECT_TRUE(m_Server.Seen("/target").empty());
}

TEST_F(WWWConnectionFixture, RedirectChainBeyondTheLimitFails)
{
    for (int i = 0; i < 34; ++i)
        m_Server.Redirect("/r" + std::to_string(i), 302, "/r" + std::to_string(i + 1));
    Recorder recorder;
    RunExchange(recorder, m_Server.BaseURL() + "/r0");
    EXPECT_EQ(recorder.Events(), (std::vector<std::string>{"error -47 Redirect limit exceeded", "finished"}));
}

TEST_F(WWWConnectionFixture, URLCredentialsAreOfferedOnceAfterAChallenge)
{
    m_Server.BasicAuth("/auth", "user", "p@ss", "welcome");
    std::string host = "127.0.0.1:" + std::to_string(m_Server.Port());

    Recorder good;
    RunExchange(good, "http://user:p%40ss@" + host + "/auth?x=1#frag");
    EXPECT_EQ(good.body, "welcome");
    std::vector<HttpTest::SeenRequest> seen = m_Server.Seen("/auth");
    ASSERT_EQ(seen.size(), 2u);
    auto hasAuthorization = [](const HttpTest::SeenRequest& request)
    {
        for (const auto& header : request.headers)
            if (header.name == "Authorization")
                return true;
        return false;
    };
    EXPECT_FALSE(hasAuthorization(seen[0]));
    EXPECT_TRUE(hasAuthorization(seen[1]));

    Recorder wrong;
    RunExchange(wrong, "http://user:wrong@" + host + "/auth");
    EXPECT_EQ(wrong.Events().front(), "error 401 unauthorized");
    EXPECT_EQ(m_Server.Seen("/auth").size(), 4u); // one challenge, one answer, no second answer

    Recorder noPassword;
    RunExchange(noPassword, "http://user@" + host + "/auth");
    EXPECT_EQ(noPassword.Events().front(), "error 401 unauthorized");
    EXPECT_EQ(m_Server.Seen("/auth").size(), 5u);
}

// A shell's own delegate class, answering challenges itself.
class AnsweringDelegate : public OrvaneWWWConnectionDelegate
{
public:
    using OrvaneWWWConnectionDelegate::OrvaneWWWConnectionDelegate;
    static std::shared_ptr<OrvaneWWWConnectionDelegate> Make(const char* url, void* udata)
    {
        return std::make_shared<AnsweringDelegate>(url, udata);
    }
    bool HandleAuthenticationChallenge(WWWAuthenticationChallenge& challenge) override
    {
        if (s_Cancel)
            challenge.Cancel();
        else
            challenge.UseCredential("user", "p@ss");
        return true;
    }
    static inline bool s_Cancel = false;
};

URLLoading::ConnectionRequest TaggingProvider(const std::string& method, const std::string& url,
                                              const NSStringDictionary* headers)
{
    URLLoading::ConnectionRequest request;
    request.method = method;
    request.url = url;
    if (headers != nullptr)
        for (const auto& [name, value] : *headers)
            request.headers.push_back({name, value});
    request.headers.push_back({"X-Provider", "tagging"});
    return request;
}

class WWWConnectionClassesFixture : public WWWConnectionFixture
{
protected:
    void TearDown() override
    {
        WWWDelegateClassName = "OrvaneWWWConnectionDelegate";
        WWWRequestProviderClassName = "OrvaneWWWRequestDefaultProvider";
        AnsweringDelegate::s_Cancel = false;
        WWWConnectionFixture::TearDown();
    }
};

TEST_F(WWWConnectionClassesFixture, TheConfiguredDelegateClassAnswersChallengesItself)
{
    RegisterWWWDelegateClass("AnsweringDelegate", &AnsweringDelegate::Make);
    WWWDelegateClassName = "AnsweringDelegate";
    m_Server.BasicAuth("/auth", "user", "p@ss", "welcome");
    const std::string host = "127.0.0.1:" + std::to_string(m_Server.Port());

    Recorder answered;
    RunExchange(answered, "http://" + host + "/auth");
    EXPECT_EQ(answered.body, "welcome");

    // Its answer wins over the URL's own credentials, a cancel included.
    AnsweringDelegate::s_Cancel = true;
    Recorder cancelled;
    RunExchange(cancelled, "http://user:p%40ss@" + host + "/auth");
    EXPECT_EQ(cancelled.Events().front(), "error 401 unauthorized");
}

TEST_F(WWWConnectionClassesFixture, TheConfiguredProviderMakesTheRequest)
{
    RegisterWWWRequestProviderClass("TaggingProvider", &TaggingProvider);
    WWWRequestProviderClassName = "TaggingProvider";
    m_Server.Echo("/echo");
    const NSStringDictionary headers = {{"X-Game", "1"}};
    Recorder tagged;
    RunExchange(tagged, m_Server.BaseURL() + "/echo", "POST", "payload", 0, &headers);
    EXPECT_NE(tagged.body.find("X-Provider: tagging\n"), std::string::npos) << tagged.body;
    EXPECT_NE(tagged.body.find("X-Game: 1\n"), std::string::npos) << tagged.body;
    EXPECT_NE(tagged.body.find("Content-Length: 7\n"), std::string::npos) << tagged.body;
}

TEST_F(WWWConnectionClassesFixture, NamesOfNoRegisteredClassAreReportedAndTheDefaultsAnswer)
{
    m_Server.Echo("/echo");
    WWWDelegateClassName = "NoSuchDelegate";
    WWWRequestProviderClassName = "NoSuchProvider";
    CapturedLog log;
    Recorder fallback;
    RunExchange(fallback, m_Server.BaseURL() + "/echo");
    EXPECT_EQ(fallback.body.rfind("GET /echo\n", 0), 0u) << fallback.body;
    EXPECT_TRUE(log.Contains("You MUST subclass OrvaneWWWConnectionDelegate")) << log.Text();
    EXPECT_TRUE(log.Contains("You MUST implement OrvaneWWWRequestProvider protocol")) << log.Text();
}

TEST_F(WWWConnectionFixture, BodyCarriesContentLengthOnlyWhenPresent)
{
    m_Server.Echo("/echo");
    Recorder posted;
    RunExchange(posted, m_Server.BaseURL() + "/echo", "POST", "payload");
    EXPECT_NE(posted.body.find("Content-Length: 7\n"), std::string::npos) << posted.body;
    EXPECT_EQ(posted.body.substr(posted.body.size() - 8), "\npayload");
    EXPECT_NE(std::find(posted.events.begin(), posted.events.end(), "sent 7 7"), posted.events.end());

    // Without a body the shell sets no length; a POST still tells the peer it has none.
    Recorder emptyGet;
    RunExchange(emptyGet, m_Server.BaseURL() + "/echo", "GET");
    EXPECT_EQ(emptyGet.body.find("Content-Length"), std::string::npos) << emptyGet.body;
    EXPECT_EQ(emptyGet.body.rfind("GET /echo\n", 0), 0u);
    Recorder emptyPost;
    RunExchange(emptyPost, m_Server.BaseURL() + "/echo", "POST");
    EXPECT_NE(emptyPost.body.find("Content-Length: 0\n"), std::string::npos) << emptyPost.body;
    EXPECT_EQ(emptyPost.body.rfind("POST /echo\n", 0), 0u);
}

TEST_F(WWWConnectionFixture, HeadersWithLineBreaksAreNeverSent)
{
    m_Server.Echo("/echo");
    NSStringDictionary headers = {{"X-Good", "fine"}, {"X-Bad", "a\r\nX-Injected: 1"}};
    Recorder recorder;
    RunExchange(recorder, m_Server.BaseURL() + "/echo", "GET", "", 0, &headers);
    EXPECT_NE(recorder.body.find("X-Good: fine\n"), std::string::npos);
    EXPECT_EQ(recorder.body.find("X-Injected"), std::string::npos);
    EXPECT_EQ(recorder.body.find("X-Bad"), std::string::npos);
}

TEST_F(WWWConnectionFixture, OversizedHeaderBlockFailsTheExchange)
{
    std::vector<HttpTest::Header> many;
    for (int i = 0; i < 300; ++i)
        many.push_back({"X-Filler-" + std::to_string(i), std::string(1000, 'f')});
    m_Server.Fixed("/big", 200, "x", many);
    Recorder recorder;
    RunExchange(recorder, m_Server.BaseURL() + "/big");
    EXPECT_EQ(recorder.Events(), (std::vector<std::string>{"error -1000 Failed to receive data", "finished"}));
}

TEST_F(WWWConnectionFixture, FileURLsAreReadAsNonHTTPResponses)
{
    char path[] = "/tmp/wwwconnection-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "cached", 6), 6);
    close(fd);
    Recorder recorder;
    RunExchange(recorder, std::string("file://") + path);
    EXPECT_EQ(recorder.Events(), (std::vector<std::string>{"response 200 0", "data", "finished"}));
    EXPECT_TRUE(recorder.headerNull);
    EXPECT_EQ(recorder.body, "cached");
    unlink(path);

    Recorder folder;
    RunExchange(folder, "file:///tmp");
    EXPECT_EQ(folder.Events(), (std::vector<std::string>{"error -37 Unable to read data", "finished"}));
}

TEST_F(WWWConnectionFixture, RefusedConnectionReportsTheNearestRequestResult)
{
    int port = 0;
    {
        HttpTest::TestServer closed;
        port = closed.Port();
    }
    Recorder recorder;
    RunExchange(recorder, "http://127.0.0.1:" + std::to_string(port) + "/");
    EXPECT_EQ(recorder.Events(), (std::vector<std::string>{"error -7 Cannot connect to destination host", "finished"}));
}

TEST(WWWConnectionTLS, AcceptedWithTheAuthorityFileAndRefusedWithout)
{
    SetWWWConnectionCallbacks(&kRecording);
    HttpTest::TestServer server(true);
    server.Fixed("/secure", 200, "secret");
    auto run = [&](Recorder& recorder)
    {
        OrvaneWWWConnectionDelegate* delegate =
            OrvaneStartWWWConnectionCustom(&recorder, "GET", nullptr, (server.BaseURL() + "/secure").c_str());
        OrvaneSendWWWConnection(delegate, nullptr, 0, 0);
        OrvaneBlockWWWConnectionUntilDone(delegate);
        OrvaneDestroyWWWConnection(delegate);
    };
    Recorder refused;
    run(refused);
    ASSERT_FALSE(refused.Events().empty());
    EXPECT_EQ(refused.Events().front().rfind("error -60 ", 0), 0u) << refused.Events().front();
    EXPECT_TRUE(refused.body.empty());

    URLLoading::SetCertificateAuthorityFile(server.CertificateFile());
    Recorder accepted;
    run(accepted);
    EXPECT_EQ(accepted.Events(), (std::vector<std::string>{"response 200 6", "data", "finished"}));
    EXPECT_EQ(accepted.body, "secret");
    URLLoading::SetCertificateAuthorityFile("");
    SetWWWConnectionCallbacks(nullptr);
}

TEST(URLParts, CredentialsAreTakenOutOfTheURL)
{
    struct Case
    {
        const char* url;
        const char* bare;
        const char* user;
        const char* password;
        bool hasUser;
    };
    const Case cases[] = {
        {"https://a:b@host:8080/p?q=1#f", "https://host:8080/p?q=1#f", "a", "b", true},
        {"http://name@host/x", "http://host/x", "name", "", true},
        {"http://host/path@not-user", "http://host/path@not-user", "", "", false},
        {"http://u%3Ax:p%2F@host", "http://host", "u:x", "p/", true},
        {"no scheme", "no scheme", "", "", false},
    };
    for (const Case& c : cases)
    {
        WWWURLCredentials parts = ExtractUserPassFromURL(c.url);
        EXPECT_EQ(parts.url, c.bare) << c.url;
        EXPECT_EQ(parts.user, c.user) << c.url;
        EXPECT_EQ(parts.password, c.password) << c.url;
        EXPECT_EQ(parts.hasUser, c.hasUser) << c.url;
    }
}

// Earlier tests of this program may have said it already: at most once, never per download.
TEST(WWWConnectionWarnings, PlainHttpIsWarnedOfAtMostOncePerProcess)
{
    const CapturedLog log;
    for (int i = 0; i < 3; ++i)
        OrvaneDestroyWWWConnection(OrvaneStartWWWConnectionCustom(nullptr, "GET", nullptr, "http://127.0.0.1:9/x"));
    EXPECT_LE(log.Count("You are using download over http."), 1u);
}

// ---- threads: cancel and destroy while the transport thread is in a callback ----

TEST_F(WWWConnectionFixture, ThreadedCancelStopsEveryLaterCallback)
{
    // The server sends the first piece and holds the rest until the cancel: what arrived by
    // then is that piece at most, however the threads were scheduled.
    const auto gate = std::make_shared<HttpTest::PieceGate>();
    m_Server.Custom("/slow",
                    [gate](const HttpTest::SeenRequest&)
                    {
                        HttpTest::Reply reply;
                        reply.body.assign(200000, 'x');
                        reply.pieceBytes = 1000;
                        reply.pace = [gate](size_t sent) { return gate->WaitForPiece(sent / 1000); };
                        return reply;
                    });
    gate->Release(1);
    const HttpTest::PieceGate::OpenAtEnd open{*gate};
    Recorder recorder;
    OrvaneWWWConnectionDelegate* delegate =
        OrvaneStartWWWConnectionCustom(&recorder, "GET", nullptr, (m_Server.BaseURL() + "/slow").c_str());
    OrvaneSendWWWConnection(delegate, nullptr, 0, 0);
    ASSERT_TRUE(recorder.WaitFor("data"));
    OrvaneShouldCancelWWW(delegate);
    EXPECT_TRUE(OrvaneBlockWWWConnectionIsDone(delegate));
    OrvaneBlockWWWConnectionUntilDone(delegate);
    OrvaneDestroyWWWConnection(delegate);
    gate->Open(); // the rest is sent now, to a cancelled connection
    size_t received = recorder.body.size();
    std::vector<std::string> events = recorder.Events();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(recorder.body.size(), received);
    EXPECT_EQ(recorder.Events(), events);
    EXPECT_EQ(std::find(events.begin(), events.end(), "finished"), events.end());
    EXPECT_GT(received, 0u);
    EXPECT_LE(received, 1000u);
}

TEST_F(WWWConnectionFixture, ThreadedDestroyDuringADataCallbackWaitsForIt)
{
    m_Server.Slow("/slow", 100000, 1000, 2);
    Recorder recorder;
    std::atomic<bool> inCallback{false};
    std::atomic<bool> release{false};
    std::atomic<int> afterDestroy{0};
    std::atomic<bool> destroyed{false};
    recorder.onData = [&]
    {
        if (destroyed.load())
            afterDestroy.fetch_add(1);
        inCallback.store(true);
        while (!release.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    // The releaser starts before the send: a first callback can arrive while the send still
    // finishes under the callbacks' lock, and a releaser started after the send returned would
    // then never run.
    std::thread releaser(
        [&]
        {
            while (!inCallback.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            release.store(true);
        });
    OrvaneWWWConnectionDelegate* delegate =
        OrvaneStartWWWConnectionCustom(&recorder, "GET", nullptr, (m_Server.BaseURL() + "/slow").c_str());
    OrvaneSendWWWConnection(delegate, nullptr, 0, 0);
    while (!inCallback.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    OrvaneDestroyWWWConnection(delegate); // must wait for the running callback
    destroyed.store(true);
    EXPECT_TRUE(release.load());
    releaser.join();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(afterDestroy.load(), 0);
}

TEST_F(WWWConnectionFixture, ThreadedDestroyFromInsideItsOwnCallback)
{
    m_Server.Slow("/slow", 50000, 1000, 2);
    m_Server.Fixed("/after", 200, "x");
    Recorder recorder;
    OrvaneWWWConnectionDelegate* delegate =
        OrvaneStartWWWConnectionCustom(&recorder, "GET", nullptr, (m_Server.BaseURL() + "/slow").c_str());
    std::atomic<int> calls{0};
    recorder.onData = [&recorder, delegate, &calls]
    {
        if (calls.fetch_add(1) == 0)
        {
            OrvaneDestroyWWWConnection(delegate);
            recorder.Add("destroyed");
        }
    };
    OrvaneSendWWWConnection(delegate, nullptr, 0, 0);
    ASSERT_TRUE(recorder.WaitFor("destroyed"));
    // The one transport thread runs callbacks in turn: once a later connection has finished,
    // the callback that destroyed the first has returned.
    Recorder later;
    RunExchange(later, m_Server.BaseURL() + "/after");
    EXPECT_EQ(calls.load(), 1);
    std::vector<std::string> events = recorder.Events();
    EXPECT_EQ(std::count(events.begin(), events.end(), "finished"), 0);
}

// A callback that destroys its own connection and frees what udata points to, as an owner
// ending its request from a callback does: the calls the same event still had to make (the
// response after the error) must not reach the freed owner.
struct DestroyingOwner
{
    OrvaneWWWConnectionDelegate* delegate = nullptr;
    Recorder* done = nullptr;
    int calls = 0;
};

void TouchOwner(void* udata)
{
    auto* owner = static_cast<DestroyingOwner*>(udata);
    ++owner->calls; // a use after free when the owner is gone
}

const WWWConnectionCallbacks kDestroyOnError = {
    [](void* u, int, int, const char*) { TouchOwner(u); },
    [](void* u, int, const char*)
    {
        auto* owner = static_cast<DestroyingOwner*>(u);
        Recorder* done = owner->done;
        OrvaneDestroyWWWConnection(owner->delegate);
        delete owner;
        done->Add("freed");
    },
    [](void* u, const void*, int, int)
    {
        TouchOwner(u);
        return 1;
    },
    [](void* u) { TouchOwner(u); },
    [](void* u, int, int) { TouchOwner(u); },
};

TEST_F(WWWConnectionFixture, ThreadedDestroyInsideAnErrorCallbackReachesNoFreedOwner)
{
    m_Server.Fixed("/missing", 404, "nope");
    m_Server.Fixed("/after", 200, "x");
    Recorder done;
    auto* owner = new DestroyingOwner;
    owner->done = &done;
    SetWWWConnectionCallbacks(&kDestroyOnError);
    owner->delegate = OrvaneStartWWWConnectionCustom(owner, "GET", nullptr, (m_Server.BaseURL() + "/missing").c_str());
    OrvaneSendWWWConnection(owner->delegate, nullptr, 0, 0);
    ASSERT_TRUE(done.WaitFor("freed"));
    // The one transport thread runs callbacks in turn: once a later connection has finished,
    // the event whose callback freed the owner has been handled to its end.
    SetWWWConnectionCallbacks(&kRecording);
    Recorder later;
    RunExchange(later, m_Server.BaseURL() + "/after");
    EXPECT_EQ(later.Events(), (std::vector<std::string>{"response 200 1", "data", "finished"}));
}

// The whole exchange can run, and its owner destroy the connection and free itself from the
// error callback, before StartConnection has returned to the sender. Held there until the
// transport is done with the exchange, the send must touch nothing of it afterwards.
Recorder* s_HeldStartFreed = nullptr;
std::string s_HeldStartLaterURL;

void FinishTheExchangeBeforeStartReturns(URLLoading::ConnectionID)
{
    EXPECT_TRUE(s_HeldStartFreed->WaitFor("freed"));
    // Callbacks run in turn on the one transport thread: once a later connection has
    // finished, the first exchange has ended and the transport has let go of its delegate.
    SetWWWConnectionCallbacks(&kRecording);
    Recorder later;
    RunExchange(later, s_HeldStartLaterURL);
    EXPECT_EQ(later.Events(), (std::vector<std::string>{"response 200 1", "data", "finished"}));
}

TEST_F(WWWConnectionFixture, AnExchangeEndedAndDestroyedBeforeItsStartReturnedLeavesTheSenderNothingToTouch)
{
    m_Server.Fixed("/missing", 404, "nope");
    m_Server.Fixed("/after", 200, "x");
    Recorder done;
    auto* owner = new DestroyingOwner;
    owner->done = &done;
    s_HeldStartFreed = &done;
    s_HeldStartLaterURL = m_Server.BaseURL() + "/after";
    SetWWWConnectionCallbacks(&kDestroyOnError);
    owner->delegate = OrvaneStartWWWConnectionCustom(owner, "GET", nullptr, (m_Server.BaseURL() + "/missing").c_str());
    URLLoading::SetConnectionStartedHookForTests(&FinishTheExchangeBeforeStartReturns);
    OrvaneSendWWWConnection(owner->delegate, nullptr, 0, 0);
    URLLoading::SetConnectionStartedHookForTests(nullptr);
    EXPECT_EQ(done.Events(), std::vector<std::string>{"freed"});
}
} // namespace
