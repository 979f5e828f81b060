/*
 * Sends real requests to a test server with a DownloadHandlerAssetBundle attached and checks the
 * result code, the stage the handler ends in and the bundle it yields. The fixture builds one
 * streamed LZMA bundle and serves it whole and in two chunks, next to a text that is no archive.
 * Fetch runs a request to its end on the calling thread, and the test then asks the handler for
 * its bundle, which moves a completed handler on to the obtained stage. Handlers and requests are
 * given back through Release, while a bundle that was obtained is unloaded by the test itself.
 */
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/Tests/BundleLoadFixture.h"
#include "Runtime/Misc/AssetBundleUnloading.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Testing/HangGuard.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "Runtime/WebRequest/DownloadHandler/DownloadHandlerAssetBundle.h"
#include "Runtime/WebRequest/OrvaneWebRequest.h"
#include "Runtime/WebRequest/OrvaneWebRequestManager.h"
#include "tools/httptest/TestServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace
{
using BundleTesting::ArchiveForm;
using BundleTesting::ThingBundleSources;

// Lets unique_ptr give up its object with Release instead of delete; the template serves handlers
// and requests alike.
struct BundleTestReleaser
{
    template<class T>
    void operator()(T* object) const
    {
        object->Release();
    }
};
using Handler = std::unique_ptr<DownloadHandlerAssetBundle, BundleTestReleaser>;

class DownloadHandlerAssetBundleTest : public BundleTesting::BundleLoadTest
{
protected:
    void SetUp() override
    {
        BundleLoadTest::SetUp();
        OrvaneWebRequestManager::Initialize();
        OrvaneWebRequestManager::InitializationCallback();
        const BundleTesting::Bytes bundle = BuildBundle("ui", ThingBundleSources(), ArchiveForm::kStreamedLzma);
        m_Server.Fixed("/ui.bundle", 200, std::string(bundle.begin(), bundle.end()));
        // A chunked reply announces no total length, so a size limit can only be hit here while
        // the bytes arrive.
        m_Server.Chunked("/ui-chunked.bundle", {std::string(bundle.begin(), bundle.begin() + bundle.size() / 2),
                                                std::string(bundle.begin() + bundle.size() / 2, bundle.end())});
        // The size of the archive as it is sent, from which the tests derive limits and length
        // bounds.
        m_BundleSize = bundle.size();
        m_Server.Fixed("/text", 200, "this is no archive, only text that goes on for a while");
    }
    void TearDown() override
    {
        // Taken down in the reverse order of SetUp: the request manager first, then the base
        // fixture under it.
        OrvaneWebRequestManager::Cleanup();
        BundleLoadTest::TearDown();
    }

    // Runs one request with the handler to its end; its result code.
    int Fetch(const std::string& path, DownloadHandlerAssetBundle& handler)
    {
        // The request is released when Fetch returns. The caller's own reference keeps the handler
        // alive, so its stage and bundle can still be read afterwards.
        std::unique_ptr<OrvaneWebRequest, BundleTestReleaser> request(
            OrvaneWebRequestManager::CreateOrvaneWebRequest());
        request->SetUrl(m_Server.BaseURL() + path);
        request->SetDownloadHandler(&handler);
        EXPECT_EQ(request->Begin(), 0);
        HangGuard::StepUntil([&] { return request->IsDone(); },
                             [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); });
        // The result of StepUntil is not looked at, so this line is what reports a wait that ended
        // before the request did.
        EXPECT_TRUE(request->IsDone());
        return request->GetResult();
    }

    HttpTest::TestServer m_Server;
    size_t m_BundleSize = 0;
};

TEST_F(DownloadHandlerAssetBundleTest, ABundleStreamsThroughItsStagesIntoALoadedBundle)
{
    Handler handler(new DownloadHandlerAssetBundle(m_Server.BaseURL() + "/ui.bundle", 0));
    // The stage is read before any request exists, so a later stage can only come from the
    // exchange.
    EXPECT_EQ(handler->GetStage(), DownloadHandlerAssetBundle::kStageNew);
    EXPECT_EQ(Fetch("/ui.bundle", *handler), 0);
    EXPECT_EQ(handler->GetStage(), DownloadHandlerAssetBundle::kStageContentComplete);
    EXPECT_TRUE(handler->IsDone());
    // The content is only to be had as a bundle; even after a complete body there are no raw bytes
    // to read.
    EXPECT_EQ(handler->GetBytes(), nullptr);
    AssetBundle* bundle = handler->GetAssetBundle();
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(handler->GetStage(), DownloadHandlerAssetBundle::kStageBundleObtained);
    // A second call hands out the same bundle rather than loading another, so one unload is
    // enough.
    EXPECT_EQ(handler->GetAssetBundle(), bundle);
    EXPECT_EQ(Value(*bundle, "thing"), "7");
    UnloadAssetBundle(*bundle, true);
}

TEST_F(DownloadHandlerAssetBundleTest, ABodyPastTheLimitFailsTheRequestAndTheStage)
{
    struct Case
    {
        const char* path;
        size_t shortBy; // the limit is the bundle's size less this
        int result;
        int stage;
    };
    // The limit is inclusive. For a bundle of N bytes a limit of N - 1 ends in result 11, whether
    // the length was announced or the second chunk crosses it, and a limit of exactly N lets the
    // body through.
    const Case cases[] = {{"/ui.bundle", 1, 11, DownloadHandlerAssetBundle::kStageFailed},
                          {"/ui-chunked.bundle", 1, 11, DownloadHandlerAssetBundle::kStageFailed},
                          {"/ui.bundle", 0, 0, DownloadHandlerAssetBundle::kStageContentComplete}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.path) + " short by " + std::to_string(c.shortBy));
        CapturedLog log;
        Handler handler(new DownloadHandlerAssetBundle(m_Server.BaseURL() + c.path, 0));
        EXPECT_EQ(handler->GetMaxBytes(), DownloadHandler::kDefaultMaxBytes);
        // Must come before Fetch, which attaches the handler and sends the request at once.
        handler->SetMaxBytes(m_BundleSize - c.shortBy);
        EXPECT_EQ(Fetch(c.path, *handler), c.result);
        EXPECT_EQ(handler->GetStage(), c.stage);
        if (c.result != 0)
        {
            EXPECT_TRUE(log.Contains("the body is larger than")) << log.Text();
            EXPECT_EQ(handler->GetAssetBundle(), nullptr);
        }
        else if (AssetBundle* bundle = handler->GetAssetBundle())
            UnloadAssetBundle(*bundle, true);
        else
            ADD_FAILURE() << "no bundle within the limit";
    }
}

TEST_F(DownloadHandlerAssetBundleTest, ProgressPolledWhileAThreadedRequestFailsNeverReachesAForgottenDecoder)
{
    // The body stops halfway: the worker fails the request and forgets the decoder while this
    // thread polls the progress and the length through it, as a script does every frame.
    m_Server.CloseMidBody("/cut.bundle", m_BundleSize, m_BundleSize / 2);
    Handler handler(new DownloadHandlerAssetBundle(m_Server.BaseURL() + "/cut.bundle", 0));
    std::unique_ptr<OrvaneWebRequest, BundleTestReleaser> request(OrvaneWebRequestManager::CreateOrvaneWebRequest());
    request->SetUrl(m_Server.BaseURL() + "/cut.bundle");
    request->SetDownloadHandler(handler.get());
    ASSERT_EQ(request->Begin(), 0);
    float lastProgress = 0.0f;
    bool inRange = true;
    // Unlike Fetch, the step does not sleep, so the reads overlap the worker's failure as often as
    // possible.
    ASSERT_TRUE(HangGuard::StepUntil([&] { return request->IsDone(); },
                                     [&]
                                     {
                                         lastProgress = handler->GetProgress();
                                         // Once false, inRange stays false, so one bad reading
                                         // anywhere in the loop is still seen by the check after
                                         // it.
                                         inRange = inRange && lastProgress >= 0.0f && lastProgress <= 1.0f &&
                                                   handler->GetLength() <= m_BundleSize;
                                     }));
    EXPECT_TRUE(inRange);
    EXPECT_TRUE(request->IsError());
    EXPECT_EQ(handler->GetStage(), DownloadHandlerAssetBundle::kStageFailed);
    // Half of the body was sent, yet a failed handler reports neither length nor progress for it.
    EXPECT_EQ(handler->GetLength(), 0u);
    EXPECT_FLOAT_EQ(handler->GetProgress(), 0.0f);
}

TEST_F(DownloadHandlerAssetBundleTest, ACachedVersionEndsTheRequestWithoutTraffic)
{
    const std::string url = m_Server.BaseURL() + "/ui.bundle";
    const Hash128 version(3, 4);
    Handler first(new DownloadHandlerAssetBundle(url, version, 0));
    EXPECT_EQ(Fetch("/ui.bundle", *first), 0);
    AssetBundle* bundle = first->GetAssetBundle();
    ASSERT_NE(bundle, nullptr);
    // The first bundle is unloaded and its handler released before the second request, so what the
    // second handler yields cannot be a bundle still in memory.
    UnloadAssetBundle(*bundle, true);
    first.reset();
    ASSERT_TRUE(GetCachingManager().IsCached(url, version));
    // One request has reached the server so far; the same count after the second Fetch proves that
    // it sent none.
    ASSERT_EQ(m_Server.Seen("/ui.bundle").size(), 1u);

    Handler cached(new DownloadHandlerAssetBundle(url, version, 0));
    // 1 is kWebErrorOKCached: a success, but told apart from the 0 of a body that was downloaded.
    EXPECT_EQ(Fetch("/ui.bundle", *cached), 1);
    EXPECT_EQ(m_Server.Seen("/ui.bundle").size(), 1u);
    EXPECT_EQ(cached->GetStage(), DownloadHandlerAssetBundle::kStageContentComplete);
    bundle = cached->GetAssetBundle();
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(cached->GetStage(), DownloadHandlerAssetBundle::kStageBundleObtained);
    EXPECT_EQ(Value(*bundle, "thing"), "7");
    UnloadAssetBundle(*bundle, true);
}

// Result and stage are separate answers: here the request succeeds and only the handler fails,
// whereas a body past the limit fails both.
TEST_F(DownloadHandlerAssetBundleTest, ABodyThatIsNoBundleFailsWithTheDecodersText)
{
    CapturedLog log;
    Handler handler(new DownloadHandlerAssetBundle(m_Server.BaseURL() + "/text", 0));
    EXPECT_EQ(Fetch("/text", *handler), 0); // the exchange itself worked
    EXPECT_EQ(handler->GetStage(), DownloadHandlerAssetBundle::kStageFailed);
    EXPECT_TRUE(log.Contains("Error while downloading Asset Bundle: ")) << log.Text();
    EXPECT_EQ(handler->GetAssetBundle(), nullptr);
    // A failed handler takes none of the 4 bytes offered, and 0 is how it refuses them.
    EXPECT_EQ(handler->OnReceiveData("more", 4), 0u);
}
} // namespace
