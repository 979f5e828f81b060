/*
 * Runs whole web requests against test servers and checks what a caller sees: result code, error
 * text, status, headers, body and progress. The fixture starts the request manager in two steps,
 * and TearDown stops it and puts the transport's shared settings back. A test takes a configured
 * request from Make, sends it with Begin, polls with WaitDone and reads the results only once the
 * request is done. The last test does without the fixture, because it checks the very set-up that
 * the fixture performs.
 */
#include "Platform/URLLoading/URLConnection.h"
#include "Runtime/Export/WWW.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Misc/PlayerLoopCallbacks.h"
#include "Runtime/Testing/HangGuard.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "Runtime/WebRequest/DownloadHandler/DownloadHandler.h"
#include "Runtime/WebRequest/DownloadHandler/DownloadHandlerScript.h"
#include "Runtime/WebRequest/OrvaneWebRequest.h"
#include "Runtime/WebRequest/OrvaneWebRequestManager.h"
#include "Runtime/WebRequest/OrvaneWebRequestResult.h"
#include "Runtime/WebRequest/UploadHandler/UploadHandler.h"
#include "tools/httptest/PieceGate.h"
#include "tools/httptest/TestServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

namespace
{
// Requests and handlers are both given up with Release, so one deleter serves all three pointer
// types below.
struct Releaser
{
    template<class T>
    void operator()(T* object) const
    {
        object->Release();
    }
};
using RequestPtr = std::unique_ptr<OrvaneWebRequest, Releaser>;
using Buffer = std::unique_ptr<DownloadHandlerBuffer, Releaser>;
using Upload = std::unique_ptr<UploadHandlerRaw, Releaser>;

// A handler may have no bytes at all, and a string must not be built from a null pointer, so that
// case reads as empty text.
std::string Text(const DownloadHandler& handler)
{
    return handler.GetBytes() == nullptr
               ? std::string()
               : std::string(reinterpret_cast<const char*>(handler.GetBytes()), handler.GetLength());
}

// Returns whether the request finished. Callers assert on it, since the results of a running
// request mean nothing yet.
bool WaitDone(const OrvaneWebRequest& request)
{
    return HangGuard::StepUntil([&] { return request.IsDone(); },
                                [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); });
}

class OrvaneWebRequestTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        OrvaneWebRequestManager::Initialize();
        // The second step makes the workers. After Initialize alone a request can be created, but
        // its Begin fails with kWebErrorBackendInitialization.
        OrvaneWebRequestManager::InitializationCallback();
        m_Server.Echo("/echo");
    }
    void TearDown() override
    {
        OrvaneWebRequestManager::Cleanup();
        // The authority file and the stall timeout belong to the transport, not to a request, so a
        // value left behind would change the tests that run later.
        URLLoading::SetCertificateAuthorityFile("");
        URLLoading::SetStallTimeoutSeconds(0);
    }

    // A request with URL and method set and, unless told otherwise, a buffer for the body. It is
    // not sent yet, so the caller can still configure it.
    RequestPtr Make(const std::string& url, int method = kHttpVerbGET, bool withBuffer = true)
    {
        RequestPtr request(OrvaneWebRequestManager::CreateOrvaneWebRequest());
        EXPECT_EQ(request->SetUrl(url), 0);
        EXPECT_EQ(request->SetMethod(method), 0);
        if (withBuffer)
        {
            // The local reference ends with this block; the request holds its own, which keeps the
            // buffer alive until the request is released.
            Buffer buffer(new DownloadHandlerBuffer());
            EXPECT_EQ(request->SetDownloadHandler(buffer.get()), 0);
        }
        return request;
    }
    // Needs a request with a download handler, so it is not for one made with withBuffer false.
    std::string Body(const OrvaneWebRequest& request) { return Text(*request.GetDownloadHandler()); }
    std::string Url(const std::string& path) const { return m_Server.BaseURL() + path; }

    HttpTest::TestServer m_Server;
};

// ---- methods, headers and bodies -----------------------------------------------------------

TEST_F(OrvaneWebRequestTest, EachVerbReachesTheEchoWithItsHeadersAndBody)
{
    struct Case
    {
        int method;
        const char* verb;
        const char* body; // null: no upload handler
        const char* contentType;
        const char* expectedType;
    };
    // The PUT row names no content type and expects application/octet-stream, the type used when
    // an upload handler has none of its own.
    const Case cases[] = {
        {kHttpVerbGET, "GET", nullptr, "", nullptr},
        {kHttpVerbPOST, "POST", "a=1&b=2", "application/x-www-form-urlencoded", "application/x-www-form-urlencoded"},
        {kHttpVerbPUT, "PUT", "raw bytes", "", "application/octet-stream"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.verb);
        RequestPtr request = Make(Url("/echo"), c.method);
        EXPECT_EQ(request->SetRequestHeader("X-Test", "one two"), 0);
        if (c.body != nullptr)
        {
            Upload upload(new UploadHandlerRaw(c.body, std::strlen(c.body)));
            upload->SetContentType(c.contentType);
            EXPECT_EQ(request->SetUploadHandler(upload.get()), 0);
        }
        ASSERT_EQ(request->Begin(), 0);
        ASSERT_TRUE(WaitDone(*request));
        EXPECT_FALSE(request->IsError()) << request->GetError();
        EXPECT_EQ(request->GetResponseCode(), 200);
        std::string echoed = Body(*request);
        // Searching backwards from position 0 can only match at the start, so this tests that the
        // echo begins with the verb and path.
        EXPECT_EQ(echoed.rfind(std::string(c.verb) + " /echo\n", 0), 0u) << echoed;
        EXPECT_NE(echoed.find("X-Test: one two\n"), std::string::npos);
        EXPECT_NE(echoed.find(std::string("X-Orvane-Version: ") + GetWWWEngineVersion() + "\n"), std::string::npos);
        if (c.body != nullptr)
        {
            EXPECT_NE(echoed.find(std::string("Content-Type: ") + c.expectedType + "\n"), std::string::npos);
            // The echo ends with the request's body, so its tail is compared with what was
            // uploaded.
            EXPECT_EQ(echoed.substr(echoed.size() - std::strlen(c.body)), c.body);
            EXPECT_FLOAT_EQ(request->GetUploadProgress(), 1.0f);
            EXPECT_EQ(request->GetUploadedBytes(), std::strlen(c.body));
        }
        EXPECT_EQ(request->GetDownloadedBytes(), echoed.size());
        EXPECT_FLOAT_EQ(request->GetDownloadProgress(), 1.0f);
    }
}

TEST_F(OrvaneWebRequestTest, AnExplicitContentTypeWinsOverTheUploadHandlers)
{
    RequestPtr request = Make(Url("/echo"), kHttpVerbPOST);
    Upload upload(new UploadHandlerRaw("{}", 2));
    upload->SetContentType("text/plain");
    request->SetUploadHandler(upload.get());
    // The upload handler offers text/plain for the same header. The value set on the request must
    // win, and the other must not be sent beside it.
    request->SetRequestHeader("Content-Type", "application/json");
    ASSERT_EQ(request->Begin(), 0);
    ASSERT_TRUE(WaitDone(*request));
    EXPECT_NE(Body(*request).find("Content-Type: application/json\n"), std::string::npos);
    EXPECT_EQ(Body(*request).find("text/plain"), std::string::npos);
}

TEST_F(OrvaneWebRequestTest, HeadAndACustomVerbGetTheirAnswersWithoutABody)
{
    m_Server.Fixed("/page", 200, "page body", {{"X-Page", "yes"}});
    RequestPtr head = Make(Url("/page"), kHttpVerbHEAD);
    ASSERT_EQ(head->Begin(), 0);
    ASSERT_TRUE(WaitDone(*head));
    EXPECT_EQ(head->GetResponseCode(), 200);
    // The page has a body, but a reply to HEAD carries only its headers, so the buffer stays
    // empty.
    EXPECT_EQ(Body(*head), "");
    // Response headers are found whatever their case: the server sent X-Page.
    ASSERT_NE(head->GetResponseHeader("x-page"), nullptr);
    EXPECT_EQ(*head->GetResponseHeader("x-page"), "yes");

    RequestPtr patch = Make(Url("/echo"));
    // Replaces the GET that Make has set; the verb goes out as it is written here.
    ASSERT_EQ(patch->SetCustomMethod("OPTIONS"), 0);
    EXPECT_EQ(patch->GetMethod(), kHttpVerbCUSTOM);
    ASSERT_EQ(patch->Begin(), 0);
    ASSERT_TRUE(WaitDone(*patch));
    EXPECT_EQ(Body(*patch).rfind("OPTIONS /echo\n", 0), 0u) << Body(*patch);
}

TEST_F(OrvaneWebRequestTest, AnHttpErrorStatusIsAnAnswerNotAFailure)
{
    m_Server.Fixed("/missing", 404, "nope");
    RequestPtr request = Make(Url("/missing"));
    ASSERT_EQ(request->Begin(), 0);
    ASSERT_TRUE(WaitDone(*request));
    // The exchange itself worked, so 404 appears only as the response code, and the error page is
    // delivered like any other body.
    EXPECT_FALSE(request->IsError());
    EXPECT_EQ(request->GetResponseCode(), 404);
    EXPECT_EQ(Body(*request), "nope");
}

// ---- failures --------------------------------------------------------------------------------

TEST_F(OrvaneWebRequestTest, EachNetworkFaultEndsWithItsResultAndText)
{
    // No authority file is set in this test, so this server's certificate cannot be verified and
    // the request to it ends in 23.
    HttpTest::TestServer tls(true);
    tls.Fixed("/secure", 200, "secret");
    m_Server.Slow("/stall", 3, 1, 2000);
    m_Server.CloseMidBody("/cut", 1000, 100);
    std::string closedPort;
    {
        // The server lives only for this block. Its address is kept as a string, and afterwards
        // nobody listens on that port.
        HttpTest::TestServer gone;
        closedPort = gone.BaseURL() + "/x";
    }
    // Short enough for the pause of /stall to count as a timeout; TearDown puts the setting back.
    URLLoading::SetStallTimeoutSeconds(1);
    struct Case
    {
        std::string url;
        int result;
        const char* text;
    };
    // Each row is a failure at a different point: connecting, resolving, waiting, verifying and
    // receiving. Names under .invalid are reserved and never resolve, so that row does not depend
    // on the network.
    const Case cases[] = {
        {closedPort, 8, "Cannot connect to destination host"},
        {"http://no-such-host.invalid/x", 7, "Cannot resolve destination host"},
        {Url("/stall"), 14, "Request timeout"},
        {tls.BaseURL() + "/secure", 23, "Destination host has an erroneous SSL certificate"},
        {Url("/cut"), 22, "Failed to receive data"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.url);
        RequestPtr request = Make(c.url);
        ASSERT_EQ(request->Begin(), 0);
        ASSERT_TRUE(WaitDone(*request));
        EXPECT_EQ(request->GetState(), kWebRequestDoneWithError);
        EXPECT_EQ(request->GetErrorCode(), c.result);
        ASSERT_NE(request->GetError(), nullptr);
        EXPECT_STREQ(request->GetError(), c.text);
        // The request's own text and the result table must agree on the same code.
        EXPECT_STREQ(GetWebErrorString(c.result), c.text);
    }
}

TEST_F(OrvaneWebRequestTest, TheCutReplyKeepsItsStatusAndAFailureWithoutAnswerReadsZero)
{
    m_Server.CloseMidBody("/cut", 1000, 100);
    RequestPtr cut = Make(Url("/cut"));
    ASSERT_EQ(cut->Begin(), 0);
    ASSERT_TRUE(WaitDone(*cut));
    // The status line arrived before the body broke off, so the 200 is kept although the request
    // failed.
    EXPECT_EQ(cut->GetResponseCode(), 200);

    const HttpTest::RefusingPort nobody;
    ASSERT_NE(nobody.Port(), 0);
    RequestPtr refused = Make(nobody.BaseURL());
    // -1 means not sent yet; after a failure without any answer the code reads 0 instead.
    EXPECT_EQ(refused->GetResponseCode(), -1);
    ASSERT_EQ(refused->Begin(), 0);
    ASSERT_TRUE(WaitDone(*refused));
    EXPECT_EQ(refused->GetResponseCode(), 0);
}

// The refusal above holds its port: a server of a program running beside the test cannot take
// it (a freed port could be, and would answer the request), and a connection to it is refused.
TEST_F(OrvaneWebRequestTest, AHeldRefusingPortCannotBeTakenAndRefusesEveryRequest)
{
    const HttpTest::RefusingPort nobody;
    ASSERT_NE(nobody.Port(), 0);
    // Asks for the very port that is being held. A port of 0 shows that this server did not get
    // one.
    const HttpTest::TestServer neighbour(false, nobody.Port());
    EXPECT_EQ(neighbour.Port(), 0) << "a server took the held port";
    RequestPtr refused = Make(nobody.BaseURL() + "/echo");
    ASSERT_EQ(refused->Begin(), 0);
    ASSERT_TRUE(WaitDone(*refused));
    EXPECT_TRUE(refused->IsError());
    EXPECT_EQ(refused->GetResponseCode(), 0);
}

TEST_F(OrvaneWebRequestTest, TlsWithTheAuthorityFileSucceeds)
{
    HttpTest::TestServer tls(true);
    tls.Fixed("/secure", 200, "secret");
    // Must be set before the request begins. The same kind of server fails with 23 in the fault
    // table, where no authority is given.
    URLLoading::SetCertificateAuthorityFile(tls.CertificateFile());
    RequestPtr request = Make(tls.BaseURL() + "/secure");
    ASSERT_EQ(request->Begin(), 0);
    ASSERT_TRUE(WaitDone(*request));
    EXPECT_FALSE(request->IsError()) << request->GetError();
    EXPECT_EQ(Body(*request), "secret");
}

// ---- redirects -------------------------------------------------------------------------------

TEST_F(OrvaneWebRequestTest, RedirectChainsEndWhereTheyShould)
{
    m_Server.Fixed("/final", 200, "arrived");
    // A relative target is resolved against the address that sent it, so "final" leads from
    // /relative to /final. /absolute comes through here as well and takes two hops.
    m_Server.Redirect("/relative", 301, "final");
    m_Server.Redirect("/absolute", 307, Url("/relative"));
    // A 302 without a Location header has nowhere to go and must end in 30, not count as an
    // answer.
    m_Server.Fixed("/nowhere", 302, "moved, but where", {});
    m_Server.Redirect("/ftp", 302, "ftp://127.0.0.1/file");
    m_Server.Redirect("/hop2", 302, "/hop1");
    m_Server.Redirect("/hop1", 302, "/final");
    struct Case
    {
        const char* path;
        int limit;
        int result;
        const char* body;
    };
    // /hop2 needs two redirects: a limit of 2 arrives, a limit of 1 ends in 18 at the second. A
    // limit of 0 refuses the very first, and -1 sets no bound.
    const Case cases[] = {
        {"/relative", 32, 0, "arrived"}, {"/absolute", 32, 0, "arrived"}, {"/hop2", 2, 0, "arrived"},
        {"/hop2", 1, 18, nullptr},       {"/hop1", 0, 18, nullptr},       {"/hop2", -1, 0, "arrived"},
        {"/nowhere", 32, 30, nullptr},   {"/ftp", 32, 30, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.path) + " limit " + std::to_string(c.limit));
        RequestPtr request = Make(Url(c.path));
        ASSERT_EQ(request->SetRedirectLimit(c.limit), 0);
        ASSERT_EQ(request->Begin(), 0);
        ASSERT_TRUE(WaitDone(*request));
        EXPECT_EQ(request->GetErrorCode(), c.result);
        if (c.body != nullptr)
        {
            EXPECT_EQ(Body(*request), c.body);
            // After redirects the request reports the address it ended at, not the one it was
            // given.
            EXPECT_EQ(request->GetUrl(), Url("/final"));
            EXPECT_EQ(request->GetResponseCode(), 200);
        }
        else
            EXPECT_GE(request->GetResponseCode(), 300);
    }
}

TEST_F(OrvaneWebRequestTest, A302DropsTheBodyAndItsHeadersAndA307KeepsThem)
{
    m_Server.Redirect("/see-other", 302, "/echo");
    m_Server.Redirect("/temporary", 307, "/echo");
    RequestPtr downgraded = Make(Url("/see-other"), kHttpVerbPOST);
    Upload upload(new UploadHandlerRaw("payload", 7));
    downgraded->SetUploadHandler(upload.get());
    ASSERT_EQ(downgraded->Begin(), 0);
    ASSERT_TRUE(WaitDone(*downgraded));
    // The downgrade changes the request itself, so its method reads GET afterwards.
    EXPECT_EQ(downgraded->GetMethod(), kHttpVerbGET);
    std::string echoed = Body(*downgraded);
    EXPECT_EQ(echoed.rfind("GET /echo\n", 0), 0u) << echoed;
    EXPECT_EQ(echoed.find("payload"), std::string::npos);
    // The header describes the body, so it has to go when the body is dropped.
    EXPECT_EQ(echoed.find("Content-Type"), std::string::npos);

    RequestPtr kept = Make(Url("/temporary"), kHttpVerbPUT);
    // The same upload handler serves a second request, so its payload must start from the
    // beginning again. After the 307 all seven bytes are expected at /echo.
    kept->SetUploadHandler(upload.get());
    ASSERT_EQ(kept->Begin(), 0);
    ASSERT_TRUE(WaitDone(*kept));
    echoed = Body(*kept);
    EXPECT_EQ(echoed.rfind("PUT /echo\n", 0), 0u) << echoed;
    EXPECT_EQ(echoed.substr(echoed.size() - 7), "payload");
}

TEST_F(OrvaneWebRequestTest, CredentialsStayWithTheirHost)
{
    HttpTest::TestServer other;
    other.Echo("/echo");
    // Names a different host and port, which makes this hop leave the first server; /home stays on
    // it.
    m_Server.Redirect("/away", 302, "http://localhost:" + std::to_string(other.Port()) + "/echo");
    m_Server.Redirect("/home", 302, "/echo");
    for (const char* path : {"/away", "/home"})
    {
        SCOPED_TRACE(path);
        RequestPtr request = Make(Url(path));
        request->SetRequestHeader("Authorization", "Bearer secret");
        request->SetRequestHeader("Cookie", "session=1");
        request->SetRequestHeader("X-Kept", "yes");
        ASSERT_EQ(request->Begin(), 0);
        ASSERT_TRUE(WaitDone(*request));
        ASSERT_FALSE(request->IsError()) << request->GetError();
        std::string echoed = Body(*request);
        // The caller's headers are expected only on the way home; each check below compares
        // presence with this flag.
        bool sameHost = std::string(path) == "/home";
        EXPECT_EQ(echoed.find("Bearer secret") != std::string::npos, sameHost) << echoed;
        EXPECT_EQ(echoed.find("session=1") != std::string::npos, sameHost);
        // Every header of the caller's was meant for the host it named; the engine's own stays.
        EXPECT_EQ(echoed.find("X-Kept: yes") != std::string::npos, sameHost);
        // The engine's own header goes to both targets, which also shows that the second request
        // did reach its echo.
        EXPECT_NE(echoed.find("X-Orvane-Version: "), std::string::npos);
    }
}

TEST_F(OrvaneWebRequestTest, ARedirectFromHttpsToHttpIsRefused)
{
    HttpTest::TestServer tls(true);
    // The target is the fixture's cleartext server, so following this hop would leave TLS.
    tls.Redirect("/down", 302, Url("/echo"));
    tls.Fixed("/secure", 200, "secret");
    tls.Redirect("/up", 302, tls.BaseURL() + "/secure");
    // Without the authority file the request would end at the certificate and never get as far as
    // the redirect.
    URLLoading::SetCertificateAuthorityFile(tls.CertificateFile());
    CapturedLog log;
    // The token stands in the query and in a header, so the log check below covers both places it
    // could leak from.
    RequestPtr down = Make(tls.BaseURL() + "/down?t=token-1234");
    down->SetRequestHeader("X-Session-Token", "token-1234");
    ASSERT_EQ(down->Begin(), 0);
    ASSERT_TRUE(WaitDone(*down));
    EXPECT_EQ(down->GetErrorCode(), kWebErrorInvalidRedirect);
    EXPECT_EQ(down->GetResponseCode(), 302);
    // The refusal must come before the next request goes out, not after: the cleartext server has
    // to see nothing at all.
    EXPECT_TRUE(m_Server.Seen("/echo").empty()) << "the cleartext server was reached";
    EXPECT_FALSE(log.Contains("token-1234")) << log.Text();

    // A redirect from https to https is followed, so what is refused above is the change of scheme
    // and not redirects over TLS as such.
    RequestPtr up = Make(tls.BaseURL() + "/up");
    ASSERT_EQ(up->Begin(), 0);
    ASSERT_TRUE(WaitDone(*up));
    EXPECT_FALSE(up->IsError()) << up->GetError();
    EXPECT_EQ(Body(*up), "secret");
}

TEST_F(OrvaneWebRequestTest, RedirectHopsTheEngineFollowsAreNotLoggedAsFailures)
{
    m_Server.Redirect("/hop2", 302, "/hop1");
    m_Server.Redirect("/hop1", 302, "/echo");
    // Has to exist before Begin in order to see what the hops write to the log.
    CapturedLog log;
    RequestPtr request = Make(Url("/hop2"));
    ASSERT_EQ(request->Begin(), 0);
    ASSERT_TRUE(WaitDone(*request));
    ASSERT_FALSE(request->IsError()) << request->GetError();
    EXPECT_FALSE(log.Contains("failed")) << log.Text();
}

// ---- bounds ---------------------------------------------------------------------------------

TEST_F(OrvaneWebRequestTest, ABodyPastTheBuffersLimitFailsTheRequest)
{
    m_Server.Fixed("/announced", 200, std::string(5000, 'a'));
    m_Server.Chunked("/unannounced", {std::string(600, 'b'), std::string(600, 'c')});
    m_Server.Fixed("/fits", 200, std::string(1000, 'd'));
    struct Case
    {
        const char* path;
        int result;
    };
    // With a limit of 1000 the first body fails on its announced 5000 bytes. The second has no
    // announced length and fails when its second chunk would bring 600 to 1200. The third is
    // exactly 1000 and fits.
    const Case cases[] = {{"/announced", 11}, {"/unannounced", 11}, {"/fits", 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        RequestPtr request = Make(Url(c.path));
        // The cast holds because Make gave this request a DownloadHandlerBuffer.
        auto* buffer = static_cast<DownloadHandlerBuffer*>(request->GetDownloadHandler());
        EXPECT_EQ(buffer->GetMaxBytes(), DownloadHandlerBuffer::kDefaultMaxBytes);
        buffer->SetMaxBytes(1000);
        ASSERT_EQ(request->Begin(), 0);
        ASSERT_TRUE(WaitDone(*request));
        EXPECT_EQ(request->GetErrorCode(), c.result);
        if (c.result != 0)
        {
            EXPECT_STREQ(request->GetError(), "Unable to write data");
            // Bytes taken before the refusal may remain, but never more than the limit.
            EXPECT_LE(buffer->GetLength(), 1000u);
        }
        else
            EXPECT_EQ(buffer->GetLength(), 1000u);
    }
}

TEST_F(OrvaneWebRequestTest, ABodyPastTheScriptHandlersLimitFailsTheRequest)
{
    m_Server.Fixed("/announced", 200, std::string(5000, 'a'));
    m_Server.Chunked("/unannounced", {std::string(600, 'b'), std::string(600, 'c')});
    for (const char* path : {"/announced", "/unannounced"})
    {
        SCOPED_TRACE(path);
        // Made without the buffer, since the script handler takes its place below.
        RequestPtr request = Make(Url(path), kHttpVerbGET, false);
        std::unique_ptr<DownloadHandlerScript, Releaser> handler(new DownloadHandlerScript());
        EXPECT_EQ(handler->GetMaxBytes(), DownloadHandler::kDefaultMaxBytes);
        // Below the first chunk: with no script bound, bytes taken would wait for one forever.
        handler->SetMaxBytes(500);
        ASSERT_EQ(request->SetDownloadHandler(handler.get()), 0);
        ASSERT_EQ(request->Begin(), 0);
        ASSERT_TRUE(WaitDone(*request));
        EXPECT_EQ(request->GetErrorCode(), 11);
        EXPECT_STREQ(request->GetError(), "Unable to write data");
        // Refused bytes must not be queued, or they would wait for a script that is not there.
        EXPECT_FALSE(handler->HasPendingData());
    }
}

TEST_F(OrvaneWebRequestTest, ADowngradeWithoutADownloadHandlerIsLogged)
{
    m_Server.Redirect("/see-other", 303, "/echo");
    CapturedLog log;
    // The missing download handler is the point of this test: the 303 turns the POST into a GET
    // whose answer has nowhere to go, and the log has to say so.
    RequestPtr request = Make(Url("/see-other"), kHttpVerbPOST, false);
    ASSERT_EQ(request->Begin(), 0);
    ASSERT_TRUE(WaitDone(*request));
    EXPECT_TRUE(log.Contains("Redirect to " + Url("/echo") + " expects a GET, but DownloadHandler is not set"));
}

// ---- state and life cycle --------------------------------------------------------------------

TEST_F(OrvaneWebRequestTest, ConfigurationIsRefusedOnceSentAndSendingTwiceIs35)
{
    m_Server.Fixed("/ok", 200, "ok");
    RequestPtr request = Make(Url("/ok"));
    // Before sending, both progress values are -1, which tells "not started" apart from a 0 of
    // "nothing moved yet".
    EXPECT_FLOAT_EQ(request->GetUploadProgress(), -1.0f);
    EXPECT_FLOAT_EQ(request->GetDownloadProgress(), -1.0f);
    EXPECT_TRUE(request->IsModifiable());
    ASSERT_EQ(request->Begin(), 0);
    // Configuration closes as soon as Begin has returned, without waiting for the exchange to
    // start or finish.
    EXPECT_FALSE(request->IsModifiable());
    Buffer other(new DownloadHandlerBuffer());
    // Every setter answers 31 from here on, even one that would only pass null.
    EXPECT_EQ(request->SetUrl(Url("/elsewhere")), 31);
    EXPECT_EQ(request->SetMethod(kHttpVerbPOST), 31);
    EXPECT_EQ(request->SetCustomMethod("PATCH"), 31);
    EXPECT_EQ(request->SetRequestHeader("X-Late", "1"), 31);
    EXPECT_EQ(request->SetRedirectLimit(3), 31);
    EXPECT_EQ(request->SetChunkedTransfer(false), 31);
    EXPECT_EQ(request->SetUseHttpContinue(false), 31);
    EXPECT_EQ(request->SetDownloadHandler(other.get()), 31);
    EXPECT_EQ(request->SetUploadHandler(nullptr), 31);
    // 35 while the request may still be running and again once it is done: a finished request
    // cannot be sent a second time.
    EXPECT_EQ(request->Begin(), 35);
    ASSERT_TRUE(WaitDone(*request));
    EXPECT_EQ(request->Begin(), 35);
    // A refused call must also leave nothing behind, so the address and the headers are those from
    // before Begin.
    EXPECT_EQ(request->GetUrl(), Url("/ok"));
    EXPECT_EQ(request->GetRequestHeader("X-Late"), nullptr);
    EXPECT_EQ(Body(*request), "ok");
}

TEST_F(OrvaneWebRequestTest, AbortBeforeTheExchangeEndsWith17WithoutTraffic)
{
    RequestPtr request = Make(Url("/echo"));
    request->Abort();
    // An earlier Abort does not make Begin fail. The request is accepted and then ends with 17,
    // before the server sees anything.
    ASSERT_EQ(request->Begin(), 0);
    ASSERT_TRUE(WaitDone(*request));
    EXPECT_EQ(request->GetErrorCode(), 17);
    EXPECT_STREQ(request->GetError(), "Request aborted");
    EXPECT_TRUE(m_Server.Seen("/echo").empty());
}

TEST_F(OrvaneWebRequestTest, ThreadedAbortDuringASlowBodyEndsWith17)
{
    // The body stops after its first piece until the test ends: the abort lands mid-body
    // however slowly the test's thread gets its turn.
    const auto gate = std::make_shared<HttpTest::PieceGate>();
    // The callbacks share ownership of the gate because the server belongs to the fixture and
    // outlives this function's local variables.
    m_Server.Custom("/slow",
                    [gate](const HttpTest::SeenRequest&)
                    {
                        HttpTest::Reply reply;
                        reply.body.assign(4000, 'x');
                        reply.pieceBytes = 100;
                        // The bytes sent so far give the number of the next piece: at 0 it asks
                        // for piece 0, at 100 for piece 1, which is held back.
                        reply.pace = [gate](size_t sent) { return gate->WaitForPiece(sent / 100); };
                        return reply;
                    });
    gate->Release(1);
    // Opens the gate on every way out, a failed assertion included, so the server is not left
    // waiting for a piece that never comes.
    const HttpTest::PieceGate::OpenAtEnd open{*gate};
    RequestPtr request = Make(Url("/slow"));
    ASSERT_EQ(request->Begin(), 0);
    // Aborting before the first bytes have arrived would only repeat the previous test.
    ASSERT_TRUE(HangGuard::StepUntil([&] { return request->GetDownloadedBytes() > 0; },
                                     [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }));
    request->Abort();
    ASSERT_TRUE(WaitDone(*request));
    EXPECT_EQ(request->GetErrorCode(), 17);
    // Only the first piece of 100 bytes was let through, and the count still shows it after the
    // abort.
    EXPECT_EQ(request->GetDownloadedBytes(), 100u);
}

TEST_F(OrvaneWebRequestTest, RequestsNeedTheManagerAndItsWorkers)
{
    // Undoes what the fixture has set up, so that the two steps can be checked one at a time.
    OrvaneWebRequestManager::Cleanup();
    {
        CapturedLog log;
        EXPECT_EQ(OrvaneWebRequestManager::CreateOrvaneWebRequest(), nullptr);
        EXPECT_TRUE(log.Contains("Cannot create web request without initializing the system"));
    }
    // InitializationCallback is left out on purpose: requests can be made again, but there are no
    // workers to run them.
    OrvaneWebRequestManager::Initialize();
    RequestPtr request = Make(Url("/echo"));
    EXPECT_EQ(request->Begin(), kWebErrorBackendInitialization);
    // Begin itself has ended the request, so there is nothing to wait for.
    EXPECT_EQ(request->GetState(), kWebRequestDoneWithError);
    EXPECT_EQ(OrvaneWebRequestManager::GetLiveRequestCountForTests(), 1);
    // A failed request still counts as live until its last reference is released.
    request.reset();
    EXPECT_EQ(OrvaneWebRequestManager::GetLiveRequestCountForTests(), 0);
}

TEST_F(OrvaneWebRequestTest, TheResultTableCoversTwoToThirtySeven)
{
    // 1 is a success from the cache and has no error text, so the table begins at 2; 38 is the
    // first code past its end.
    EXPECT_EQ(GetWebErrorString(1), nullptr);
    EXPECT_EQ(GetWebErrorString(38), nullptr);
    EXPECT_STREQ(GetWebErrorString(2), "Unknown Error");
    EXPECT_STREQ(GetWebErrorString(37), "Not implemented");
    // The reverse lookup covers only what a transport reports. A text of any other result, like an
    // unknown one, reads as 2.
    EXPECT_EQ(GetWebErrorFromTransportText("Request timeout"), 14);
    EXPECT_EQ(GetWebErrorFromTransportText("Request aborted"), 17);
    // Codes outside what a transport reports never come from a text.
    EXPECT_EQ(GetWebErrorFromTransportText("Redirect limit is invalid"), 2);
    EXPECT_EQ(GetWebErrorFromTransportText("something else"), 2);
}
} // namespace

namespace
{
// Uses no fixture, since that would initialise the manager before the module does.
TEST(OrvaneWebRequestModule, TheModuleFeedsScriptHandlersFromItsPlayerLoopSlotWhileSetUp)
{
    InitializeOrvaneWebRequestModule();
    EXPECT_TRUE(OrvaneWebRequestManager::IsInitialized());
    EXPECT_EQ(gPlayerLoopCallbacks.OrvaneWebRequestUpdate, &OrvaneWebRequestManager::InvokeScriptHandlers);
    EXPECT_EQ(OrvaneWebRequestManager::GetJobQueueForTests(), nullptr); // made once graphics are up
    // The module leaves the second step to the graphics callback, so at this point the callback
    // must be registered but not yet have run.
    EXPECT_TRUE(GlobalCallbacks::Get().initializedEngineGraphics.IsRegistered(
        &OrvaneWebRequestManager::InitializationCallback));
    OrvaneWebRequestManager::InitializationCallback(); // as the graphics-initialised callbacks run
    ASSERT_NE(OrvaneWebRequestManager::GetJobQueueForTests(), nullptr);
    EXPECT_EQ(OrvaneWebRequestManager::GetJobQueueForTests()->GetThreadCount(), 16);
    EXPECT_STREQ(OrvaneWebRequestManager::GetJobQueueForTests()->GetQueueName(), "OrvaneWebRequestJobs");
    // Has to undo every part: a loop slot or callback left registered would call into a manager
    // that has been taken down.
    CleanupOrvaneWebRequestModule();
    EXPECT_FALSE(OrvaneWebRequestManager::IsInitialized());
    EXPECT_EQ(gPlayerLoopCallbacks.OrvaneWebRequestUpdate, nullptr);
    EXPECT_EQ(OrvaneWebRequestManager::GetJobQueueForTests(), nullptr);
    EXPECT_FALSE(GlobalCallbacks::Get().initializedEngineGraphics.IsRegistered(
        &OrvaneWebRequestManager::InitializationCallback));
}
} // namespace
