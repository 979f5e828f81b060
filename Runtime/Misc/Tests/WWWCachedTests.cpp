/*
 * Drives cached bundle downloads to their end against a test HTTP server that remembers its
 * requests. A miss fetches the body into the cache and loads the bundle from there; a later load
 * of the same address and version needs no request. The tests advance the web streams and the
 * preloading themselves through one bounded loop. Console output goes to memory so that messages
 * can be checked. A bundle taken from a download has to be unloaded by the test, as the same files
 * cannot be loaded twice.
 */
#include "Runtime/Misc/WWWCached.h"

#include "PlatformDependent/CommonWebPlugin/OrvaneWebStream.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/AssetBundles/ExtractAssetBundle.h"
#include "Runtime/AssetBundles/Tests/BundleLoadFixture.h"
#include "Runtime/Misc/AssetBundleUnloading.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Testing/HangGuard.h"
#include "Runtime/Utilities/LogAssert.h"
#include "tools/httptest/TestServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

namespace WWWCachedTests
{
using namespace BundleTesting;

// Gives a download up through Release instead of delete, also when a failed ASSERT leaves the test
// early.
struct WWWDeleter
{
    void operator()(WWW* download) const { download->Release(); }
};
using Cached = std::unique_ptr<WWWCached, WWWDeleter>;

// What the player loop does for a download each frame, until it is done (bounded).
bool Finish(WWW& download)
{
    // False means the bound was reached first, so callers assert the result before they look at
    // the download. The 5 ms sleep in each round leaves time for work on other threads.
    return HangGuard::StepUntil([&] { return download.IsDone(); },
                                []
                                {
                                    OrvaneWebStream::UpdateAllOrvaneWebStreams();
                                    GetPreloadManager().UpdatePreloading();
                                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                                });
}

class WWWCachedTest : public BundleLoadTest
{
protected:
    void SetUp() override
    {
        BundleLoadTest::SetUp();
        // Two of the tests switch the cache off, so each test begins by switching it on.
        GetCachingManager().SetEnabled(true);
        m_Bundle = BuildBundle("ui", ThingBundleSources(), ArchiveForm::kStreamedLzma);
        m_Server.Fixed("/ui.bundle", 200, std::string(m_Bundle.begin(), m_Bundle.end()));
        m_URL = m_Server.BaseURL() + "/ui.bundle";
        // The stream allocates the buffer itself and brings the pointer and the size up to date
        // only on a flush or close. Console() therefore flushes before it reads them.
        m_Console = open_memstream(&m_ConsoleText, &m_ConsoleSize);
        SetConsoleFileForTests(m_Console);
    }
    void TearDown() override
    {
        // The console must let go of the file before it is closed, or later output would go to a
        // closed stream. The text is freed last, since fclose may still write to the buffer and
        // move it.
        SetConsoleFileForTests(nullptr);
        std::fclose(m_Console);
        std::free(m_ConsoleText);
        BundleLoadTest::TearDown();
    }
    std::string Console()
    {
        std::fflush(m_Console);
        return std::string(m_ConsoleText, m_ConsoleSize);
    }
    // A load answered from the cache leaves this number unchanged, which is how the tests tell a
    // hit from a fetch.
    size_t Requests() const { return m_Server.Seen("/ui.bundle").size(); }
    Cached Load(const Hash128& version) { return Cached(new WWWCached(m_URL.c_str(), version, 0)); }

    HttpTest::TestServer m_Server;
    Bytes m_Bundle;
    std::string m_URL;
    FILE* m_Console = nullptr;
    char* m_ConsoleText = nullptr;
    size_t m_ConsoleSize = 0;
};

TEST_F(WWWCachedTest, MissFetchesIntoTheCacheThenAHitNeedsNoRequest)
{
    const Hash128 version(0, 0, 0, 3);
    Cached first = Load(version);
    first->SetThreadPriority(4); // before the inner download exists
    ASSERT_TRUE(Finish(*first));
    EXPECT_EQ(first->GetError(), "");
    // The 4 was set when there was no inner download to receive it, and must still be reported
    // after that download has come and gone.
    EXPECT_EQ(first->GetThreadPriority(), 4);
    EXPECT_EQ(Requests(), 1u);
    EXPECT_TRUE(GetCachingManager().IsCached(m_URL, version));
    EXPECT_NE(Console().find("starting www download: " + m_URL), std::string::npos);
    // A single miss logs both messages: the download only fills the cache, and the bundle is then
    // loaded from there.
    EXPECT_NE(Console().find("loading from cache: " + m_URL), std::string::npos);
    EXPECT_FLOAT_EQ(first->GetProgress(), 1.0f);
    AssetBundle* bundle = ExtractAssetBundle(*first);
    ASSERT_NE(bundle, nullptr);
    EXPECT_TRUE(bundle->IsDataFolderInCache());
    EXPECT_EQ(Value(*bundle, "thing"), "7");
    // Has to happen before the next load, which would otherwise end with the error that the same
    // files are already loaded.
    UnloadAssetBundle(*bundle, true);

    Cached again = Load(version);
    ASSERT_TRUE(Finish(*again));
    EXPECT_EQ(Requests(), 1u);
    EXPECT_FLOAT_EQ(again->GetProgress(), 1.0f);
    EXPECT_EQ(again->GetETA(), 0.0);
    bundle = again->GetAssetBundle();
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(Value(*bundle, "thing"), "7");
    UnloadAssetBundle(*bundle, true);

    // Another version is another cache entry: fetched again.
    Cached newer = Load(Hash128(0, 0, 0, 4));
    ASSERT_TRUE(Finish(*newer));
    EXPECT_EQ(Requests(), 2u);
    bundle = newer->GetAssetBundle();
    ASSERT_NE(bundle, nullptr);
    UnloadAssetBundle(*bundle, true);
}

TEST_F(WWWCachedTest, WithTheCacheDisabledItIsAPlainDownloadAndCachesNothing)
{
    GetCachingManager().SetEnabled(false);
    const Hash128 version(0, 0, 0, 1);
    Cached download = Load(version);
    ASSERT_TRUE(Finish(*download));
    // With the cache off the inner download is the whole operation, and it is still held once the
    // work is done.
    ASSERT_NE(download->GetInnerDownloadForTests(), nullptr);
    AssetBundle* bundle = download->GetAssetBundle();
    ASSERT_NE(bundle, nullptr);
    EXPECT_FALSE(bundle->IsDataFolderInCache());
    EXPECT_FALSE(GetCachingManager().IsCached(m_URL, version));
    UnloadAssetBundle(*bundle, true);
}

TEST_F(WWWCachedTest, AFailedCacheLoadEndsWithItsTextAndNoDownload)
{
    const Hash128 version(0, 0, 0, 3);
    Cached first = Load(version);
    ASSERT_TRUE(Finish(*first));
    AssetBundle* kept = first->GetAssetBundle(); // stays loaded: the same files cannot load twice
    ASSERT_NE(kept, nullptr);

    SceneLoadTesting::LogLines().clear();
    Cached second = Load(version);
    ASSERT_TRUE(Finish(*second));
    // Still the one request of the first load: a load that fails from the cache does not fall back
    // to the network.
    EXPECT_EQ(Requests(), 1u);
    EXPECT_NE(second->GetError().find("another AssetBundle with the same files is already loaded"), std::string::npos)
        << second->GetError();
    EXPECT_FALSE(second->HasDownloadedOrMayBlock());
    // Looked for before ExtractAssetBundle is called, so the line must come from the calls above.
    EXPECT_TRUE(Logged("You are trying to load data from a www stream which had the following error when "
                       "downloading.\n" +
                       second->GetError()));
    EXPECT_EQ(ExtractAssetBundle(*second), nullptr);
    UnloadAssetBundle(*kept, true);
}

TEST_F(WWWCachedTest, CancelOfALoadedButUntakenBundleUnloadsIt)
{
    const Hash128 version(0, 0, 0, 3);
    Cached first = Load(version);
    ASSERT_TRUE(Finish(*first));
    // Leaves version 3 in the cache but not in memory, so the next load is a hit with no loaded
    // bundle in its way.
    UnloadAssetBundle(*first->GetAssetBundle(), true);

    Cached loading = Load(version); // the cache load is under way
    loading->Cancel();
    // No Finish loop runs in between: Cancel has to bring the load to its end within the call.
    EXPECT_TRUE(loading->IsDone());
    // The caller never took the bundle, so nobody else would unload it, and a leftover would block
    // later loads of the same files.
    EXPECT_EQ(GetAssetBundleManager().FindAssetBundleByName("ui"), nullptr);
}

// The stream of a body that does not decode is not cached, so the download is final: done,
// without a bundle or a cache entry.
TEST_F(WWWCachedTest, ABundleThatFailsToDecodeEndsWithoutABundleOrCacheEntry)
{
    Bytes corrupt = m_Bundle;
    // The first 64 bytes stay as they are. XOR with a non-zero value changes every byte after
    // them, 0x00 becoming 0x5A for example.
    for (size_t i = 64; i < corrupt.size(); ++i)
        corrupt[i] = static_cast<uint8_t>(corrupt[i] ^ 0x5A);
    m_Server.Fixed("/corrupt.bundle", 200, std::string(corrupt.begin(), corrupt.end()));
    const std::string url = m_Server.BaseURL() + "/corrupt.bundle";
    Cached download(new WWWCached(url.c_str(), Hash128(0, 0, 0, 1), 0));
    ASSERT_TRUE(Finish(*download));
    // One request shows that a body which does not decode is not fetched a second time.
    EXPECT_EQ(m_Server.Seen("/corrupt.bundle").size(), 1u);
    EXPECT_FALSE(GetCachingManager().IsCached(url, Hash128(0, 0, 0, 1)));
    EXPECT_EQ(download->GetAssetBundle(), nullptr);
}

TEST_F(WWWCachedTest, ADownloadThatFailsIsFinal)
{
    Cached missing(new WWWCached((m_Server.BaseURL() + "/nothing").c_str(), Hash128(0, 0, 0, 1), 0));
    ASSERT_TRUE(Finish(*missing));
    // The server was given no answer for this path. The failure still counts as done, and asking
    // for the bundle afterwards gives null.
    EXPECT_EQ(missing->GetError(), "not found");
    EXPECT_FALSE(missing->HasDownloadedOrMayBlock());
    EXPECT_EQ(missing->GetAssetBundle(), nullptr);
}

TEST_F(WWWCachedTest, DataIsOnlyReachedThroughTheBundle)
{
    Cached download = Load(Hash128(0, 0, 0, 3));
    ASSERT_TRUE(Finish(*download));
    SceneLoadTesting::LogLines().clear();
    // The download succeeded, yet the raw accessors answer with null, zero or nothing. The log was
    // cleared after Finish, so the error line looked for below comes from these calls.
    EXPECT_EQ(download->GetData(), nullptr);
    EXPECT_EQ(download->GetSize(), 0u);
    EXPECT_EQ(download->GetUploadProgress(), 0.0f);
    EXPECT_EQ(download->GetType(), WWW::kCachedDownload);
    EXPECT_TRUE(download->GetResponseHeaders().empty());
    EXPECT_TRUE(Logged(WWWCached::kDataAccessError));
    UnloadAssetBundle(*download->GetAssetBundle(), true);
}

TEST_F(WWWCachedTest, URLsAreLoggedWithoutTheirCredentials)
{
    GetCachingManager().SetEnabled(false);
    std::string url = m_URL;
    // Adding 2 steps over the two slashes, so the credentials land between the scheme and the
    // host.
    url.insert(url.find("//") + 2, "user:secret@");
    Cached download(new WWWCached(url.c_str(), Hash128(0, 0, 0, 1), 0));
    ASSERT_TRUE(Finish(*download));
    EXPECT_NE(Console().find("starting www download: " + m_URL), std::string::npos) << Console();
    // Searches all the console text, not just the start message, so no other line may show the
    // password either.
    EXPECT_EQ(Console().find("secret"), std::string::npos);
    // The bundle is not what is tested here; it is unloaded if there is one, so that it does not
    // stay loaded past this test.
    if (AssetBundle* bundle = download->GetAssetBundle())
        UnloadAssetBundle(*bundle, true);
}
} // namespace WWWCachedTests
