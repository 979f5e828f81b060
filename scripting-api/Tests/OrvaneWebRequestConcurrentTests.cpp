// Script download handlers fed by a request's worker while the main thread consumes, and the
// module's clean-up with requests in flight. Run under ThreadSanitizer too.
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MonoArray.h"
#include "Platform/URLLoading/URLConnection.h"
#include "Runtime/Testing/HangGuard.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "Runtime/WebRequest/DownloadHandler/DownloadHandlerScript.h"
#include "Runtime/WebRequest/OrvaneWebRequest.h"
#include "Runtime/WebRequest/OrvaneWebRequestManager.h"
#include "scripting-api/OrvaneWebRequest.h"
#include "scripting-api/Tests/PacedPage.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"
#include "scripting-api/WebRequestHandlers.h"
#include "tools/httptest/PieceGate.h"
#include "tools/httptest/TestServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace OrvaneWebRequestConcurrentTests
{
namespace
{
// The transport's stall time-out while it lives; the default afterwards.
struct StallTimeout
{
    explicit StallTimeout(long seconds) { URLLoading::SetStallTimeoutSeconds(seconds); }
    ~StallTimeout() { URLLoading::SetStallTimeoutSeconds(0); }
    StallTimeout(const StallTimeout&) = delete;
    StallTimeout& operator=(const StallTimeout&) = delete;
};
} // namespace
} // namespace OrvaneWebRequestConcurrentTests

namespace
{
using OrvaneEngine::Experimental::Networking::DownloadHandlerBuffer;
using OrvaneEngine::Experimental::Networking::DownloadHandlerScript;
using OrvaneEngine::Experimental::Networking::OrvaneWebRequest;
using OrvaneEngine::Experimental::Networking::UploadHandlerRaw;

// A script handler that records what it is given; it can refuse or raise.
struct Recorder : DownloadHandlerScript
{
    Recorder() = default;
    explicit Recorder(MonoArray* preallocated) : DownloadHandlerScript(preallocated) {}

    bool ReceiveData(MonoArray* data, int length) override
    {
        chunks.push_back(length);
        sameArray = sameArray && (preallocated == nullptr || data == preallocated);
        received.append(reinterpret_cast<const char*>(mono_array_addr_with_size(data, 1, 0)),
                        static_cast<size_t>(length));
        if (onData)
            onData();
        if (raiseOnData)
            throw System::InvalidOperationException("the script refused the data");
        return !refuse;
    }
    void ReceiveContentLength(int length) override { contentLength = length; }
    void CompleteContent() override
    {
        ++completed;
        if (onComplete)
            onComplete();
    }
    float GetProgress() override { return 7.0f; }

    std::vector<int> chunks;
    std::string received;
    int contentLength = 0;
    int completed = 0;
    bool refuse = false;
    bool raiseOnData = false;
    bool sameArray = true;
    MonoArray* preallocated = nullptr;
    std::function<void()> onComplete;
    std::function<void()> onData;
};

class ScriptDownloadHandlerConcurrentTest : public ScriptingApiTesting::ScriptingApiTest
{
protected:
    void SetUp() override
    {
        ScriptingApiTest::SetUp();
        ManagedClassBuilder(mono_orvane_register_image("Tests.dll"), "Tests", "Recorder")
            .Parent(mono_class_from_name(mono_orvane_register_image("OrvaneEngine.dll"),
                                         "OrvaneEngine.Experimental.Networking", "DownloadHandlerScript"))
            .CppType<Recorder>();
        OrvaneWebRequestManager::Initialize();
        OrvaneWebRequestManager::InitializationCallback();
    }
    void TearDown() override
    {
        OrvaneWebRequestManager::Cleanup();
        ScriptingApiTest::TearDown();
    }

    ScriptRef<OrvaneWebRequest> Start(const std::string& path, const ScriptRef<Recorder>& recorder)
    {
        ScriptRef<OrvaneWebRequest> request =
            Scripting::New<OrvaneWebRequest>(m_Server.BaseURL() + path, "GET", recorder, nullptr);
        request->Send();
        return request;
    }
    // Frames of the web requests' step until the request is done, pausing between them.
    bool Frames(OrvaneWebRequest& request, int pauseMs)
    {
        HangGuard::StepUntil([&] { return request.get_isDone(); },
                             [&]
                             {
                                 OrvaneWebRequestManager::InvokeScriptHandlers();
                                 std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
                             });
        OrvaneWebRequestManager::InvokeScriptHandlers();
        return request.get_isDone();
    }

    HttpTest::TestServer m_Server;
};

TEST_F(ScriptDownloadHandlerConcurrentTest, FiveMegabytesReachASlowReaderInOrder)
{
    std::string body(5 * 1024 * 1024, '\0');
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<char>('a' + (i * 7 + i / 4096) % 26);
    m_Server.Fixed("/big", 200, body);
    ScriptRef<Recorder> recorder = Scripting::New<Recorder>();
    ScriptRef<OrvaneWebRequest> request = Start("/big", recorder);
    ASSERT_TRUE(Frames(*request, 1));
    EXPECT_FALSE(request->get_isError()) << request->get_error().value_or("");
    EXPECT_EQ(recorder->contentLength, static_cast<int>(body.size()));
    EXPECT_EQ(recorder->received.size(), body.size());
    EXPECT_TRUE(recorder->received == body);
    EXPECT_EQ(recorder->completed, 1);
    for (int chunk : recorder->chunks)
        EXPECT_LE(chunk, static_cast<int>(::DownloadHandlerScript::kMaxRecordBytes));
    EXPECT_EQ(request->get_downloadedBytes(), body.size());
    EXPECT_TRUE(recorder->get_isDone());
    EXPECT_FLOAT_EQ(request->get_downloadProgress(), 1.0f); // the script's 7 clamped
    request->Dispose();
}

TEST_F(ScriptDownloadHandlerConcurrentTest, APreallocatedArrayCarriesEachChunk)
{
    m_Server.Fixed("/forty", 200, std::string(40, 'q'));
    MonoClass* byteClass = mono_class_from_name(mono_get_corlib(), "System", "Byte");
    ScriptRef<MonoArray> array(mono_array_new(mono_domain_get(), byteClass, 16));
    ScriptRef<Recorder> recorder = Scripting::New<Recorder>(array.Get());
    recorder->preallocated = array.Get();
    ScriptRef<OrvaneWebRequest> request = Start("/forty", recorder);
    ASSERT_TRUE(Frames(*request, 1));
    EXPECT_EQ(recorder->chunks, (std::vector<int>{16, 16, 8}));
    EXPECT_TRUE(recorder->sameArray);
    EXPECT_EQ(recorder->received, std::string(40, 'q'));
    request->Dispose();
}

TEST_F(ScriptDownloadHandlerConcurrentTest, ARefusalOrAnExceptionStopsTheHandlerAndTheRequestStillEnds)
{
    m_Server.Slow("/slow", 200000, 20000, 5);
    for (bool raise : {false, true})
    {
        SCOPED_TRACE(raise ? "raises" : "refuses");
        CapturedLog log;
        ScriptRef<Recorder> recorder = Scripting::New<Recorder>();
        recorder->refuse = !raise;
        recorder->raiseOnData = raise;
        ScriptRef<OrvaneWebRequest> request = Start("/slow", recorder);
        ASSERT_TRUE(Frames(*request, 1));
        EXPECT_EQ(recorder->chunks.size(), 1u);
        EXPECT_EQ(recorder->completed, 0);
        EXPECT_EQ(log.Contains("the script refused the data"), raise);
        request->Dispose();
    }
}

TEST_F(ScriptDownloadHandlerConcurrentTest, DisposingTheRequestFromTheLastCallbackLeavesTheHandlerWhole)
{
    // The script's end-of-body callback disposes its request, which disposes the handler too.
    // By then the worker has let go of the request, so the handler's last reference goes while
    // the frame's step is still inside that handler's callback.
    m_Server.Fixed("/small", 200, "hello");
    ScriptRef<Recorder> recorder = Scripting::New<Recorder>();
    ScriptRef<OrvaneWebRequest> request = Start("/small", recorder);
    bool workerGone = false;
    recorder->onComplete = [&]
    {
        const ::OrvaneWebRequest* native = request->GetNativeForTests();
        workerGone = HangGuard::StepUntil([&] { return native->GetRefCountForTests() == 1; },
                                          [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
        request->Dispose();
    };
    HangGuard::StepUntil([&] { return recorder->completed == 1; },
                         []
                         {
                             OrvaneWebRequestManager::InvokeScriptHandlers();
                             std::this_thread::sleep_for(std::chrono::milliseconds(1));
                         });
    EXPECT_TRUE(workerGone);
    EXPECT_EQ(recorder->completed, 1);
    EXPECT_EQ(recorder->received, "hello");
    EXPECT_EQ(request->GetNativeForTests(), nullptr);
    // The handler is gone with its request; a later frame steps no freed handler either.
    OrvaneWebRequestManager::InvokeScriptHandlers();
    EXPECT_EQ(OrvaneWebRequestManager::GetLiveRequestCountForTests(), 0);
}

TEST_F(ScriptDownloadHandlerConcurrentTest, DisposingTheRequestFromADataCallbackEndsTheRecordQuietly)
{
    // The record of 40 bytes goes to the script in pieces of the 16-byte array; the first piece's
    // callback disposes the request and its handler. The stopped handler lets the worker end at
    // once, and the request's end drops the handler's last reference while the frame's step is
    // still handing out that record: no piece follows and nothing fails.
    m_Server.Fixed("/forty", 200, std::string(40, 'q'));
    MonoClass* byteClass = mono_class_from_name(mono_get_corlib(), "System", "Byte");
    ScriptRef<MonoArray> array(mono_array_new(mono_domain_get(), byteClass, 16));
    ScriptRef<Recorder> recorder = Scripting::New<Recorder>(array.Get());
    ScriptRef<OrvaneWebRequest> request = Start("/forty", recorder);
    recorder->onData = [&] { request->Dispose(); };
    CapturedLog log;
    ASSERT_TRUE(HangGuard::StepUntil([&] { return OrvaneWebRequestManager::GetLiveRequestCountForTests() == 0; },
                                     []
                                     {
                                         OrvaneWebRequestManager::InvokeScriptHandlers();
                                         std::this_thread::sleep_for(std::chrono::milliseconds(1));
                                     }));
    OrvaneWebRequestManager::InvokeScriptHandlers();
    EXPECT_EQ(recorder->chunks, (std::vector<int>{16}));
    EXPECT_EQ(recorder->completed, 0);
    EXPECT_EQ(log.Entries(), 0u) << log.Text();
}

TEST_F(ScriptDownloadHandlerConcurrentTest, ABuffersDataAndTextReadWhileTheBodyArrivesAreItsFirstBytes)
{
    // Each piece is let through once the last has been read, as data and as text.
    ScriptingApiTesting::PacedPage paced(m_Server, "/paced", 200);
    ScriptRef<OrvaneWebRequest> request = OrvaneWebRequest::Get(m_Server.BaseURL() + "/paced");
    request->Send();
    ScriptRef<OrvaneEngine::Experimental::Networking::DownloadHandler> handler = request->get_downloadHandler();
    bool textsArePrefixes = true;
    ASSERT_TRUE(HangGuard::StepUntil([&] { return request->get_isDone(); },
                                     [&]
                                     {
                                         const std::string text = handler->get_text();
                                         textsArePrefixes =
                                             textsArePrefixes &&
                                             paced.IsPrefix(std::vector<uint8_t>(text.begin(), text.end()));
                                         const std::optional<std::vector<uint8_t>> data = handler->get_data();
                                         ASSERT_TRUE(data.has_value());
                                         paced.Read(*data);
                                     }));
    EXPECT_TRUE(paced.AllReadsWerePrefixes());
    EXPECT_TRUE(textsArePrefixes);
    EXPECT_GE(paced.ReadsWithData(), ScriptingApiTesting::PacedPage::kPieces - 1);
    EXPECT_FALSE(request->get_isError()) << request->get_error().value_or("");
    EXPECT_TRUE(handler->get_text() == paced.Page());
    request->Dispose();
}

TEST_F(ScriptDownloadHandlerConcurrentTest, UploadProgressReadWhileTheWorkerSendsOnlyRises)
{
    // The worker takes the body from the upload handler while scripts poll the request's
    // upload figures.
    m_Server.Echo("/echo");
    const std::vector<uint8_t> body(1 << 20, 'u');
    ScriptRef<OrvaneWebRequest> request =
        Scripting::New<OrvaneWebRequest>(m_Server.BaseURL() + "/echo", "POST", Scripting::New<DownloadHandlerBuffer>(),
                                         Scripting::New<UploadHandlerRaw>(body));
    request->Send();
    float lastProgress = 0.0f;
    uint64_t lastBytes = 0;
    bool rising = true;
    ASSERT_TRUE(HangGuard::StepUntil([&] { return request->get_isDone(); },
                                     [&]
                                     {
                                         const float progress = request->get_uploadProgress();
                                         const uint64_t bytes = request->get_uploadedBytes();
                                         rising = rising && progress >= lastProgress && bytes >= lastBytes &&
                                                  progress <= 1.0f && bytes <= body.size();
                                         lastProgress = progress;
                                         lastBytes = bytes;
                                     }));
    EXPECT_TRUE(rising);
    EXPECT_FALSE(request->get_isError()) << request->get_error().value_or("");
    EXPECT_FLOAT_EQ(request->get_uploadProgress(), 1.0f);
    EXPECT_EQ(request->get_uploadedBytes(), body.size());
    request->Dispose();
}

TEST_F(ScriptDownloadHandlerConcurrentTest, AbortWhileDataIsPendingEndsOnceTheScriptCaughtUp)
{
    m_Server.Slow("/slow", 400000, 20000, 2);
    ScriptRef<Recorder> recorder = Scripting::New<Recorder>();
    ScriptRef<OrvaneWebRequest> request = Start("/slow", recorder);
    // Nobody consumes: the ring fills and the transfer waits for the script.
    ASSERT_TRUE(HangGuard::StepUntil([&]
                                     { return request->GetNativeForTests()->GetDownloadHandler()->HasPendingData(); },
                                     [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }));
    request->Abort();
    ASSERT_TRUE(Frames(*request, 1));
    EXPECT_EQ(request->get_error().value_or(""), "Request aborted");
    EXPECT_FALSE(recorder->received.empty());
    EXPECT_EQ(recorder->completed, 0);
    request->Dispose();
}

TEST_F(ScriptDownloadHandlerConcurrentTest, ModuleCleanupWithRequestsInFlightEndsThemAll)
{
    // Each body stops after its first piece and stays held: a clean-up that waited for the
    // transfers would last the hold (twice the bound below), one that ends them takes moments.
    // The transport's stall time-out is set above the hold so it cannot end them instead.
    const auto hold = std::make_shared<HttpTest::PieceGate>();
    m_Server.Custom("/slow",
                    [hold](const HttpTest::SeenRequest&)
                    {
                        HttpTest::Reply reply;
                        reply.body.assign(2000000, 'x');
                        reply.pieceBytes = 20000;
                        reply.pace = [hold](size_t sent) { return sent == 0 || hold->WaitForPiece(1); };
                        return reply;
                    });
    const OrvaneWebRequestConcurrentTests::StallTimeout stall{2 * HangGuard::kLimit.count()};
    const HttpTest::PieceGate::OpenAtEnd release{*hold};
    std::vector<ScriptRef<OrvaneWebRequest>> requests;
    std::vector<ScriptRef<OrvaneEngine::AsyncOperation>> operations;
    for (int i = 0; i < 6; ++i)
    {
        ScriptRef<OrvaneWebRequest> request;
        if (i % 2 == 0)
            request = Scripting::New<OrvaneWebRequest>(m_Server.BaseURL() + "/slow", "GET", Scripting::New<Recorder>(),
                                                       nullptr);
        else
            request = OrvaneWebRequest::Get(m_Server.BaseURL() + "/slow");
        operations.push_back(request->Send());
        requests.push_back(request);
    }
    // Every request is in flight: the server has answered each and holds its body.
    ASSERT_TRUE(HangGuard::StepUntil([&] { return m_Server.Seen("/slow").size() == 6; },
                                     [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }));
    auto started = std::chrono::steady_clock::now();
    CleanupOrvaneWebRequestModule();
    EXPECT_LT(std::chrono::steady_clock::now() - started, HangGuard::kLimit / 2);
    for (auto& request : requests)
    {
        EXPECT_TRUE(request->get_isDone());
        EXPECT_EQ(request->get_error().value_or(""), "Request aborted");
        request->Dispose();
    }
    operations.clear();
    EXPECT_EQ(OrvaneWebRequestManager::GetLiveRequestCountForTests(), 0);
}
} // namespace
